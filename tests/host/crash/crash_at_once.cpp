// Writes through a null pointer: an access violation no handler catches.
#include <cstdio>

int main() {
    volatile int* nowhere = nullptr;
    std::puts("crashing");
    std::fflush(stdout);
    *nowhere = 1;
    return 0;
}
