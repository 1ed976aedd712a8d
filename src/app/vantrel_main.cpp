// Entry point of the game program. Start-up grows here as the subsystems it runs are built.
#include <cstdio>

int main(int, char**)
{
    std::fprintf(stderr, "Vantrel: the game cannot start yet; only its foundation is built.\n");
    return 1;
}
