/* The floor for start-up time, binary size and memory: a program that
   prints one byte, then waits for a key as configqx does. */
#include <unistd.h>
int main(void) {
    char key;
    if (write(1, "x", 1) != 1) return 1;
    return read(0, &key, 1) == 1 ? 0 : 1;
}
