#include "gameview/startup_services.h"

#include "ui/interface_tables.h"

#include <atomic>
#include <cstdio>

namespace {

std::atomic<bool> keyboardActive{false};

} // namespace

void SetInterfaceScreenSize(int32_t width, int32_t height)
{
    InterfaceTables.screenWidth = width;
    InterfaceTables.screenHeight = height;
}

void StartKeyboard()
{
    keyboardActive = true;
}

void StopKeyboard()
{
    keyboardActive = false;
}

void SetKeyboardActive(int32_t active)
{
    keyboardActive = active != 0;
}

bool IsKeyboardActive()
{
    return keyboardActive.load();
}

CGameInterface::CGameInterface() = default;
CGameInterface::~CGameInterface() = default;

bool CGameInterface::Create(int32_t width, int32_t height, int32_t, int32_t)
{
    return width >= 0 && height >= 0;
}

void GameInterfacePrint(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

void ProcessFrameInput(int32_t) {}
