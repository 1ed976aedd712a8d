/*
 * Shows the players' counters as pages of a tab control, with one row per record and columns of
 * numbers, bars and banners. Build makes the page, AppendColumns picks its columns, ComputeMaxima
 * takes a snapshot of the values and LayOut turns them into controls, in that order, since each
 * step reads what the one before it stored. A cell number, the column's entry in `firstCell` plus
 * the row, finds the number text and the bar of a value. SwitchStatisticsPage resets the page left
 * and starts the one entered, after which OnTimer makes the figures climb for two seconds through
 * AnimateStep.
 */
#include "dialogs/statistics_dialog.h"

#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "gameview/banners.h"
#include "panels/interface_settings.h"
#include "panels/wrap_text.h"
#include "platform/clock.h"
#include "platform/guid.h"
#include "platform/resource.h"
#include "ui/bitmap_font.h"
#include "ui/interface_tables.h"
#include "ui/picture_control.h"
#include "ui/progress_bar.h"
#include "ui/scheme.h"
#include "ui/tab_control.h"
#include "ui/text_control.h"
#include "ui/text_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr uint32_t kStatisticsDialogPageStyle = 0x10000001;
constexpr uint32_t kStatisticsDialogTextStyle = 0x90000001;
constexpr uint32_t kBarStyle = 0x90800000;
constexpr uint32_t kBannerStyle = 0x90000032;
constexpr uint32_t kStatisticsDialogWholeTexture = 0x0000FFFF;
constexpr uint32_t kTexturesFolderString = 4096;
constexpr int32_t kLookHeading = 2;
constexpr int32_t kLookBar = 17;
constexpr int32_t kStatisticsDialogLookNumber = 50;
constexpr int32_t kStatisticsDialogLookSeparator = 57;
constexpr uint32_t kStatisticsDialogColourField = 0x3F00;

uint64_t MonotonicClock()
{
    return plat::ReadTimeStamp();
}

// One clock serves the animation of each page; SetClock replaces it.
CStatisticsDialog::ClockFunction statisticsClock = MonotonicClock;

// [x × s]: a length of the design scaled to the interface.
int32_t StatisticsDialogScaled(int32_t x)
{
    return InterfaceScaledX(float(x));
}

const CBitmapFont* FontOfLook(int32_t look)
{
    return LookFont(GetInterfaceScheme(look));
}

int32_t LineHeightOfLook(int32_t look)
{
    const CBitmapFont* font = FontOfLook(look);
    return font ? font->height : 0;
}

// The scheme's height may be negative, so its absolute value is taken; a missing scheme counts as
// 0.
int32_t HeightOfLook(int32_t look)
{
    const CScheme* scheme = GetInterfaceScheme(look);
    return scheme ? std::abs(scheme->height) : 0;
}

int32_t TextWidth(const char* text, int32_t look)
{
    const CBitmapFont* font = FontOfLook(look);
    return font ? MeasureTextLine(text, int32_t(std::strlen(text)), 0, *font).width : 0;
}

// The room a heading's widest line takes, its shadow included.
int32_t HeadingWidth(const char* text)
{
    const CBitmapFont* font = FontOfLook(kLookHeading);
    return font ? LayoutText(text, 0, *font, -1).width : 0;
}

// Sixteen bytes hold the longest 32-bit value, -2147483648, with its terminator.
int32_t NumberWidth(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return TextWidth(text, kStatisticsDialogLookNumber);
}

// Counts the lines on a copy, because WrapText writes its line breaks into the text it is given.
int32_t LinesAtWidth(const CString& label, int32_t width)
{
    CString text = label;
    return WrapText(text, width, GetInterfaceScheme(kLookHeading), 2, 0);
}

// Money figures may be large: shares are worked out in 64 bits so that they never wrap.
int32_t Share(int64_t value, int64_t reference)
{
    // The result is a percentage rounded down: 300 of 1200 gives 25, and 1 of 3 gives 33. A
    // reference below 1 gives 0, which also avoids dividing by zero.
    return reference < 1 ? 0 : int32_t(value * 100 / reference);
}

