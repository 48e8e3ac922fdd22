// Between the start code and main(): the C++ start and end of the DOS
// build. The command tail of the program segment prefix becomes argv, the
// constructors of static objects run, and main's result ends the program
// as its ERRORLEVEL.

#include <cstdint>

#include "dos/dos_exit.h"

int main(int argc, char** argv);

extern "C" {
using Constructor = void (*)();
extern Constructor __init_array_start[], __init_array_end[];
// The command tail at offset 80h of the program segment prefix (placed
// there by configqx.ld): a length byte, the characters, a carriage return.
extern const char command_tail[128];
[[noreturn]] void dos_main();
}

namespace {

constexpr int kMostArguments = 16;

char program_name[] = "CONFIGQX";
char tail_copy[128];
char* arguments[kMostArguments + 2];

int split_command_tail(const char* tail) {
    const int length = static_cast<unsigned char>(tail[0]) & 0x7F;
    for (int i = 0; i < length && tail[1 + i] != '\r'; ++i) tail_copy[i] = tail[1 + i];
    int count = 0;
    arguments[count++] = program_name;
    char* at = tail_copy;
    while (*at != '\0' && count <= kMostArguments) {
        while (*at == ' ' || *at == '\t') *at++ = '\0';
        if (*at == '\0') break;
        arguments[count++] = at;
        while (*at != '\0' && *at != ' ' && *at != '\t') ++at;
    }
    arguments[count] = nullptr;
    return count;
}

}  // namespace

extern "C" void dos_main() {
    const int count = split_command_tail(command_tail);
    for (Constructor* c = __init_array_start; c != __init_array_end; ++c) (*c)();
    configqx::dos::exit_program(main(count, arguments));
}
