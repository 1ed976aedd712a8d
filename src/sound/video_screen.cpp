/*
 * Shows cut-scenes in a dialog, either one video alone or a list of videos with play, stop, close
 * and a position slider. The public functions choose the form and fill the shared state, then the
 * dialog's first message builds the items from it. Later messages drive the rest: the timer moves
 * subtitles and slider along, the end of a video starts the next queued one or closes the screen,
 * and the closing message undoes the pause and the music stop. Since the state is a single static
 * object, one screen can be open at a time and further videos wait in a queue.
 */
#include "sound/video_screen.h"

#include "dialogs/player_profile.h"
#include "foundation/console_entry.h"
#include "foundation/translation.h"
#include "gameview/interface_mode.h"
#include "gameview/music_player.h"
#include "gameview/front_end.h"
#include "shell/game_mode_link.h"
#include "shell/game_tick.h"
#include "ui/bitmap_font.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/scheme.h"
#include "ui/scroll_bar.h"
#include "ui/text_control.h"
#include "ui/text_layout.h"
#include "ui/video_control.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kDesignWidth = 640;
constexpr int32_t kDesignHeight = 480;
constexpr int32_t kFrontEndAreaX = 90;
constexpr int32_t kFrontEndAreaY = 40;
constexpr int32_t kListWidth = 160; // design pixels beside the video in list form
constexpr int32_t kPlayImage = 53;
constexpr int32_t kStopImage = 38;
// Ten line items would reach the position text's 9265; the lines stop before it.
constexpr int32_t kSubtitleLineLimit = kVideoItemPosition - kVideoItemFirstLine;
constexpr uint32_t kKeyEscape = 27;

// Outlives any one screen: `bits` mixes lasting settings, such as size and subtitles, with flags
// that hold only while a screen is open. The closing code therefore clears chosen flags and must
// not zero the whole word. `names` runs parallel to the lines of the list box, and `nextSubtitle`
// is the entry still to come, or -1 when there is none to follow.
struct ScreenState
{
    // Normal size without subtitles until a player's settings say otherwise.
    uint32_t bits = 0;
    std::vector<CString> names;
    std::vector<CString> queue;
    int32_t current = -1;
    int32_t nextSubtitle = -1;
    int32_t returnValue = -1;
    CDialog* owner = nullptr; // counted while the screen is open
    CDialog* screen = nullptr;
    std::vector<SubtitleEntry> subtitles;
    // What the opener asked for; the building reads it.
    bool listGiven = false;
    int32_t openIndex = -1;
    bool fromOpenVideoScreen = false;
    UiRect area;
};

ScreenState& S()
{
    static ScreenState state;
    return state;
}

void ShowPosCommand(int32_t on)
{
    if (on)
        S().bits |= kVideoShowPos;
    else
        S().bits &= ~kVideoShowPos;
}

// The constant exists for its initialiser, which registers the console command during the
// program's static initialisation.
const bool videoScreenConsoleRegistered =
    CConsoleEntry::InitCommandVoidInt("Video.ShowPos", &ShowPosCommand).SetRange(0, 1).Register();

// Turns design pixels into screen pixels: 90 on a screen 1280 wide gives 180. The product is
// formed in 64 bits so that it cannot overflow before the division.
int32_t ScaleX(int32_t x)
{
    return int32_t(int64_t(x) * InterfaceTables.screenWidth / kDesignWidth);
}

int32_t ScaleY(int32_t y)
{
    return int32_t(int64_t(y) * InterfaceTables.screenHeight / kDesignHeight);
}

const CBitmapFont* LookFont(CScheme* look)
{
    const CSchemeState* s0 = look != nullptr ? look->GetState(0) : nullptr;
    return s0 != nullptr ? GetInterfaceFont(s0->FontNumber()) : nullptr;
}

