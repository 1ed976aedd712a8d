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
// The compact flow's gap, the side margins of its buttons and the width of its sliders and figure boxes.
constexpr int32_t kCompactGap = 2;
constexpr int32_t kCompactMarginX = 6;
constexpr int32_t kCompactControlWidth = 56;
constexpr int32_t kLookLabel = 2;
constexpr int32_t kLookButtonEntry = 3;
// The number's arrows: down (1281) shows the left arrow, up (1282) the right one.
constexpr int32_t kLookArrowBack = 42;
constexpr int32_t kLookArrowNext = 41;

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

GridSize CompactGrid(CDialog* parent, const UiRect& r, int32_t count, int32_t style, bool idsFromTable, int32_t firstId,
                     int32_t firstText, bool rowsFirst, const char* label, const char* format, int32_t rowsWanted = 0,
                     int32_t first = 0);

bool ItemsInside(const CDialog& page, const UiRect& area, size_t from);
void CloseItemsFrom(CDialog& page, size_t from);

// Where the next element of a page goes. A compact flow is the second try of a wide page whose elements did not
// all fit: thinner buttons, labels beside their controls, narrower gaps. A paged flow, the third try, begins a
// new sub-page at the area's start when an element finds no room in what is left of the current one.
struct Flow
{
    CDialog* page;
    UiRect area;
    bool wide;
    int32_t at;
    bool compact = false;
    bool dropped = false; // an element found no room
    bool paged = false;
    std::vector<size_t> subPageStarts = {}; // item index where each sub-page begins (paged flows)

    int32_t Origin() const { return wide ? area.left : area.top; }
    // Builds one element. A paged flow takes back an element that found no room and builds it again on a
    // sub-page of its own; an element that does not fit an empty sub-page either is dropped.
    template <class Build> void Element(Build&& build)
    {
        if (!paged) {
            build();
            return;
        }
        if (subPageStarts.empty())
            subPageStarts.push_back(page->Items().size());
        for (;;) {
            const size_t before = page->Items().size(), startsBefore = subPageStarts.size();
            const int32_t from = at;
            const bool wasDropped = dropped;
            build();
            if (!dropped && ItemsInside(*page, area, before))
                return;
            CloseItemsFrom(*page, before);
            subPageStarts.resize(startsBefore);
            at = from;
            dropped = wasDropped;
            if (at == Origin()) {
                dropped = true;
                return;
            }
            NewSubPage();
        }
    }
    void NewSubPage()
    {
        subPageStarts.push_back(page->Items().size());
        at = Origin();
    }
    // A button group of a paged flow: whole where it fits, else whole on a fresh sub-page, and a group wider
    // than a sub-page in pieces over as many as it needs. place(parent, rectangle, first, end) lays buttons
    // first..end - 1 out, or only measures them without a parent.
    template <class Place> GridSize Pieces(int32_t count, Place place)
    {
        if (subPageStarts.empty())
            subPageStarts.push_back(page->Items().size());
        for (int32_t first = 0; first < count;) {
            if (place(nullptr, Rest(), first, count).width >= 0) {
                const GridSize used = place(page, Rest(), first, count);
                Advance(used);
                return used;
            }
            if (at != Origin()) {
                NewSubPage();
                continue;
            }
            int32_t end = count - 1;
            while (end > first && place(nullptr, Rest(), first, end).width < 0)
                --end;
            if (end == first) {
                dropped = true;
                return GridSize{};
            }
            Advance(place(page, Rest(), first, end));
            first = end;
            NewSubPage();
        }
        return GridSize{};
    }
    // A group laid out by the compact grid, in pieces when paged.
    GridSize CompactGroup(int32_t count, int32_t style, bool idsFromTable, int32_t firstId, int32_t firstText,
                          bool rowsFirst, const char* label, const char* format, int32_t rowsWanted = 0)
    {
        auto place = [&](CDialog* parent, const UiRect& r, int32_t first, int32_t end) {
            return CompactGrid(parent, r, end, style, idsFromTable, firstId, firstText, rowsFirst, label, format,
                               rowsWanted, first);
        };
        if (paged)
            return Pieces(count, place);
        const GridSize used = place(page, Rest(), 0, count);
        Advance(used);
        return used;
    }

