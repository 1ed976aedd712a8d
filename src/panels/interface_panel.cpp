// The units page: its making, its layout from the page area and the look set, the notifications of its
// controls, and the tool-tips of the tab buttons.
#include "panels/interface_panel.h"

#include "dialogs/full_screen_flag.h"
#include "foundation/translation.h"
#include "gameview/interface_mode.h"
#include "objects/command_list.h"
#include "objects/game_object.h"
#include "panels/icon_list_panel.h"
#include "panels/interface_settings.h"
#include "panels/model_meshes.h"
#include "panels/panel_view.h"
#include "panels/wrap_text.h"
#include "ui/animated_button.h"
#include "ui/bitmap_font.h"
#include "ui/button.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/progress_bar.h"
#include "ui/scheme.h"
#include "ui/tab_control.h"
#include "ui/text_control.h"
#include "ui/text_layout.h"
#include "ui/tool_tip.h"
#include "vehicles/order_descriptor.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Bits tested in InterfaceFlags. This one picks other proportions for the order list's reserve and
// for the frame Y in Layout; the next decides whether tool-tips are made at all.
constexpr uint32_t kSideBesideMap = 0x10000;
constexpr uint32_t kSidePanelShown = 0x10;

// A look without a scheme measures 0, so the layout goes on with that part taking no room.
int32_t LookW(int32_t look)
{
    const CScheme* s = GetInterfaceScheme(look);
    return s != nullptr ? s->width : 0;
}

int32_t LookH(int32_t look)
{
    const CScheme* s = GetInterfaceScheme(look);
    return s != nullptr ? s->height : 0;
}

// A missing look gives an empty rectangle, whose zero side makes Tiled fall back to the bare
// border.
UiRect FirstImageOf(int32_t look)
{
    const CScheme* s = GetInterfaceScheme(look);
    return s != nullptr ? s->GetPartRect(0, kPartCentre) : UiRect{};
}

// A side of whole image tiles: the border b plus as many tiles t as fit in `room`.
int32_t Tiled(int32_t b, int32_t t, int32_t room)
{
    // With b = 10, t = 16 and room = 100 this gives 10 + 16 * 5 = 90, so no tile is cut. The test
    // on t keeps an absent image from dividing by zero.
    return t > 0 ? b + t * ((room - b) / t) : b;
}

int32_t TextWidth(const char* text, int32_t look)
{
    const CBitmapFont* font = LookFont(GetInterfaceScheme(look));
    return font != nullptr ? LayoutText(text, 0, *font, -1).width : 0;
}

int32_t TextHeight(const char* text, int32_t look)
{
    const CBitmapFont* font = LookFont(GetInterfaceScheme(look));
    return font != nullptr ? LayoutText(text, 0, *font, -1).height : 0;
}

// Gives up the reference from new whether or not Create succeeded. After a success the parent's
// reference keeps the control alive, so the pointer returned is only borrowed: the panel must not
// release it, and must forget it when the page closes.
template <typename T> T* Made(T* control, bool ok)
{
    T* made = ok ? control : nullptr;
    control->Release(); // the dialog holds it
    return made;
}

CButton* MakeButton(const char* text, uint32_t style, const UiRect& r, CDialog* parent, int32_t id, int32_t look)
{
    auto* button = new CButton;
    return Made(button, button->Create(text, style, r, parent, id, look >= 0 ? GetInterfaceScheme(look) : nullptr));
}

CStatic* MakeStatic(const char* text, uint32_t style, const UiRect& r, CDialog* parent, int32_t id, int32_t look)
{
    // The overlay is null when the model button could not be made. Its labels and bars are then
    // null too, so code that uses them has to test for that.
    if (parent == nullptr)
        return nullptr;
    auto* label = new CStatic;
    return Made(label, label->Create(text, style, r, parent, id, GetInterfaceScheme(look)));
}

CProgressBar* MakeBar(const UiRect& r, CDialog* parent, int32_t id, int32_t look)
{
    if (parent == nullptr)
        return nullptr;
    auto* bar = new CProgressBar;
    CProgressBar* made = Made(bar, bar->Create(0x80800000, r, parent, id, GetInterfaceScheme(look)));
    // Positions set on the bar later are percentages.
    if (made != nullptr)
        made->SetRange(0, 100);
    return made;
}

CListBox* MakeList(const UiRect& r, CDialog* parent, int32_t id)
{
    auto* list = new CListBox;
    return Made(list, list->Create(0x80000400, r, parent, id, nullptr));
}