// Measures the first `length` bytes of the text, which need not end there; this is the measure
// that BreakSubtitle is given. Without a font it counts 8 pixels a byte, so the line breaking
// still has widths to work with.
int32_t MeasureStatic(const char* text, int32_t length)
{
    const CBitmapFont* font = LookFont(GetInterfaceScheme(kLookStatic));
    if (font == nullptr)
        return length * 8;
    const std::string piece(text, size_t(std::max(0, length)));
    return LayoutText(piece.c_str(), 0, *font, -1).width;
}

int32_t TextHeight(CScheme* look, const char* text)
{
    const CBitmapFont* font = LookFont(look);
    return font != nullptr ? LayoutText(text, 0, *font, -1).height : 16;
}

// The visible line is the translation of a key built from the video's name: VideoAUR is looked up
// as translateVideoAUR.
CString ListLine(const char* name)
{
    return TranslateKey(("translate" + std::string(name)).c_str());
}

// Null when there is no screen, no such item, or an item of another type, so callers test the
// result before use.
CVideoControl* Video(CDialog* screen)
{
    return screen != nullptr ? dynamic_cast<CVideoControl*>(screen->GetItem(kVideoItemControl)) : nullptr;
}

// The new line's index, or -1 when the list refused it.
int32_t AppendLine(CListBox& list, const CString& text)
{
    const int32_t index = list.GetCount();
    return list.InsertItem(index, text.c_str(), 0) ? index : -1;
}

CListBox* List(CDialog* screen)
{
    return screen != nullptr ? dynamic_cast<CListBox*>(screen->GetItem(kVideoItemList)) : nullptr;
}

CSlider* Slider(CDialog* screen)
{
    return screen != nullptr ? dynamic_cast<CSlider*>(screen->GetItem(kVideoItemSlider)) : nullptr;
}

void CloseStream(CDialog* screen)
{
    if (CVideoControl* video = Video(screen))
        video->Stream().Close();
}

void RemoveItem(CDialog* screen, int32_t id)
{
    if (CControl* item = screen->GetItem(id))
        item->OnClose();
}

// Closes the subtitle lines from number `from` on; 0 takes away all of them. The id of the
// position text lies inside the range and is stepped over, since that text is not part of a
// subtitle.
void RemoveSubtitleLines(CDialog* screen, int32_t from)
{
    if (screen == nullptr)
        return;
    for (int32_t id = kVideoItemFirstLine + from; id <= kVideoItemLastLine; ++id)
        if (id != kVideoItemPosition)
            RemoveItem(screen, id);
}

// Keeps an item that already stands at the right height and changes just its text; one at another
// height is closed and made anew. Only the top is compared, so a caller that varied the left,
// right or bottom edge under the same id would keep the old rectangle.
void SetLineText(CDialog* screen, int32_t id, const UiRect& r, const char* text, int32_t alignment)
{
    if (CControl* item = screen->GetItem(id)) {
        if (item->GetRect().top != r.top) {
            item->OnClose();
        } else {
            item->SetText(text);
            return;
        }
    }
    auto* line = new CStatic;
    line->Create(text, kStylePopup | kStyleVisible | uint32_t(alignment), r, screen, id,
                 GetInterfaceScheme(kLookStatic));
    line->Release();
}

