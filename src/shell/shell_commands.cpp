// The console entries of the frame and tick timing, and the one that ends the program.
#include "foundation/console_entry.h"
#include "platform/window.h"
#include "shell/game_timing.h"

namespace {

void GameRateCommand(uint32_t rate)
{
    SetGameRate(rate);
}

int32_t GraphRateCommand(int32_t rate)
{
    // SetFrameRates takes both rates together, so the minimum is read back and handed over as it
    // stands.
    SetFrameRates(rate, static_cast<int32_t>(GraphMinRate.load()));
    return 1;
}

int32_t GraphMinRateCommand(int32_t rate)
{
    SetFrameRates(static_cast<int32_t>(GraphRate.load()), rate);
    return 1;
}

void QuitCommand()
{
    plat::PostQuit(0);
}

// Registration happens while the program's statics are built. The && chain runs from top to bottom
// and stops at the first entry that fails, so a failure at GraphRate would leave GraphMinRate and
// Quit unregistered too.
const bool shellCommandsRegistered =
    CConsoleEntry::InitCommandVoidDword("GameRate", GameRateCommand).SetRange(0u, kMaxGameRate).Register() &&
    CConsoleEntry::InitCommandIntInt("GraphRate", GraphRateCommand).SetRange(0, 160).Register() &&
    CConsoleEntry::InitCommandIntInt("GraphMinRate", GraphMinRateCommand).SetRange(0, 160).Register() &&
    CConsoleEntry::InitCommand("Quit", QuitCommand).Register();

} // namespace
