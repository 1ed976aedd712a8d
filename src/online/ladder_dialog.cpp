// The ladder dialog: a ranking of the service's players in eight columns that scroll and select together, the
// local player's row in the highlight colour. Only one exists; a further ladder line refills it in place.
#include "online/online_services.h"

#include "foundation/translation.h"
#include "net/net_services.h"
#include "ui/dialog.h"
#include "ui/list_box.h"
#include "ui/scroll_base.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace {

// Shows a statistics text as a table spread over eight parallel list boxes. OnlineShowLadder
// either refills the open dialog or stores kind and text in the shared LadderState and runs a new
// one, whose opening message fills it from there. OnlineFillStatisticTable does the parsing,
// checks that the records are complete and only then inserts rows. While the dialog is open, its
// procedure copies each selection and scroll position from one column to the others.
constexpr int32_t kLadderTitle = 1420;
// The order matches the cells built in OnlineFillStatisticTable: position, name, points, games,
// victories, defeats, disconnects, time. Changing one order means changing the other.
constexpr int32_t kLadderColumns[8] = {1051, 1302, 1052, 1057, 1054, 1055, 1056, 1058};
constexpr int32_t kLadderPlayerColumn = 1302;
constexpr const char* kLadderHighlight = "<0xFFA0ffA0>";
// Indexed by the kind, which the fill function limits to 0 to 4.
constexpr const char* kLadderTitles[5] = {"translateBNStatisticTitleAll", "translateBNStatisticTitleWeek",
                                          "translateBNStatisticTitleMonth", "translateBNStatisticTitlePrevWeek",
                                          "translateBNStatisticTitlePrevMonth"};

struct LadderState
{
    CDialog* dialog = nullptr; // counted
    bool open = false;
    int32_t kind = 0;
    std::string text; // the line that opens the dialog
};

LadderState& Ladder()
{
    static LadderState state;
    return state;
}

// The new reference is taken before the old one is released, so keeping the same dialog twice
// cannot destroy it in between. Null just drops the reference held.
void LadderKeep(CDialog* dialog)
{
    if (dialog)
        dialog->AddRef();
    if (Ladder().dialog)
        Ladder().dialog->Release();
    Ladder().dialog = dialog;
}

// The next argument as a field of a record; false when the text has run out.
bool LadderField(std::string& args, std::string& out)
{
    // Looks ahead without consuming anything: a rest made only of blanks counts as run out, and
    // then args and out are left as they were.
    size_t i = 0;
    while (i < args.size() && (args[i] == ' ' || args[i] == '\t'))
        ++i;
    if (i == args.size())
        return false;
    out = OnlineParseArgument(args, false);
    return true;
}

CListBox* LadderColumn(CDialog* dialog, int32_t index)
{
    return dynamic_cast<CListBox*>(dialog->GetItem(kLadderColumns[index]));
}

// An empty text is passed as null, which makes the fill return 0 before it touches title or
// columns.
int32_t LadderFill(CDialog* dialog, const std::string& text)
{
    CListBox* columns[8];
    for (int32_t i = 0; i < 8; ++i)
        columns[i] = LadderColumn(dialog, i);
    return OnlineFillStatisticTable(dialog->GetItem(kLadderTitle), columns, Ladder().kind, text.empty() ? nullptr : &text);
}

} // namespace