// Puts entry `n` on the screen, or clears the lines when `n` is outside the list. An entry whose
// text is empty yields no lines, so it too clears what was shown before it.
void ShowSubtitle(CDialog* screen, int32_t n)
{
    auto& s = S();
    if (screen == nullptr)
        return;
    if (n < 0 || n >= int32_t(s.subtitles.size())) {
        RemoveSubtitleLines(screen, 0);
        return;
    }
    const SubtitleEntry& entry = s.subtitles[size_t(n)];
    const int32_t width = std::max(1, s.area.Width());
    const int32_t textWidth = MeasureStatic(entry.text.c_str(), int32_t(std::strlen(entry.text.c_str())));
    // The width is divided rounding up: 900 pixels of text in an area 384 wide need (900 + 383) /
    // 384 = 3 lines.
    const int32_t count = std::clamp((textWidth + width - 1) / width, 1, kSubtitleLineLimit);
    const std::vector<CString> lines = BreakSubtitle(entry.text.c_str(), count, width, &MeasureStatic);
    const int32_t lineHeight = std::max(1, TextHeight(GetInterfaceScheme(kLookStatic), "Ag"));
    int32_t top = s.area.top + int32_t(float(s.area.Height()) * entry.posY);
    const int32_t blockHeight = lineHeight * int32_t(lines.size());
    // Moves the block up when it would leave the area. With an area from 100 to 292 and a posY of
    // 0.95 the text would start at 282; two lines of 16 would end at 314, so they start at 260
    // instead.
    if (top + blockHeight > s.area.bottom)
        top = s.area.bottom - blockHeight;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int32_t y = top + int32_t(i) * lineHeight;
        SetLineText(screen, kVideoItemFirstLine + int32_t(i), UiRect{s.area.left, y, s.area.right, y + lineHeight},
                    lines[i].c_str(), 1);
    }
    // An earlier subtitle may have had more lines than this one; the surplus is closed here.
    RemoveSubtitleLines(screen, int32_t(lines.size()));
}

void NotifyOwner()
{
    if (CDialog* owner = S().owner)
        owner->SendMessage(kMsgCommand, 0, 0);
}

// Does nothing unless the screen was fully built, which kVideoOpen tells. The intro flag is read
// and cleared before the owner is told, so a nested call does not send the message a second time.
void CloseScreen(CDialog* screen)
{
    auto& s = S();
    if (screen == nullptr || !(s.bits & kVideoOpen))
        return;
    CloseStream(screen);
    s.current = -1;
    s.bits &= ~kVideoPlaying;
    const bool intro = (s.bits & kVideoSideIntro) != 0;
    s.bits &= ~kVideoSideIntro;
    // The owner's answer may close the front end's windows, this screen among them.
    screen->AddRef();
    if (intro)
        NotifyOwner();
    screen->EndDialog(-1);
    screen->Release();
}

