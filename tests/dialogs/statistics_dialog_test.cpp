// The statistics pages over fabricated player records: the figures of every value type, the columns of each
// page, the count-up on a clock the test turns, and the cells a laid-out page shows.
#include "dialogs/statistics_dialog.h"
#include "foundation/translation.h"
#include "fixtures/dialog_fixture.h"
#include "fixtures/interface_fixture.h"
#include "panels/interface_settings.h"
#include "ui/bitmap_font.h"
#include "ui/interface_tables.h"
#include "ui/progress_bar.h"
#include "ui/scheme.h"
#include "ui/tab_control.h"
#include "ui/text_control.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace statistics_dialog_test {

// Builds player records with known counters and checks what a statistics page makes of them. A
// page reads its figures from the records by row and value type, AppendColumns turns a page kind
// into columns of such types, and the count-up then moves each column's shown figures and bars
// towards the raw ones. A count-up needs AppendColumns, ResetAnimation and Start in that order,
// and then timer messages, whose time comes from the shared variable now. The plain tests use a
// page without any controls, while the StatisticsPages tests build all the kinds into a tab
// control and read the cells, so they also need the interface looks loaded first.
CPlayerCounters Record(int32_t slot, int32_t race, int32_t colour)
{
    CPlayerCounters r;
    r.playerIndex = slot;
    r.playerRace = race;
    r.playerColourIndex = colour;
    return r;
}

// Four players on slots 3, 0, 7 and 15; every figure of a row differs from the same figure of the others.
std::vector<CPlayerCounters> FourPlayers()
{
    // The slots are neither sorted nor equal to the row numbers, so code that mixes up row and
    // slot gives a wrong figure. Row 1 holds slot 0 and row 0 holds slot 3.
    std::vector<CPlayerCounters> records{Record(3, 1, 2), Record(0, 2, 5), Record(7, 3, 1), Record(15, 1, 9)};
    for (int32_t row = 0; row < 4; ++row) {
        CPlayerCounters& r = records[size_t(row)];
        const int32_t k = row + 1;
        r.Word(0) = 500 * k;
        r.Word(1) = 100 * k;
        r.Word(4) = 300 * k;
        r.Word(5) = 10 * k;
        r.Word(6) = 50 * k;
        r.Word(7) = 20 * k;
        r.Word(8) = 70 * k;
        r.Word(9) = 30 * k;
        r.Word(10) = 40 * k;
        r.Word(11) = 60 * k;
        r.Word(12) = 0; // no ammunition bought by anyone
        // A single non-zero row, here 45 for row 2 and below 20 for row 0, is enough to keep a
        // money column on the page. Word 12 is 0 in all rows, which is what drops its column.
        r.Word(13) = row == 2 ? 45 : 0;
        r.Word(14) = row == 0 ? 20 : 0;
        r.Word(15) = 5 * k;
        r.Word(20) = 2 * k;
        r.Word(21) = 7 * k;
        r.Word(24) = 3 * k;
        // Two runs of sixteen words, one word per opposing slot, starting at 27 and at 43. The
        // value names its origin: 203 in the first run is row 1 (k = 2) against slot 3, and 607 in
        // the second is row 2 against slot 7.
        for (int32_t s = 0; s < 16; ++s) {
            r.Word(27 + s) = 100 * k + s;
            r.Word(43 + s) = 200 * k + s;
        }
        r.Word(59) = k;
        r.Word(60) = 0;
        r.Word(67) = 8 * k;
        // This figure falls from row to row, 900, 800, 700, 600, so its largest value stands in
        // row 0 and not in the last row as with the plain multiples of k.
        r.Word(68) = 900 - 100 * row;
        r.Word(69) = 11 * k;
        r.Word(70) = 13 * k;
    }
    return records;
}

std::vector<CPlayerCounters> FivePlayers()
{
    std::vector<CPlayerCounters> records = FourPlayers();
    records.push_back(Record(9, 2, 4));
    records.back().Word(1) = 1;
    // Word 27 + 3 is the fifth player's count against slot 3, which is row 0, so value type 23
    // reads it.
    records.back().Word(27 + 3) = 77;
    return records;
}

