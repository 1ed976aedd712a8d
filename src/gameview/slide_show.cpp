// The slide show (front-end codes 224 to 254): a background with texts placed on it by the language files, and
// buttons to leave, go back and go on.
#include "foundation/translation.h"
#include "gameview/front_end.h"
#include "gameview/game_interface_state.h"
#include "ui/bitmap_font.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/text_control.h"
#include "ui/text_layout.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kSlideTextStyle = 0x90800000u;
constexpr uint32_t kSlideButtonStyle = 0x90000000u;
// Placements far off any screen are no placements (and the scaled positions stay in range).
constexpr long kMaxSlideOffset = 10000;
// Look numbers read from a text are held to this limit before they reach GetInterfaceScheme.
constexpr long kMaxLookNumber = 255;

TextSize Measure(CScheme* look, const char* text)
{
    const CSchemeState* s0 = look ? look->GetState(0) : nullptr;
    const CBitmapFont* font = s0 ? GetInterfaceFont(s0->FontNumber()) : nullptr;
    // Without a font the size is estimated at 8 by 16 per character on one line, so "Exit"
    // measures 32 by 16.
    if (!font)
        return TextSize{int32_t(std::char_traits<char>::length(text)) * 8, 16};
    return LayoutText(text, 0, *font, -1);
}

// Buttons are laid out from left to right, with x moved on for the next one. The parameter top is
// the button's lower edge. With x 7, margin 7 and a text 40 wide, the button spans 7 to 61 and x
// becomes 68.
void AddButton(CDialog* menu, const char* key, int32_t command, int32_t& x, int32_t top, int32_t margin)
{
    CScheme* look = GetInterfaceScheme(kLookButton);
    const char* text = Translate(key);
    const TextSize size = Measure(look, text);
    const int32_t height = look && look->height > 0 ? look->height : size.height + margin;
    const UiRect rect{x, top - height, x + size.width + 2 * margin, top};
    auto* button = new CButton;
    button->Create(text, kSlideButtonStyle, rect, menu, command, look);
    button->Release();
    x = rect.right + margin;
}

} // namespace

// Reads "x,y,look" up to the first line break; "120,40,3" followed by a line "Hello" gives those
// numbers and rest at "Hello". The outputs are written only on success, and rest points into text,
// so it must not outlive it.
bool ReadSlidePlacement(const char* text, int32_t& x, int32_t& y, int32_t& look, const char*& rest)
{
    const char* line = std::strchr(text, '\n');
    if (!line)
        return false;
    // The numbers are parsed from a copy of the first line because strtol skips line breaks: with
    // an empty look field it would otherwise take a number from the slide's text.
    const std::string head(text, size_t(line - text));
    char* end = nullptr;
    const long left = std::strtol(head.c_str(), &end, 10);
    if (end == head.c_str() || *end != ',' || left < -kMaxSlideOffset || left > kMaxSlideOffset)
        return false;
    const char* second = end + 1;
    const long top = std::strtol(second, &end, 10);
    if (end == second || *end != ',' || top < -kMaxSlideOffset || top > kMaxSlideOffset)
        return false;
    const char* lookText = end + 1;
    const long number = std::strtol(lookText, &end, 10);
    // A bad look number does not refuse the placement; the text then uses kLookStatic.
    const bool usable = end != lookText && *end == 0 && number >= 0 && number <= kMaxLookNumber &&
                        GetInterfaceScheme(int32_t(number)) != nullptr;
    look = usable ? int32_t(number) : kLookStatic;
    x = int32_t(left);
    y = int32_t(top);
    rest = line + 1;
    return true;
}

void BuildSlideShow(CDialog* menu, int32_t code)
{
    const int32_t margin = InterfaceScaledX(7);
    const int32_t line = Measure(GetInterfaceScheme(kLookStatic), "Ag").height;
    const int32_t top = CGameInterface::GetLayoutHeight() - line;
    int32_t x = margin;
    AddButton(menu, "translateSlideShowExit", kFrontEndResultLeave, x, top, margin);
    // A neighbouring slide gets a button only if its background exists, and the button's command
    // is that slide's code.
    if (code != kFirstSlide && FrontEndBackgroundExists(code - 1))
        AddButton(menu, "translateSlideShowPrev", code - 1, x, top, margin);
    if (code != kLastSlide && FrontEndBackgroundExists(code + 1))
        AddButton(menu, "translateSlideShowNext", code + 1, x, top, margin);

    // Texts are numbered from 1 without gaps: the first missing or unreadable one ends the slide,
    // and later numbers are not tried.
    for (int32_t n = 1;; ++n) {
        char key[48];
        // Both numbers are in upper-case hexadecimal, so the tenth text of slide 224 has the key
        // translateSlideShow_E0_A.
        std::snprintf(key, sizeof key, "translateSlideShow_%X_%X", unsigned(code), unsigned(n));
        CString text;
        int32_t px = 0, py = 0, lookNumber = kLookStatic;
        const char* rest = nullptr;
        if (!TryTranslate(text, key) || !ReadSlidePlacement(text.c_str(), px, py, lookNumber, rest))
            break;
        CScheme* look = GetInterfaceScheme(lookNumber);
        const TextSize size = Measure(look, rest);
        const int32_t left = InterfaceScaledX(float(px)), upper = InterfaceScaledY(float(py));
        auto* item = new CStatic;
        item->Create(rest, kSlideTextStyle, UiRect{left, upper, left + size.width, upper + size.height}, menu, -1,
                     look);
        item->Release();
    }
}
