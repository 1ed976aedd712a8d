// The main online screen has no dialog template: its controls are laid out here in the front end's empty
// dialog, in proportion to the dialog and the interface scale.
#include "online/online_services.h"

#include "foundation/vfs_file.h"
#include "foundation/translation.h"
#include "foundation/window_styles.h"
#include "ui/bitmap_font.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/edit_box.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/picture_control.h"
#include "ui/scheme.h"
#include "ui/text_control.h"

#include <algorithm>

namespace {

// Computes the rectangles of the main online screen and creates its controls from code.
// MainLayoutMeasure first gathers scale, line height and button height. OnlineBuildMainScreen then
// works from the outside in: the banner strip fixes the lower edge, the left column takes a fifth
// of the width, and picture, status lines, chat and buttons share the rest. The small helpers each
// create one control as a child of the dialog and drop their own reference.
constexpr uint32_t kMainLayoutChild = kStylePopup | kStyleVisible;
constexpr int32_t kMainLayoutChatLimit = 2048;

struct MainLayoutMetrics
{
    float sx = 1.0f, sy = 1.0f;
    int32_t line = 16;   // one text line
    int32_t button = 24; // one button of the interface scheme
    // Scales a design length and rounds to the nearest pixel for lengths that are not negative: 15
    // at scale 1.25 is 18.75 and becomes 19. V does the same vertically.
    int32_t S(float pixels) const { return int32_t(pixels * sx + 0.5f); }
    int32_t V(float pixels) const { return int32_t(pixels * sy + 0.5f); }
};

MainLayoutMetrics MainLayoutMeasure()
{
    MainLayoutMetrics m;
    m.sx = InterfaceTables.scaleX > 0 ? InterfaceTables.scaleX : 1.0f;
    m.sy = InterfaceTables.scaleY > 0 ? InterfaceTables.scaleY : 1.0f;
    if (!InterfaceTables.fonts.empty() && InterfaceTables.fonts[0] && InterfaceTables.fonts[0]->height > 0)
        m.line = InterfaceTables.fonts[0]->height + 2;
    if (const CScheme* look = GetInterfaceScheme(kLookButton); look && look->height > 0)
        m.button = look->height;
    else
        m.button = std::max(m.button, m.line + 6);
    return m;
}

// Release gives up only the creator's reference. The dialog keeps the control under its id, where
// GetItem finds it later.
void MainLayoutList(CDialog* dialog, int32_t id, const UiRect& rect, uint32_t style)
{
    auto* list = new CListBox;
    list->Create(kMainLayoutChild | style, rect, dialog, id, nullptr);
    list->Release();
}

void MainLayoutText(CDialog* dialog, int32_t id, const char* text, const UiRect& rect)
{
    auto* label = new CStatic;
    label->Create(text, kMainLayoutChild, rect, dialog, id, nullptr);
    label->Release();
}

void MainLayoutButton(CDialog* dialog, int32_t id, const char* key, uint32_t kind, const UiRect& rect)
{
    auto* button = new CButton;
    button->Create(Translate(key), kMainLayoutChild | kind, rect, dialog, id, nullptr);
    button->Release();
}

// A ready texture is used directly; only without one is the picture made from the name. Callers
// must therefore pass at least one of the two.
void MainLayoutPicture(CDialog* dialog, int32_t id, CTexture* texture, const char* name, const UiRect& rect)
{
    auto* picture = new CPicture;
    if (texture)
        picture->Init(texture, kMainLayoutChild, 0, rect, dialog, id);
    else
        picture->Create(name, kMainLayoutChild, 0, rect, dialog, id);
    picture->Release();
}

} // namespace

