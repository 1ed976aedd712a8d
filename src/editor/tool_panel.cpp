// The tool panel's pages and their layout. A page wider than tall lets its elements follow each other from left
// to right, a taller one from top to bottom; the button groups fit themselves into what is left of the page.
#include "editor/tool_panel.h"

#include "editor/editor_view.h"
#include "foundation/translation.h"
#include "panels/side_panel.h"
#include "shell/session_services.h"
#include "ui/bitmap_font.h"
#include "ui/button.h"
#include "ui/combo_box.h"
#include "ui/control.h"
#include "ui/edit_box.h"
#include "ui/interface_tables.h"
#include "ui/list_box.h"
#include "ui/popup_dialog.h"
#include "ui/scheme.h"
#include "ui/scroll_bar.h"
#include "ui/tab_control.h"
#include "ui/text_control.h"
#include "ui/text_layout.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

const ToolPanelButton ToolPanelButtonTable[kToolPanelButtons] = {
    {"translateRaceNeutral", 1209},
    {"translateRaceAUR", 1210},
    {"translateRaceKOR", 1211},
    {"translateEditorAliens", 1212},
    {"translateEditorTunnelSingle", 1229},
    {"translateEditorTunnelDouble", 1230},
    {"translateEditorTunnelTriple", 1231},
    {"translateEditorTextureRock1", 1241},
    {"translateEditorTextureSoil1", 1243},
    {"translateEditorTextureGrass1", 1244},
    {"translateEditorTextureSand1", 1245},
    {"translateEditorTextureRock2", 1242},
    {"translateEditorTextureSoil2", 1240},
    {"translateEditorTextureGrass2", 1247},
    {"translateEditorTextureSand2", 1246},
    {"translateEditorTextureAuto", 1269},
    {"translateEditorTextureTrash", 1268},
    {"translateEditorTextureAddTrash", 1052},
    {"translateEditorTextureDelTrash", 1053},
    {"translateEditorTextureFill", 1168},
    {"translateEditorAltitudeSmooth", 0},
    {"translateEditorAltitudeCone", 0},
    {"translateEditorAltitudeRandom", 0},
    {"translateEditorAltitudeFlat", 0},
    {"translateEditorAltitudeMinMax", 0},
    {"translateEditorAltitudeAverage", 0},
    {"translateEditorAltitudeEnlarge", 0},
    {"translateEditorAltitudePassable", 0},
    {"translateEditorAltitudeConstance", 0},
    {"translateEditorAltitudeCrack", 0},
    {"translateEditorAltitudeNormalize", 0},
    {"translateEditorHP100", 1111},
    {"translateEditorHP50", 1110},
    {"translateEditorHP25", 1109},
    {"translateEditorDisabled", 1108},
    {"translateEditorUp", 1087},
    {"translateEditorRight", 1088},
    {"translateEditorDown", 1089},
    {"translateEditorResources", 1248},
    {"translateEditorWater", 1267},
    {"translateEditorUndoWater", 1238},
    {"translateEditorRemoveWater", 1389},
    {"translateEditorTunnelsShow", 1239},
    {"translateEditorTunnelsDrag", 1316},
    {"translateEditorTunnelsRock", 1324},
    {"translateEditorTextureRock1", 1250},
    {"translateEditorTextureSoil1", 1252},
    {"translateEditorTextureGrass1", 1253},
    {"translateEditorTextureSand1", 1254},
    {"translateEditorTextureRock2", 1251},
    {"translateEditorTextureSoil2", 1249},
    {"translateEditorTextureGrass2", 1256},
    {"translateEditorTextureSand2", 1255},
    {"translateEditorSpectral", 1304},
    {"translateEditorPerlin", 1306},
    {"translateEditorNoise", 1318},
    {"translateEditorAltitudeMode", 1317},
    {"translateEditorInvert", 1303},
    {"translateEditorAddTextures", 1302},
    {"translateEditorAltitudeUndo", 1321},
    {"translateEditorViewMargin", 1308},
    {"translateEditorViewEditor", 1309},
    {"translateEditorViewGame", 1310},
    {"translateEditorSmoothAll", 1236},
};

namespace {

constexpr uint32_t kChild = kStylePopup | kStyleVisible; // pixel rectangles, shown
constexpr int32_t kGap = 4;
constexpr int32_t kLookLabel = 2;
constexpr int32_t kLookButtonEntry = 3;
constexpr int32_t kLookArrowBack = 41;
constexpr int32_t kLookArrowNext = 42;

} // namespace

