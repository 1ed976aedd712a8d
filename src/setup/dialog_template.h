// The classic binary dialog template (the layout the resource compiler writes for a DIALOG statement): the
// dialog's style, position and size in dialog units, caption and font, then one record per control. Texts come
// out as bytes of the Western code page, as the program's fonts draw them.
#pragma once
#include "foundation/window_styles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Window and control styles the templates use (with those of foundation/window_styles.h).
constexpr uint32_t kStyleChild = 0x40000000;
constexpr uint32_t kStyleTabStop = 0x00010000;
constexpr uint32_t kDialogSetFont = 0x40;

// Predefined control classes, as their atoms.
constexpr uint16_t kClassButton = 0x80;
constexpr uint16_t kClassEdit = 0x81;
constexpr uint16_t kClassStatic = 0x82;
constexpr uint16_t kClassListBox = 0x83;

struct DialogItemTemplate
{
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint16_t id = 0;
    uint16_t classAtom = 0; // 0 when the class is named
    std::string className;
    std::string text;
};

struct DialogTemplate
{
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    uint16_t pointSize = 0;
    std::string faceName;
    std::vector<DialogItemTemplate> items;
};

// Reads a classic template; every count, length and offset is checked against the size. False with a message
// for a truncated or malformed template (an extended template is refused).
bool ParseDialogTemplate(const uint8_t* data, size_t size, DialogTemplate& out, std::string* error = nullptr);
// The dialog resource of that id, parsed.
bool LoadDialogTemplate(uint32_t id, DialogTemplate& out, std::string* error = nullptr);