// The colour sits in bits 8 to 13 as index + 1, so index 2 becomes 0x0300 and index -1 leaves the
// field at 0. The old field is cleared first, or the bits of both colours would mix.
void ColourText(CStatic* text, int32_t colourIndex)
{
    text->SetStateBits(kStatisticsDialogColourField, 0);
    text->SetStateBits((uint32_t(colourIndex + 1) << 8) & kStatisticsDialogColourField, 1);
}

// Null entries are expected: `bars` keeps one for each cell that has no bar.
template <typename T> void ReleaseAll(std::vector<T*>& controls)
{
    for (T* control : controls)
        if (control)
            control->Release();
    controls.clear();
}

} // namespace

// A replacement must count in the same ticks as the platform time stamp, because OnTimer divides
// by that rate. Null brings the default clock back.
void CStatisticsDialog::SetClock(ClockFunction clock)
{
    statisticsClock = clock ? clock : MonotonicClock;
}

// Keeps the pointer and copies no records, so the list must outlive the page's use of it. GetValue
// and LayOut read through it.
CStatisticsDialog::CStatisticsDialog(const std::vector<CPlayerCounters>* records) : records(records) {}

CStatisticsDialog::~CStatisticsDialog()
{
    ClearControls();
}

// Gives up the references that LayOut kept. `firstCell` goes too, since its numbers index the two
// lists just emptied.
void CStatisticsDialog::ClearControls()
{
    ReleaseAll(texts);
    ReleaseAll(bars);
    firstCell.clear();
}

// Turns a column's value type into a sum of the record's numbered words. An unknown type or a row
// outside the list gives 0, so callers need no check of their own.
int32_t CStatisticsDialog::GetValue(int32_t row, int32_t type) const
{
    if (row < 0 || row >= RowCount())
        return 0;
    const CPlayerCounters& r = (*records)[size_t(row)];
    auto w = [&](int n) { return r.Word(n); };
    // The destroyed-of matrix: the slot of the other row's player picks the word; a slot outside the 16 that
    // the record keeps counts nothing.
    auto destroyedOf = [&](int base, int32_t otherRow) {
        if (otherRow >= RowCount())
            return 0;
        // The type names a row, but the words are kept by player slot. Type 25 means row 2; if
        // that row's playerIndex is 5, word 27 + 5 = 32 is read.
        const int32_t slot = (*records)[size_t(otherRow)].playerIndex;
        return slot >= 0 && slot < 16 ? w(base + slot) : 0;
    };
    switch (type) {
    case 0:
        // Word 14 is part of this sum and also stands alone as type 12.
        return w(1) + w(14);
    case 1:
        return w(15);
    case 2:
        return w(21);
    case 3:
        return w(20);
    case 4:
        return w(68);
    case 5:
        return w(0);
    case 6:
        return w(4);
    case 7:
        return w(5) + w(7) + w(9) + w(10);
    case 8:
        return w(6) + w(11);
    case 9:
        return w(8);
    case 10:
        return w(12);
    case 11:
        return w(13);
    case 12:
        return w(14);
    case 13:
        return w(24);
    case 39:
        return w(69);
    case 56:
        return w(70);
    default:
        break;
    }
    // Nine consecutive types map to nine consecutive words: type 14 reads word 59 and type 22
    // reads word 67.
    if (type >= 14 && type <= 22)
        return w(59 + type - 14);
    if (type >= 23 && type <= 38)
        return destroyedOf(27, type - 23);
    // The second matrix lies directly behind the first: words 27 to 42 serve types 23 to 38, words
    // 43 to 58 serve types 40 to 55. Types 39 and 56, handled in the switch, hold the totals.
    if (type >= 40 && type <= 55)
        return destroyedOf(43, type - 40);
    return 0;
}

// `parent` is an index into `columns`, and `player` is a row of the records; -1 stands for none in
// both. A null key leaves the label empty, as the banner columns need.
void CStatisticsDialog::AddColumn(const char* labelKey, uint32_t flags, int32_t type, int32_t parent, int32_t player)
{
    StatisticsColumn column;
    column.label = labelKey ? Translate(labelKey) : "";
    column.flags = flags;
    column.valueType = type;
    column.parent = parent;
    column.player = player;
    columns.push_back(std::move(column));
}