UiRect ClientOf(CWindow* window)
{
    UiRect r{};
    if (window != nullptr)
        window->GetClientRect(r);
    return r;
}

// The right and bottom edges lie outside, so a point on the border of two touching areas belongs
// to one of them only.
bool Inside(const UiRect& r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Unlike the controls, the tips are counted by the panel itself. The pointer is nulled through the
// reference, so Layout, Close and the destructor can each call this on the same tip without
// releasing it twice.
void DestroyTip(CToolTip*& tip)
{
    if (tip == nullptr)
        return;
    tip->Close();
    tip->Release();
    tip = nullptr;
}

// A null page or a page of another class fails the cast and is left alone. ShowChild takes two
// opposite flags, so show = 1 becomes (0, 1) and show = 0 becomes (1, 0).
void SwitchPanelTips(CDialog* page, int32_t show)
{
    if (auto* panel = dynamic_cast<CInterfacePanel*>(page))
        panel->ShowChild(show ? 0 : 1, show ? 1 : 0);
}

} // namespace

// Lets the page switching code of the icon lists reach this panel's tips through a function
// pointer, without knowing the class. The constructor calls it; repeating it only stores the same
// pointer again.
void InstallInterfacePanelTipSwitch()
{
    InterfacePanelTipSwitch = SwitchPanelTips;
}

// One slot for the whole program, not one for each panel. It holds a counted reference, so writing
// to it directly would upset the count; SetDisplayedObject and ReleaseDisplayedObject keep it
// right.
CGameObject*& CInterfacePanel::DisplayedObjectSlot()
{
    static CGameObject* object = nullptr;
    return object;
}

CGameObject* CInterfacePanel::DisplayedObject()
{
    return DisplayedObjectSlot();
}

void CInterfacePanel::SetDisplayedObject(CGameObject* object)
{
    if (object == DisplayedObjectSlot())
        return;
    // The new object is counted before the old one is let go, so releasing the old one cannot take
    // the new one with it.
    if (object != nullptr)
        object->AddRef();
    ReleaseDisplayedObject();
    DisplayedObjectSlot() = object;
}

// Shared by all panels and starting at 1, so the choice outlives a page that is closed and made
// again.
int32_t& CInterfacePanel::ModelViewSwitch()
{
    static int32_t modelView = 1;
    return modelView;
}

void CInterfacePanel::ReleaseDisplayedObject()
{
    // The slot is emptied before Release runs, so anything called from there finds no object
    // instead of one that may be going away.
    if (CGameObject* object = std::exchange(DisplayedObjectSlot(), nullptr))
        object->Release();
}

CInterfacePanel::CInterfacePanel()
{
    // The slot is static and may still hold an object from an earlier panel.
    ReleaseDisplayedObject();
    ReadViewParameterSets();
    InstallInterfacePanelTipSwitch();
}

CInterfacePanel::~CInterfacePanel()
{
    // Needed when the panel goes without Close. After Close the tips are already null and these
    // loops do nothing. The control pointers are borrowed and need no release here.
    for (CToolTip*& tip : commandTips)
        DestroyTip(tip);
    DestroyTip(nameTip);
    for (CToolTip*& tip : recordTips)
        DestroyTip(tip);
    for (CToolTip*& tip : tabTips)
        DestroyTip(tip);
}

int32_t CInterfacePanel::Close()
{
    for (CToolTip*& tip : commandTips)
        DestroyTip(tip);
    commandTips.clear();
    DestroyTip(nameTip);
    for (CToolTip*& tip : recordTips)
        DestroyTip(tip);
    for (CToolTip*& tip : tabTips)
        DestroyTip(tip);
    tabTips.clear();
    // With no buttons left, the range of command ids that OnMessage accepts is empty.
    commandButtons.clear();
    // These controls belong to the dialog, which the base class closes below, so the borrowed
    // pointers are dropped first.
    model = nullptr;
    nameLabel = numberLabel = nullptr;
    std::fill(std::begin(lines), std::end(lines), nullptr);
    hpBar = shieldBar = nullptr;
    selectionList = orderList = nullptr;
    std::fill(std::begin(recordButtons), std::end(recordButtons), nullptr);
    prevButton = nextButton = frameX = frameY = nullptr;
    return CPopupDialog::Close();
}

// Inside a tab control the control's area counts, the same one Create uses; only a page without
// such a parent uses its own rectangle.
UiRect CInterfacePanel::PageRect()
{
    if (auto* tabs = dynamic_cast<CTabCtrl*>(GetParent()))
        return tabs->GetRect();
    return GetRect();
}

