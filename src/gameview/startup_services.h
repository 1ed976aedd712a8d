// What start-up and the frame loop need of the game view: the interface's screen size, the keyboard, the
// in-game interface object, the message window that console output goes to, and the frame's input. Until the
// game view is built these are its least forms: console output goes to the standard output.
#pragma once
#include "gameview/game_interface.h" // CGameInterface: the in-game interface of one display pass

#include <cstdint>

void SetInterfaceScreenSize(int32_t width, int32_t height);
void StartKeyboard();
void StopKeyboard();
// Acquires (1) or releases (0) the keyboard.
void SetKeyboardActive(int32_t active);
bool IsKeyboardActive();

// The handler of "GameInterface.Print": a text for the game view's message window.
void GameInterfacePrint(const char* text);
// The console's output: the message window in a game, which shows only its newest lines, and the terminal always,
// which keeps all of them (a whole "Console.Help" can be read there).
void GameInterfaceConsolePrint(const char* text);

// The frame's mouse and keyboard input.
void ProcessFrameInput(int32_t flags);
