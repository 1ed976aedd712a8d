// The interface's message box: a text and one of the standard button sets in a centred modal dialog. Each
// button's id is the result it gives: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No.
#pragma once
#include "ui/dialog.h"

#include <cstdint>

constexpr uint32_t kMessageBoxPause = 0x1000;   // pause the game while the box is open
constexpr uint32_t kMessageBoxNoFocus = 0x2000; // run parameter 0 instead of 1
constexpr uint32_t kMessageBoxDefaultShift = 8; // bits 8-10: the index of the default push button

// The labels of the button sets, in the order OK, Cancel, Yes, No, Retry, Abort, Ignore.
constexpr int32_t kMessageBoxLabelCount = 7;

// Opens the box; the result variable (if any) is -1 until a button ends it. Answers the dialog, or none when
// it could not be made or run.
CDialog* ShowMessageBox(const char* text, uint32_t type, DialogProc procedure, int32_t* resultVariable,
                        CScheme* dialogLook, CScheme* textLook, int32_t raise);
// The procedure of a box without one of its own.
int32_t MessageBoxProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam);
