#include "shell/tick_services.h"

namespace {

int32_t gameRate = 20;
int32_t graphRate = 20;
int32_t minFrameRate = 5;
bool tickThreadRunning = false;

} // namespace

int32_t GetGameRate()
{
    return gameRate;
}

void SetGameRate(int32_t rate)
{
    gameRate = rate;
}

int32_t GetGraphRate()
{
    return graphRate;
}

void SetFrameRates(int32_t graph, int32_t minRate)
{
    graphRate = graph;
    minFrameRate = minRate;
}

int32_t GetMinFrameRate()
{
    return minFrameRate;
}

void StartGameTickThread(bool run)
{
    tickThreadRunning = run;
}

bool IsGameTickThreadRunning()
{
    return tickThreadRunning;
}

void SetTickRunEvent() {}