void CStatisticsDialog::AppendColumns(int32_t kind)
{
    pageKind = kind;
    columns.clear();
    const int32_t n = RowCount();
    // Bars appear with up to four rows; from five rows on the same columns show plain numbers.
    const uint32_t a = n > 4 ? kColumnAnimatedNumber : kColumnBar | kColumnAnimatedBar | kColumnAnimatedNumber;
    const uint32_t sub = a | kColumnShareOfParent, wide = a | kColumnMayWiden;
    switch (kind) {
    case kStatisticsSummary:
        AddColumn("translateStatisticsHarvestedMoney", a, 0, -1, -1);
        AddColumn("translateStatisticsBuildings", a, 1, -1, -1);
        AddColumn("translateStatisticsUnits", a, 2, -1, -1);
        AddColumn("translateStatisticsResearches", a, 3, -1, -1);
        AddColumn("translateStatisticsTotalScore", a, 4, -1, -1);
        break;
    case kStatisticsMoney: {
        AddColumn("translateStatisticsMoneySpent", a, 6, -1, -1);
        // The money spent was added first and so has index 0. The cost columns measure their bars
        // against it, row by row.
        const int32_t parent = 0;
        AddColumn("translateStatisticsBuildingsCost", sub, 7, parent, -1);
        AddColumn("translateStatisticsUnitsCost", sub, 8, parent, -1);
        AddColumn("translateStatisticsResearchesCost", sub, 9, parent, -1);
        const struct
        {
            const char* key;
            int32_t type;
        } optional[] = {{"translateStatisticsAmmoCost", 10},
                        {"translateStatisticsMoneyGiven", 11},
                        {"translateStatisticsMoneySentToBase", 12}};
        for (const auto& o : optional) {
            bool any = false;
            // One row with a value above 0 is enough to bring in an optional column; if no row has
            // one, the column is left out.
            for (int32_t row = 0; row < n; ++row)
                any = any || GetValue(row, o.type) > 0;
            if (any)
                AddColumn(o.key, sub, o.type, parent, -1);
        }
        break;
    }
    case kStatisticsUnitStats: {
        AddColumn("translateStatisticsUnitsBuild", a, 2, -1, -1);
        AddColumn("translateStatisticsUnitsDestroyed", a, 56, -1, -1);
        AddColumn("translateStatisticsUnitsLost", a, 13, -1, -1);
        AddColumn("translateStatisticsExperience", 0, -1, -1, -1);
        // This column is only a group heading: it has no cells, and it spans the nine columns that
        // follow. Those must come directly after it, since LayOut finds them by position.
        columns.back().visible = 0;
        columns.back().span = 9;
        for (int32_t level = 0; level < 9; ++level) {
            StatisticsColumn column;
            char label[16];
            std::snprintf(label, sizeof label, "%d", level);
            column.label = label;
            column.flags = kColumnAnimatedNumber | kColumnDashForZero;
            column.valueType = 14 + level;
            columns.push_back(std::move(column));
        }
        break;
    }
    case kStatisticsUnits:
    case kStatisticsBuildings: {
        // Column j counts against the player of row j, so the table has as many of these columns
        // as rows. The limit of 16 keeps base + j inside its range of types, 40 to 55 or 23 to 38.
        const int32_t base = kind == kStatisticsUnits ? 40 : 23;
        for (int32_t j = 0; j < std::min(n, 16); ++j)
            AddColumn(nullptr, kColumnAnimatedNumber | kColumnBannerHeading | kColumnDashForZero, base + j, -1, j);
        AddColumn("translateStatisticsDestroyedTotal", wide, kind == kStatisticsUnits ? 56 : 39, -1, -1);
        break;
    }
    default:
        break;
    }
    limitWidths = kind == kStatisticsUnits || kind == kStatisticsBuildings;
    ComputeMaxima();
}