// Returns 1 when rows were inserted, otherwise 0. The title and the first three columns are
// required; the other five may be null. Title and columns are reset before the text is checked, so
// a rejected text leaves an empty table under the new title.
int32_t OnlineFillStatisticTable(CControl* title, CListBox* const columns[8], int32_t kind, const std::string* text)
{
    if (!title || !columns[0] || !columns[1] || !columns[2] || kind < 0 || kind > 4 || !text)
        return 0;
    Ladder().kind = kind;
    title->SetText(Translate(kLadderTitles[kind]));
    for (int32_t i = 0; i < 8; ++i)
        if (columns[i])
            columns[i]->ResetContent();
    std::string args = *text;
    const std::string first = OnlineParseArgument(args, false);
    char* end = nullptr;
    // The first argument must be a whole number that names an existing entry of list 2. "12x"
    // fails because parsing stops at the x. The empty string needs its own test, since strtol then
    // leaves end at the terminator, as after a good number.
    const long index = std::strtol(first.c_str(), &end, 10);
    if (first.empty() || *end != 0 || OnlineListItem(2, index).empty())
        return 0;

    struct Row
    {
        std::string name, time;
        int32_t victories = 0, defeats = 0, disconnects = 0, points = 0, position = 0;
    };
    std::vector<Row> rows;
    // Columns may come out uneven when the text runs out inside a record.
    size_t filled[7] = {};
    // Each record has nine fields: name, date, five numbers and two that are read and dropped. An
    // empty name ends the loop like the end of the text.
    for (;;) {
        Row row;
        std::string field;
        if (!LadderField(args, row.name) || row.name.empty())
            break;
        ++filled[0];
        int32_t* numbers[5] = {&row.victories, &row.defeats, &row.disconnects, &row.points, &row.position};
        bool complete = LadderField(args, field);
        if (complete) {
            row.time = OnlineDateText(field);
            ++filled[1];
        }
        for (int32_t n = 0; n < 5 && complete; ++n) {
            complete = LadderField(args, field);
            if (complete) {
                *numbers[n] = int32_t(std::strtol(field.c_str(), nullptr, 10));
                ++filled[2 + n];
            }
        }
        // A record cut short is stored too, but its uneven counts make the check below reject the
        // whole table. If the text stops after the victories of the third record, filled is 3, 3,
        // 3, 2, 2, 2, 2 and nothing is shown.
        rows.push_back(row);
        if (!complete)
            break;
        // The results are ignored, so the last record may lack these two fields and still count as
        // complete.
        LadderField(args, field);
        LadderField(args, field);
    }
    for (const size_t count : filled)
        if (count != filled[0])
            return 0;
    if (rows.empty())
        return 0;
    const std::string& own = OnlineSession().userName;
    for (const Row& row : rows) {
        // Names are compared without regard to case. The prefix goes before each cell, since every
        // column is a list box of its own.
        const std::string prefix = strcasecmp(row.name.c_str(), own.c_str()) == 0 ? kLadderHighlight : "";
        const int32_t points = row.points < 0 ? 0 : row.points;
        // The sum is taken in 64 bits because three 32-bit counts could overflow. Ten victories,
        // four defeats and one disconnect show as 15 games.
        const int64_t games = int64_t(row.victories) + row.defeats + row.disconnects;
        const std::string cells[8] = {std::to_string(row.position), row.name, std::to_string(points),
                                      std::to_string(games), std::to_string(row.victories),
                                      std::to_string(row.defeats), std::to_string(row.disconnects), row.time};
        // Each present column gets one item per row, so equal indices mean the same player; the
        // selection and scroll mirroring relies on this.
        for (int32_t i = 0; i < 8; ++i)
            if (columns[i])
                columns[i]->InsertItem(columns[i]->GetCount(), (prefix + cells[i]).c_str(), 0);
    }
    return 1;
}

int32_t OnlineLadderDialogProc(CDialog* dialog, uint32_t message, int32_t wparam, int32_t lparam)
{
    if (!dialog)
        return 1;
    switch (message) {
    case kMsgInit:
        Ladder().open = true;
        LadderKeep(dialog);
        // Every column but the player's name is right-aligned.
        for (const int32_t id : kLadderColumns)
            if (id != kLadderPlayerColumn)
                if (auto* list = dynamic_cast<CListBox*>(dialog->GetItem(id)))
                    list->SetRightAligned(1);
        LadderFill(dialog, Ladder().text);
        return 1;
    case kMsgCommand:
        // Any command closes the dialog. The reference goes first, so OnlineShowLadder no longer
        // treats this dialog as one to refill while it is ending.
        LadderKeep(nullptr);
        dialog->EndDialog(-1);
        return 1;
    case kMsgEnded:
        Ladder().open = false;
        Ladder().kind = 0;
        // Already null after a command; this call covers an end that came another way.
        LadderKeep(nullptr);
        OnlineDialogEnded();
        return 1;
    case kMsgSelectionChanged:
    case kMsgScrollFinal: {
        auto* from = dynamic_cast<CListBox*>(dialog->GetItem(wparam));
        bool column = false;
        for (const int32_t id : kLadderColumns)
            column = column || id == wparam;
        // Only the eight ladder columns are mirrored. Messages of other controls go to the default
        // procedure.
        if (!from || !column)
            break;
        const bool select = message == kMsgSelectionChanged;
        // A disabled list counts as having no selection, so -1 is what gets copied to the other
        // columns.
        const int32_t row = select ? (from->GetState() & kControlDisabled ? -1 : from->GetCurSel()) : from->GetTopIndex();
        for (int32_t i = 0; i < 8; ++i)
            if (CListBox* list = LadderColumn(dialog, i)) {
                // A column is set only when it differs. If setting one raises the same message
                // again, the columns already in step are left alone and the exchange comes to an
                // end.
                if (select) {
                    if (list->GetCurSel() != row)
                        list->SetCurSel(row);
                } else if (list->GetTopIndex() != row) {
                    list->SetTopIndex(row);
                }
            }
        return 1;
    }
    default:
        break;
    }
    return CDialog::DefaultProc(dialog, message, wparam, lparam);
}

int32_t OnlineShowLadder(const std::string& text, int32_t kind)
{
    if (Ladder().open && Ladder().dialog) {
        CListBox* columns[8];
        for (int32_t i = 0; i < 8; ++i)
            columns[i] = LadderColumn(Ladder().dialog, i);
        OnlineFillStatisticTable(Ladder().dialog->GetItem(kLadderTitle), columns, kind, &text);
        return 1;
    }
    // Kind and text must be stored before the dialog runs, because the fill on opening takes both
    // from the shared state.
    Ladder().kind = kind;
    Ladder().text = text;
    OnlineRunDialog(kOnlineLadderDialogId, OnlineLadderDialogProc);
    return 1;
}

// The pointer is not counted for the caller, and it is null once the dialog has dropped its
// reference.
CDialog* OnlineLadderDialog()
{
    return Ladder().open ? Ladder().dialog : nullptr;
}