TextSize EditorMeasureText(const char* text, int32_t look)
{
    const CScheme* scheme = GetInterfaceScheme(look);
    const CSchemeState* s0 = scheme ? scheme->GetState(0) : nullptr;
    const CBitmapFont* font = s0 ? GetInterfaceFont(s0->FontNumber()) : nullptr;
    if (!font)
        return TextSize{int32_t(std::string(text).size()) * 8, 16};
    return LayoutText(text, 0, *font, -1);
}

namespace {

TextSize Measure(const char* text, int32_t look)
{
    return EditorMeasureText(text, look);
}

int32_t LineHeight()
{
    return Measure("0", kLookLabel).height;
}

// The button entry's size rule: a positive size replaces the measure, otherwise its magnitude (the frame) is
// added.
TextSize ButtonCell(TextSize measured)
{
    const CScheme* scheme = GetInterfaceScheme(kLookButtonEntry);
    if (scheme) {
        measured.width = scheme->width > 0 ? scheme->width : measured.width - scheme->width;
        measured.height = scheme->height > 0 ? scheme->height : measured.height - scheme->height;
    }
    return measured;
}

CStatic* MakeLabel(CDialog* page, const char* text, int32_t x, int32_t y, int32_t id = -1, int32_t width = -1)
{
    const TextSize size = Measure(text, kLookLabel);
    auto* label = new CStatic;
    const int32_t w = width >= 0 ? width : size.width;
    const int32_t made = label->Create(text, kChild | 12, UiRect{x, y, x + w, y + size.height}, page, id,
                                       GetInterfaceScheme(kLookLabel));
    label->Release();
    return made ? label : nullptr;
}

void MakeSlider(CDialog* page, int32_t id, const UiRect& rect)
{
    auto* slider = new CSlider;
    slider->Create(kChild, rect, page, id, nullptr);
    slider->Release();
}

void MakeReadOnlyEdit(CDialog* page, int32_t id, const UiRect& rect)
{
    auto* edit = new CEdit;
    edit->Create(kChild | 0x800, rect, page, id, nullptr);
    edit->Release();
}

CButton* MakeButton(CDialog* page, const char* text, uint32_t style, const UiRect& rect, int32_t id)
{
    auto* button = new CButton;
    const int32_t made = button->Create(text, kChild | style, rect, page, id, nullptr);
    button->Release();
    return made ? button : nullptr;
}

uint32_t GridButtonStyle(int32_t style)
{
    switch (style) {
    case kGridToggle:
        return kButtonStylePushLike | 3;
    case kGridRadio:
        return kButtonStylePushLike | 9;
    default:
        return 0;
    }
}

// Where the next element of a page goes.
struct Flow
{
    CDialog* page;
    UiRect area;
    bool wide;
    int32_t at;