// Copies the counters into `raw`, so later layout and animation work on a fixed set of figures.
// Group headings keep empty arrays and a maximum of 0.
void CStatisticsDialog::ComputeMaxima()
{
    const int32_t n = RowCount();
    maxima.assign(columns.size(), 0);
    for (size_t c = 0; c < columns.size(); ++c) {
        StatisticsColumn& column = columns[c];
        if (!column.visible)
            continue;
        column.raw.assign(size_t(n), 0);
        column.shown.assign(size_t(n), 0);
        column.bar.assign(size_t(n), 0);
        int32_t largest = 0;
        for (int32_t row = 0; row < n; ++row) {
            column.raw[size_t(row)] = GetValue(row, column.valueType);
            // The first row sets the maximum instead of the initial 0, so a column of negative
            // values keeps a negative maximum.
            largest = row == 0 ? column.raw[0] : std::max(largest, column.raw[size_t(row)]);
        }
        // This must be stored before the next loop, where Reference reads it. A parent column must
        // likewise stand before its children, because their shares need its `raw` to be filled
        // already.
        maxima[c] = largest;
        for (int32_t row = 0; row < n; ++row) {
            const int32_t raw = column.raw[size_t(row)];
            // Animated figures start at 0 and are raised by AnimateStep; the others show their
            // final value at once.
            column.shown[size_t(row)] = (column.flags & kColumnAnimatedNumber) ? 0 : raw;
            column.bar[size_t(row)] = (column.flags & kColumnAnimatedBar) ? 0 : Share(raw, Reference(column, row));
        }
    }
}

// Gives the value that counts as a full bar: the parent's figure in the same row for a share
// column, otherwise the largest figure of the column itself.
int32_t CStatisticsDialog::Reference(const StatisticsColumn& column, int32_t row) const
{
    if (column.flags & kColumnShareOfParent) {
        if (column.parent < 0 || size_t(column.parent) >= columns.size())
            return 0;
        const StatisticsColumn& parent = columns[size_t(column.parent)];
        return size_t(row) < parent.raw.size() ? parent.raw[size_t(row)] : 0;
    }
    // The index comes from the element's address, so the argument must be an element of `columns`
    // and not a copy.
    const size_t index = size_t(&column - columns.data());
    return index < maxima.size() ? maxima[index] : 0;
}

// The page's frame grows outward from the rectangle it is made with, and the tab control places the framed page
// at its page area's corner: made with the whole area, the page stood out past the area (and the screen's right
// edge) by the frame's width. So the rectangle given is the area less the frame.
static UiRect StatisticsDialogPageArea(const CTabCtrl& tabs)
{
    UiRect r = tabs.GetRect();
    const CScheme* look = GetInterfaceScheme(kLookPopupDialog);
    // Without the look or its state 0 there is no frame to allow for, and the whole area is
    // returned.
    if (const CSchemeState* s0 = look != nullptr ? look->GetState(0) : nullptr) {
        r.left += s0->BorderLeft();
        r.top += s0->BorderTop();
        r.right -= s0->BorderRight();
        r.bottom -= s0->BorderBottom();
    }
    return r;
}

// Returns 0 as soon as there is no tab control, or the page cannot be created or added; the
// columns and controls are made only after that. A kind outside the table of titles gets an empty
// title and no columns.
int32_t CStatisticsDialog::Build(CTabCtrl* tabs, int32_t tabIndex, int32_t kind)
{
    if (!tabs)
        return 0;
    pageKind = kind;
    if (!Create(kStatisticsDialogPageStyle, StatisticsDialogPageArea(*tabs), nullptr))
        return 0;
    static const char* const kTitles[kStatisticsPageCount] = {
        "translateStatisticsTabSummary", "translateStatisticsTabMoney", "translateStatisticsTabUnitsStat",
        "translateStatisticsTabUnits", "translateStatisticsTabBuildings"};
    const char* title = kind >= 0 && kind < kStatisticsPageCount ? Translate(kTitles[kind]) : "";
    if (!tabs->AddPage(tabIndex, this, title))
        return 0;
    AppendColumns(kind);
    LayOut();
    return 1;
}

