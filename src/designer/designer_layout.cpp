// The designer's controls and the areas its lists use: everything scales with the interface scale factor and
// takes its sizes from the scheme's looks and their fonts.
#include "designer/constructor_dialog.h"
#include "designer/full_screen_dialog.h"
#include "editor/editor_view.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "panels/interface_settings.h"
#include "panels/model_meshes.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/game_tick.h"
#include "shell/session_services.h"
#include "ui/animated_button.h"
#include "ui/bitmap_font.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/edit_box.h"
#include "ui/interface_tables.h"
#include "ui/scheme.h"
#include "ui/scroll_base.h"
#include "ui/tab_control.h"
#include "ui/text_layout.h"
#include "ui/tool_tip.h"
#include "world/world.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint32_t kStatic = 0x90000000, kStaticRight = 0x90000002, kStaticLeftNoWrap = 0x9000000C;
// kHiddenButton is kPlain without the 0x10000000 bit, just as kStatisticsStyle is
// kStaticLeftNoWrap without it.
constexpr uint32_t kGroupBox = 0x90000007, kPlain = 0x90000000, kHiddenButton = 0x80000000;
constexpr uint32_t kStatisticsStyle = 0x8000000C;
constexpr uint32_t kComboStyle = 0x90000003;

int32_t LookW(int32_t n)
{
    const CScheme* s = GetInterfaceScheme(n);
    return s ? s->width : 0;
}

// The height is returned with its sign. A look may store a negative one, which is why the layout
// sums wrap this call in std::abs.
int32_t LookH(int32_t n)
{
    const CScheme* s = GetInterfaceScheme(n);
    return s ? s->height : 0;
}

// The side of a square button of a look; a look without a width of its own (a frame that stretches) gives its
// height, so the button still shows.
int32_t SquareSide(int32_t n)
{
    const int32_t w = LookW(n);
    return w > 0 ? w : std::abs(LookH(n));
}

const CBitmapFont* FontOf(const CScheme* look)
{
    // A missing look, state or font gives null, and the measuring helpers below turn that into 0,
    // so a gap in the scheme shrinks a control instead of stopping the layout.
    const CSchemeState* s0 = look ? look->GetState(0) : nullptr;
    return s0 ? GetInterfaceFont(s0->FontNumber()) : nullptr;
}

// Text height of a look's font: its height plus its vertical offset.
int32_t FontH(const CScheme* look)
{
    const CBitmapFont* font = FontOf(look);
    return font ? font->height + font->ShadowY() : 0;
}

int32_t FontH(int32_t n)
{
    return FontH(GetInterfaceScheme(n));
}

int32_t TextW(const char* text, int32_t n)
{
    const CBitmapFont* font = FontOf(GetInterfaceScheme(n));
    return font && text ? LayoutText(text, 0, *font, 0).width : 0;
}

// The height of the first image of a look's first state: its stretch step.
int32_t StretchStep(const CScheme* look)
{
    return look ? std::abs(look->GetPartRect(0, kPartCentre).Height()) : 0;
}

// The tab look (the one look 8 names) and the inset d of its first state.
const CScheme* TabLook()
{
    return LookNamedBy(GetInterfaceScheme(kLookTabControl), 0);
}