TEST(StatisticsValues, EveryValueTypeReadsItsWordsAndTheMatrixFollowsTheOtherRowsSlot)
{
    const std::vector<CPlayerCounters> records = FourPlayers();
    CStatisticsDialog page(&records);
    struct Case
    {
        int32_t row, type, expected;
    };
    // Types 14 to 22 follow words 59 to 67, one per experience level. Types 23 to 38 and 40 to 55
    // are the two matrices: the offset from 23 or 40 is the row of the other player, whose slot
    // then picks the word. Type 26 on row 1 means row 3, slot 15, word 27 + 15, so 215. Types 7 to
    // 9 are sums over words 5 to 11: for row 1 they give 200 + 220 + 140 = 560, which is 280 * k.
    const Case cases[] = {
        {0, 0, 120}, // harvested with the money sent to base
        {1, 0, 200},
        {1, 1, 10},
        {1, 2, 14},
        {1, 3, 4},
        {0, 4, 900},
        {3, 4, 600},
        {1, 5, 1000},
        {1, 6, 600},
        {1, 7, 200},
        {1, 8, 220},
        {1, 9, 140},
        {1, 10, 0},
        {2, 11, 45},
        {0, 12, 20},
        {1, 13, 6},
        {1, 14, 2},
        {1, 15, 0},
        {1, 22, 16},
        {1, 39, 22},
        {1, 56, 26},
        // Row 1's buildings destroyed of row 0 (slot 3), of itself (slot 0) and of row 3 (slot 15).
        {1, 23, 203},
        {1, 24, 200},
        {1, 26, 215},
        {2, 40, 603},
        {2, 42, 607},
        {3, 43, 815},
        // A row that does not exist, types outside the table.
        {1, 27, 0},
        {1, 44, 0},
        {1, 38, 0},
        {1, 55, 0},
        {1, 57, 0},
        {1, -1, 0},
        {4, 0, 0},
        {-1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(page.GetValue(c.row, c.type), c.expected) << "row " << c.row << " type " << c.type;
}

// The neighbouring words are not zero, so an unchecked slot would show. Slot 16 counted from word
// 27 lands on word 43, which holds 200 in row 0, and slot -1 counted from word 43 lands on word
// 42, which holds 115. Row 0 still has slot 3, so its own column reads 103.
TEST(StatisticsValues, ASlotOutsideTheSixteenCountsNothing)
{
    std::vector<CPlayerCounters> records = FourPlayers();
    records[1].playerIndex = 16;
    records[2].playerIndex = -1;
    CStatisticsDialog page(&records);
    EXPECT_EQ(page.GetValue(0, 24), 0);
    EXPECT_EQ(page.GetValue(0, 42), 0);
    EXPECT_EQ(page.GetValue(0, 23), 103);
}

// Type 27 is the matrix column of row 4. With four players it gives 0 because that row does not
// exist; here it gives row 0's word 27 + 9.
TEST(StatisticsValues, AFifthPlayersRowIsReadLikeTheOthers)
{
    const std::vector<CPlayerCounters> records = FivePlayers();
    CStatisticsDialog page(&records);
    EXPECT_EQ(page.GetValue(4, 0), 1);
    EXPECT_EQ(page.GetValue(4, 23), 77);
    EXPECT_EQ(page.GetValue(0, 27), 109); // row 0 against the fifth player's slot 9
}

// A comparable copy of the column fields that the tests check. The defaulted comparison covers
// every member, so a field added here must also be filled in ColumnsOf and in the expected lists.
struct ColumnSpec
{
    std::string label;
    int32_t visible;
    uint32_t flags;
    int32_t type, span, parent, player;
    bool operator==(const ColumnSpec&) const = default;
};

// GoogleTest prints a mismatch through this operator and finds it because it stands in the
// namespace of ColumnSpec. The flags come out in decimal, so 0x17 reads as f23.
std::ostream& operator<<(std::ostream& out, const ColumnSpec& c)
{
    return out << "{" << c.label << " v" << c.visible << " f" << c.flags << " t" << c.type << " s" << c.span << " p"
               << c.parent << " pl" << c.player << "}";
}

// The page dies with this function, so the labels are copied into strings of their own. No
// count-up is run: the columns are complete once AppendColumns returns.
std::vector<ColumnSpec> ColumnsOf(const std::vector<CPlayerCounters>& records, int32_t kind)
{
    CStatisticsDialog page(&records);
    page.AppendColumns(kind);
    std::vector<ColumnSpec> out;
    for (const StatisticsColumn& c : page.Columns())
        out.push_back({c.label.c_str(), c.visible, c.flags, c.valueType, c.span, c.parent, c.player});
    return out;
}

// The money sub-columns name column 0 as their parent. The experience heading has no value type
// and is not visible itself; its span of 9 covers the level columns that follow it. In a matrix,
// the value type and the player both advance with the row j, so the buildings columns run from
// type 23 to 26 for players 0 to 3.
TEST(StatisticsColumns, EachPageHasItsColumnsInOrder)
{
    const std::vector<CPlayerCounters> four = FourPlayers();
    const std::vector<ColumnSpec> summary{{"translateStatisticsHarvestedMoney", 1, 7, 0, 0, -1, -1},
                                          {"translateStatisticsBuildings", 1, 7, 1, 0, -1, -1},
                                          {"translateStatisticsUnits", 1, 7, 2, 0, -1, -1},
                                          {"translateStatisticsResearches", 1, 7, 3, 0, -1, -1},
                                          {"translateStatisticsTotalScore", 1, 7, 4, 0, -1, -1}};
    EXPECT_EQ(ColumnsOf(four, kStatisticsSummary), summary);
    // No one bought ammunition: its column is left out; money given and sent to base stay.
    const std::vector<ColumnSpec> money{{"translateStatisticsMoneySpent", 1, 7, 6, 0, -1, -1},
                                        {"translateStatisticsBuildingsCost", 1, 0x17, 7, 0, 0, -1},
                                        {"translateStatisticsUnitsCost", 1, 0x17, 8, 0, 0, -1},
                                        {"translateStatisticsResearchesCost", 1, 0x17, 9, 0, 0, -1},
                                        {"translateStatisticsMoneyGiven", 1, 0x17, 11, 0, 0, -1},
                                        {"translateStatisticsMoneySentToBase", 1, 0x17, 12, 0, 0, -1}};
    EXPECT_EQ(ColumnsOf(four, kStatisticsMoney), money);
    std::vector<ColumnSpec> unitStats{{"translateStatisticsUnitsBuild", 1, 7, 2, 0, -1, -1},
                                      {"translateStatisticsUnitsDestroyed", 1, 7, 56, 0, -1, -1},
                                      {"translateStatisticsUnitsLost", 1, 7, 13, 0, -1, -1},
                                      {"translateStatisticsExperience", 0, 0, -1, 9, -1, -1}};
    for (int32_t level = 0; level < 9; ++level)
        unitStats.push_back({std::to_string(level), 1, 0x24, 14 + level, 0, -1, -1});
    EXPECT_EQ(ColumnsOf(four, kStatisticsUnitStats), unitStats);
    for (int32_t kind : {kStatisticsUnits, kStatisticsBuildings}) {
        const int32_t base = kind == kStatisticsUnits ? 40 : 23;
        std::vector<ColumnSpec> matrix;
        for (int32_t j = 0; j < 4; ++j)
            matrix.push_back({"", 1, 0x2C, base + j, 0, -1, j});
        matrix.push_back({"translateStatisticsDestroyedTotal", 1, 0x47, kind == kStatisticsUnits ? 56 : 39, 0, -1, -1});
        EXPECT_EQ(ColumnsOf(four, kind), matrix) << kind;
    }
}

// With a fifth player the flags lose their two lowest bits: 7 becomes 4, 0x17 becomes 0x14 and
// 0x47 becomes 0x44. Clearing words 13 and 14 in all rows removes the two money columns that
// FourPlayers keeps, and leaves the total and three costs.
TEST(StatisticsColumns, FivePlayersCountUpWithoutBarsAndMoneyColumnsOfZeroGo)
{
    std::vector<CPlayerCounters> five = FivePlayers();
    for (CPlayerCounters& r : five)
        r.Word(13) = r.Word(14) = 0;
    for (const ColumnSpec& c : ColumnsOf(five, kStatisticsSummary))
        EXPECT_EQ(c.flags, 4u) << c;
    const std::vector<ColumnSpec> money = ColumnsOf(five, kStatisticsMoney);
    ASSERT_EQ(money.size(), 4u);
    EXPECT_EQ(money.back().label, "translateStatisticsResearchesCost");
    EXPECT_EQ(money.back().flags, 0x14u);
    EXPECT_EQ(ColumnsOf(five, kStatisticsBuildings).back().flags, 0x44u);
    CStatisticsDialog page(&five);
    page.AppendColumns(kStatisticsUnits);
    EXPECT_TRUE(page.LimitsWidths());
    page.AppendColumns(kStatisticsSummary);
    EXPECT_FALSE(page.LimitsWidths());
}

// The clock the count-up reads, in nanoseconds.
uint64_t now = 0;
// SetClock is handed a plain function, which can carry no state, so the time lives in a variable
// at namespace scope.
uint64_t FakeClock()
{
    return now;
}
constexpr uint64_t kSecond = 1000000000ull;

// Replaces the clock of the dialog class, which all pages share, and takes it out again in
// TearDown so that later tests do not run on a frozen time. At counts its seconds from a base of 5
// seconds: At(0.5, page) sets now to 5500000000 and sends one timer message, so a page moves only
// when the test says so.
class CountUp : public testing::Test
{
protected:
    void SetUp() override
    {
        now = 5 * kSecond;
        CStatisticsDialog::SetClock(FakeClock);
    }
    void TearDown() override { CStatisticsDialog::SetClock(nullptr); }
    void At(double seconds, CStatisticsDialog& page)
    {
        now = 5 * kSecond + uint64_t(seconds * double(kSecond));
        page.OnTimer();
    }
};

TEST_F(CountUp, RowsCountAtOneSpeedTheSmallerStopsFirstAndAllAreFinalAtTwoSeconds)
{
    std::vector<CPlayerCounters> records{Record(0, 1, 0), Record(1, 2, 0)};
    records[0].Word(1) = 1200;
    records[1].Word(1) = 400;
    CStatisticsDialog page(&records);
    page.AppendColumns(kStatisticsSummary);
    // Held by reference, so each later At is seen through it without fetching the column again.
    const StatisticsColumn& harvested = page.Columns()[0];
    page.ResetAnimation();
    page.Start();
    // The first timer message after Start sets the zero of the count-up. Without it the message at
    // 0.5 would become the start and still show 0.
    At(0, page);
    EXPECT_EQ(harvested.shown, (std::vector<int32_t>{0, 0}));
    At(0.5, page); // a quarter of the way: 300 of the column's 1200
    EXPECT_EQ(harvested.shown, (std::vector<int32_t>{300, 300}));
    At(1.0, page);
    EXPECT_EQ(harvested.shown, (std::vector<int32_t>{600, 400})) << "the smaller number has stopped";
    // A bar is measured against the column's largest figure, 1200, and the division drops the
    // remainder, so 400 gives 33.
    EXPECT_EQ(harvested.bar[1], 400 * 100 / 1200);
    EXPECT_TRUE(page.IsRunning());
    At(2.0, page);
    EXPECT_EQ(harvested.shown, (std::vector<int32_t>{1200, 400}));
    EXPECT_EQ(harvested.bar, (std::vector<int32_t>{100, 33}));
    EXPECT_FALSE(page.IsRunning());
}

// The step is worked out from the elapsed time and not from the number of messages. One message at
// 7.5 seconds, far past the two-second end, must therefore be held to the final figures and also
// stop the page.
TEST_F(CountUp, OneLateTimerMessageStillEndsOnTheFinalValues)
{
    std::vector<CPlayerCounters> records = FourPlayers();
    CStatisticsDialog page(&records);
    page.AppendColumns(kStatisticsMoney);
    page.ResetAnimation();
    page.Start();
    At(0, page);
    At(7.5, page);
    EXPECT_FALSE(page.IsRunning());
    for (const StatisticsColumn& c : page.Columns())
        EXPECT_EQ(c.shown, c.raw) << c.label.c_str();
    // A money sub-column's bar is its share of the same row's spending, not of the column's largest value.
    const StatisticsColumn& buildings = page.Columns()[1];
    // Row 0 spent 100 of 300 and row 3 spent 400 of 1200, so both bars are 33. Measured against
    // the column's largest figure, 400, they would be 25 and 100.
    EXPECT_EQ(buildings.bar[0], 100 * 100 / 300);
    EXPECT_EQ(buildings.bar[3], 400 * 100 / 1200);
}

TEST_F(CountUp, LargeMoneyFiguresDoNotWrapTheirShares)
{
    std::vector<CPlayerCounters> records{Record(0, 1, 0), Record(1, 2, 0)};
    records[0].Word(4) = 2000000000;
    records[0].Word(5) = 1500000000;
    records[1].Word(4) = 30000000;
    records[1].Word(5) = 30000000;
    CStatisticsDialog page(&records);
    page.AppendColumns(kStatisticsMoney);
    page.ResetAnimation();
    page.AnimateStep(40);
    EXPECT_EQ(page.Columns()[0].shown[0], 800000000);
    page.AnimateStep(100);
    EXPECT_EQ(page.Columns()[0].bar, (std::vector<int32_t>{100, 1}));
    EXPECT_EQ(page.Columns()[1].bar, (std::vector<int32_t>{75, 100}));
}

TEST_F(CountUp, AStoppedPageDoesNotMove)
{
    std::vector<CPlayerCounters> records = FourPlayers();
    CStatisticsDialog page(&records);
    page.AppendColumns(kStatisticsSummary);
    page.ResetAnimation();
    // Start was not called, so the timer message must leave the figures that ResetAnimation set to
    // zero.
    At(1.0, page);
    EXPECT_EQ(page.Columns()[0].shown, (std::vector<int32_t>{0, 0, 0, 0}));
}

// The dialog look set with the looks of the pages: bars (17), numbers (50) and the separator (57).
bool LoadPageLooks()
{
    static int counter = 0;
    InterfaceDataSpec spec = MakeDialogLookSet();
    // These are copies, not references, so the insertion into the same vector below cannot
    // invalidate them.
    const InterfaceSchemeSpec frame = spec.schemes[0], text = spec.schemes[2];
    InterfaceSchemeSpec bar = frame, number = text, separator = frame;
    bar.id = 17;
    number.id = 50;
    separator.id = 57;
    spec.schemes.insert(spec.schemes.end(), {bar, number, separator});
    // The counter gives each call a name of its own, so a test does not load its looks under a
    // name that an earlier test has mounted.
    const std::string name = "StatisticsPages" + std::to_string(counter++);
    MountLookSet(name, spec);
    InterfaceTables.screenWidth = 640;
    InterfaceTables.screenHeight = 480;
    return LoadInterfaceData(("Interface\\" + name + ".dat").c_str()) == 1;
}

// Pages in a tab control of a dialog, laid out with those looks.
class StatisticsPages : public CountUp
{
protected:
    void SetUp() override
    {
        CountUp::SetUp();
        ASSERT_TRUE(LoadPageLooks());
        host = new CDialog;
        ASSERT_EQ(host->Create(0x10000001, UiRect{0, 0, 640, 480}, nullptr), 1);
        ASSERT_EQ(host->Run(nullptr, 0, 1, 0), 1);
        tabs = new CTabCtrl;
        ASSERT_EQ(tabs->Create(0x90000000, UiRect{128, 0, 640, 480}, host, 24635, nullptr), 1);
    }
    // An ASSERT that fails in SetUp leaves early, yet GoogleTest still calls TearDown, so either
    // pointer may be null here. The pages' tab control is released before the dialog it was
    // created in, and the clock of the base fixture goes last, in the reverse order of SetUp.
    void TearDown() override
    {
        if (tabs)
            tabs->Release();
        if (host) {
            host->EndDialog(-1);
            host->Release();
        }
        RemoveAllTopLevelWindows();
        ClearFocusWindow();
        CountUp::TearDown();
    }
    CStatisticsDialog* Page(int32_t index) { return dynamic_cast<CStatisticsDialog*>(tabs->GetPage(index)); }
    // The kind serves as the tab index too, so Page(kStatisticsMoney) finds the money page. The
    // test gives up its own reference after Build and from then on reaches the pages through the
    // tab control, which must keep them alive. Only page 0 is started; the others stay at zero
    // until they are turned to.
    void BuildAll(const std::vector<CPlayerCounters>& records)
    {
        for (int32_t kind = 0; kind < kStatisticsPageCount; ++kind) {
            auto* page = new CStatisticsDialog(&records);
            EXPECT_EQ(page->Build(tabs, kind, kind), 1);
            page->Release();
        }
        tabs->SetCurSel(0);
        Page(0)->ResetAnimation();
        Page(0)->Start();
    }

    InterfaceFixture fixture;
    CDialog* host = nullptr;
    CTabCtrl* tabs = nullptr;
};

TEST_F(StatisticsPages, CellsShowDashesForEmptyLevelsZerosElsewhereAndBarsOnlyWithFewPlayers)
{
    const std::vector<CPlayerCounters> records = FourPlayers();
    BuildAll(records);
    ASSERT_EQ(tabs->GetCount(), 5);
    CStatisticsDialog* stats = Page(kStatisticsUnitStats);
    // Columns 0-2 have 4 cells each; level 0 starts at cell 12, level 1 (no units anywhere) at cell 16.
    ASSERT_NE(stats->CellText(16), nullptr);
    EXPECT_STREQ(stats->CellText(16)->GetText(), "-");
    EXPECT_STREQ(stats->CellText(12)->GetText(), "0") << "a page that is not on view has not counted";
    EXPECT_EQ(stats->CellText(12)->GetId(), 0x6F00 + 12);
    EXPECT_EQ(stats->CellBar(12), nullptr) << "experience levels have no bars";
    ASSERT_NE(stats->CellBar(0), nullptr);
    EXPECT_EQ(stats->CellBar(0)->GetId(), 0x6E80);
    // A number takes its row's colour.
    EXPECT_EQ(stats->CellText(1)->GetState() & 0x3F00u, uint32_t(5 + 1) << 8);
    // A money column everyone has 0 in would read "0", not "-".
    std::vector<CPlayerCounters> zero = FourPlayers();
    for (CPlayerCounters& r : zero)
        r.Word(21) = 0;
    // Word 21 feeds the units column, whose largest figure is now 0. The bars must come out as 0
    // without a division by that maximum. The page is never built, so this checks the figures
    // alone.
    CStatisticsDialog page(&zero);
    page.AppendColumns(kStatisticsSummary);
    page.ResetAnimation();
    page.AnimateStep(100);
    EXPECT_EQ(page.Columns()[2].bar, (std::vector<int32_t>{0, 0, 0, 0}));
}

// The labels must be in the map before the pages are built. They are set back to the keys
// themselves right after, ahead of the ASSERT that could leave the test, because the map is global
// and other tests expect a label to equal its key.
TEST_F(StatisticsPages, AHeadingThatTakesTwoLinesIsBrokenAtItsWidth)
{
    // Labels of several words, too long for a money column on one line.
    const char* const keys[] = {"translateStatisticsBuildingsCost", "translateStatisticsUnitsCost"};
    for (const char* key : keys)
        TheTranslationMap().Set(key, "spent on things that were made by the side");
    const std::vector<CPlayerCounters> records = FourPlayers();
    BuildAll(records);
    for (const char* key : keys)
        TheTranslationMap().Set(key, key);
    const CScheme* look = GetInterfaceScheme(2);
    const CBitmapFont* font = look && look->GetState(0) ? GetInterfaceFont(look->GetState(0)->FontNumber()) : nullptr;
    ASSERT_NE(font, nullptr);
    int32_t broken = 0;
    for (CControl* item : Page(kStatisticsMoney)->Items()) {
        auto* heading = dynamic_cast<CStatic*>(item);
        if (!heading || heading->GetId() != kStatisticsHeadingId)
            continue;
        const std::string text = heading->GetText();
        // Scheme 2's font gives the line height. A heading as high as two lines must contain a
        // line break, and a lower one must not, so the text and the height chosen for it cannot
        // drift apart.
        const bool twoLines = heading->GetRect().Height() >= 2 * font->height;
        EXPECT_EQ(text.find('\n') != std::string::npos, twoLines) << text;
        broken += twoLines ? 1 : 0;
    }
    EXPECT_EQ(broken, 2) << "the two long labels";
}

TEST_F(StatisticsPages, WithFivePlayersNoCellHasABar)
{
    const std::vector<CPlayerCounters> records = FivePlayers();
    BuildAll(records);
    for (int32_t kind = 0; kind < kStatisticsPageCount; ++kind)
        for (int32_t cell = 0; Page(kind)->CellText(cell); ++cell)
            EXPECT_EQ(Page(kind)->CellBar(cell), nullptr) << kind << " " << cell;
}

// Turning the tab has to stop and reset the old page, select the next one and start it. The clock
// is not set back, so the new page takes its zero from its own first message at 1.5, and the
// message at 2.5 is one second, or half of the count-up, later. Half of the largest figure is 600,
// where rows 1 to 3 stand.
TEST_F(StatisticsPages, TheRightButtonTurnsToTheNextTabAndRestartsItsCountUp)
{
    const std::vector<CPlayerCounters> records = FourPlayers();
    BuildAll(records);
    At(0, *Page(0));
    At(1.0, *Page(0));
    EXPECT_NE(Page(0)->Columns()[0].shown[0], 0);
    EXPECT_EQ(Page(0)->OnMessage(kMsgRButtonUp, 0, 0), 1);
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_FALSE(Page(0)->IsRunning());
    EXPECT_EQ(Page(0)->Columns()[0].shown[0], 0) << "the old page went back to zero";
    EXPECT_STREQ(Page(0)->CellText(0)->GetText(), "0");
    ASSERT_TRUE(Page(1)->IsRunning());
    At(1.5, *Page(1)); // the first message of the new page is its start
    EXPECT_EQ(Page(1)->Columns()[0].shown[0], 0);
    At(2.5, *Page(1));
    // Half of the column's largest figure: the first row has reached its 300, the last is half-way.
    EXPECT_EQ(Page(1)->Columns()[0].shown, (std::vector<int32_t>{300, 600, 600, 600}));
    EXPECT_STREQ(Page(1)->CellText(3)->GetText(), "600");
    // The position is the bar's share scaled once more by how far the figure has come: row 3 shows
    // 600 of 1200, a share of 50, and 600 * 50 / 1200 is 25. Row 0 has already reached its final
    // 300, so its share of 25 is not reduced.
    EXPECT_EQ(Page(1)->CellBar(3)->GetPos(), 600 * (600 * 100 / 1200) / 1200);
    EXPECT_EQ(Page(1)->CellBar(0)->GetPos(), 25);
    // From the last tab the right button goes round to the first; commands are swallowed.
    tabs->SetCurSel(4);
    Page(4)->OnMessage(kMsgRButtonUp, 0, 0);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_EQ(Page(0)->OnMessage(kMsgCommand, 5, 0), 1);
    // With the option off the right button does nothing.
    InterfaceSettings.useRightListClickToSwitchNextTab = 0;
    EXPECT_EQ(Page(0)->OnMessage(kMsgRButtonUp, 0, 0), 0);
    // The settings are global, so the option is switched on again for later tests. The check
    // before it is an EXPECT, which does not leave the test when it fails.
    InterfaceSettings.useRightListClickToSwitchNextTab = 1;
    EXPECT_EQ(tabs->GetCurSel(), 0);
}

TEST_F(StatisticsPages, RowsShareTheRoomAndKeepTheirHeightLimit)
{
    const std::vector<CPlayerCounters> records = FourPlayers();
    BuildAll(records);
    int32_t top = 0, height = 0;
    Page(0)->GetRowMetrics(top, height);
    UiRect r;
    Page(0)->GetClientRect(r);
    EXPECT_GT(top, r.top);
    EXPECT_GT(height, 0);
    // Each row takes its height plus 3 pixels, and all four must end inside the client area.
    EXPECT_LE(top + 4 * (height + 3), r.bottom);
    const std::vector<CPlayerCounters> none;
    // With no records the matrix has no player columns, so just the total is left, and its maximum
    // over no rows is 0.
    CStatisticsDialog empty(&none);
    empty.AppendColumns(kStatisticsUnits);
    EXPECT_EQ(empty.Columns().size(), 1u);
    EXPECT_EQ(empty.Maxima()[0], 0);
}

} // namespace statistics_dialog_test
