/*
 * Plays a video in a window and scrolls a text over it until the player or the interface closes
 * it. ShowCredits creates two windows, the dialog with video and text and a frame on the same
 * rectangle, and both procedures work on the one CreditsScreenState. The dialog's init message
 * reads the file and builds the controls. Until the slide-done message sets ready, timer messages,
 * keys and clicks are left to the default procedure. After that the timer drives Scroll, and
 * CloseCredits ends both windows whichever of them got the message.
 */
#include "dialogs/credits_screen.h"

#include "foundation/stream.h"
#include "foundation/vfs_file.h"
#include "gameview/front_end.h"
#include "gameview/game_interface_state.h"
#include "gameview/music_player.h"
#include "platform/resource.h"
#include "shell/game_mode_link.h"
#include "ui/bitmap_font.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/video_control.h"

#include <cstring>
#include <memory>
#include <strings.h>
#include <utility>

namespace {

constexpr int32_t kLanguageFolderId = 6656;
constexpr uint32_t kCreditsStyle = 0x10400001;
constexpr uint32_t kVideoStyle = 0x90010000;
constexpr uint32_t kTextStyle = 0x90800805;
constexpr int32_t kLineLimit = 260;
constexpr int32_t kCreditsScreenKeyEscape = 27;
constexpr int32_t kTextInset = 6;
constexpr int32_t kScrollStep = 2;

CreditsScreenState& S()
{
    return CreditsState();
}

// Falls back to 16 when the look, its state or its font is absent or the font has no height, so
// the result can serve as a divisor.
int32_t RowHeight()
{
    CScheme* look = GetInterfaceScheme(kCreditsFontLook);
    const CSchemeState* s0 = look != nullptr ? look->GetState(0) : nullptr;
    const CBitmapFont* font = s0 != nullptr ? GetInterfaceFont(s0->FontNumber()) : nullptr;
    return font != nullptr && font->height > 0 ? font->height : 16;
}

// The index just after the count-th line feed from `from`; the text's end when it has fewer.
size_t AfterLineFeeds(const std::string& text, size_t from, int32_t count)
{
    // In a text of three one-letter lines parted by line feeds, a count of 2 from 0 gives index 4,
    // and a count of 4 gives 5, the size.
    size_t at = from;
    for (int32_t i = 0; i < count; ++i) {
        const size_t feed = text.find('\n', at);
        if (feed == std::string::npos)
            return text.size();
        at = feed + 1;
    }
    return at;
}

CControl* TextControl()
{
    return S().dialog != nullptr ? S().dialog->GetItem(kCreditsTextItem) : nullptr;
}

void ShowPart()
{
    CreditsScreenState& s = S();
    if (CControl* text = TextControl())
        text->SetText(s.text.substr(s.first, s.end - s.first).c_str());
}

void EndAndRelease(CDialog*& window)
{
    // The pointer is emptied before the window ends, so an end message handled during EndDialog no
    // longer finds it in the state and does not close it again.
    if (CDialog* held = std::exchange(window, nullptr)) {
        if (held->IsOpen())
            held->EndDialog(-1);
        held->Release();
    }
}

// Both windows go and the text with them: by Escape or a click once the screen is ready, or because the
// interface closed the frame.
void CloseCredits(CDialog* closing, bool byPlayer)
{
    CreditsScreenState& s = S();
    // OnDialogEnded reads this flag while the dialog ends below, so it must be set first.
    s.closedByPlayer = byPlayer;
    CDialog*& self = closing == s.frame ? s.frame : s.dialog;
    CDialog*& other = closing == s.frame ? s.dialog : s.frame;
    EndAndRelease(self);
    EndAndRelease(other);
    s.ready = false;
    s.text.clear();
    s.first = s.end = 0;
}

bool IsCloseMessage(uint32_t message, int32_t second)
{
    return (message == kMsgKeyDown && (second & 0xFF) == kCreditsScreenKeyEscape) || message == kMsgLButtonUp;
}

void Scroll()
{
    CreditsScreenState& s = S();
    CControl* text = TextControl();
    s.offset += kScrollStep;
    if (text != nullptr)
        text->MoveBy(0, -kScrollStep);
    // With rows of 16 the offset runs 2, 4 and so on up to 16; the ninth step, 18, puts the
    // control back at its start and moves the text on by one line.
    if (s.offset <= s.rowHeight)
        return;
    s.offset = 0;
    if (text != nullptr)
        text->MoveBy(s.startX - text->GetRect().left, s.startY - text->GetRect().top);
    // Both ends move together, which keeps the part rows + 1 lines long. Once end is the text's
    // size, only empty lines are in view, so the restart does not cut off a name.
    if (s.end < s.text.size()) {
        s.first = AfterLineFeeds(s.text, s.first, 1);
        s.end = AfterLineFeeds(s.text, s.end, 1);
    } else {
        // The credits start again from the empty rows at the top.
        s.first = 0;
        s.end = AfterLineFeeds(s.text, 0, s.rows + 1);
    }
    ShowPart();
}

void OnDialogEnded(CDialog* dialog)
{
    CreditsScreenState& s = S();
    SoundPlayMusic(1);
    if (auto* video = dynamic_cast<CVideoControl*>(dialog->GetItem(kCreditsVideoItem)))
        video->Stream().Close();
    EndAndRelease(s.back);
    // Only a screen the player closed hands over to the menu; the interface replacing its windows needs no help.
    if (std::exchange(s.closedByPlayer, false) && CurrentGameMode() >= 4)
        ShowFrontEndScreen(0);
}

} // namespace