    int32_t Gap() const { return compact ? kCompactGap : kGap; }
    UiRect Rest() const
    {
        return wide ? UiRect{at, area.top, area.right, area.bottom} : UiRect{area.left, at, area.right, area.bottom};
    }
    void Advance(int32_t width, int32_t height)
    {
        if (width >= 0 && height >= 0)
            at += (wide ? width : height) + Gap();
        else
            dropped = true;
    }
    void Advance(GridSize size) { Advance(size.width, size.height); }
    // label: in a compact flow, the label that precedes the group takes the group's first cell.
    GridSize Grid(int32_t count, int32_t style, int32_t firstRow, bool balance, bool ids = true,
                  const char* label = nullptr, int32_t rowsWanted = 0)
    {
        if (compact && wide)
            return CompactGroup(count, style, ids, firstRow, firstRow, false, label, nullptr, rowsWanted);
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
    // A group with the label before it, the label centred on the group's height when compact.
    GridSize LabelledGrid(const char* key, int32_t count, int32_t style, int32_t firstRow)
    {
        if (!(compact && wide)) {
            Label(key);
            return Grid(count, style, firstRow, false);
        }
        const char* text = Translate(key);
        const TextSize size = Measure(text, kLookLabel);
        if (paged) {
            // The label goes with the group's first piece.
            return Pieces(count, [&](CDialog* parent, const UiRect& r, int32_t first, int32_t end) {
                const int32_t skip = first == 0 ? size.width + Gap() : 0;
                GridSize used = CompactGrid(parent, UiRect{r.left + skip, r.top, r.right, r.bottom}, end, style, true,
                                            firstRow, firstRow, false, nullptr, nullptr, 0, first);
                if (used.width < 0 || skip == 0)
                    return used;
                if (parent)
                    MakeLabel(parent, text, r.left + Gap(), r.top + (r.Height() - size.height) / 2);
                used.width += skip;
                return used;
            });
        }
        const UiRect r = Rest();
        CStatic* label = MakeLabel(page, text, r.left + Gap(), r.top + (r.Height() - size.height) / 2);
        const int32_t before = at;
        Advance(size.width + Gap(), size.height);
        const GridSize used = Grid(count, style, firstRow, false);
        // A label without its group would name nothing.
        if (used.width < 0) {
            if (label)
                label->OnClose();
            at = before;
        }
        return used;
    }
};

// Labelled controls one to a row, each label before its control, in a column of its own; the rows are centred
// in the page's height. Answers the column's size.
struct BesideControl
{
    const char* label;
    int32_t id;
    bool edit = false; // a read-only edit box instead of a slider
};

GridSize PlaceBeside(Flow& flow, int32_t top, int32_t bottom, const std::vector<BesideControl>& controls)
{
    const int32_t line = LineHeight(), gap = flow.Gap();
    int32_t labelWidth = 0;
    for (const BesideControl& c : controls)
        labelWidth = std::max(labelWidth, Measure(Translate(c.label), kLookLabel).width);
    const int32_t rows = int32_t(controls.size());
    const int32_t height = rows * line + (rows - 1) * gap;
    const int32_t left = flow.Rest().left + gap;
    int32_t y = top + std::max(0, (bottom - top - height) / 2);
    for (const BesideControl& c : controls) {
        MakeLabel(flow.page, Translate(c.label), left, y, -1, labelWidth);
        const UiRect rect{left + labelWidth + gap, y, left + labelWidth + gap + kCompactControlWidth, y + line};
        if (c.edit)
            MakeReadOnlyEdit(flow.page, c.id, rect);
        else
            MakeSlider(flow.page, c.id, rect);
        y += line + gap;
    }
    return GridSize{labelWidth + gap + kCompactControlWidth + gap, height};
}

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

// The grid of a compact flow: each column as wide as its own captions, thin margins, and as many rows as the
// rectangle's height holds (or rowsWanted when fewer), centred in that height. Numbered captions when firstText
// is negative. (-1, -1) with nothing created when the columns do not fit across; without a parent only measures.
// From first on, only the buttons first.. of the group are placed (the rest of a group that a sub-page ended):
// no label, and no group start, so that they stay in the group of those before them.
GridSize CompactGrid(CDialog* parent, const UiRect& r, int32_t count, int32_t style, bool idsFromTable, int32_t firstId,
                     int32_t firstText, bool rowsFirst, const char* label, const char* format, int32_t rowsWanted,
                     int32_t first)
{
    const GridSize none;
    const bool fromTable = firstText >= 0;
    if (first > 0)
        label = nullptr;
    if (count <= 0 || first < 0 || first >= count || (fromTable && firstText + count > kToolPanelButtons) ||
        (idsFromTable && (firstId < 0 || firstId + count > kToolPanelButtons)) || (!fromTable && !format))
        return none;
    const int32_t items = count - first + (label ? 1 : 0);
    std::vector<std::string> captions;
    std::vector<TextSize> sizes;
    int32_t textHeight = 0;
    for (int32_t i = 0; i < items; ++i) {
        std::string caption;
        TextSize size;
        if (label && i == 0) {
            caption = label;
            size = Measure(label, kLookLabel);
        } else {
            const int32_t b = first + i - (label ? 1 : 0);
            char text[32];
            if (fromTable) {
                caption = Translate(ToolPanelButtonTable[firstText + b].key);
            } else {
                std::snprintf(text, sizeof text, format, b + 1);
                caption = text;
            }
            // Buttons keep the height of their look; only their side margins get thinner.
            size = Measure(caption.c_str(), kLookButtonEntry);
            size = TextSize{size.width + kCompactMarginX, ButtonCell(size).height};
        }
        textHeight = std::max(textHeight, size.height);
        captions.push_back(caption);
        sizes.push_back(size);
    }
    const int32_t g = kCompactGap, cellHeight = textHeight;
    int32_t rows = std::min((r.Height() - g) / (cellHeight + g), items);
    if (rowsWanted > 0)
        rows = std::min(rows, rowsWanted);
    if (rows <= 0)
        return none;
    const int32_t columns = (items + rows - 1) / rows;
    std::vector<int32_t> widths(size_t(columns), 0);
    for (int32_t i = 0; i < items; ++i) {
        const int32_t column = rowsFirst ? i % columns : i / rows;
        widths[size_t(column)] = std::max(widths[size_t(column)], sizes[size_t(i)].width);
    }
    GridSize used{g, (rows + 1) * g + rows * cellHeight};
    for (int32_t w : widths)
        used.width += w + g;
    if (used.width > r.Width() || !parent)
        return used.width > r.Width() ? none : used;
    const int32_t y0 = r.top + (r.Height() - used.height) / 2 + g;
    const uint32_t kind = GridButtonStyle(style);
    std::vector<int32_t> lefts(size_t(columns), r.left + g);
    for (size_t c = 1; c < lefts.size(); ++c)
        lefts[c] = lefts[c - 1] + widths[c - 1] + g;
    for (int32_t i = 0; i < items; ++i) {
        const int32_t column = rowsFirst ? i % columns : i / rows;
        const int32_t row = rowsFirst ? i / columns : i % rows;
        const int32_t x = lefts[size_t(column)], y = y0 + row * (cellHeight + g);
        const UiRect rect{x, y, x + widths[size_t(column)], y + cellHeight};
        if (label && i == 0) {
            MakeLabel(parent, label, x, y + (cellHeight - sizes[0].height) / 2, -1, widths[0]);
            continue;
        }
        const int32_t b = first + i - (label ? 1 : 0);
        const int32_t id = idsFromTable ? ToolPanelButtonTable[firstId + b].id : firstId + b;
        MakeButton(parent, captions[size_t(i)].c_str(), kind | (b == 0 ? kStyleGroup : 0), rect, id);
    }
    return used;
}

// A button group in the top rows of a column with labelled controls, one to a row, under it: the compact form
// of a group with controls stacked under it.
void GroupWithControls(Flow& flow, int32_t count, int32_t style, int32_t firstRow,
                       const std::vector<BesideControl>& controls)
{
    const UiRect r = flow.Rest();
    const int32_t line = LineHeight(), g = flow.Gap();
    const int32_t rows = int32_t(controls.size());
    const int32_t below = rows * line + (rows - 1) * g;
    // The group's lower margin is the gap above the first control.
    const UiRect top{r.left, r.top, r.right, r.bottom - below + g};
    const GridSize group =
        CompactGrid(flow.page, top, count, style, true, firstRow, firstRow, false, nullptr, nullptr, 0);
    if (group.width < 0) {
        flow.dropped = true;
        return;
    }
    const GridSize beside = PlaceBeside(flow, r.bottom - below, r.bottom, controls);
    flow.Advance(std::max(group.width, beside.width), r.Height());
}

void BuildTexturesPage(Flow& flow)
{
    if (flow.compact && flow.wide) {
        // The hold buttons come last: where room runs out, the brush and the fill are the ones kept (or shown
        // first).
        flow.Element([&] { flow.LabelledGrid("translateTabTerrain", 8, kGridRadio, 7); });
        flow.Element([&] { GroupWithControls(flow, 3, kGridPush, 17, {{"translateEditorBrushSize", 1056}}); });
        flow.Element([&] { flow.Grid(2, kGridToggle, 15, true); });
        flow.Element([&] { flow.LabelledGrid("translateEditorHold", 8, kGridToggle, 45); });
        return;
    }
    flow.LabelledGrid("translateTabTerrain", 8, kGridRadio, 7);
    flow.LabelledGrid("translateEditorHold", 8, kGridToggle, 45);
    const GridSize pushes = flow.Grid(3, kGridPush, 17, true);
    StackUnderGroup(flow, pushes, {{"translateEditorBrushSize", 1056}});
    flow.Grid(2, kGridToggle, 15, true);
}

void BuildAltitudesPage(Flow& flow)
{
    const UiRect r = flow.Rest();
    if (flow.compact && flow.wide) {
        flow.Element([&] { flow.CompactGroup(11, kGridRadio, false, 1072, 20, false, nullptr, nullptr); });
        flow.Element([&] {
            GroupWithControls(flow, 1, kGridPush, 63,
                              {{"translateEditorBrushSize", 1097}, {"translateEditorBrushForce", 1057}});
        });
        return;
    }
    flow.Advance(EditorLayoutButtonGrid(flow.page, r.left, r.top, r.right, r.bottom, 11, kGridRadio, false, 1072, true,
                                        20, false, false, nullptr, nullptr, -1));
    const GridSize smooth = flow.Grid(1, kGridPush, 63, false);
    StackUnderGroup(flow, smooth, {{"translateEditorBrushSize", 1097}, {"translateEditorBrushForce", 1057}});
}

// The height of a drop-down box's closed line (its edit line and its button): a box made and closed again to
// learn it.
int32_t ClosedComboHeight(CDialog* page, int32_t fallback)
{
    auto* probe = new CComboBox;
    int32_t height = fallback;
    if (probe->Create(kChild | 3, UiRect{0, 0, 100, 100}, page, -2, nullptr)) {
        // The box's button may stand lower than its edit line.
        for (CControl* part : {static_cast<CControl*>(probe->Edit()), static_cast<CControl*>(probe->Button())})
            if (part)
                height = std::max(height, part->GetRect().bottom - probe->GetRect().top);
        probe->OnClose();
    }
    probe->Release();
    return height;
}

void BuildObjectsPage(Flow& flow)
{
    CDialog* page = flow.page;
    const int32_t line = LineHeight(), g = flow.Gap();
    // The player (or marker) number with its two arrows, and the players dialog's button.
    UiRect r = flow.Rest();
    const TextSize player = Measure(Translate("translateEditorPlayer"), kLookLabel);
    MakeLabel(page, Translate("translateEditorPlayer"), r.left + kGap, r.top + g, 1373);
    int32_t x = r.left + kGap, y = r.top + g + line + g;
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
    y += std::max(line, arrow) + g;
    const TextSize start = Measure(Translate("translateEditorStartingPoint"), kLookLabel);
    TextSize mark = Measure("?", kLookButtonEntry);
    mark = flow.compact ? TextSize{mark.width + kCompactMarginX, ButtonCell(mark).height} : ButtonCell(mark);
    // A compact page keeps the button's row inside the page, its label beside the button's middle.
    if (flow.compact)
        y = std::min(y, r.bottom - std::max(line, mark.height));
    MakeLabel(page, Translate("translateEditorStartingPoint"), r.left + kGap,
              flow.compact ? y + std::max(0, (mark.height - line) / 2) : y);
    MakeButton(
        page, "?", 0,
        UiRect{r.left + 2 * kGap + start.width, y, r.left + 2 * kGap + start.width + mark.width, y + mark.height},
        1327);
    y += std::max(line, mark.height) + g;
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
        y = r.top + g;
    } else {
        x = r.left + kGap;
    }
    // A combo's rectangle holds its dropped list too (room for four rows): with only the closed box's line the
    // list would have no room, and the box no items and no text. The race box is made first so that the kind
    // box above it, with its list, is drawn over it.
    // The race box stands under the kind box's closed line, which is as high as the box's font and frame make it.
    const int32_t kindTop = y, raceTop = y + ClosedComboHeight(page, line) + g;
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
    y = raceTop + ClosedComboHeight(page, line) + g;
    if (flow.wide) {
        flow.Advance(boxWidth + kGap, 0);
    } else {
        flow.at = y;
    }
    // The list of what the kind offers.
    r = flow.Rest();
    auto* list = new CListBox;
    int32_t listWidth = flow.area.Width() * 5 / 12;
    // A compact page keeps room for the condition buttons after the list.
    if (flow.compact && flow.wide) {
        const GridSize conditions = CompactGrid(nullptr, r, 4, kGridRadio, true, 31, 31, false, nullptr, nullptr);
        if (conditions.width > 0)
            listWidth = std::min(listWidth, r.Width() - conditions.width - 2 * kGap);
    }
    const UiRect listRect = flow.wide ? UiRect{r.left + kGap, r.top + kGap, r.left + kGap + listWidth, r.bottom - kGap}
                                      : UiRect{r.left + kGap, r.top, r.left + kGap + listWidth, r.top + 6 * line};
    list->Create(kChild | 0x200000 | 1, listRect, page, 1320, nullptr);
    list->Release();
    flow.Advance(listWidth + kGap, 6 * line);
    flow.Grid(4, kGridRadio, 31, false);
}