    UiRect Rest() const
    {
        return wide ? UiRect{at, area.top, area.right, area.bottom} : UiRect{area.left, at, area.right, area.bottom};
    }
    void Advance(int32_t width, int32_t height)
    {
        if (width >= 0 && height >= 0)
            at += (wide ? width : height) + kGap;
    }
    void Advance(GridSize size) { Advance(size.width, size.height); }
    GridSize Grid(int32_t count, int32_t style, int32_t firstRow, bool balance, bool ids = true)
    {
        const UiRect r = Rest();
        const GridSize used = EditorLayoutButtonGrid(page, r.left, r.top, r.right, r.bottom, count, style, ids,
                                                     firstRow, true, firstRow, false, balance, nullptr, nullptr, -1);
        Advance(used);
        return used;
    }
    void Label(const char* key, int32_t id = -1)
    {
        const char* text = Translate(key);
        const UiRect r = Rest();
        MakeLabel(page, text, r.left + kGap, r.top + kGap, id);
        const TextSize size = Measure(text, kLookLabel);
        Advance(size.width + kGap, size.height + kGap);
    }
};

// A button group with labelled controls stacked under it in its column: at the page's bottom on a wide page,
// right after the group on a tall one. The controls take the wider of the widest label and the group.
struct StackedControl
{
    const char* label;
    int32_t sliderId;
};

void StackUnderGroup(Flow& flow, GridSize group, const std::vector<StackedControl>& controls)
{
    if (group.width < 0)
        return;
    const int32_t line = LineHeight();
    int32_t width = group.width;
    for (const StackedControl& c : controls)
        width = std::max(width, Measure(Translate(c.label), kLookLabel).width);
    const int32_t stack = int32_t(controls.size()) * 2 * (line + kGap);
    const UiRect rest = flow.Rest();
    const int32_t left = flow.wide ? flow.at - group.width - kGap : rest.left;
    int32_t y = flow.wide ? flow.area.bottom - stack : rest.top;
    for (const StackedControl& c : controls) {
        MakeLabel(flow.page, Translate(c.label), left + kGap, y, -1, width - kGap);
        y += line + kGap;
        MakeSlider(flow.page, c.sliderId, UiRect{left + kGap, y, left + width, y + line});
        y += line + kGap;
    }
    if (flow.wide)
        flow.at = std::max(flow.at, left + width + kGap);
    else
        flow.at = y;
}

void BuildTexturesPage(Flow& flow)
{
    flow.Label("translateTabTerrain");
    flow.Grid(8, kGridRadio, 7, false);
    flow.Label("translateEditorHold");
    flow.Grid(8, kGridToggle, 45, false);
    const GridSize pushes = flow.Grid(3, kGridPush, 17, true);
    StackUnderGroup(flow, pushes, {{"translateEditorBrushSize", 1056}});
    flow.Grid(2, kGridToggle, 15, true);
}

void BuildAltitudesPage(Flow& flow)
{
    const UiRect r = flow.Rest();
    flow.Advance(EditorLayoutButtonGrid(flow.page, r.left, r.top, r.right, r.bottom, 11, kGridRadio, false, 1072, true,
                                        20, false, false, nullptr, nullptr, -1));
    const GridSize smooth = flow.Grid(1, kGridPush, 63, false);
    StackUnderGroup(flow, smooth, {{"translateEditorBrushSize", 1097}, {"translateEditorBrushForce", 1057}});
}

void BuildObjectsPage(Flow& flow)
{
    CDialog* page = flow.page;
    const int32_t line = LineHeight();
    // The player (or marker) number with its two arrows, and the players dialog's button.
    UiRect r = flow.Rest();
    const TextSize player = Measure(Translate("translateEditorPlayer"), kLookLabel);
    MakeLabel(page, Translate("translateEditorPlayer"), r.left + kGap, r.top + kGap, 1373);
    int32_t x = r.left + kGap, y = r.top + kGap + line + kGap;
    MakeReadOnlyEdit(page, 1280, UiRect{x, y, x + 3 * line, y + line});
    x += 3 * line + kGap;
    // The arrows take the size of their look when it has one.
    const CScheme* arrowLook = GetInterfaceScheme(kLookArrowBack);
    const int32_t arrow = arrowLook && arrowLook->width > 0 ? arrowLook->width : line;
    MakeButton(page, std::to_string(kLookArrowBack).c_str(), kButtonStyleImage, UiRect{x, y, x + arrow, y + arrow},
               1281);
    x += arrow + kGap;
    MakeButton(page, std::to_string(kLookArrowNext).c_str(), kButtonStyleImage, UiRect{x, y, x + arrow, y + arrow},
               1282);
    y += std::max(line, arrow) + kGap;
    const TextSize start = Measure(Translate("translateEditorStartingPoint"), kLookLabel);
    MakeLabel(page, Translate("translateEditorStartingPoint"), r.left + kGap, y);
    const TextSize mark = ButtonCell(Measure("?", kLookButtonEntry));
    MakeButton(
        page, "?", 0,
        UiRect{r.left + 2 * kGap + start.width, y, r.left + 2 * kGap + start.width + mark.width, y + mark.height},
        1327);
    y += std::max(line, mark.height) + kGap;
    const int32_t blockWidth =
        std::max({player.width, start.width + kGap + mark.width, 3 * line + 2 * arrow + 3 * kGap}) + kGap;
    // The kind and race boxes.
    int32_t boxWidth = 0;
    for (const char* key : {"translateEditorBuildings", "translateEditorUnits", "translateEditorStartingPoints",
                            "translateEditorArtefacts", "translateEditorMarkers", "translateRaceAUR",
                            "translateRaceKOR", "translateRaceSEL", "translateRaceNeutral"})
        boxWidth = std::max(boxWidth, Measure(Translate(key), kLookLabel).width);
    boxWidth += 2 * line;
    if (flow.wide) {
        flow.Advance(blockWidth, 0);
        r = flow.Rest();
        x = r.left + kGap;
        y = r.top + kGap;
    } else {
        x = r.left + kGap;
    }
    // A combo's rectangle holds its dropped list too (room for four rows): with only the closed box's line the
    // list would have no room, and the box no items and no text. The race box is made first so that the kind
    // box above it, with its list, is drawn over it.
    const int32_t kindTop = y, raceTop = y + line + kGap;
    auto* race = new CComboBox;
    race->Create(kChild | 3, UiRect{x, raceTop, x + boxWidth, raceTop + 6 * line}, page, 1322, nullptr);
    if (race->List())
        race->List()->AddStrings({CString(Translate("translateRaceAUR")), CString(Translate("translateRaceKOR")),
                                  CString(Translate("translateRaceSEL")), CString(Translate("translateRaceNeutral"))});
    race->SetCurSel(0);
    race->Release();
    auto* kind = new CComboBox;
    kind->Create(kChild | 3, UiRect{x, kindTop, x + boxWidth, kindTop + 6 * line}, page, 1323, nullptr);
    if (kind->List())
        kind->List()->AddStrings(
            {CString(Translate("translateEditorBuildings")), CString(Translate("translateEditorUnits"))});
    kind->SetCurSel(0);
    kind->Release();
    y = raceTop + line + kGap;
    if (flow.wide) {
        flow.Advance(boxWidth + kGap, 0);
    } else {
        flow.at = y;
    }
    // The list of what the kind offers.
    r = flow.Rest();
    auto* list = new CListBox;
    const int32_t listWidth = flow.area.Width() * 5 / 12;
    const UiRect listRect = flow.wide ? UiRect{r.left + kGap, r.top + kGap, r.left + kGap + listWidth, r.bottom - kGap}
                                      : UiRect{r.left + kGap, r.top, r.left + kGap + listWidth, r.top + 6 * line};
    list->Create(kChild | 0x200000 | 1, listRect, page, 1320, nullptr);
    list->Release();
    flow.Advance(listWidth + kGap, 6 * line);
    flow.Grid(4, kGridRadio, 31, false);
}

// The palette block: rows of five cells for the trees, stones, wrecks and bridges groups. Answers its size.
GridSize BuildPaletteBlock(Flow& flow, CEditorView& view)
{
    CDialog* page = flow.page;
    const TextSize cell = ButtonCell(Measure("0", kLookButtonEntry));
    const char* labels[4] = {Translate("translateEditorTrees"), Translate("translateEditorStones"),
                             Translate("translateEditorWrecks"), Translate("translateEditorBridges")};
    int32_t labelWidth = 0;
    for (const char* label : labels)
        labelWidth = std::max(labelWidth, Measure(label, kLookLabel).width);
    const UiRect r = flow.Rest();
    const int32_t rowsHeight = 4 * cell.height;
    const int32_t gap = std::max(0, (r.Height() - rowsHeight) / 5);
    const int32_t step = cell.width + kGap;
    int32_t y = r.top + gap;
    auto row = [&](int32_t index, int32_t count, int32_t firstId, uint32_t style, auto idOf, auto enabled) {
        MakeLabel(page, labels[index], r.left + kGap, y, -1, labelWidth);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t x = r.left + kGap + labelWidth + kGap + i * step;
            const std::string caption = std::to_string(i + 1);
            const uint32_t group = i == 0 ? kStyleGroup : 0;
            CButton* b = MakeButton(page, caption.c_str(), style | group, UiRect{x, y, x + cell.width, y + cell.height},
                                    idOf(i));
            if (b && !enabled(i))
                b->Enable(0);
        }
        (void)firstId;
        y += cell.height + gap;
    };
    const uint32_t toggle = kButtonStylePushLike | 3, radio = kButtonStylePushLike | 9;
    const CObjectCatalogue& c = view.catalogue;
    row(
        0, kTreeGroups, 1262, toggle, [](int32_t i) { return 1262 + i; }, [](int32_t) { return true; });
    // Stone groups with names first; the empty ones follow, switched off.
    std::vector<int32_t> order;
    for (int32_t g = 0; g < kStoneGroups; ++g)
        if (c.stones[size_t(g)].count > 0)
            order.push_back(g);
    const size_t usable = order.size();
    for (int32_t g = 0; g < kStoneGroups; ++g)
        if (c.stones[size_t(g)].count <= 0)
            order.push_back(g);
    row(
        1, kStoneGroups, 1257, toggle, [&](int32_t i) { return 1257 + order[size_t(i)]; },
        [&](int32_t i) { return size_t(i) < usable; });
    row(
        2, kWreckGroups, 1286, radio, [](int32_t i) { return 1286 + i; }, [](int32_t) { return true; });
    row(
        3, kBridgeNames, 1311, radio, [](int32_t i) { return 1311 + i; }, [](int32_t) { return true; });
    return GridSize{labelWidth + 5 * cell.width + 6 * kGap, 5 * gap + 4 * cell.height};
}

