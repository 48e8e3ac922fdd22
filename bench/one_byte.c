/* The baseline for start-up time: a program that prints one byte. */
#include <unistd.h>
int main(void) {
    return write(1, "x", 1) == 1 ? 0 : 1;
}