// Window message 1: the items, the names and the pause of game and music. 0 when the screen cannot be built.
int32_t BuildVideoScreen(CDialog* screen)
{
    auto& s = S();
    if (!s.listGiven) {
        s.bits |= kVideoSideIntro;
        s.bits |= kVideoOneVideo;
    } else {
        s.bits &= ~kVideoSideIntro;
        if (s.openIndex >= 0)
            s.bits |= kVideoOneVideo;
        else
            s.bits &= ~kVideoOneVideo;
    }
    const bool listForm = !(s.bits & kVideoOneVideo);
    const UiRect& a = s.area;
    auto* video = new CVideoControl;
    video->Create("", kStylePopup | kStyleVisible, 0, a, screen, kVideoItemControl);
    video->Release();

    CScheme* buttonLook = GetInterfaceScheme(kLookButton);
    const int32_t buttonHeight = buttonLook != nullptr && buttonLook->height > 0 ? buttonLook->height : 20;
    const int32_t rowTop = a.bottom + 10;
    if (listForm) {
        const int32_t side = std::max(16, buttonHeight);
        auto makeButton = [&](int32_t id, int32_t image, const char* key, int32_t left) {
            auto* button = new CButton;
            const UiRect r{left, rowTop, left + side, rowTop + side};
            // A button whose image version cannot be created is made again with a translated
            // caption in the same place.
            if (!button->Create(std::to_string(image).c_str(), kStylePopup | kStyleVisible | kButtonStyleImage, r,
                                screen, id, nullptr))
                button->Create(TranslateKey(key).c_str(), kStylePopup | kStyleVisible, r, screen, id, nullptr);
            button->Release();
        };
        makeButton(kVideoItemPlay, kPlayImage, "translatePlayVideo", a.left);
        makeButton(kVideoItemStop, kStopImage, "translateStopVideo", a.left + side + 4);
    }
    // List and slider are created in both forms and merely hidden in the one-video form, because
    // PlaySelectedVideo takes the video from the list's selection and the starting point from the
    // slider.
    auto* list = new CListBox;
    const bool listMade = list->Create(kStylePopup | kStyleVisible,
                                       UiRect{a.right + 8, a.top, a.right + 8 + ScaleX(kListWidth), a.bottom}, screen,
                                       kVideoItemList, nullptr) != 0;
    list->Release();
    if (!listMade)
        return 0;
    list->ShowItem(listForm ? 5 : 0);
    auto* slider = new CSlider;
    const int32_t sliderLeft = a.left + 2 * (std::max(16, buttonHeight) + 4);
    const bool sliderMade = slider->Create(kStylePopup | kStyleVisible,
                                           UiRect{sliderLeft, rowTop, std::max(sliderLeft + 16, a.right),
                                                  rowTop + std::max(8, buttonHeight)},
                                           screen, kVideoItemSlider, nullptr) != 0;
    slider->Release();
    if (!sliderMade)
        return 0;
    slider->SetRange(0, 100, 0);
    slider->SetPos(0);
    slider->ShowItem(listForm ? 5 : 0);

    if (!s.listGiven) {
        // The shift binds tighter than the mask, so this reads bits 13 to 15: flags of 0x4000 give
        // 2 and VideoKOR, 0x6000 gives 3 and VideoSEL, and other values fall to VideoAUR.
        const uint32_t side = InterfaceFlags >> 13 & 7;
        const char* name = side == 2 ? "VideoKOR" : side == 3 ? "VideoSEL" : "VideoAUR";
        if (CVideoControl::VideoPath(name).empty())
            return 0;
        s.names.assign(1, CString(name));
        AppendLine(*list, ListLine(name));
        list->SetCurSel(0);
    } else {
        // Lines go in by the order of `names`, since a selected line's index is later used
        // directly as an index into that vector.
        for (const CString& name : s.names)
            AppendLine(*list, ListLine(name.c_str()));
        list->SetCurSel(std::clamp(s.openIndex, 0, std::max(0, int32_t(s.names.size()) - 1)));
    }
    if (listForm) {
        const CString caption = TranslateKey("translateCloseVideo");
        auto* close = new CButton;
        const int32_t w =
            std::max(ScaleX(80), MeasureStatic(caption.c_str(), int32_t(std::strlen(caption.c_str()))) + 16);
        close->Create(caption.c_str(), kStylePopup | kStyleVisible,
                      UiRect{a.right - w, rowTop + buttonHeight + 4, a.right, rowTop + 2 * buttonHeight + 4}, screen,
                      kVideoItemClose, nullptr);
        close->Release();
    }
    // Set only now that nothing can fail any more. The two flags below record that this screen
    // itself stopped the music or paused the game, so that closing does not resume what somebody
    // else had paused.
    s.bits |= kVideoOpen;
    if (IsMusicEnabled()) {
        SoundPlayMusic(0);
        s.bits |= kVideoMusicOff;
    }
    if (!IsGamePaused()) {
        SetGamePaused(1);
        s.bits |= kVideoPausedGame;
    }
    return 1;
}

void OnVideoEnded(CDialog* screen)
{
    auto& s = S();
    CloseStream(screen);
    // The slider must be back at 0 before a queued video starts, as playing begins at the slider's
    // position.
    if (CSlider* slider = Slider(screen))
        slider->SetPos(0);
    if (s.current >= 0) {
        s.bits &= ~kVideoPlaying;
        s.nextSubtitle = -1;
        RemoveSubtitleLines(screen, 0);
    }
    // The queued name is appended to both the names and the list, then selected, so it plays by
    // the same path as a choice made by hand. While the queue holds names, the one-video form
    // stays open.
    if (!s.queue.empty()) {
        const CString name = s.queue.front();
        s.queue.erase(s.queue.begin());
        s.names.push_back(name);
        if (CListBox* list = List(screen))
            list->SetCurSel(AppendLine(*list, ListLine(name.c_str())));
        PlaySelectedVideo(screen);
        return;
    }
    if (s.bits & kVideoOneVideo) {
        s.bits &= ~kVideoOneVideo;
        // The intro flag is traded for kVideoNotifyDue, so CloseScreen does not tell the owner
        // itself. OnClosed or the next timer message does, whichever comes first, and clears the
        // flag before sending.
        if (s.bits & kVideoSideIntro) {
            s.bits &= ~kVideoSideIntro;
            s.bits |= kVideoNotifyDue;
        }
        CloseScreen(screen);
    }
}