void CStatisticsDialog::GetRowMetrics(int32_t& top, int32_t& height)
{
    UiRect r;
    GetClientRect(r);
    const int32_t n = RowCount();
    const int32_t headingLine = LineHeightOfLook(kLookHeading);
    // Above the rows lie two heading lines, each with a small allowance, then the height of the
    // separator look and a little more space.
    top = r.top + 2 * (headingLine + StatisticsDialogScaled(2)) + HeightOfLook(kStatisticsDialogLookSeparator) + StatisticsDialogScaled(4);
    const int32_t room = r.bottom - StatisticsDialogScaled(2) - top;
    int32_t pitch = n > 0 ? (room - StatisticsDialogScaled(3)) / n : room - StatisticsDialogScaled(3);
    pitch = std::min(pitch, std::max({StatisticsDialogScaled(32), headingLine, HeightOfLook(kLookBar)}) + StatisticsDialogScaled(3));
    height = pitch - StatisticsDialogScaled(3);
}

void CStatisticsDialog::LayOut()
{
    // The previous controls go first, so that a repeated layout does not add a second set over
    // them.
    CloseItems();
    ClearControls();
    UiRect r;
    GetClientRect(r);
    const int32_t n = RowCount();
    const int32_t gap = StatisticsDialogScaled(3), margin = StatisticsDialogScaled(2);
    const int32_t headingLine = LineHeightOfLook(kLookHeading), numberLine = LineHeightOfLook(kStatisticsDialogLookNumber);
    const int32_t barHeight = HeightOfLook(kLookBar);
    const int32_t limit = StatisticsDialogScaled(100);

    // Which visible columns stand under a group heading.
    std::vector<bool> grouped(columns.size(), false);
    // On the unit statistics page the heading at index 3 with span 9 marks columns 4 to 12. The
    // bound on k stops a span that reaches past the last column.
    for (size_t c = 0; c < columns.size(); ++c)
        if (!columns[c].visible)
            for (size_t k = c + 1; k <= c + size_t(std::max(columns[c].span, 0)) && k < columns.size(); ++k)
                grouped[k] = true;
    int32_t g = 0, u = 0, maxGrouped = 0, maxOther = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
        if (!columns[c].visible)
            continue;
        // `g` counts the columns under a group heading and `u` the other visible ones. Each kind
        // keeps its own largest value, from which one number width for the whole kind is measured.
        int32_t& count = grouped[c] ? g : u;
        int32_t& largest = grouped[c] ? maxGrouped : maxOther;
        largest = count == 0 ? maxima[c] : std::max(largest, maxima[c]);
        ++count;
    }
    const int32_t w = r.right - r.left - 2 * margin;
    const int32_t groupWidth = g > 0 ? NumberWidth(maxGrouped) + 2 * gap : 0;
    const int32_t otherNumberWidth = u > 0 ? NumberWidth(maxOther) + 2 * gap : 0;
    // Grouped columns are as wide as their numbers; the others divide what is left after the gaps.
    // With width 612, gap 3 and five ungrouped columns, each gets (612 - 12) / 5 = 120.
    int32_t cell = u > 0 ? (w - (g + u - 1) * gap - g * groupWidth) / u : 0;
    if (limitWidths)
        cell = std::min(cell, limit);
    int32_t wideCount = 0, wideSum = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
        const StatisticsColumn& column = columns[c];
        if (!column.visible || !(column.flags & kColumnMayWiden))
            continue;
        const int32_t oneLine = TextWidth(column.label.c_str(), kLookHeading);
        // A column that may widen does so only when its label would wrap and is wider than the
        // cell on one line. The remaining columns then share what the wide ones leave.
        if (LinesAtWidth(column.label, cell) > 1 && oneLine > cell) {
            ++wideCount;
            wideSum += oneLine;
        }
    }
    if (wideCount > 0) {
        cell = u > wideCount ? (w - (g + u - 2) * gap - g * groupWidth - wideSum) / (u - wideCount) : 0;
        if (limitWidths)
            cell = std::min(cell, limit);
    }

    int32_t rowTop = 0, rowHeight = 0;
    GetRowMetrics(rowTop, rowHeight);
    const int32_t pitch = rowHeight + gap;
    const int32_t bandTop = r.top + margin;
    int32_t x = r.left + margin;
    // Cells are numbered column by column, top to bottom: with three rows, the second visible
    // column begins at cell 3. The same number is added to the base ids of the bar and the text.
    int32_t k = 0;
    firstCell.assign(columns.size(), -1);
    for (size_t c = 0; c < columns.size(); ++c) {
        StatisticsColumn& column = columns[c];
        int32_t cellWidth = cell, numberWidth = otherNumberWidth;
        UiRect heading{};
        CString headingText = column.label;
        if (!column.visible) {
            // Covers its columns exactly, without the last gap: span 9, group width 20 and gap 3
            // give 9 * 23 - 3 = 204. x does not advance for a group heading, so its first column
            // starts right below it.
            heading = UiRect{x, bandTop, x + column.span * (groupWidth + gap) - gap, bandTop + headingLine};
        } else if (grouped[c]) {
            cellWidth = numberWidth = groupWidth;
            heading = UiRect{x, bandTop + headingLine, x + groupWidth, bandTop + 2 * headingLine};
        } else if (column.flags & kColumnBannerHeading) {
            const int32_t side = std::min(StatisticsDialogScaled(32), headingLine);
            // The banner is a square centred across the column and in the heading band, which is
            // two lines high.
            const int32_t left = x + (cell - side) / 2, top = bandTop + headingLine / 2 + (headingLine - side) / 2;
            heading = UiRect{left, top, left + side, top + side};
        } else if (LinesAtWidth(column.label, cell) <= 1) {
            // A label of one line sits half a line down, in the middle of the two-line band.
            heading = UiRect{x, bandTop + headingLine / 2, x + cell, bandTop + headingLine / 2 + headingLine};
        } else {
            const int32_t oneLine = TextWidth(column.label.c_str(), kLookHeading);
            if ((column.flags & kColumnMayWiden) && oneLine > cell)
                cellWidth = oneLine;
            heading = UiRect{x, bandTop, x + cellWidth, bandTop + 2 * headingLine};
            // The two lines the heading takes are the label broken at its width, or it runs over its neighbours.
            WrapText(headingText, cellWidth, GetInterfaceScheme(kLookHeading), 2, 0);
        }
        if (column.visible && !grouped[c] && (column.flags & kColumnBannerHeading)) {
            if (column.player >= 0 && column.player < n)
                if (CPicture* banner = CreatePlayerBanner((*records)[size_t(column.player)], this, heading))
                    banner->Release();
        } else {
            // A word wider than its column cannot break, and its heading would cut it ("estroyed"): the heading
            // grows about its centre to the widest line, into the gaps beside it, inside the page.
            const int32_t extra = HeadingWidth(headingText.c_str()) - heading.Width();
            // A heading of 50 at x = 100 whose widest line takes 60 grows to 95 to 155. The right
            // edge follows from the new left one, so at the page's left edge the growth goes to
            // the right instead.
            if (extra > 0) {
                const int32_t width = heading.Width() + extra;
                heading.left = std::max(r.left, heading.left - extra / 2);
                heading.right = std::min(r.right, heading.left + width);
            }
            auto* text = new CStatic;
            text->Create(headingText.c_str(), kStatisticsDialogTextStyle, heading, this, kStatisticsHeadingId,
                         GetInterfaceScheme(kLookHeading));
            // Headings take no part in the animation, so they are not kept in `texts` and the
            // creating reference is dropped here.
            text->Release();
        }
        if (!column.visible)
            continue;
        firstCell[c] = k;
        for (int32_t m = 0; m < n; ++m, ++k) {
            const int32_t top = rowTop + m * pitch;
            CProgressBar* bar = nullptr;
            if (column.flags & kColumnBar) {
                bar = new CProgressBar;
                const int32_t barTop = top + (rowHeight - barHeight) / 2;
                if (bar->Create(kBarStyle, UiRect{x, barTop, x + cellWidth, barTop + barHeight}, this,
                                kStatisticsFirstBarId + k, GetInterfaceScheme(kLookBar))) {
                    bar->SetRange(0, 100);
                    bar->SetPos(column.bar[size_t(m)]);
                } else {
                    // The pointer is emptied as the failed bar is released, so the list below
                    // receives null and not a dead control.
                    std::exchange(bar, nullptr)->Release();
                }
            }
            // A cell without a bar still adds an entry. Otherwise `bars` would fall out of step
            // with `texts`, and a cell number would find the wrong bar.
            bars.push_back(bar);
            char value[16];
            // The test uses the raw value, so a dash means a true zero; a figure that has yet to
            // climb starts as "0". AnimateStep passes over cells whose raw value is 0, which
            // leaves the dash in place.
            if ((column.flags & kColumnDashForZero) && column.raw[size_t(m)] == 0)
                std::snprintf(value, sizeof value, "-");
            else
                std::snprintf(value, sizeof value, "%d", column.shown[size_t(m)]);
            const int32_t left = x + (cellWidth - numberWidth) / 2;
            const int32_t textTop = top + (rowHeight - numberLine) / 2;
            auto* text = new CStatic;
            text->Create(value, kStatisticsDialogTextStyle, UiRect{left, textTop, left + numberWidth, textTop + rowHeight}, this,
                         kStatisticsFirstTextId + k, GetInterfaceScheme(kStatisticsDialogLookNumber));
            ColourText(text, (*records)[size_t(m)].playerColourIndex);
            // The creating reference moves into the list and is held until ClearControls.
            texts.push_back(text);
        }
        x += cellWidth + gap;
    }
}

