// The credits screen: the video "credits" in a window with the credits text scrolling over it, endlessly, until
// Escape or a click. The text comes from "Language\credits.txt": group titles, each followed by a block of names
// in braces; "//" lines are comments.
#pragma once
#include "foundation/string.h"
#include "ui/edit_box.h"

#include <cstdint>
#include <string>

class CDialog;
class CStream;

constexpr int32_t kCreditsVideoItem = 1160;
constexpr int32_t kCreditsTextItem = 130;
constexpr int32_t kCreditsFontLook = 69;
constexpr int32_t kCreditsFrameLook = 70;

// The scrolling text: an edit box of its own kind.
class CCreditsText : public CEdit
{
public:
    ~CCreditsText() override;
};

// Opens the screen over the window to go back to (held until the screen closes); answers the frame window, or
// none when the credits cannot be shown.
CDialog* ShowCredits(CDialog* backWindow);
// Appends the screen text of the credits file: 1 when it was read and gave text; 0 leaves the string as it was.
int32_t ReadCredits(CString& out);
// The same over a stream, for the tests and the fuzz target.
int32_t ReadCreditsFrom(CStream& stream, CString& out);
// The next meaningful line of the stream (leading blanks skipped, trailing control characters cut, empty and
// "//" lines passed over) in the buffer of at least 261 bytes; none at the end or on a read error.
const char* ReadCreditsLine(CStream& stream, char* buffer);
int32_t BuildCreditsScreen(CDialog* dialog);
int32_t CreditsDialogProc(CDialog* dialog, uint32_t message, int32_t first, int32_t second);
int32_t CreditsFrameProc(CDialog* dialog, uint32_t message, int32_t first, int32_t second);

// What the screen shows (tests): the open credits dialog and frame, the whole text, the part shown, the scroll
// offset and whether it takes Escape and clicks yet.
struct CreditsScreenState
{
    CDialog* dialog = nullptr; // counted
    CDialog* frame = nullptr;  // counted
    CDialog* back = nullptr;   // counted
    std::string text;
    size_t first = 0;
    size_t end = 0;
    int32_t rows = 0;
    int32_t rowHeight = 16;
    int32_t offset = 0;
    int32_t startX = 0;
    int32_t startY = 0;
    bool ready = false;
    bool closedByPlayer = false;
};

CreditsScreenState& CreditsState();
// The rectangle of the screen for a screen size and a text row height (before the look's borders).
UiRect CreditsRect(int32_t width, int32_t height, int32_t rowHeight);