void OnTick(CDialog* screen)
{
    auto& s = S();
    if (s.bits & kVideoPlaying) {
        CVideoControl* video = Video(screen);
        const float p = video != nullptr ? video->Stream().GetPosition() : 1.0f;
        // At most one entry is taken per tick. The index also advances while subtitles are
        // switched off, so that switching them on during a video continues at the right place.
        if (s.nextSubtitle >= 0 && s.nextSubtitle < int32_t(s.subtitles.size()) &&
            p >= s.subtitles[size_t(s.nextSubtitle)].time) {
            if (s.bits & kVideoSubtitles)
                ShowSubtitle(screen, s.nextSubtitle);
            ++s.nextSubtitle;
        }
        // The fraction is cut down to whole percent: a position of 0.259 puts the slider at 25.
        if (CSlider* slider = Slider(screen))
            slider->SetPos(std::clamp(int32_t(p * 100.0f), 0, 100));
        if (s.bits & kVideoShowPos) {
            char text[64];
            std::snprintf(text, sizeof text, "%f", double(p));
            const UiRect r{(s.area.left + s.area.right) / 2, s.area.top, s.area.right,
                           s.area.top + TextHeight(GetInterfaceScheme(kLookStatic), "Ag")};
            SetLineText(screen, kVideoItemPosition, r, text, 0);
        }
    }
    // This stands outside the playing branch because the end of the video has already cleared
    // kVideoPlaying.
    if (s.bits & kVideoNotifyDue) {
        s.bits &= ~kVideoNotifyDue;
        NotifyOwner();
    }
}

// Seeks to the slider's percentage and finds the subtitle that belongs there. Both walks rely on
// the entries standing in rising order of time.
void OnSliderMoved(CDialog* screen, int32_t value)
{
    auto& s = S();
    if (!(s.bits & kVideoPlaying))
        return;
    const float p = float(value) * 0.01f;
    if (CVideoControl* video = Video(screen))
        video->Stream().SeekFraction(p);
    const int32_t n = int32_t(s.subtitles.size());
    if (s.nextSubtitle < 0 || n == 0)
        return;
    // The entry before the next one is taken as the one showing. With times 0.1, 0.3 and 0.6 and
    // the next index at 2, that is entry 1; a move to 0.15 steps back to entry 0, and the next
    // index becomes 1.
    const int32_t start = std::min(s.nextSubtitle, n) - 1;
    int32_t entry = start;
    if (entry >= 0 && p < s.subtitles[size_t(entry)].time) {
        while (entry >= 0 && p < s.subtitles[size_t(entry)].time)
            --entry;
        // The new position lies before the first entry: nothing is shown, and the timer starts
        // again from entry 0.
        if (entry < 0) {
            s.nextSubtitle = 0;
            RemoveSubtitleLines(screen, 0);
            return;
        }
    } else {
        while (entry + 1 < n && p >= s.subtitles[size_t(entry + 1)].time)
            ++entry;
    }
    if (entry == start)
        return;
    s.nextSubtitle = std::min(entry + 1, n - 1);
    if (s.bits & kVideoSubtitles)
        ShowSubtitle(screen, entry);
}