// Either banner may be null. With both null no strip is reserved and the columns reach down to the
// normal margin.
void OnlineBuildMainScreen(CDialog* dialog, CTexture* banner0, CTexture* banner1)
{
    if (!dialog)
        return;
    const MainLayoutMetrics m = MainLayoutMeasure();
    UiRect client;
    dialog->GetClientRect(client);
    const int32_t left = client.left + m.S(15), top = client.top + m.V(15);
    const int32_t right = client.right - m.S(15);
    int32_t bottom = client.bottom - m.V(15);
    const int32_t banners = (banner0 ? 1 : 0) + (banner1 ? 1 : 0);
    UiRect strip{};
    if (banners > 0) {
        strip.bottom = client.bottom - m.V(5);
        strip.top = strip.bottom - m.V(60);
        // Leaves room between columns and strip for one button row and two gaps. With a client
        // bottom of 600, scale 1 and a button of 24, the strip runs from 535 to 595 and the
        // columns end at 498; without banners they would end at 585.
        bottom = strip.top - m.V(8) - m.button - m.V(5);
        // The empty line across the width just above the strip.
        MainLayoutText(dialog, -1, "", UiRect{left, strip.top - m.line, right, strip.top});
    }

    // The left column: the users, channels or games over the kind selector.
    const int32_t columnRight = left + (client.right - client.left) / 5;
    // The selector is three text lines high, one for each of its entries, and the main list takes
    // what is left above it.
    const int32_t kindTop = bottom - 3 * m.line;
    MainLayoutList(dialog, kOnlineMainList, UiRect{left, top, columnRight, kindTop - m.V(5)}, 1);
    MainLayoutList(dialog, kOnlineKindList, UiRect{left, kindTop, columnRight, bottom}, 1);
    if (auto* kinds = dynamic_cast<CListBox*>(dialog->GetItem(kOnlineKindList))) {
        const std::string items = Translate("translateUsers_Channels_Games");
        // One row is added per piece between semicolons. The order of the pieces matters, since
        // the main screen treats the kinds 0, 1 and 2 as users, channels and games. For the last
        // piece the count is npos, which takes the rest of the text.
        for (size_t start = 0;;) {
            const size_t end = items.find(';', start);
            kinds->InsertItem(kinds->GetCount(), items.substr(start, end == std::string::npos ? end : end - start).c_str(),
                              0);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }

    // The right area: title picture, the two status lines, the chat and the buttons.
    const int32_t areaLeft = columnRight + m.S(8);
    const int32_t areaWidth = right - areaLeft;
    // Keeps the picture at a ratio of 620 to 124: an area 500 wide gets a height of 100.
    // Multiplying before dividing avoids losing the fraction to integer division.
    const int32_t pictureBottom = top + areaWidth * 124 / 620;
    MainLayoutPicture(dialog, kOnlineTitlePicture, nullptr, MakeFileName("Banners", "%s", "BannerDef.tex").c_str(),
                      UiRect{areaLeft, top, right, pictureBottom});
    MainLayoutText(dialog, kOnlineStatusServer, "", UiRect{areaLeft, pictureBottom, right, pictureBottom + m.line});
    MainLayoutText(dialog, kOnlineStatusCounts, "",
                   UiRect{areaLeft, pictureBottom + m.line, right, pictureBottom + 2 * m.line});
    const int32_t chatTop = pictureBottom + 2 * m.line + m.V(5);
    // The chat takes five sevenths of the area: of 700 pixels it gets 500, and the buttons share
    // the other 200 with the gap.
    const int32_t chatRight = areaLeft + areaWidth * 5 / 7;
    // The chat line is as high as a button and ends at the same bottom as the back button, so the
    // two stand in one row.
    const int32_t editTop = bottom - m.button;
    MainLayoutList(dialog, kOnlineChatList, UiRect{areaLeft, chatTop, chatRight, editTop - m.V(8)}, 0);
    auto* edit = new CEdit;
    edit->Create(kMainLayoutChild, UiRect{areaLeft, editTop, chatRight, bottom}, dialog, kOnlineChatLine, nullptr);
    // The limit is set while this function still holds its reference to the edit box.
    edit->SetLimit(kMainLayoutChatLimit);
    edit->Release();

    const int32_t buttonsLeft = chatRight + m.S(8);
    int32_t y = chatTop;
    // Places a button at y and moves y down for the next one; y is captured by reference, so the
    // order of the calls is the order on the screen. A button of 24 with a gap of 5 moves it by
    // 29.
    const auto next = [&](int32_t id, const char* key, uint32_t kind, int32_t gap) {
        MainLayoutButton(dialog, id, key, kind, UiRect{buttonsLeft, y, right, y + m.button});
        y += m.button + gap;
    };
    next(kOnlineNewChannel, "translateBattleNetNewChannel", kButtonPush, m.V(5));
    next(kOnlineNewGame, "translateBattleNetNewGame", kButtonPush, m.V(15));
    // A check box that toggles itself. MainScreenChat reads its state to choose between a channel
    // message and a whisper.
    next(kOnlineWhisper, "transtaleBattleNetWhisper", kButtonCheckBox | kButtonAutomatic, m.V(15));
    next(kOnlineLadder, "translateBattleNetLadder", kButtonPush, m.V(5));
    next(kOnlineMonthLadder, "translateBattleNetMonthLadder", kButtonPush, m.V(5));
    next(kOnlineWeekLadder, "translateBattleNetWeekLadder", kButtonPush, m.V(5));
    // Anchored to the bottom and not to y, so it stays put when the buttons above change.
    MainLayoutButton(dialog, kOnlineBack, "translateBattleNetChannelBack", kButtonPush,
                     UiRect{buttonsLeft, bottom - m.button, right, bottom});

    // The banners: one centred, two with three equal gaps.
    const int32_t bannerWidth = m.S(234);
    CTexture* shown[2] = {banner0, banner1};
    int32_t slot = 0;
    // With 1000 pixels between the margins, one banner of 234 gets a gap of 383 on each side. Two
    // get gaps of 177 and start at 177 and 588 from the left margin.
    const int32_t gap = banners == 2 ? (right - left - 2 * bannerWidth) / 3 : (right - left - bannerWidth) / 2;
    for (int32_t i = 0; i < 2; ++i) {
        if (!shown[i])
            continue;
        // The slot counts only the banners shown, so a lone second banner is still centred. Its
        // control id follows i, not the slot, because the main screen picks "/banner 0" or
        // "/banner 1" by that id.
        const int32_t x = left + gap + slot * (bannerWidth + gap);
        MainLayoutPicture(dialog, i == 0 ? kOnlineBanner0 : kOnlineBanner1, shown[i], nullptr,
                          UiRect{x, strip.top, x + bannerWidth, strip.bottom});
        ++slot;
    }
}