// The palette block: rows of five cells for the trees, stones, wrecks and bridges groups. Answers its size. A
// compact page too low for the four rows puts them into as many columns of rows as it needs.
GridSize BuildPaletteBlock(Flow& flow, CEditorView& view)
{
    CDialog* page = flow.page;
    TextSize cell = Measure("0", kLookButtonEntry);
    cell = flow.compact ? TextSize{cell.width + kCompactMarginX, ButtonCell(cell).height} : ButtonCell(cell);
    const char* labels[4] = {Translate("translateEditorTrees"), Translate("translateEditorStones"),
                             Translate("translateEditorWrecks"), Translate("translateEditorBridges")};
    int32_t labelWidth = 0;
    for (const char* label : labels)
        labelWidth = std::max(labelWidth, Measure(label, kLookLabel).width);
    const UiRect r = flow.Rest();
    const int32_t space = flow.compact ? kCompactGap : kGap;
    const int32_t rowsPer = flow.compact ? std::clamp((r.Height() - space) / (cell.height + space), 1, 4) : 4;
    const int32_t blockColumns = (4 + rowsPer - 1) / rowsPer;
    const int32_t rowsHeight = rowsPer * cell.height;
    const int32_t gap = flow.compact ? space : std::max(0, (r.Height() - rowsHeight) / 5);
    const int32_t top = flow.compact ? r.top + (r.Height() - rowsHeight - (rowsPer - 1) * gap) / 2 : r.top + gap;
    const int32_t step = cell.width + space;
    const int32_t columnWidth = labelWidth + 5 * cell.width + 6 * space;
    int32_t y = top, left = r.left;
    int32_t placed = 0;
    auto row = [&](int32_t index, int32_t count, int32_t firstId, uint32_t style, auto idOf, auto enabled) {
        if (placed > 0 && placed % rowsPer == 0) {
            left += columnWidth;
            y = top;
        }
        ++placed;
        MakeLabel(page, labels[index], left + space, y + (cell.height - LineHeight()) / 2, -1, labelWidth);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t x = left + space + labelWidth + space + i * step;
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
    if (flow.compact)
        return GridSize{blockColumns * columnWidth, rowsHeight + (rowsPer + 1) * gap};
    return GridSize{labelWidth + 5 * cell.width + 6 * kGap, 5 * gap + 4 * cell.height};
}

void BuildSpecialPage(Flow& flow, CEditorView& view)
{
    flow.Element([&] { flow.Advance(BuildPaletteBlock(flow, view)); });
    flow.Element([&] { flow.Grid(4, kGridRadio, 38, true); });
    if (flow.compact && flow.wide) {
        flow.Element([&] {
            const UiRect rest = flow.Rest();
            flow.Advance(PlaceBeside(flow, rest.top, rest.bottom,
                                     {{"translateEditorBrushSize", 1166},
                                      {"translateEditorResourcesAll", 1325, true},
                                      {"translateEditorResourcesInDeposit", 1326, true}}));
        });
    } else {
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
    }
    // The three liquid buttons name lava on a lava map.
    CWorld* world = EditorEditedWorld();
    const bool lava = world && world->descriptor.liquidKind == 2;
    flow.page->SetItemText(1267, Translate(lava ? "translateEditorLava" : "translateEditorWater"));
    flow.page->SetItemText(1238, Translate(lava ? "translateEditorUndoLava" : "translateEditorUndoWater"));
    flow.page->SetItemText(1389, Translate(lava ? "translateEditorRemoveLava" : "translateEditorRemoveWater"));
}

void BuildTunnelsPage(Flow& flow)
{
    flow.Element([&] { flow.Grid(4, kGridRadio, 0, false); });
    flow.Element([&] {
        const UiRect r = flow.Rest();
        if (flow.compact && flow.wide)
            flow.CompactGroup(16, kGridToggle, false, 1213, -1, true, nullptr, "%d");
        else
            flow.Advance(EditorLayoutButtonGrid(flow.page, r.left, r.top, r.right, r.bottom, 16, kGridToggle, false,
                                                1213, false, 0, true, false, nullptr, "%d", -1));
    });
    flow.Element([&] { flow.Grid(3, kGridRadio, 4, true); });
    flow.Element([&] { flow.Grid(3, kGridToggle, 42, true); });
}

void BuildGeneratorPage(Flow& flow)
{
    const UiRect r = flow.Rest();
    if (flow.compact && flow.wide) {
        flow.Element([&] {
            const UiRect rest = flow.Rest();
            flow.Advance(PlaceBeside(flow, rest.top, rest.bottom,
                                     {{"translateEditorAltitude", 1305}, {"translateEditorSharpness", 1307}}));
        });
    } else {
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
    }
    flow.Element([&] { flow.Grid(3, kGridPush, 53, true); });
    flow.Element([&] { flow.Grid(4, kGridToggle, 56, true); });
}

void BuildViewPage(Flow& flow)
{
    const TextSize room = Measure(Translate("translateEditorViewMargin"), kLookLabel);
    flow.Advance(room.width, room.height);
    flow.Element([&] { flow.Grid(3, kGridToggle, 60, true); });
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

namespace {

void BuildPage(Flow& flow, CEditorView& view, int32_t index)
{
    switch (index) {
    case kPageTextures:
        BuildTexturesPage(flow);
        break;
    case kPageAltitudes:
        BuildAltitudesPage(flow);
        break;
    case kPageObjects:
        flow.Element([&] { BuildObjectsPage(flow); });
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

UiRect Footprint(const CControl* item);

// Every control inside the page's area, none over another: the part layout spreads its parts over the page and
// puts a part where its share begins, which on a short page may be over the part before it.
bool PageFits(const CDialog& page, const UiRect& area)
{
    if (!ItemsInside(page, area, 0))
        return false;
    const std::vector<CControl*>& items = page.Items();
    for (size_t i = 0; i < items.size(); ++i) {
        const UiRect a = Footprint(items[i]);
        for (size_t j = 0; j < i; ++j) {
            const UiRect b = Footprint(items[j]);
            if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                return false;
        }
    }
    return true;
}

// The two arrows at the right end of a page split into sub-pages, forward above back as on the game's wide
// pages; answers the area left for the controls.
UiRect MakeSubPageArrows(CDialog* page, const UiRect& area, int32_t index)
{
    TextSize cell{0, 0};
    for (const char* caption : {"<", ">"}) {
        const TextSize size = Measure(caption, kLookButtonEntry);
        cell.width = std::max(cell.width, size.width + kCompactMarginX);
        cell.height = std::max(cell.height, ButtonCell(size).height);
    }
    // Two arrows must stand one above the other.
    cell.height = std::min(cell.height, (area.Height() - 3 * kCompactGap) / 2);
    const int32_t right = area.right - kCompactGap, left = right - cell.width;
    const int32_t middle = area.top + area.Height() / 2;
    const int32_t back = kIdSubPageArrows + 2 * index;
    MakeButton(page, ">", 0, UiRect{left, middle - kCompactGap / 2 - cell.height, right, middle - kCompactGap / 2},
               back + 1);
    MakeButton(page, "<", 0,
               UiRect{left, middle + (kCompactGap + 1) / 2, right, middle + (kCompactGap + 1) / 2 + cell.height}, back);
    return UiRect{area.left, area.top, left - kCompactGap, area.bottom};
}

// A drop-down box takes its closed line; its list opens over what follows.
UiRect Footprint(const CControl* item)
{
    UiRect r = item->GetRect();
    if (auto* box = dynamic_cast<const CComboBox*>(item)) {
        r.bottom = r.top;
        for (CControl* part : {static_cast<CControl*>(box->Edit()), static_cast<CControl*>(box->Button())})
            if (part)
                r.bottom = std::max(r.bottom, part->GetRect().bottom);
    }
    return r;
}

bool ItemsInside(const CDialog& page, const UiRect& area, size_t from)
{
    const std::vector<CControl*>& items = page.Items();
    for (size_t i = from; i < items.size(); ++i) {
        const UiRect r = Footprint(items[i]);
        if (r.left < area.left || r.top < area.top || r.right > area.right || r.bottom > area.bottom)
            return false;
    }
    return true;
}

void CloseItemsFrom(CDialog& page, size_t from)
{
    while (page.Items().size() > from) {
        CControl* item = page.Items().back();
        item->AddRef();
        item->OnClose();
        item->Release();
    }
}

} // namespace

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
        std::vector<size_t>& starts = view.panelSubPageStarts[size_t(index)];
        starts.clear();
        if (!tabs->AddPage(index, page, caption.c_str()))
            return 0;
        // A wide page whose elements do not all fit is built again in the compact form, and when that does not
        // hold them either, in sub-pages.
        enum { kPartLayout, kCompact, kPaged };
        for (const int32_t form : {kPartLayout, kCompact, kPaged}) {
            const UiRect room = form == kPaged ? MakeSubPageArrows(page, area, index) : area;
            Flow flow{page, room, wide, wide ? room.left : room.top, form != kPartLayout};
            flow.paged = form == kPaged;
            BuildPage(flow, view, index);
            if (flow.paged) {
                // An element that fitted nowhere leaves its empty sub-page behind.
                while (!flow.subPageStarts.empty() && flow.subPageStarts.back() >= page->Items().size())
                    flow.subPageStarts.pop_back();
                starts = flow.subPageStarts;
            }
            if (!wide || form == kPaged || (!flow.dropped && PageFits(*page, area)))
                break;
            page->CloseItems();
        }
        EditorShowToolSubPage(view, index, view.panelSubPage[size_t(index)]);
    }
    return 1;
}

int32_t EditorToolSubPages(const CEditorView& view, int32_t page)
{
    if (page < 0 || page >= kToolPanelPages || !view.panelPages[size_t(page)])
        return 0;
    return std::max<int32_t>(1, int32_t(view.panelSubPageStarts[size_t(page)].size()));
}

void EditorShowToolSubPage(CEditorView& view, int32_t page, int32_t subPage)
{
    const int32_t count = EditorToolSubPages(view, page);
    if (count <= 0)
        return;
    subPage = std::clamp(subPage, 0, count - 1);
    view.panelSubPage[size_t(page)] = subPage;
    CDialog* dialog = view.panelPages[size_t(page)];
    const std::vector<size_t>& starts = view.panelSubPageStarts[size_t(page)];
    if (starts.empty())
        return;
    const std::vector<CControl*>& items = dialog->Items();
    for (size_t i = starts.front(); i < items.size(); ++i) {
        const auto next = std::upper_bound(starts.begin(), starts.end(), i);
        items[i]->ShowItem(next - starts.begin() - 1 == subPage ? 5 : 0);
    }
    const int32_t back = kIdSubPageArrows + 2 * page;
    if (CControl* arrow = dialog->GetItem(back))
        arrow->Enable(subPage > 0 ? 1 : 0);
    if (CControl* arrow = dialog->GetItem(back + 1))
        arrow->Enable(subPage + 1 < count ? 1 : 0);
}
