/*
 * Passes start-up, keyboard and output requests on to the input and interface code, choosing only
 * where a text goes and who reads the input.
 */
#include "gameview/startup_services.h"

#include "gameview/input.h"

#include "ui/interface_tables.h"

#include <cstdio>

void SetInterfaceScreenSize(int32_t width, int32_t height)
{
    InterfaceTables.screenWidth = width;
    InterfaceTables.screenHeight = height;
}

void StartKeyboard()
{
    StartInput();
}

void StopKeyboard()
{
    StopInput();
}

void SetKeyboardActive(int32_t active)
{
    AcquireInput(active);
}

bool IsKeyboardActive()
{
    return (InputDeviceState & 1u) != 0;
}

void GameInterfacePrint(const char* text)
{
    // Standard output is used only when the interface did not take the text.
    if (CGameInterface::PrintMessage(text))
        return;
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void GameInterfaceConsolePrint(const char* text)
{
    CGameInterface::PrintMessage(text);
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void ProcessFrameInput(int32_t flags)
{
    // Exactly one of the two readers runs in a frame.
    if (GameInterfaceExists())
        CGameInterface::ReadFrameInput(uint32_t(flags));
    else
        PollInput();
}