void BuildSpecialPage(Flow& flow, CEditorView& view)
{
    flow.Advance(BuildPaletteBlock(flow, view));
    flow.Grid(4, kGridRadio, 38, true);
    const int32_t line = LineHeight();
    const char* all = Translate("translateEditorResourcesAll");
    const char* deposit = Translate("translateEditorResourcesInDeposit");
    const TextSize allSize = Measure(all, kLookLabel), depositSize = Measure(deposit, kLookLabel);
    const UiRect r = flow.Rest();
    int32_t y = r.top + kGap;
    const int32_t x = r.left + kGap;
    MakeLabel(flow.page, Translate("translateEditorBrushSize"), x, y);
    y += line + kGap;
    MakeSlider(flow.page, 1166, UiRect{x, y, x + allSize.width, y + line});
    y += line + kGap;
    MakeLabel(flow.page, all, x, y);
    MakeLabel(flow.page, deposit, x + allSize.width + kGap, y);
    y += line + kGap;
    MakeReadOnlyEdit(flow.page, 1325, UiRect{x, y, x + allSize.width, y + line});
    MakeReadOnlyEdit(flow.page, 1326,
                     UiRect{x + allSize.width + kGap, y, x + allSize.width + kGap + depositSize.width, y + line});
    y += line + kGap;
    flow.Advance(allSize.width + depositSize.width + 2 * kGap, y - r.top);
    // The three liquid buttons name lava on a lava map.
    CWorld* world = EditorEditedWorld();
    const bool lava = world && world->descriptor.liquidKind == 2;
    flow.page->SetItemText(1267, Translate(lava ? "translateEditorLava" : "translateEditorWater"));
    flow.page->SetItemText(1238, Translate(lava ? "translateEditorUndoLava" : "translateEditorUndoWater"));
    flow.page->SetItemText(1389, Translate(lava ? "translateEditorRemoveLava" : "translateEditorRemoveWater"));
}