int32_t CInterfacePanel::Create(CTabCtrl* tabs, int32_t pageIndex)
{
    if (tabs == nullptr)
        return 0;
    const UiRect page = tabs->GetRect();
    CPopupDialog::Create(0x10000001, page, nullptr);
    wide = page.Width() > page.Height() ? 1 : 0;
    static CString longTitle, shortTitle;
    // Translated at the first creation and then kept for later panels; only an empty long title is
    // looked up again.
    if (longTitle.IsEmpty()) {
        longTitle = TranslateKey("translateTabUnitsLong");
        shortTitle = TranslateKey("translateTabUnitsShort");
    }
    // The page in front loses its tips before the new one is added. A selection of -1 means there
    // is no such page.
    if (tabs->GetCurSel() != -1)
        SwitchPageTips(tabs->GetPage(tabs->GetCurSel()), 0);
    if (!tabs->AddPage(pageIndex, this, (wide ? longTitle : shortTitle).c_str()))
        return 0;
    // Layout reads the page area through the parent tab control, so the page has to be added
    // first.
    Layout();
    return 1;
}

// Works from the outside in: it measures the looks, divides the page into the areas, makes the
// controls in them, and only then copies the options and fills the page. The later steps use
// rectangles and pointers set by the earlier ones, so their order matters.
void CInterfacePanel::Layout()
{
    for (CToolTip*& tip : commandTips)
        DestroyTip(tip);
    commandTips.clear();
    DestroyTip(nameTip);
    for (CToolTip*& tip : recordTips)
        DestroyTip(tip);
    commandButtons.clear();
    entryOfButton.clear();
    hasTip.clear();
    tipTexts.clear();
    nameText = "";
    hpBar = shieldBar = nullptr;
    ReleaseDisplayedObject();

    const UiRect P = PageRect();
    const int32_t L = P.left, T = P.top, R = P.right, B = P.bottom;
    const int32_t W = R - L, H = B - T;
    // A square page counts as tall, here as in Create.
    wide = H < W ? 1 : 0;
    // g separates the areas, g2 the command buttons, and e insets the labels and bars from the
    // edge of the model.
    const int32_t g = InterfaceScaledX(4.0f), g2 = g / 2, e = InterfaceScaledX(2.0f);
    const bool commandList = ShowCommandList() != 0;
    const bool f16 = (InterfaceFlags & kSideBesideMap) != 0;

    // 1-3: frame border, scroll buttons in whole image tiles, command buttons as wide as the translation says.
    const int32_t bw = std::abs(LookW(7)) / 2, bh = std::abs(LookH(7)) / 2;
    int32_t sw = 0, sh = 0;
    // The two scroll buttons share the inner side of the frame, so each may take at most half of
    // it, rounded down to whole tiles. With H = 200, bh = 4, a border of 10 and tiles of 16, the
    // room is 96 and sh is 90.
    if (wide) {
        sw = LookW(42);
        sh = Tiled(std::abs(LookH(42)), FirstImageOf(42).Height(), (H - 2 * bh) / 2);
    } else {
        sh = LookH(44);
        sw = Tiled(std::abs(LookW(44)), FirstImageOf(44).Width(), (W - 2 * bw) / 2);
    }
    scrollWidth = sw;
    scrollHeight = sh;
    // The width of a translated text sets the button width, so each language can choose its own.
    // On a tall page it is capped to fit inside the frame.
    int32_t cw = TextWidth(Translate("translateInterfaceButtonWidth"), 3);
    if (!wide)
        cw = std::min(cw, W - 2 * bw - g);
    const int32_t ch = LookH(3);
    buttonWidth = cw;
    buttonHeight = ch;
    // The step from one button to the next, by which the columns and rows are counted below.
    const int32_t pitchW = cw + g2, pitchH = ch + g2;

    // 4-8: the model square, the order list's room, command area X, building area Y, text area C.
    const UiRect Q = wide ? UiRect{L, T, L + H, B} : UiRect{L, T, R, T + W};
    // The square's side is the page's shorter side: a page of 800 by 200 gives 200 by 200 at the
    // left, one of 200 by 800 the same at the top.
    modelRect = Q;
    const int32_t mw = LookW(37), mh = LookH(37);
    // reserve is the room first kept for the order list and its strip; minimum is what must remain
    // if the command area takes one more column or row. On a wide page with H = 240, mw = 30 and
    // g2 = 2, reserve is 320 + 32 = 352 and minimum, with f16 set, 300 + 32 = 332.
    int32_t reserve = 0, minimum = 0;
    if (commandList) {
        if (wide) {
            reserve = 4 * H / 3 + mw + g2;
            minimum = (f16 ? 5 * H / 4 : 4 * H / 3) + mw + g2;
        } else {
            reserve = (f16 ? 2 * W / 3 : 4 * W / 5) + mh + g2;
            minimum = (f16 ? W / 2 : 3 * W / 4) + mh + g2;
        }
    }
    UiRect X{}, Y{}, C{};
    if (wide) {
        X = UiRect{Q.right + g, T, R - reserve, B};
        if (commandList) {
            // Counts the whole columns, then adds one if more than half a button is left over and
            // the order list still keeps its minimum. With cw = 100, g2 = 2 and 370 free, (370 -
            // 2) / 102 gives 3 columns; 64 are left, more than 50, so a fourth is tried.
            int32_t cols = (R - reserve - X.left - sw - 2 * bw - g2) / pitchW;
            if (R - reserve - X.left - sw - 2 * bw - pitchW * cols > cw / 2 &&
                R - g2 - pitchW * (cols + 1) - 2 * bw - sw - X.left >= minimum)
                ++cols;
            // At least one column, even on a page too narrow for it. The frame then ends where its
            // columns and scroll strip end, and the order list starts from there.
            X.right = X.left + pitchW * std::max(cols, 1) + 2 * bw + sw + g2;
        }
        // Y starts at the same corner as X, so the two frames overlap. Its share of the room
        // beside the model is rounded to columns in the same way, but without a minimum to
        // respect, as the text area C simply takes the rest.
        const int32_t span = f16 ? (W - H) * 3 / 5 : (W - H) / 2;
        int32_t cols = (span - g2 - 2 * bw - sw) / pitchW;
        if (span - 2 * bw - sw - pitchW * cols > cw / 2)
            ++cols;
        Y = UiRect{Q.right + g, T, Q.right + g + pitchW * std::max(cols, 1) + 2 * bw + sw + g2, B};
        C = UiRect{Y.right + g, T, R, B};
    } else {
        X = UiRect{L, Q.bottom + g, R, B - reserve};
        if (commandList) {
            int32_t rows = (B - reserve - X.top - sh - 2 * bh - g2) / pitchH;
            if (B - reserve - X.top - sh - 2 * bh - pitchH * rows > ch / 2 &&
                B - g2 - pitchH * (rows + 1) - 2 * bh - sh - X.top >= minimum)
                ++rows;
            X.bottom = X.top + pitchH * std::max(rows, 1) + 2 * bh + sh + g2;
        }
        // The shares are the other way round from the wide page: half with the flag, three fifths
        // without it.
        const int32_t span = f16 ? (H - W) / 2 : (H - W) * 3 / 5;
        int32_t rows = (span - g2 - 2 * bh - sh) / pitchH;
        if (span - 2 * bh - sh - pitchH * rows > ch / 2)
            ++rows;
        Y = UiRect{L, Q.bottom + g, R, Q.bottom + g + pitchH * std::max(rows, 1) + 2 * bh + sh + g2};
        C = UiRect{L, Y.bottom + g, R, B};
    }
    rectC = C;
    offsetC[0] = C.left - L;
    offsetC[1] = C.top - T;
    frameXRect = X;
    frameYRect = Y;

    // 9-15: the model with its labels, bars and lines laid over it, and the selection list in the same square.
    auto* button = new CAnimButton;
    model = Made(button, button->Create(0x80000000, Q, this, kIdPanelModel, nullptr));
    ++controlsMade;
    if (model != nullptr)
        model->SetRotation(0.125f, 0.0f, 0.0f);
    CDialog* overlay = model != nullptr ? model->Container() : nullptr;
    // The overlay is made hidden with the hidden model, and showing the model does not show it: the name, number
    // and bars on it never drew. It draws only through the model, so it may stay shown.
    if (overlay != nullptr)
        overlay->Show(5);
    // The labels are children of the model's container, so they are placed by the button's client
    // area and not by the page square.
    const UiRect M = model != nullptr ? ClientOf(model) : Q;
    const int32_t ml = M.left, mt = M.top, mr = M.right, mb = M.bottom;
    const int32_t lh = TextHeight(" ", 52);
    nameLabel = MakeStatic("", 0x8000000C, UiRect{ml + e, mt + e, mr - e, mt + e + 3 * lh}, overlay, kIdPanelName, 52);
    nameWidth = (mr - e) - (ml + e);
    // The number takes the right third and the bars the left two thirds, so they can share the
    // bottom edge. Of 200 usable pixels the number gets 66 and the bars 133.
    numberLabel = MakeStatic("", 0x80000002, UiRect{mr - e - (mr - ml - 2 * e) / 3, mb - e - lh, mr - e, mb - e},
                             overlay, kIdPanelNumber, 52);
    const bool tipMode = DescriptionAsToolTip() != 0;
    const bool hpWanted = ShowHitPointBar() != 0;
    const int32_t barWidth = (mr - ml - 2 * e) * 2 / 3;
    const int32_t h69 = LookH(69), h68 = LookH(68);
    if (hpWanted && GetInterfaceScheme(69) != nullptr) {
        // The bars lie along the top when the description is a tool-tip, otherwise along the
        // bottom. The hit point bar is the one next to the edge in both cases, with the shield bar
        // on its inner side.
        const int32_t top = tipMode ? mt + e : mb - e - h69;
        hpBar = MakeBar(UiRect{ml + e, top, ml + e + barWidth, top + h69}, overlay, kIdPanelHitPointBar, 69);
    }
    // The shield bar's place is counted from the height of look 69 when both bars are wanted, so
    // it is left out if that look is missing.
    if (ShowShieldBar() && GetInterfaceScheme(68) != nullptr && (!hpWanted || GetInterfaceScheme(69) != nullptr)) {
        int32_t top = 0;
        if (tipMode)
            top = hpWanted ? mt + 2 * e + h69 : mt + e;
        else
            top = hpWanted ? mb - 2 * e - h68 - h69 : mb - e - h68;
        shieldBar = MakeBar(UiRect{ml + e, top, ml + e + barWidth, top + h68}, overlay, kIdPanelShieldBar, 68);
    }
    // Spreads six lines over the height with five gaps. With a height of 200 and lh = 20, spare is
    // 80 and the gap 16, so the sixth line ends at 200.
    const int32_t spare = mb - mt - 6 * lh;
    int32_t gap = spare / 5;
    // A shortage under five pixels would divide to 0 and push the last line out. With a height of
    // 117 and lh = 20, spare is -3; a gap of -1 lets the lines overlap slightly and end at 115.
    if (gap == 0 && spare < 0)
        gap = -1;
    for (int32_t i = 0; i < kUnitLines; ++i) {
        const int32_t top = mt + i * (lh + gap);
        lines[i] = MakeStatic("", 0x8000000C, UiRect{ml + e, top, mr - e, top + lh}, overlay, kIdPanelLine + i, 52);
    }
    selectionList = MakeList(Q, this, kIdPanelSelectionList);

    // 16: the order list with the recording strip beside it on X's side.
    orderList = nullptr;
    // Without the command list these stay null, which SetModeButton1 and SetModeButton2 test for.
    std::fill(std::begin(recordButtons), std::end(recordButtons), nullptr);
    if (commandList) {
        const UiRect O = wide ? UiRect{X.right + mw + g + g2, T, R, B} : UiRect{L, X.bottom + mh + g + g2, R, B};
        orderList = MakeList(O, this, kIdPanelOrderList);
        // The strip fills the space left between X and the list: it starts g after X and ends g2
        // before the list.
        const UiRect S = wide ? UiRect{O.left - g2 - mw, O.top, O.left - g2, O.bottom}
                              : UiRect{O.left, O.top - g2 - mh, O.right, O.top - g2};
        static constexpr int32_t kLooks[4] = {37, 39, 40, 53};
        static constexpr uint32_t kStyles[4] = {0x80001003, 0x80001003, 0x80000000, 0x80000000};
        for (int32_t i = 0; i < 4; ++i) {
            UiRect r{};
            if (wide) {
                // The spare length is split into three gaps, so the first button touches one end
                // and the last the other. With a height of 200 and mh = 32 the gap is 24 and the
                // tops are 0, 56, 112 and 168.
                const int32_t top = S.top + i * (mh + (S.Height() - 4 * mh) / 3);
                r = UiRect{S.left, top, S.right, top + mh};
            } else {
                const int32_t left = S.left + i * (mw + (S.Width() - 4 * mw) / 3);
                r = UiRect{left, S.top, left + mw, S.bottom};
            }
            recordButtons[i] = MakeButton("", kStyles[i], r, this, kIdPanelRecord + i, kLooks[i]);
        }
        // Recording may already be running when the page is made, so the buttons take over its
        // state; without the hook both are unchecked.
        const int32_t recording = PanelView.recordingMode != nullptr ? PanelView.recordingMode() : 0;
        if (recordButtons[0] != nullptr)
            recordButtons[0]->SetCheck(recording == 1);
        if (recordButtons[1] != nullptr)
            recordButtons[1]->SetCheck(recording == 2);
    }

    // 17-19: the two frames, the scroll buttons at the end of X, and the command areas without the scroll strip.
    frameX = MakeButton("", 0x80000007, X, this, kIdPanelFrame, 7);
    // From here on rectX is the inside of the frame. The offsets are taken before the scroll strip
    // is cut off.
    rectX = frameX != nullptr ? ClientOf(frameX) : X;
    offsetX[0] = rectX.left - L;
    offsetX[1] = rectX.top - T;
    frameY = MakeButton("", 0x80000007, Y, this, kIdPanelFrame, 7);
    rectY = frameY != nullptr ? ClientOf(frameY) : Y;
    if (wide) {
        // The buttons meet at the middle of the strip, the next page above and the previous page
        // below. On a tall page they lie side by side, the next page on the left.
        const int32_t c = rectX.top + rectX.Height() / 2;
        prevButton = MakeButton("", 0x80000000, UiRect{rectX.right - sw, c, rectX.right, c + sh}, this,
                                kIdPanelPreviousPage, 42);
        nextButton = MakeButton("", 0x80000000, UiRect{rectX.right - sw, c - sh, rectX.right, c}, this,
                                kIdPanelNextPage, 41);
        // Cut only after the buttons are placed, since their positions are counted from the full
        // inner edge.
        rectX.right -= sw;
        rectY.right -= sw;
        // The distance between the far edges of the two frames. The scroll buttons are made at the
        // end of X and would have to move by this much to stand at the end of Y.
        frameShift[0] = Y.right - X.right;
        frameShift[1] = 0;
    } else {
        const int32_t c = rectX.left + rectX.Width() / 2;
        prevButton = MakeButton("", 0x80000000, UiRect{c, rectX.bottom - sh, c + sw, rectX.bottom}, this,
                                kIdPanelPreviousPage, 44);
        nextButton = MakeButton("", 0x80000000, UiRect{c - sw, rectX.bottom - sh, c, rectX.bottom}, this,
                                kIdPanelNextPage, 43);
        rectX.bottom -= sh;
        rectY.bottom -= sh;
        frameShift[0] = 0;
        frameShift[1] = Y.bottom - X.bottom;
    }
    scrollMoved = 0;

    // 20-21: the option copies, then the tab tips and the first fill.
    commandListOption = ShowCommandList();
    commandTipsOption = ShowCommandToolTips();
    nameAsTip = DescriptionAsToolTip();
    scrollOnlyIfNeeded = ScrollersOnlyIfNeeded();
    tabTipsOption = InterfaceSettings.showTabToolTips;
    hpBarOption = ShowHitPointBar();
    shieldBarOption = ShowShieldBar();
    mode = kPanelNothing;
    UpdateTabTips();
    Refresh(0);
}