// Undoes what the opening did. The owner must be notified before it is taken out of the state,
// because NotifyOwner finds it there.
void OnClosed()
{
    auto& s = S();
    s.bits &= ~(kVideoOpen | kVideoPlaying | kVideoOneVideo);
    if (s.bits & kVideoMusicOff) {
        SoundPlayMusic(1);
        s.bits &= ~kVideoMusicOff;
    }
    if (s.bits & kVideoPausedGame) {
        SetGamePaused(0);
        s.bits &= ~kVideoPausedGame;
    }
    if (s.bits & kVideoNotifyDue) {
        s.bits &= ~kVideoNotifyDue;
        NotifyOwner();
    }
    // Emptying the field first means that anything set off by the owner's closing no longer finds
    // it here; the reference taken in OpenScreen is given back last.
    if (CDialog* owner = std::exchange(s.owner, nullptr)) {
        if (owner->IsOpen())
            owner->EndDialog(0);
        owner->Release();
    }
    // `screen` must be null before the front end is shown again, since OpenScreen refuses to work
    // while it is set.
    s.screen = nullptr;
    s.current = -1;
    s.nextSubtitle = -1;
    s.subtitles.clear();
    s.queue.clear();
    if (CurrentGameMode() >= 4 && s.returnValue != -1)
        ShowFrontEndScreen(s.returnValue);
    s.returnValue = -1;
}

// The video area and the window around it, in screen pixels.
UiRect VideoArea(bool large)
{
    // On a 1280 x 960 screen the normal size becomes 512 x 384, centred at 384, 288; in game modes
    // from 4 up its corner is put at 180, 80 instead.
    const int32_t w = ScaleX(large ? 384 : 256), h = ScaleY(large ? 288 : 192);
    int32_t x = (InterfaceTables.screenWidth - w) / 2, y = (InterfaceTables.screenHeight - h) / 2;
    if (CurrentGameMode() >= 4) {
        x = ScaleX(kFrontEndAreaX);
        y = ScaleY(kFrontEndAreaY);
    }
    return UiRect{x, y, x + w, y + h};
}

// Opens a screen: over a list (with an index for the one-video form) or, without one, the side intro.
int32_t OpenScreen(const std::vector<CString>* names, int32_t index, int32_t returnValue, CDialog* owner,
                   bool fromOpenVideoScreen, DialogProc procedure = &VideoScreenProc,
                   void (*adopt)(CDialog*) = nullptr)
{
    auto& s = S();
    if (s.screen != nullptr)
        return 0;
    // All of this has to be in place before Run, whose first message builds the items from it. The
    // names are copied, so queued videos added later do not change the caller's list.
    s.listGiven = names != nullptr;
    s.names = names != nullptr ? *names : std::vector<CString>{};
    s.openIndex = index;
    s.fromOpenVideoScreen = fromOpenVideoScreen;
    s.current = -1;
    s.nextSubtitle = -1;
    s.subtitles.clear();
    s.returnValue = returnValue;
    s.area = VideoArea((s.bits & kVideoLarge) != 0);
    const bool listForm = names != nullptr && index < 0;
    UiRect client = s.area;
    if (listForm) {
        CScheme* buttonLook = GetInterfaceScheme(kLookButton);
        const int32_t buttonHeight = buttonLook != nullptr && buttonLook->height > 0 ? buttonLook->height : 20;
        const int32_t textHeight = TextHeight(buttonLook, TranslateKey("translateCloseVideo").c_str());
        // The list form needs room to the right for the list box and below for the buttons.
        client.right += 8 + ScaleX(kListWidth);
        client.bottom += 20 + buttonHeight + textHeight * (fromOpenVideoScreen ? 2 : 1);
    }
    auto* screen = new CDialog;
    if (!screen->Create(kDialogStylePixels | kDialogStyleVisible, client, GetInterfaceScheme(kLookDialog))) {
        screen->Release();
        return 0;
    }
    if (owner != nullptr)
        owner->AddRef();
    s.owner = owner;
    s.screen = screen;
    // The caller gets the dialog before Run, so it already knows it when the first messages
    // arrive.
    if (adopt != nullptr)
        adopt(screen);
    // A result other than 1 means the building failed; the state and the owner's reference are
    // then put back as if no screen had been asked for.
    if (screen->Run(procedure, 0, 1, 0) != 1) {
        s.screen = nullptr;
        if (CDialog* held = std::exchange(s.owner, nullptr))
            held->Release();
        s.bits &= ~(kVideoOpen | kVideoSideIntro | kVideoOneVideo);
        screen->Release();
        if (CurrentGameMode() >= 4)
            ShowFrontEndScreen(0);
        return 0;
    }
    screen->Release(); // the window list holds it
    // The screen takes the focus as soon as it is open.
    screen->SendMessage(kMsgSlideDone, 0, 0);
    return 1;
}

} // namespace

