/* Preloaded into the game by bench_start_up: the first frame the game presents writes the monotonic clock, in
   nanoseconds, to the file named by VANTREL_FIRST_FRAME_FILE, and ends the process there. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;

void SDL_GL_SwapWindow(SDL_Window* window)
{
    (void)window;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* name = getenv("VANTREL_FIRST_FRAME_FILE");
    FILE* out = name ? fopen(name, "w") : NULL;
    if (out) {
        fprintf(out, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
        fclose(out);
    }
    _exit(0);
}