// Checking one button clears the other, while unchecking leaves the other alone: both may be off,
// but these two methods do not leave both on. The result is 0 when there is no such button to set.
int32_t CInterfacePanel::SetModeButton1(int32_t state)
{
    if (!commandListOption || recordButtons[0] == nullptr)
        return 0;
    recordButtons[0]->SetCheck(state);
    if (state && recordButtons[1] != nullptr)
        recordButtons[1]->SetCheck(0);
    return 1;
}

int32_t CInterfacePanel::SetModeButton2(int32_t state)
{
    if (!commandListOption || recordButtons[1] == nullptr)
        return 0;
    recordButtons[1]->SetCheck(state);
    if (state && recordButtons[0] != nullptr)
        recordButtons[0]->SetCheck(0);
    return 1;
}

void CInterfacePanel::ExecuteCommandEntry(int32_t index)
{
    CCommandList* commands = PanelView.commandList != nullptr ? PanelView.commandList() : nullptr;
    if (commands == nullptr || index < 0 || index >= commands->GetCount())
        return;
    // Only the low 16 bits of the code select the descriptor; an entry without one is passed over
    // silently.
    if (FindOrderDescriptor((*commands)[index].code & 0xFFFF) != nullptr && PanelView.commandButton != nullptr)
        PanelView.commandButton((*commands)[index], index);
}

