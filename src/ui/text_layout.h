// Measuring and laying out interface texts: inline tags in angle brackets (colours, blinking, character codes),
// "&" accelerator underlines, tabs and form feeds, word wrap at a width. The same scan serves measuring and the
// building of glyph pieces, so both always agree.
#pragma once
#include <cstdint>
#include <vector>

struct CBitmapFont;

// Text flags.
constexpr uint32_t kTextTop = 0x1;
constexpr uint32_t kTextBottom = 0x2;
constexpr uint32_t kTextLeft = 0x4;
constexpr uint32_t kTextRight = 0x8;
constexpr uint32_t kTextWrap = 0x10;
constexpr uint32_t kTextNoAccelerators = 0x20;
constexpr uint32_t kTextTags = 0x40;
constexpr uint32_t kTextNewlineIsSpace = 0x80;
constexpr uint32_t kTextEdit = 0x100;
constexpr uint32_t kTextAutoFocus = 0x10000; // a top window that asks for the focus when it comes on top

constexpr uint32_t kCaretNone = 1023;

struct TextSize
{
    int32_t width = 0;
    int32_t height = 0;
};

// One laid-out line: the measured width, where it starts in the text, its length including the separator that
// ended it, and the font height.
struct TextLineLayout
{
    int32_t width = 0;
    int32_t start = 0;
    int32_t length = 0;
    int32_t height = 0;
};

// What a tag between angle brackets does.
enum class TextTagKind {
    Nothing,   // unknown tags and out-of-range numbers: nothing shown
    Character, // "<<>" and "<a65>": one character
    Red,       // "<r255>", green, blue: one channel of the current colour
    Green,
    Blue,
    Blink,       // "<l10>"; "<l>" alone switches blinking off (value 0)
    ResetColour, // "<*>"
    Colour,      // "<0x%08x>"
};

struct TextTag
{
    TextTagKind kind = TextTagKind::Nothing;
    uint32_t value = 0;
};

// Reads the tag body between '<' and '>' (length characters, the brackets excluded).
TextTag ParseTextTag(const char* body, int32_t length);

// The colour and blink state that carries from character to character and over the lines of one text.
struct TextScanState
{
    uint32_t colour = 0xFFFFFFFF;
    uint32_t stateColour = 0xFFFFFFFF;
    int32_t blink = 0;
};

// Applies a tag's effect on the scan state; answers the character it shows, or -1.
int32_t ApplyTextTag(const TextTag& tag, TextScanState& scan);

// The scan over one line (length characters of text) without drawing: the width. With a caret index (relative
// to the line), *caret becomes x before that character | (x after it + space width) << 12.
TextSize MeasureTextLine(const char* text, int32_t length, uint32_t flags, const CBitmapFont& font,
                         int32_t* caret = nullptr);
// Breaks a text (zero-terminated) into lines; answers the size of the block.
TextSize BreakTextLines(const char* text, uint32_t flags, const CBitmapFont& font, int32_t width,
                        std::vector<TextLineLayout>& lines);
// The size of a laid-out text; a width below 1 switches word wrap off. With a caret and edit mode, the caret
// index becomes its packed position: x before (bits 0-11), x after + space (12-21), line index (22-31).
TextSize LayoutText(const char* text, uint32_t flags, const CBitmapFont& font, int32_t width, int32_t* caret = nullptr);