uint32_t& VideoScreenState()
{
    return S().bits;
}

// Splits a text at blanks into at most `count` pieces. Each but the last aims at an equal share of
// the bytes left, runs on to the end of the word, and steps back one word if it is then too wide.
// The last takes whatever remains, even if that is wider than `width`.
std::vector<CString> BreakSubtitle(const char* text, int32_t count, int32_t width,
                                   int32_t (*measure)(const char*, int32_t))
{
    std::vector<CString> pieces;
    const int32_t length = text != nullptr ? int32_t(std::strlen(text)) : 0;
    int32_t start = 0;
    for (int32_t i = 0; i < count && start < length; ++i) {
        int32_t end = length;
        if (i + 1 < count) {
            // For "one two three four" in two pieces the share is 18 / 2 = 9, inside "three", so
            // the end moves to 13. If "one two three" is too wide, the end goes back to 7 and
            // leaves "one two".
            end = start + (length - start) / (count - i);
            while (end < length && text[end] != ' ')
                ++end;
            if (measure(text + start, end - start) > width) {
                int32_t back = end - 1;
                while (back > start && text[back] != ' ')
                    --back;
                // A single word wider than the line has no blank to go back to and stays whole.
                if (back > start)
                    end = back;
            }
        }
        int32_t a = start, b = end;
        while (a < b && text[a] == ' ')
            ++a;
        while (b > a && text[b - 1] == ' ')
            --b;
        pieces.emplace_back(std::string(text + a, size_t(b - a)).c_str());
        start = end;
        while (start < length && text[start] == ' ')
            ++start;
    }
    return pieces;
}

void OpenVideoScreen(int32_t returnValue, CDialog* owner)
{
    if (CurrentGameMode() == kGameModeNetwork)
        return;
    OpenScreen(&PlayerProfile.seenVideos, -1, returnValue, owner, true);
}

void PlayCutscene(const std::vector<CString>& names, int32_t index)
{
    if (CurrentGameMode() == kGameModeNetwork || names.empty())
        return;
    if (index >= int32_t(names.size()))
        return;
    // A lone name without an index plays directly; several names without one open the list form.
    if (index < 0 && names.size() == 1)
        index = 0;
    auto& s = S();
    // With a screen already open the video waits its turn; without an index the first name is
    // queued.
    if (s.screen != nullptr) {
        s.queue.push_back(names[size_t(index >= 0 ? index : 0)]);
        return;
    }
    OpenScreen(&names, index, -1, nullptr, false);
}

int32_t PlayMissionCutscene(const char* name)
{
    // The file is looked for first, so a name without a video is not added to the seen ones.
    if (name == nullptr || CVideoControl::VideoPath(name).empty())
        return 0;
    const int32_t index = AddSeenVideo(name);
    PlayCutscene(PlayerProfile.seenVideos, index);
    return 1;
}

int32_t PlaySideIntro(CDialog* owner, DialogProc procedure, void (*adopt)(CDialog*))
{
    if (CurrentGameMode() == kGameModeNetwork)
        return 0;
    return OpenScreen(nullptr, -1, -1, owner, false, procedure != nullptr ? procedure : &VideoScreenProc, adopt);
}