UiRect Shrunk(const UiRect& r, int32_t by)
{
    return UiRect{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

void MakeStatic(CDialog* dialog, int32_t id, const char* text, uint32_t style, const UiRect& r, int32_t look)
{
    // No pointer is kept, so code that changes the text later has to look the control up by its
    // id. Plain labels that are not looked up individually can share kIdDesignerLabel.
    auto* control = new CStatic;
    control->Create(text, style, r, dialog, id, GetInterfaceScheme(look));
    control->Release();
}

CButton* MakeButton(CDialog* dialog, int32_t id, const char* text, uint32_t style, const UiRect& r, int32_t look)
{
    auto* button = new CButton;
    // The pointer returned is borrowed: the local reference is dropped below, and callers rely on
    // the dialog holding the button. If Create fails, null is returned. A negative look means that
    // no scheme is passed.
    CButton* made = button->Create(text, style, r, dialog, id, look < 0 ? nullptr : GetInterfaceScheme(look)) ? button
                                                                                                          : nullptr;
    button->Release();
    return made;
}

void AddTip(CControl* control, const char* key)
{
    // Null is accepted, so the result of MakeButton can be passed straight in, and no tip is made
    // when the setting turns them off.
    if (!control || !InterfaceSettings.showOtherToolTips)
        return;
    auto* tip = new CToolTip;
    CToolTip::Attach(tip, Translate(key), control, 0, -1, nullptr);
    tip->Release();
}

// A water page only for sides other than the third race, and only when some world of the game has water.
bool OffersWaterPage()
{
    SessionTables& session = GetSessionTables();
    CWorldPlayer* part = session.gameView ? session.gameView->GetCurrentPlayer() : nullptr;
    // The race is tested before the worlds, so water on the map does not bring the page back. With
    // no current player or owner the worlds alone decide.
    if (part && part->GetOwner() && part->GetOwner()->race == 3)
        return false;
    for (CWorld* world : session.worlds)
        if (world && world->descriptor.liquidKind != 2)
            return true;
    return false;
}

} // namespace

DesignerAreas CFullScreenDialog::ComputeDesignerAreas(const UiRect& inner, int32_t layoutMode)
{
    const UiRect& R = inner;
    // The margin on every side is 8 scaled units, and the content starts below the title line,
    // whose height comes from the font of look 61.
    const int32_t left0 = R.left + InterfaceScaledX(8),
                  top0 = R.top + FontH(61) + InterfaceScaledX(4) + InterfaceScaledX(8);
    const int32_t right0 = R.right - InterfaceScaledX(8), bottom0 = R.bottom - InterfaceScaledX(8);
    const int32_t h7 = std::abs(LookH(kLookGroupBox));
    const int32_t hb = FontH(LookNamedBy(GetInterfaceScheme(kLookRadio), 0));
    // The upper band is sized for two blocks of five text lines in the radio look's font. At scale
    // 1 with h7 10 and hb 17 that is 10 + 2 * (5 * 20 + 8) - 3 = 223.
    int32_t o = h7 + 2 * (5 * (hb + InterfaceScaledX(3)) + InterfaceScaledX(8)) - InterfaceScaledX(3);
    DesignerAreas a;
    // Two item rows and three gaps share that height: (223 - 10 - 24) / 2 = 94. Below 80 the
    // reckoning turns round: the row is fixed at 80 and the band grows to hold two of them.
    a.itemHeight = (o - h7 - 3 * InterfaceScaledX(8)) / 2;
    if (a.itemHeight < InterfaceScaledX(80)) {
        a.itemHeight = InterfaceScaledX(80);
        o = 2 * InterfaceScaledX(80) + 3 * InterfaceScaledX(8) + h7;
    }
    // The categories take two sevenths of the width, less half a gap. With left0 8 and right0 1008
    // at scale 1, X is 8 + 285 - 4 = 289 and the items start at 297.
    const int32_t X = left0 + 2 * (right0 - left0) / 7 - InterfaceScaledX(8) / 2;
    a.categories = UiRect{left0, top0, X, top0 + o};
    a.items = UiRect{X + InterfaceScaledX(8), top0, right0, top0 + o};
    if (layoutMode == kRefitMode) {
        // Refit mode needs one row of buildings here: an item height, a gap above and below, and
        // the group box's frame.
        a.bottom = UiRect{left0, bottom0 - 2 * InterfaceScaledX(8) - h7 - a.itemHeight, right0, bottom0};
    } else {
        const CScheme* t = TabLook();
        const int32_t d = StretchStep(t);
        // Reckoned upward from the bottom edge: one item row plus the heights of the tab control,
        // its tabs and the frames, less one stretch step d. The button row in
        // CreateDesignerControls uses the same looks, so the two sums have to change together.
        const int32_t top = bottom0 + d - std::abs(LookH(21)) - std::abs(t ? t->height : 0) -
                            std::abs(LookH(kLookTabControl)) - h7 - a.itemHeight;
        // The new-design area is a square, as wide as the band is high, and the tab control gets
        // the rest of the width.
        a.newDesign = UiRect{left0, top, left0 + (bottom0 - top), bottom0};
        a.bottom = UiRect{a.newDesign.right, top, right0, bottom0};
    }
    // Worked out last because it is what the upper and lower bands leave; any growth of either
    // comes out of the preview's height.
    a.middle = UiRect{left0, a.categories.bottom + InterfaceScaledX(8), right0, a.bottom.top - InterfaceScaledX(8)};
    return a;
}

MiddleBand CFullScreenDialog::SplitMiddleBand(const UiRect& C)
{
    // The preview is a square as high as the band allows, centred, and the sides share what is
    // left. At scale 1 a band of 1000 by 216 gives c 200: preview 400 to 600, left part 8 to 385,
    // statistics 615 to 992.
    const int32_t c = C.bottom - C.top - 2 * InterfaceScaledX(8);
    MiddleBand m;
    const int32_t pl = C.left + (C.right - C.left) / 2 - c / 2, pt = C.top + InterfaceScaledX(8);
    m.preview = UiRect{pl, pt, pl + c, C.bottom - InterfaceScaledX(8)};
    m.left =
        UiRect{C.left + InterfaceScaledX(8), m.preview.top, m.preview.left - InterfaceScaledX(15), m.preview.bottom};
    m.statistics =
        UiRect{m.preview.right + InterfaceScaledX(15), m.preview.top, C.right - InterfaceScaledX(8), m.preview.bottom};
    return m;
}

void CFullScreenDialog::CreateDesignerControls()
{
    UiRect R;
    GetClientRect(R);
    const bool design = IsDesignMode();
    const int32_t h2 = FontH(2);

    const char* title = Translate(design ? "translateConstructorDialogTitle" : "translateConstructorBuildingsDialogTitle");
    MakeStatic(this, kIdDesignerLabel, title, kStatic,
               UiRect{R.left + InterfaceScaledX(10), R.top + InterfaceScaledX(4),
                      R.left + InterfaceScaledX(10) + TextW(title, 61), R.top + InterfaceScaledX(4) + FontH(61)},
               61);
    // The pause text ends left of the close button. In refit mode the money and its label stand
    // there too, so the edge is moved left past them below.
    int32_t pausedRight = R.right - SquareSide(45) - InterfaceScaledX(20);
    if (!design) {
        // Nine digits' width is reserved, so the amount can change later without moving the label
        // or the pause text.
        const int32_t right = R.right - SquareSide(45) - InterfaceScaledX(1), left = right - TextW("987654321", 2);
        CString money;
        money.Format("%d", shownMoney);
        MakeStatic(this, kIdRefitMoney, money.c_str(), kStatic,
                   UiRect{left, R.top + InterfaceScaledX(4), right, R.top + InterfaceScaledX(4) + h2}, 2);
        const char* label = Translate("translateConstructionCenterMoney");
        const int32_t lw = TextW(label, 2);
        MakeStatic(this, kIdDesignerLabel, label, kStatic,
                   UiRect{left - lw, R.top + InterfaceScaledX(4), left, R.top + InterfaceScaledX(4) + h2}, 2);
        pausedRight = left - lw - InterfaceScaledX(20);
        // The game's ticks refresh the money, and refit mode may open with the game paused: show it now.
        RefreshRefitMoney();
    }
    shownPaused = IsGamePaused() ? 1 : 0;
    const char* paused = shownPaused ? Translate("translateFullDialogInfoGamePaused") : "";
    // Laid out for the longer text, so the pause shortcut can switch it without moving it.
    const int32_t pausedWidth = TextW(Translate("translateFullDialogInfoGamePaused"), 2);
    MakeStatic(
        this, kIdPausedInfo, paused, kStatic,
        UiRect{pausedRight - pausedWidth, R.top + InterfaceScaledX(4), pausedRight, R.top + InterfaceScaledX(4) + h2},
        2);

    const DesignerAreas a = ComputeDesignerAreas(R, mode);
    // Kept in the dialog because BuildItemGrid and the row counts below work from it.
    itemHeight = a.itemHeight;
    categoryArea = a.categories;
    MakeButton(this, kIdCategoryGroup, "", kGroupBox, a.categories, kLookGroupBox);
    MakeButton(this, kIdItemGroup, "", kGroupBox, a.items, kLookGroupBox);
    MakeButton(this, kIdMiddleGroup, "", kGroupBox, a.middle, kLookGroupBox);
    // In design mode the tab control fills this band instead.
    if (!design)
        MakeButton(this, kIdBuildingGroup, "", kGroupBox, a.bottom, kLookGroupBox);

    const MiddleBand m = SplitMiddleBand(a.middle);
    // Unlike the controls made through MakeStatic, this one keeps its reference in a member. On
    // failure the member is cleared before the release, so no stale pointer stays behind.
    preview = new CAnimButton;
    if (preview->Create(kPlain, m.preview, this, kIdPreview, nullptr))
        preview->SetRotation(0.125f, 0.0f, 0.0f);
    else
        std::exchange(preview, nullptr)->Release();
    MakeStatic(this, kIdStatisticsFrame, "", kStatic, m.statistics, 6);
    const UiRect& S = m.statistics;
    // The text is inset by half the frame's height plus 4 units, and the last line is set apart
    // for cost and time beneath the two columns.
    const int32_t u = std::abs(LookH(6)) / 2 + InterfaceScaledX(4), line = FontH(56);
    // The width of look 24 is taken off before halving, so the right column is the wider one: a
    // frame 216 wide with that look at 16 splits at 100.
    const int32_t split = S.left + (S.right - std::abs(LookW(24)) - S.left) / 2;
    MakeStatic(this, kIdDurability, "", kStatisticsStyle, UiRect{S.left + u, S.top + u, split, S.bottom - line - u}, 56);
    MakeStatic(this, kIdWeapons, "", kStatisticsStyle, UiRect{split, S.top + u, S.right - u, S.bottom - line - u}, 56);
    MakeStatic(this, kIdCostText, "", kStatisticsStyle, UiRect{S.left + u, S.bottom - line - u, split, S.bottom - u},
               56);
    MakeStatic(this, kIdTimeText, "", kStatisticsStyle, UiRect{split, S.bottom - line - u, S.right - u, S.bottom - u},
               56);

    const UiRect& L = m.left;
    // The buttons are created without text, so the width must fit the longer of the two captions,
    // plus 40 units of padding.
    const int32_t z = std::max({TextW(Translate("translateConstructorAddToList"), 3),
                                TextW(Translate("translateConstructorUpdate"), 3), 0}) +
                      InterfaceScaledX(40);
    const int32_t bl = L.left + (L.right - L.left) / 2 - z / 2, h3 = LookH(kLookButton);
    // Stacked from the bottom: the second action sits on the lower edge and the first goes above
    // it with a gap of 4 units.
    MakeButton(this, kIdActionSecond, "", kHiddenButton, UiRect{bl, L.bottom - h3, bl + z, L.bottom}, kLookButton);
    MakeButton(this, kIdActionFirst, "", kHiddenButton,
               UiRect{bl, L.bottom - h3 - InterfaceScaledX(4) - h3, bl + z, L.bottom - h3 - InterfaceScaledX(4)},
               kLookButton);

    if (!design) {
        MakeStatic(this, kIdBuildingName, "", kStatic,
                   UiRect{L.left, L.top + InterfaceScaledX(2), L.right, L.top + InterfaceScaledX(2) + 3 * h2}, 2);
    } else {
        const char* nameLabel = Translate("translateConstructorName");
        const char* scriptLabel = Translate("translateConstructorScript");
        // Both labels share the wider one's width and are right-aligned, so the name field and the
        // script box start at the same x.
        const int32_t lw = std::max(TextW(nameLabel, 2), TextW(scriptLabel, 2));
        const int32_t r = FontH(6) + std::abs(LookH(6));
        const int32_t nameTop = L.top + InterfaceScaledX(2), scriptTop = nameTop + r + InterfaceScaledX(5);
        // Centres the label on its field: with r 30 and h2 14 it starts 8 below the field's top.
        const int32_t labelTop = nameTop + (r - h2) / 2, scriptLabelTop = scriptTop + (r - h2) / 2;
        MakeStatic(this, kIdDesignerLabel, nameLabel, kStaticRight,
                   UiRect{L.left, labelTop, L.left + lw, labelTop + h2}, 2);
        auto* edit = new CEdit;
        edit->Create(kPlain, UiRect{L.left + lw + InterfaceScaledX(8), nameTop, L.right, nameTop + r}, this,
                     kIdDesignName, nullptr);
        edit->Release();
        MakeStatic(this, kIdDesignerLabel, scriptLabel, kStaticRight,
                   UiRect{L.left, scriptLabelTop, L.left + lw, scriptLabelTop + h2}, 2);
        auto* combo = new CComboBox;
        combo->Create(kComboStyle, UiRect{L.left + lw + InterfaceScaledX(8), scriptTop, L.right, L.bottom}, this,
                      kIdScriptBox, nullptr);
        combo->Release();
    }

    // The item rows' arrows, and the grid they leave.
    const CScheme* arrow = GetInterfaceScheme(kLookArrowWideBack);
    const int32_t h42 = std::abs(LookH(kLookArrowWideBack)), step = StretchStep(arrow);
    // The arrow grows towards half an item's height in whole stretch steps. With h42 20, step 8
    // and itemHeight 94 it is 20 + 8 * 3 = 44. A look without a step keeps its own height, which
    // also avoids dividing by zero.
    const int32_t ha = step > 0 ? h42 + step * ((itemHeight / 2 - h42) / step) : h42;
    const int32_t aw = LookW(kLookArrowWideBack);
    const UiRect& B = a.items;
    // The arrows stand at the right edge and meet at the middle of the band, forward above and
    // back below.
    const int32_t ar = B.right - InterfaceScaledX(8), mc = B.top + (B.bottom - B.top) / 2;
    for (CButton* made : {MakeButton(this, kIdItemsForward, "", kPlain, UiRect{ar - aw, mc - ha, ar, mc},
                                     kLookArrowWideForward),
                          MakeButton(this, kIdItemsBack, "", kPlain, UiRect{ar - aw, mc, ar, mc + ha},
                                     kLookArrowWideBack)})
        if (made) {
            // They start disabled, and hidden if so configured, because no list exists yet;
            // UpdateItemArrows sets them once the grid is built.
            made->Enable(0);
            if (arrowsOnlyWhenNeeded)
                made->ShowItem(0);
        }
    itemArea = UiRect{B.left + InterfaceScaledX(8), B.top + InterfaceScaledX(8), ar - aw - InterfaceScaledX(4),
                      B.bottom - InterfaceScaledX(8)};
    const int32_t W = itemArea.Width();
    // The count assumes square items of itemHeight, then the width is stretched to fill the area.
    // At scale 1 with W 500 and itemHeight 94, 496 / 98 gives 5 items, each (500 - 16) / 5 = 96
    // wide. The lower bounds keep both divisions valid in a very narrow window.
    itemsPerRow = std::max(1, (W - InterfaceScaledX(4)) / std::max(1, itemHeight + InterfaceScaledX(4)));
    itemWidth = (W + (1 - itemsPerRow) * InterfaceScaledX(4)) / itemsPerRow;

    MakeButton(this, kIdDesignerClose, "", kPlain,
               UiRect{R.right - SquareSide(45), R.top, R.right, R.top + std::abs(LookH(45))}, 45);

    if (!design) {
        const UiRect& E = a.bottom;
        const int32_t emc = E.top + (E.bottom - E.top) / 2;
        // The x positions come from the item arrows. That works because both areas end at the same
        // right edge, so the two pairs line up.
        MakeButton(this, kIdBuildingsForward, "", kPlain, UiRect{ar - aw, emc - ha, ar, emc}, kLookArrowWideForward);
        MakeButton(this, kIdBuildingsBack, "", kPlain, UiRect{ar - aw, emc, ar, emc + ha}, kLookArrowWideBack);
        buildingArea = UiRect{E.left + InterfaceScaledX(8), E.top + InterfaceScaledX(8), ar - aw - InterfaceScaledX(8),
                              E.bottom - InterfaceScaledX(8)};
        const int32_t bw = buildingArea.Width();
        buildingsPerRow = std::max(1, (bw - InterfaceScaledX(4)) / std::max(1, itemHeight + InterfaceScaledX(4)));
        buildingWidth = (bw + (1 - buildingsPerRow) * InterfaceScaledX(4)) / buildingsPerRow;
        // Comes after the areas, widths and row counts are set, as the lists are laid out from
        // them. What follows this branch is for design mode alone.
        StartRefit(GetBuilding());
        return;
    }

    // The stored designs' buttons, in one row leftward from the tab control's right edge.
    const UiRect& E = a.bottom;
    const CScheme* t = TabLook();
    const int32_t d = StretchStep(t);
    const int32_t side = SquareSide(45);
    const int32_t rowBottom = E.top + std::abs(LookH(kLookTabControl)) / 2 + (std::abs(LookH(21)) / 2 - 2 * d) +
                              std::abs(LookH(kLookGroupBox)) / 2 + std::abs(t ? t->height : 0);
    int32_t x = E.right - std::abs(LookW(kLookGroupBox)) / 2 - std::abs(LookW(kLookTabControl)) / 2;
    // Each call places its button left of the previous one and moves x on, so the calls below run
    // from right to left. With x 590 and side 24, the first spans 566 to 590 and the next 542 to
    // 566. The place is used up even if a button could not be made.
    auto square = [&](int32_t id, int32_t look, const char* tip) {
        AddTip(MakeButton(this, id, "", kPlain, UiRect{x - side, rowBottom - side, x, rowBottom}, look), tip);
        x -= side;
    };
    if (CConstructorDialog::IsEditorPage())
        square(kIdPredefined, 46, "translateContructorButtonSave");
    square(kIdDeleteDesign, 45, "translateContructorButtonDelete");
    square(kIdMoveRight, 53, "translateContructorButtonMoveRight");
    square(kIdMoveLeft, 55, "translateContructorButtonMoveLeft");

    // The new-design button and its caption.
    const UiRect& D = a.newDesign;
    // The button's lower edge is raised by half the height of each frame look that the tab side
    // has.
    const int32_t b = D.bottom - std::abs(LookH(kLookTabControl)) / 2 - std::abs(LookH(21)) / 2 -
                      std::abs(LookH(kLookGroupBox)) / 2;
    auto* fresh = new CAnimButton;
    const UiRect freshRect{D.left + InterfaceScaledX(8), b - itemHeight, D.left + InterfaceScaledX(8) + itemHeight, b};
    if (fresh->Create(kPlain, freshRect, this, kIdNewDesign, nullptr)) {
        ModelSlots slots = {};
        const ViewRecordValues v = ReadViewRecord(BuildItemMeshes(1, slots, 1));
        CMesh* models[kAnimModelCount];
        for (int32_t i = 0; i < kAnimModelCount; ++i)
            models[i] = slots[i];
        // Colour index 0 is passed here, whereas the item buttons use the current player's colour.
        fresh->SetImages(models, ModelViewValues{0, v.z, v.x, v.y, v.alpha, v.beta});
        ReleaseModelSlots(slots);
        if (AnimButton.useConsole)
            fresh->SetRotation(AnimButton.speedAlpha, AnimButton.speedBeta, AnimButton.speedPhi);
        else
            fresh->SetRotation(0.125f, 0.0f, 0.0f);
        if (textsAsToolTips)
            AddTip(fresh, "translateConstructorNew");
        else
            MakeStatic(this, kIdNewDesignCaption, Translate("translateConstructorNew"), kStatic,
                       UiRect{freshRect.left, freshRect.top, freshRect.right, freshRect.top + 2 * FontH(52)}, 52);
    }
    // Reached whether or not Create succeeded, so the local reference is dropped on both paths.
    fresh->Release();

    tabs = new CTabCtrl;
    const int32_t inset = std::abs(LookH(kLookGroupBox)) / 2;
    // The tab control is held in a member like the preview, and on failure it is cleared and
    // released the same way, with no pages made.
    if (!tabs->Create(kPlain, Shrunk(E, inset), this, kIdDesignTabs, nullptr)) {
        std::exchange(tabs, nullptr)->Release();
    } else {
        int32_t index = 0;
        for (int32_t type : {kPageMilitary, kPageCivil, kPageWater}) {
            if (type == kPageWater && !OffersWaterPage())
                continue;
            auto* page = new CConstructorDialog;
            // The index advances only for a page that was really added, so a page that fails or is
            // not offered leaves no gap in the numbering.
            if (page->Init(tabs, index, type))
                ++index;
            page->Release();
        }
        if (tabs->GetCount() > 0)
            tabs->SetCurSel(0);
    }
    // Left to the end so that the name field, script box, tabs and item area are already in place
    // when the empty design is set up.
    NewDesign();
}