CStatic* CStatisticsDialog::CellText(int32_t cell) const
{
    return cell >= 0 && size_t(cell) < texts.size() ? texts[size_t(cell)] : nullptr;
}

// Null means either a cell number out of range, -1 included, or a cell made without a bar.
CProgressBar* CStatisticsDialog::CellBar(int32_t cell) const
{
    return cell >= 0 && size_t(cell) < bars.size() ? bars[size_t(cell)] : nullptr;
}

// Resets the stored figures but not the controls, which follow at the next AnimateStep. Without
// this, that method would skip the cells that had already reached their value.
void CStatisticsDialog::ResetAnimation()
{
    for (StatisticsColumn& column : columns) {
        if (!column.visible)
            continue;
        if (column.flags & kColumnAnimatedNumber)
            std::fill(column.shown.begin(), column.shown.end(), 0);
        if (column.flags & kColumnAnimatedBar)
            std::fill(column.bar.begin(), column.bar.end(), 0);
    }
}

void CStatisticsDialog::AnimateStep(int32_t percent)
{
    const int32_t n = RowCount();
    for (size_t c = 0; c < columns.size(); ++c) {
        StatisticsColumn& column = columns[c];
        if (!column.visible || !(column.flags & (kColumnAnimatedBar | kColumnAnimatedNumber)))
            continue;
        for (int32_t m = 0; m < n && size_t(m) < column.raw.size(); ++m) {
            const int32_t raw = column.raw[size_t(m)];
            // Finished cells are skipped, so their controls are not set again at each tick.
            if (column.shown[size_t(m)] >= raw)
                continue;
            // The climb follows the column's maximum, so the rows rise together and smaller values
            // finish early. With maximum 200 and raw value 50, 10 percent shows 20, and 25 percent
            // already reaches 50.
            const int32_t reached = int32_t(std::min<int64_t>(int64_t(percent) * maxima[c] / 100, raw));
            const int32_t reference = Reference(column, m);
            column.shown[size_t(m)] = reached;
            // The bar is scaled by progress twice, so it starts slowly and catches up. With raw
            // value 100 and reference 200, a figure of 50 gives 50 * 50 / 200 = 12, and the full
            // 100 gives 50, the same as Share.
            column.bar[size_t(m)] =
                reference < 1 || raw < 1 ? 0 : int32_t(int64_t(reached) * (int64_t(reached) * 100 / raw) / reference);
            const int32_t cell = c < firstCell.size() && firstCell[c] >= 0 ? firstCell[c] + m : -1;
            if ((column.flags & kColumnBar) && (column.flags & kColumnAnimatedBar))
                if (CProgressBar* bar = CellBar(cell))
                    bar->SetPos(column.bar[size_t(m)]);
            if (column.flags & kColumnAnimatedNumber)
                if (CStatic* text = CellText(cell)) {
                    char value[16];
                    std::snprintf(value, sizeof value, "%d", reached);
                    text->SetText(value);
                }
        }
    }
}