// Plays the list's selected video from the slider's position and returns 1, or returns 0 with no
// current video when there is no valid selection or the file does not open.
int32_t PlaySelectedVideo(CDialog* screen)
{
    auto& s = S();
    if (s.current >= 0)
        CloseStream(screen);
    CListBox* list = List(screen);
    CVideoControl* video = Video(screen);
    const int32_t selection = list != nullptr ? list->GetCurSel() : -1;
    if (video != nullptr && selection >= 0 && selection < int32_t(s.names.size())) {
        const CString& name = s.names[size_t(selection)];
        const std::string path = CVideoControl::VideoPath(name.c_str());
        if (!path.empty() && video->Stream().Open(path.c_str())) {
            s.nextSubtitle = 0;
            // Playing the same selection again keeps its loaded subtitles and just starts over at
            // entry 0. A stop sets `current` to -1, so the next play loads them anew.
            if (selection != s.current) {
                if (!LoadSubtitles(name.c_str(), s.subtitles)) {
                    s.subtitles.clear();
                    s.nextSubtitle = -1;
                }
            }
            s.current = selection;
            CSlider* slider = Slider(screen);
            // The seek comes before the start, so a slider at 25 makes the video begin a quarter
            // of the way in.
            video->Stream().SeekFraction(float(slider != nullptr ? slider->GetPos() : 0) * 0.01f);
            video->Stream().SetRunning(1);
            s.bits |= kVideoPlaying;
            return 1;
        }
    }
    s.current = -1;
    return 0;
}

// Handles the screen's messages and then passes every one on to the default procedure. The result
// stays 1 except when the building fails, which makes OpenScreen give up.
int32_t VideoScreenProc(CDialog* screen, uint32_t message, int32_t wparam, int32_t lparam)
{
    auto& s = S();
    int32_t result = 1;
    switch (message) {
    case kMsgInit:
        result = BuildVideoScreen(screen);
        break;
    case kMsgEnded:
        OnClosed();
        break;
    case kMsgTimer:
        OnTick(screen);
        break;
    case kMsgVideoEnded:
        OnVideoEnded(screen);
        break;
    case kMsgSlideDone:
        // In the one-video form this message starts the video; if it cannot be played, the dialog
        // ends at once rather than standing empty.
        if ((s.bits & kVideoOneVideo) && (s.bits & kVideoOpen) && !PlaySelectedVideo(screen))
            screen->EndDialog(CurrentGameMode() >= 4 ? 0 : -1);
        break;
    case kMsgCommand:
        if (wparam == kVideoItemClose) {
            CloseScreen(screen);
        } else if (wparam == kVideoItemPlay) {
            PlaySelectedVideo(screen);
        } else if (wparam == kVideoItemStop) {
            // Stopping also ends the subtitles and the clock's reading of a closed stream.
            CloseStream(screen);
            s.current = -1;
            s.nextSubtitle = -1;
            s.bits &= ~kVideoPlaying;
            RemoveSubtitleLines(screen, 0);
        }
        break;
    case kMsgKeyDown:
        if ((uint32_t(lparam) & 0xFF) == kKeyEscape)
            CloseScreen(screen);
        break;
    case kMsgLButtonUp:
    case kMsgRButtonUp:
        if (s.bits & kVideoOneVideo)
            CloseScreen(screen);
        break;
    case kMsgScrollTrack:
    case kMsgScrollFinal:
        if (wparam == kVideoItemSlider)
            OnSliderMoved(screen, lparam);
        break;
    default:
        break;
    }
    CDialog::DefaultProc(screen, message, wparam, lparam);
    return result;
}

CDialog* OpenVideoScreenDialog()
{
    return S().screen;
}

const std::vector<CString>& VideoScreenNames()
{
    return S().names;
}

const std::vector<CString>& VideoScreenQueue()
{
    return S().queue;
}

int32_t VideoScreenCurrent()
{
    return S().current;
}

int32_t VideoScreenNextSubtitle()
{
    return S().nextSubtitle;
}

const std::vector<SubtitleEntry>& VideoScreenSubtitles()
{
    return S().subtitles;
}

// Collects the texts of the line items that exist, in order from the top, leaving out the position
// text.
std::vector<CString> VideoScreenSubtitleLines()
{
    std::vector<CString> lines;
    CDialog* screen = S().screen;
    if (screen == nullptr)
        return lines;
    for (int32_t id = kVideoItemFirstLine; id < kVideoItemPosition; ++id)
        if (CControl* item = screen->GetItem(id))
            lines.emplace_back(item->GetText());
    return lines;
}
