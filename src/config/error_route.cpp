/*
 * Reports a launcher file failure in two forms: a fixed message on the console, and a line without
 * a newline built from FileFailure.
 */
#include "config/error_route.h"

namespace configqx {

void show_disk_error(TextConsole& console) {
    console.before_error();
    console.move_cursor(23, 3);
    console.put_line("DISK ERROR");
}

std::string disk_error_line(const FileFailure& failure) {
    const char* verb = failure.action == FileFailure::Action::kRead ? "read" : "write";
    return "configqx: cannot " + std::string(verb) + " " + failure.file + ": " + failure.cause;
}

}  // namespace configqx
