// Prints the version of the Unicorn library a program loads (run at configure).
#include <stdio.h>
#include <unicorn/unicorn.h>

int main(void)
{
    unsigned int major = 0, minor = 0;
    const unsigned int v = uc_version(&major, &minor);
    printf("%u.%u.%u", (v >> 24) & 0xFF, (v >> 16) & 0xFF, (v >> 8) & 0xFF);
    return 0;
}
