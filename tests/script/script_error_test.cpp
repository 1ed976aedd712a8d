// Error reports of natives: one console line each, in the exact format of its argument shape.
#include "fixtures/script_fixture.h"

#include "scene/text_console.h"
#include "script/script_error.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace script_error_test {

// Runs each reporter on a console that already holds an unfinished line, then compares the rows,
// the wrap and the returned number.
TEST(ScriptError, EveryShapePrintsItsExactLine)
{
    struct SCase
    {
        std::function<int32_t()> report;
        std::string line;
    };
    // Object ids print as eight upper-case hex digits with leading zeros, plain numbers as signed
    // decimals, texts in single quotes, and a null text as '(null)'. The GiveAllUnitsTo line shows
    // only the id 00500001; the numbers 7, 8 and 9 passed with it do not appear.
    const SCase cases[] = {
        {[] { return ScriptError("GetHP", 0); }, "Error in script -> (00000000)->GetHP()"},
        {[] { return ScriptErrorI("AddMoney", 0, 500); }, "Error in script -> (00000000)->AddMoney(500)"},
        {[] { return ScriptErrorII("SetTimer", 0x00100001, 3, -1); }, "Error in script -> (00100001)->SetTimer(3,-1)"},
        {[] { return ScriptErrorIII("CommandMove", 0xABCDEF12, 10, 20, 1); },
         "Error in script -> (ABCDEF12)->CommandMove(10,20,1)"},
        {[] { return ScriptErrorI5("ShowArea", 0, 1, 2, 3, 4, 5); },
         "Error in script -> (00000000)->ShowArea(1,2,3,4,5)"},
        {[] { return ScriptErrorI6("CommandUserArea0", 0, 1, 2, 3, 4, 5, 6); },
         "Error in script -> (00000000)->CommandUserArea0(1,2,3,4,5,6)"},
        {[] { return ScriptErrorI7("Rain", 0, 1, 2, 3, 4, 5, 6, 7); },
         "Error in script -> (00000000)->Rain(1,2,3,4,5,6,7)"},
        {[] { return ScriptErrorI8("MeteorRain", 0, 1, 2, 3, 4, 5, 6, 7, 8); },
         "Error in script -> (00000000)->MeteorRain(1,2,3,4,5,6,7,8)"},
        {[] { return ScriptErrorI9("Storm", 0, 1, 2, 3, 4, 5, 6, 7, 8, -9); },
         "Error in script -> (00000000)->Storm(1,2,3,4,5,6,7,8,-9)"},
        {[] { return ScriptErrorS("AddBriefing", 0, "page"); }, "Error in script -> (00000000)->AddBriefing('page')"},
        {[] { return ScriptErrorS("SetName", 0, nullptr); }, "Error in script -> (00000000)->SetName('(null)')"},
        {[] { return ScriptErrorIS("RegisterGoal", 0, 2, "goal"); },
         "Error in script -> (00000000)->RegisterGoal(2,'goal')"},
        {[] { return ScriptErrorSI("EnableResearch", 0, "laser", 1); },
         "Error in script -> (00000000)->EnableResearch('laser',1)"},
        {[] { return ScriptErrorSI5("CreateArtefact", 0, "box", 1, 2, 3, 4, 5); },
         "Error in script -> (00000000)->CreateArtefact('box',1,2,3,4,5)"},
        {[] { return ScriptErrorP("ChangePlayer", 0, 0x00200003); },
         "Error in script -> (00000000)->ChangePlayer(00200003)"},
        {[] { return ScriptErrorPP("GiveTo", 0x00300001, 0, 0x00400002); },
         "Error in script -> (00300001)->GiveTo(00000000,00400002)"},
        {[] { return ScriptErrorPIII("GiveAllUnitsTo", 0, 0x00500001, 7, 8, 9); },
         "Error in script -> (00000000)->GiveAllUnitsTo(00500001)"},
    };
    for (const SCase& c : cases) {
        // Rows are checked by index, so output left from the preceding case would shift them.
        ClearTextConsole();
        // Leaves the cursor in mid-row, so the text is found in lines[1] only if the report brings
        // its own newline.
        DisplayPrintf("before");
        const int32_t result = c.report();
        const std::vector<std::string> lines = GetTextConsoleLines();
        EXPECT_EQ(lines[0], "before") << "a report starts a new line";
        EXPECT_EQ(lines[1], c.line.substr(0, kTextConsoleColumns));
        // A text wider than the console goes on in the next row. The whole rest is expected there,
        // so a new case must fit in two rows.
        if (c.line.size() > size_t(kTextConsoleColumns)) {
            EXPECT_EQ(lines[2], c.line.substr(kTextConsoleColumns));
        }
        // The row of "before" counts in full although it fills only six columns. The GetHP line
        // has 38 characters, so its result is kTextConsoleColumns + 38.
        EXPECT_EQ(result, static_cast<int32_t>(kTextConsoleColumns + c.line.size())) << "the print's result";
    }
}

TEST(ScriptError, LongTextsAreCutAtTheConsoleBuffer)
{
    ClearTextConsole();
    const std::string text(400, 'x');
    ScriptErrorS("SetName", 0, text.c_str());
    std::string shown;
    // Joining the rows makes the count independent of where the console wraps.
    for (const std::string& line : GetTextConsoleLines())
        shown += line;
    // The part up to the opening quote takes 40 characters, so 214 of the 400 x remain and the
    // closing quote and bracket are lost.
    EXPECT_EQ(shown.size(), 254u) << "255 characters, the first a newline";
}

} // namespace