CreditsScreenState& CreditsState()
{
    static CreditsScreenState state;
    return state;
}

CCreditsText::~CCreditsText() = default;

const char* ReadCreditsLine(CStream& stream, char* buffer)
{
    for (;;) {
        stream.ReadUntil(buffer, kLineLimit, '\n');
        if (stream.GetState() != kStreamOk)
            return nullptr;
        char* line = buffer;
        while (*line == ' ' || *line == '\t')
            ++line;
        size_t n = std::strlen(line);
        // Cuts control characters such as a carriage return but leaves trailing spaces; a line of
        // blanks alone is already empty here and is passed over.
        while (n > 0 && static_cast<unsigned char>(line[n - 1]) >= 1 && static_cast<unsigned char>(line[n - 1]) <= 31)
            line[--n] = 0;
        if (n == 0 || std::strncmp(line, "//", 2) == 0)
            continue;
        return line;
    }
}

// Tracks whether the line stands outside, after a title or in a block. The lines "group Art", "{",
// "One" and "}" give "<*>Art", "<0xd0d0d0d0>One" and an empty line. Titles may follow one another,
// but any other line than "{" after a title fails the whole file.
int32_t ReadCreditsFrom(CStream& stream, CString& out)
{
    enum { kOutside, kAfterGroup, kInBlock } where = kOutside;
    bool openerLast = false;
    std::string text;
    char buffer[kLineLimit + 1];
    while (const char* line = ReadCreditsLine(stream, buffer)) {
        const bool group = strncasecmp(line, "group", 5) == 0;
        openerLast = false;
        switch (where) {
        case kOutside:
        case kAfterGroup:
            if (group) {
                text += "<*>";
                // Skips the word and the one character after it; a line of six characters or fewer
                // gives an empty title.
                text += std::strlen(line) > 6 ? line + 6 : "";
                text += '\n';
                where = kAfterGroup;
            } else if (where == kAfterGroup) {
                if (std::strcmp(line, "{") != 0)
                    return 0;
                where = kInBlock;
                openerLast = true;
            }
            break;
        case kInBlock:
            if (std::strcmp(line, "}") == 0) {
                text += '\n';
                where = kOutside;
            } else {
                text += "<0xd0d0d0d0>";
                text += line;
                text += '\n';
            }
            break;
        }
    }
    // A title without a block, or a file ending right on the opening brace, fails. A block with
    // names but no closing brace is accepted and gets its empty line here.
    if (where == kAfterGroup || openerLast)
        return 0;
    if (where == kInBlock)
        text += '\n';
    if (text.empty())
        return 0;
    out += text.c_str();
    return 1;
}

int32_t ReadCredits(CString& out)
{
    const std::string name = plat::LoadString(kLanguageFolderId) + "\\credits.txt";
    std::unique_ptr<CVfsFile> file(CVfsFile::CreateOpenByName(name.c_str(), kStreamRead));
    if (!file)
        return 0;
    return ReadCreditsFrom(*file, out);
}

// For 800 by 600 and rows of 16, left is 22, top 50 and right 502; the height 360 is cut to 22
// whole rows, 352, and 12 is added, so bottom is 414.
UiRect CreditsRect(int32_t width, int32_t height, int32_t rowHeight)
{
    UiRect r;
    r.left = int32_t(double(width) * 18 * 0.0015625);
    r.top = int32_t(double(height) * 40 * 0.0020833334);
    r.right = r.left - int32_t(double(width) * -0.6000000000000001);
    const int32_t row = rowHeight > 0 ? rowHeight : 1;
    r.bottom = r.top + -(int32_t(double(height) * -0.6) / row * row) + 12;
    return r;
}