void CStatisticsDialog::Start()
{
    running = true;
    // 0 means that no start time has been taken yet. The first OnTimer call takes it, so a delay
    // before that tick does not shorten the animation.
    startTime = 0;
}

void CStatisticsDialog::Stop()
{
    running = false;
    startTime = 0;
}

void CStatisticsDialog::OnTimer()
{
    if (!running)
        return;
    const uint64_t now = statisticsClock();
    // A clock reading of 0 is stored as 1, because 0 would mean that the start is still to be
    // taken.
    if (startTime == 0)
        startTime = now ? now : 1;
    // Taking the smaller of the two times keeps the unsigned difference from wrapping when the
    // clock reads earlier than the start.
    const double seconds = double(now - std::min(now, startTime)) / (double(plat::kTimeStampTicksPerMs) * 1000.0);
    // The last step runs with exactly 100 percent, so the figures end on their raw values however
    // irregular the ticks were.
    if (seconds >= 2.0) {
        running = false;
        AnimateStep(100);
        return;
    }
    // Fifty percent per second: half a second gives 25.
    AnimateStep(int32_t(seconds * 50.0));
}

int32_t CStatisticsDialog::OnMessage(uint32_t message, int32_t, int32_t)
{
    if (message == kMsgCommand)
        return 1;
    if (message != kMsgRButtonUp || !InterfaceSettings.useRightListClickToSwitchNextTab)
        return 0;
    auto* tabs = dynamic_cast<CTabCtrl*>(GetOwner());
    if (!tabs || tabs->GetCount() == 0)
        return 1;
    const int32_t current = tabs->GetCurSel();
    // After the last page, or when no page is current, the first one is next.
    const int32_t next = current < 0 || current + 1 >= tabs->GetCount() ? 0 : current + 1;
    SwitchStatisticsPage(tabs, current, next);
    tabs->SetCurSel(next);
    return 1;
}

