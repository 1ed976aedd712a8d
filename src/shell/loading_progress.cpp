#include "shell/loading_progress.h"

namespace {

int32_t stepCounts[16] = {};

} // namespace

void AdvanceProgress(int32_t step)
{
    if (step >= 0 && step < 16)
        ++stepCounts[step];
}

int32_t ProgressStepCount(int32_t step)
{
    return step >= 0 && step < 16 ? stepCounts[step] : 0;
}

void ResetProgress()
{
    for (int32_t& count : stepCounts)
        count = 0;
}