void CInterfacePanel::PreviousCommandPage()
{
    if (firstCommand > 0)
        BuildCommandButtons(wide ? std::max(0, firstCommand - perColumn) : firstCommand - 1);
    UpdateScrollButtons();
}

void CInterfacePanel::NextCommandPage()
{
    // lastCommand is the index of the last command shown, so with 10 visible commands there is
    // nothing more to show once it is 9.
    if (lastCommand < visibleCommands - 1)
        BuildCommandButtons(firstCommand + (wide ? perColumn : 1));
    UpdateScrollButtons();
}

int32_t CInterfacePanel::OnMessage(uint32_t message, int32_t item, int32_t parameter)
{
    const bool commandList = commandListOption != 0;
    // Reads the check state before calling the hook, reports it, and then brings the buttons in
    // line: repeat and execute clear both recording buttons, while a checked recording button
    // clears its partner.
    auto recordButton = [&](int32_t button, bool clearBoth) {
        const int32_t checked = recordButtons[button] != nullptr ? recordButtons[button]->IsChecked() : 0;
        if (PanelView.recordButton != nullptr)
            PanelView.recordButton(button, checked);
        if (clearBoth) {
            SetModeButton1(0);
            SetModeButton2(0);
        } else if (checked && button == 0) {
            SetModeButton1(1);
        } else if (checked) {
            SetModeButton2(1);
        }
        return 1;
    };
    switch (message) {
    case kMsgCommand:
        switch (item) {
        case kIdPanelModel:
            ToggleModelView();
            return 1;
        case kIdPanelRecord:
        case kIdPanelQuickRecord:
            // Layout numbers the four strip buttons in a row from kIdPanelRecord, so the
            // difference is the index into recordButtons. Without the command list the message
            // still counts as handled.
            return commandList ? recordButton(item - kIdPanelRecord, false) : 1;
        case kIdPanelRepeat:
        case kIdPanelExecute:
            return commandList ? recordButton(item - kIdPanelRecord, true) : 1;
        case kIdPanelPreviousPage:
            PreviousCommandPage();
            return 1;
        case kIdPanelNextPage:
            NextCommandPage();
            return 1;
        default:
            break;
        }
        if (item >= kIdPanelCommand + firstCommand &&
            item < kIdPanelCommand + firstCommand + int32_t(commandButtons.size())) {
            // A button's id counts from the first command shown, while entryOfButton is indexed by
            // its place on the page. With firstCommand = 4, the id kIdPanelCommand + 5 is place 1.
            const int32_t entry = entryOfButton[size_t(item - kIdPanelCommand - firstCommand)];
            CCommandList* commands = PanelView.commandList != nullptr ? PanelView.commandList() : nullptr;
            // The entry was noted when the buttons were built and the list may have changed since,
            // so it is checked against the present count.
            if (commands != nullptr && entry >= 0 && entry < commands->GetCount() &&
                FindOrderDescriptor((*commands)[entry].code & 0xFFFF) != nullptr && PanelView.commandButton != nullptr)
                PanelView.commandButton((*commands)[entry], entry);
            return 1;
        }
        return 0;
    case kMsgEnded:
        ReleaseDisplayedObject();
        return 1;
    case 17:
        if (item == kIdPanelSelectionList && selectionList != nullptr) {
            // A pick is passed on only when the list is in mode 0 and a row is selected; otherwise
            // it is swallowed.
            if (selectionList->Mode() == 0 && selectionList->GetCurSel() >= 0 &&
                PanelView.selectOneOfSelection != nullptr)
                PanelView.selectOneOfSelection(selectionList->GetCurSel());
            return 1;
        }
        if (item == kIdPanelOrderList && orderList != nullptr && commandList) {
            // The order list only displays: a pick goes back to the current order.
            orderList->SetCurSel(orderIndex >= 0 ? orderIndex : -1);
            return 1;
        }
        return 0;
    case kMsgRButtonUp: {
        // The two halves are signed 16-bit coordinates: 0xFFFF has to become -1, not 65535, for a
        // point left of or above the origin.
        const int32_t x = int16_t(uint32_t(parameter) & 0xFFFF), y = int16_t(uint32_t(parameter) >> 16);
        // The model and the selection list cover the same square, so the mode decides which of
        // them the click was meant for.
        if ((mode == kPanelUnit || mode == kPanelBuilding || mode == kPanelTransporter) && model != nullptr &&
            Inside(model->GetRect(), x, y)) {
            if (PanelView.centerOnSelectedObject != nullptr)
                PanelView.centerOnSelectedObject(-1);
            return 1;
        }
        if (mode == kPanelSeveral && selectionList != nullptr && Inside(selectionList->GetRect(), x, y)) {
            const int32_t count = selectionList->GetCount();
            if (count > 0) {
                int32_t row = selectionList->ItemFromPoint(x, y);
                // A click below the last row counts as the last row. An empty list takes the click
                // and does nothing.
                if (row < 0 || row >= count)
                    row = count - 1;
                if (PanelView.centerOnSelectedObject != nullptr)
                    PanelView.centerOnSelectedObject(row);
            }
            return 1;
        }
        if ((mode == kPanelUnit || mode == kPanelSeveral) && commandList && orderList != nullptr &&
            Inside(orderList->GetRect(), x, y)) {
            const int32_t row = orderList->ItemFromPoint(x, y);
            // A click in the order list that hits no row is not used up here and may still switch
            // the tab below.
            if (row >= 0 && row < orderList->GetCount()) {
                if (PanelView.centerOnOrderTarget != nullptr)
                    PanelView.centerOnOrderTarget(row);
                return 1;
            }
        }
        auto* tabs = dynamic_cast<CTabCtrl*>(GetParent());
        CWindow* top = tabs != nullptr ? tabs->GetTopLevel() : nullptr;
        if (InterfaceSettings.useRightListClickToSwitchNextTab && top != nullptr && Inside(ClientOf(top), x, y)) {
            SwitchToNextPage(tabs);
            return 1;
        }
        return 0;
    }
    default:
        return 0;
    }
}

