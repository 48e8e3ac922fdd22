#include "config/error_route.h"

namespace configqx {

void show_disk_error(TextConsole& console) {
    console.before_error();
    console.move_cursor(23, 3);
    console.put_line("DISK ERROR");
}

}  // namespace configqx
