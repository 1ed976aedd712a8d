/*
 * Keeps an atomic started flag and an atomic count of updates, so several threads may use them; a
 * refused frequency leaves the flag unchanged.
 */
#include "sound/sound_start_services.h"

#include <atomic>

namespace {

std::atomic<bool> started{false};
std::atomic<uint32_t> updates{0};

} // namespace

int StartSound(uint32_t frequency, uint32_t, uint32_t, uint32_t)
{
    if (frequency != 22050 && frequency != 44100)
        return 0;
    started = true;
    return 1;
}

void StopSound()
{
    started = false;
}

bool IsSoundStarted()
{
    return started.load();
}

void UpdateSound(uint32_t)
{
    ++updates;
}

uint32_t SoundUpdateCount()
{
    return updates.load();
}