int32_t BuildCreditsScreen(CDialog* dialog)
{
    CreditsScreenState& s = S();
    UiRect inner;
    dialog->GetClientRect(inner);
    auto* video = new CVideoControl;
    const bool playing = video->Create("credits", kVideoStyle, 0, inner, dialog, kCreditsVideoItem) != 0;
    video->Release();
    if (!playing)
        return 0;
    s.rowHeight = RowHeight();
    // Takes off the 12 that CreditsRect added, then adds a row: a height of 364 with rows of 16
    // gives 352 / 16 + 1 = 23.
    s.rows = (inner.Height() - 12) / s.rowHeight + 1;
    inner.bottom = inner.top + s.rows * s.rowHeight;
    // As many empty lines stand before and after the credits as the control has rows, so they come
    // in from below and leave completely before the restart.
    std::string text(size_t(s.rows), '\n');
    inner.top += kTextInset;
    inner.bottom += kTextInset;
    CString credits;
    if (!ReadCredits(credits))
        return 0;
    text += credits.c_str();
    text.append(size_t(s.rows), '\n');
    auto* control = new CCreditsText;
    const bool made =
        control->Create(kTextStyle, inner, dialog, kCreditsTextItem, GetInterfaceScheme(kCreditsFontLook)) != 0;
    // The screen moves the text itself: the part shown is a row taller than the control, which would otherwise
    // earn it a scroll bar over the video.
    control->SetStateBits(kViewNoHBar | kViewNoVBar, 1);
    control->Release();
    if (!made)
        return 0;
    s.text = std::move(text);
    s.startX = inner.left;
    s.startY = inner.top;
    s.first = 0;
    // One line more than the control holds, so that there is text to move in from below while
    // Scroll shifts the control up.
    s.end = AfterLineFeeds(s.text, 0, s.rows + 1);
    ShowPart();
    return 1;
}

int32_t CreditsDialogProc(CDialog* dialog, uint32_t message, int32_t first, int32_t second)
{
    CreditsScreenState& s = S();
    switch (message) {
    case kMsgInit:
        // Set before the build because ShowPart reaches the text control through it; a failed
        // build takes it and the reference back.
        s.dialog = dialog;
        dialog->AddRef();
        if (!BuildCreditsScreen(dialog)) {
            s.dialog = nullptr;
            dialog->Release();
            s.text.clear();
            return 0;
        }
        s.offset = 0;
        if (IsMusicEnabled())
            SoundPlayMusic(0);
        return 1;
    case kMsgSlideDone:
        s.ready = true;
        break;
    case kMsgTimer:
        if (s.ready)
            Scroll();
        break;
    case kMsgEnded:
        OnDialogEnded(dialog);
        break;
    default:
        if (s.ready && IsCloseMessage(message, second)) {
            CloseCredits(dialog, true);
            return 1;
        }
        break;
    }
    return CDialog::DefaultProc(dialog, message, first, second);
}

int32_t CreditsFrameProc(CDialog* frame, uint32_t message, int32_t first, int32_t second)
{
    CreditsScreenState& s = S();
    if (s.ready && IsCloseMessage(message, second)) {
        CloseCredits(frame, true);
        return 1;
    }
    // The interface closing the frame takes the credits with it.
    if (message == kMsgEnded && frame == s.frame && s.dialog != nullptr && s.dialog->IsOpen())
        CloseCredits(frame, false);
    return CDialog::DefaultProc(frame, message, first, second);
}

CDialog* ShowCredits(CDialog* backWindow)
{
    CreditsScreenState& s = S();
    if (s.dialog != nullptr)
        return nullptr;
    UiRect r = CreditsRect(InterfaceTables.screenWidth, InterfaceTables.screenHeight, RowHeight());
    CScheme* look = GetInterfaceScheme(kLookDialog);
    if (const CSchemeState* s0 = look != nullptr ? look->GetState(0) : nullptr) {
        // The window grows by the look's borders so that they take no room from the computed
        // rectangle.
        r.left -= s0->BorderLeft();
        r.top -= s0->BorderTop();
        r.right += s0->BorderRight();
        r.bottom += s0->BorderBottom();
    }
    auto* dialog = new CDialog;
    const bool run = dialog->Create(kCreditsStyle, r, look) && dialog->Run(&CreditsDialogProc, 0, 1, 0) == 1;
    dialog->Release(); // the top-level list and the screen state hold it while it runs
    if (!run)
        return nullptr;
    if (backWindow != nullptr)
        backWindow->AddRef();
    s.back = backWindow;
    auto* frame = new CDialog;
    if (!frame->Create(kCreditsStyle, r, GetInterfaceScheme(kCreditsFrameLook)) ||
        frame->Run(&CreditsFrameProc, 0, 0, 0) != 1) {
        frame->Release();
        // The dialog is already running here, so it has to be closed again; false keeps
        // OnDialogEnded from opening the menu.
        CloseCredits(s.dialog, false);
        return nullptr;
    }
    s.frame = frame; // the screen state's reference; the caller gets its own below
    frame->AddRef();
    // The screen takes Escape and clicks from its first frame on.
    s.dialog->SendMessage(kMsgSlideDone, 0, 0);
    return frame;
}