bool CInterfacePanel::IsCurrentPage()
{
    auto* tabs = dynamic_cast<CTabCtrl*>(GetParent());
    // A panel outside a tab control has no rival pages and counts as current.
    return tabs == nullptr || tabs->GetPage(tabs->GetCurSel()) == this;
}

bool CInterfacePanel::TipsVisible()
{
    return IsCurrentPage() && !FullScreenDialogOpen;
}

void CInterfacePanel::ShowCommandTips(int32_t show)
{
    for (CToolTip* tip : commandTips)
        if (tip != nullptr)
            tip->Enable(show);
}

void CInterfacePanel::ShowNameTip(int32_t show)
{
    if (nameTip != nullptr)
        nameTip->Enable(show);
}

void CInterfacePanel::ShowRecordTips(int32_t show)
{
    for (CToolTip* tip : recordTips)
        if (tip != nullptr)
            tip->Enable(show);
}

// Acts only when exactly one of the two flags is set. The tips are kept and merely disabled, so
// showing them again needs no rebuild. The tab tips are left out, as they belong to the tab row
// and not to this page.
void CInterfacePanel::ShowChild(int32_t hide, int32_t show)
{
    if (hide && !show) {
        ShowCommandTips(0);
        ShowNameTip(0);
        ShowRecordTips(0);
    } else if (!hide && show) {
        ShowCommandTips(1);
        ShowNameTip(1);
        ShowRecordTips(1);
    }
}