void BuildTunnelsPage(Flow& flow)
{
    flow.Grid(4, kGridRadio, 0, false);
    const UiRect r = flow.Rest();
    flow.Advance(EditorLayoutButtonGrid(flow.page, r.left, r.top, r.right, r.bottom, 16, kGridToggle, false, 1213,
                                        false, 0, true, false, nullptr, "%d", -1));
    flow.Grid(3, kGridRadio, 4, true);
    flow.Grid(3, kGridToggle, 42, true);
}

void BuildGeneratorPage(Flow& flow)
{
    const UiRect r = flow.Rest();
    const int32_t line = LineHeight();
    const int32_t x = r.left + kGap;
    int32_t y = r.top + kGap;
    MakeLabel(flow.page, Translate("translateEditorAltitude"), x, y);
    y += line + kGap;
    MakeSlider(flow.page, 1305, UiRect{x, y, x + 80, y + 15});
    y += 15 + kGap;
    MakeLabel(flow.page, Translate("translateEditorSharpness"), x, y);
    y += line + kGap;
    MakeSlider(flow.page, 1307, UiRect{x, y, x + 80, y + 15});
    y += 15 + kGap;
    flow.Advance(80 + 80, y - r.top);
    flow.Grid(3, kGridPush, 53, true);
    flow.Grid(4, kGridToggle, 56, true);
}

void BuildViewPage(Flow& flow)
{
    const TextSize room = Measure(Translate("translateEditorViewMargin"), kLookLabel);
    flow.Advance(room.width, room.height);
    flow.Grid(3, kGridToggle, 60, true);
}

} // namespace