// Does nothing when `from` is negative or both indexes are equal, so it neither starts a first
// page nor restarts the current one. Pages of another class are passed over.
void SwitchStatisticsPage(CTabCtrl* tabs, int32_t from, int32_t to)
{
    if (!tabs || from < 0 || from == to)
        return;
    if (auto* old = dynamic_cast<CStatisticsDialog*>(tabs->GetPage(from))) {
        old->ResetAnimation();
        // Writes the zeros just stored into the controls, so the page does not show its old final
        // figures when it is next opened.
        old->AnimateStep(0);
        old->Stop();
    }
    if (auto* page = dynamic_cast<CStatisticsDialog*>(tabs->GetPage(to))) {
        page->ResetAnimation();
        page->Start();
    }
}

// Tries three sources in turn: the file named by the record's GUID, the user's own banner if the
// player is local, and the picture of the player's race. Each is used only if the ones before it
// gave no name.
CString PlayerBannerName(const CPlayerCounters& record)
{
    std::string name;
    if (!IsNullGuid(record.bannerGuid))
        name = CFileSystem::Global().GetNameByGuid(plat::Guid::FromBytes(record.bannerGuid));
    if (name.empty() && record.playerIsLocal != 0) {
        CString own;
        if (GetUserStatBannerPath(own))
            name = own.c_str();
    }
    if (name.empty()) {
        static const char* const kSideBanners[] = {"BannerAURStat.tex", "BannerKORStat.tex", "BannerSELStat.tex"};
        // The check guards the table index below; a race outside 1 to 3 gives an empty name, and
        // so no banner. Race 2 picks the second entry.
        if (record.playerRace < 1 || record.playerRace > 3)
            return CString();
        name = plat::LoadString(kTexturesFolderString) + "\\" + kSideBanners[record.playerRace - 1];
    }
    return CString(name.c_str());
}

// The caller receives the creating reference and must release it, as LayOut does. Null means that
// no banner name was found or that the picture could not be created.
CPicture* CreatePlayerBanner(const CPlayerCounters& record, CDialog* parent, const UiRect& rect)
{
    const CString name = PlayerBannerName(record);
    if (name.IsEmpty())
        return nullptr;
    auto* picture = new CPicture;
    if (!picture->Create(name.c_str(), kBannerStyle, kStatisticsDialogWholeTexture, rect, parent, -1)) {
        picture->Release();
        return nullptr;
    }
    return picture;
}