void CInterfacePanel::RebuildToolTips()
{
    if (InterfaceFlags & kSidePanelShown) {
        RecreateToolTips();
    } else {
        // The vector keeps its length with null entries, which is why ShowCommandTips tests each
        // pointer.
        for (CToolTip*& tip : commandTips)
            DestroyTip(tip);
        DestroyTip(nameTip);
        for (CToolTip*& tip : recordTips)
            DestroyTip(tip);
    }
    UpdateTabTips();
}

void CInterfacePanel::UpdateTabTips()
{
    for (CToolTip*& tip : tabTips)
        DestroyTip(tip);
    tabTips.clear();
    // Tab tips are made only when the low two bits are 2 or 3; the old ones are already gone by
    // then, so with other values none remain.
    const uint32_t side = InterfaceFlags & 0x3;
    auto* tabs = dynamic_cast<CTabCtrl*>(GetParent());
    if (tabs == nullptr || !(InterfaceFlags & kSidePanelShown) || !InterfaceSettings.showTabToolTips ||
        (side != 2 && side != 3))
        return;
    for (int32_t i = 0; i < tabs->GetCount(); ++i) {
        CDialog* page = tabs->GetPage(i);
        CTabButton* button = tabs->GetTab(i);
        if (page == nullptr || button == nullptr)
            continue;
        auto* tip = new CToolTip;
        // A tip that could not be made is released at once, so tabTips holds only working ones.
        if (!tip->Create(Translate(TabTipKey(page->GetKind())), button->GetRect(), 1, -1, nullptr, button)) {
            tip->Release();
            continue;
        }
        // Tab tips depend only on the full-screen dialog, while TipsVisible also asks whether this
        // page is in front.
        if (FullScreenDialogOpen)
            tip->Enable(0);
        tabTips.push_back(tip);
    }
}