GridSize EditorLayoutButtonGrid(CDialog* parent, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                int32_t count, int32_t style, bool idsFromTable, int32_t firstId, bool textsFromTable,
                                int32_t firstText, bool rowsFirst, bool balance, const char* label, const char* format,
                                int32_t gap)
{
    const GridSize none;
    if (count <= 0 || (textsFromTable && (firstText < 0 || firstText + count > kToolPanelButtons)) ||
        (idsFromTable && (firstId < 0 || firstId + count > kToolPanelButtons)) || (!textsFromTable && !format))
        return none;
    std::vector<std::string> captions;
    TextSize cell;
    for (int32_t i = 0; i < count; ++i) {
        char text[32];
        std::string caption, measured;
        if (textsFromTable) {
            caption = measured = Translate(ToolPanelButtonTable[firstText + i].key);
        } else {
            std::snprintf(text, sizeof text, format, i + 1);
            caption = text;
            std::snprintf(text, sizeof text, format, i);
            measured = text;
        }
        const TextSize size = Measure(measured.c_str(), kLookButtonEntry);
        cell.width = std::max(cell.width, size.width);
        cell.height = std::max(cell.height, size.height);
        captions.push_back(caption);
    }
    cell = ButtonCell(cell);
    if (cell.width <= 0 || cell.height <= 0)
        return none;
    const int32_t items = count + (label ? 1 : 0);
    const int32_t width = right - left, height = bottom - top;
    // Across is the axis the cells are counted on, along the one they stack on.
    const bool narrow = width < height;
    const int32_t across = narrow ? width : height, along = narrow ? height : width;
    const int32_t cellAcross = narrow ? cell.width : cell.height, cellAlong = narrow ? cell.height : cell.width;
    int32_t lines = across / cellAcross;
    if (lines > 1 && across - lines * cellAcross < lines + 1)
        --lines;
    if (lines <= 0)
        return none;
    int32_t others = (items + lines - 1) / lines;
    if (balance && lines > 1) {
        const double share = double(items) / lines;
        if (share - std::floor(share) < 0.5 && (items + lines - 2) / (lines - 1) == others)
            --lines;
    }
    others = (items + lines - 1) / lines;
    const int32_t g = gap >= 0 ? gap : (across - lines * cellAcross) / (lines + 1);
    if ((g + cellAlong) * others > along)
        return none;
    const int32_t columns = narrow ? lines : others, rows = narrow ? others : lines;
    GridSize used{(columns + 1) * g + columns * cell.width, (rows + 1) * g + rows * cell.height};
    const int32_t x0 = narrow ? left + (width - used.width) / 2 + g : left + g;
    const int32_t y0 = narrow ? top + g : top + (height - used.height) / 2 + g;
    const uint32_t kind = GridButtonStyle(style);
    for (int32_t i = 0; i < items; ++i) {
        const int32_t column = rowsFirst ? i % columns : i / rows;
        const int32_t row = rowsFirst ? i / columns : i % rows;
        const int32_t x = x0 + column * (cell.width + g), y = y0 + row * (cell.height + g);
        const UiRect rect{x, y, x + cell.width, y + cell.height};
        if (label && i == 0) {
            MakeLabel(parent, label, x, y, -1, cell.width);
            continue;
        }
        const int32_t b = i - (label ? 1 : 0);
        const int32_t id = idsFromTable ? ToolPanelButtonTable[firstId + b].id : firstId + b;
        MakeButton(parent, captions[size_t(b)].c_str(), kind | (b == 0 ? kStyleGroup : 0), rect, id);
    }
    return used;
}

int32_t EditorBuildToolPanel(CEditorView& view, CTabCtrl* tabs)
{
    if (!tabs)
        tabs = SidePanelTabs();
    if (!tabs)
        return 0;
    static const char* const kCaptions[kToolPanelPages] = {"translateTabTextures",        "translateEditorAltitiudes",
                                                           "translateTabEditorBuildings", "translateEditorTabSpecial",
                                                           "translateEditorTabTunnels",   "translateEditorGenerator",
                                                           "translateEditorView"};
    const UiRect area = tabs->GetRect();
    const bool wide = area.Height() < area.Width();
    for (int32_t index = 0; index < kToolPanelPages; ++index) {
        auto* page = new CPopupDialog;
        page->Create(0x10000001, area, nullptr);
        if (CDialog* old = view.panelPages[size_t(index)])
            old->Release();
        view.panelPages[size_t(index)] = page;
        std::string caption = Translate(kCaptions[index]);
        if (!wide && !caption.empty())
            caption.resize(1);
        if (!tabs->AddPage(index, page, caption.c_str()))
            return 0;
        Flow flow{page, area, wide, wide ? area.left : area.top};
        switch (index) {
        case kPageTextures:
            BuildTexturesPage(flow);
            break;
        case kPageAltitudes:
            BuildAltitudesPage(flow);
            break;
        case kPageObjects:
            BuildObjectsPage(flow);
            break;
        case kPageSpecial:
            BuildSpecialPage(flow, view);
            break;
        case kPageTunnels:
            BuildTunnelsPage(flow);
            break;
        case kPageGenerator:
            BuildGeneratorPage(flow);
            break;
        default:
            BuildViewPage(flow);
            break;
        }
    }
    return 1;
}
