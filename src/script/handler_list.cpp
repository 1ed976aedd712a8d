/*
 * Expands a compact table of handler runs into one record per handler number. Build walks the rows
 * from top to bottom and each run from its first number to its last, so the order of the table is
 * the order of the result; nothing sorts it or looks for gaps or duplicates, and a new row must go
 * in its right place. The list is built on the first call of ScriptHandlerRecords and shared by
 * all later ones.
 */
#include "script/handler_list.h"

namespace {

using enum EScriptTypeId;

// A run of handlers with one signature. A name ending in '#' takes the handler's place in the run (0 to 9), one
// ending in '%' its number; a run of one keeps its name.
struct SRun
{
    // The type that introduces the handlers. Derived types do not repeat them but number on from
    // there: Global has events 0 and 1, so the own events of Commandable, Campaign, Player and
    // Mission start at 2.
    EScriptTypeId owner;
    // Events and functions are counted apart, so one number can occur in both: Mission's event 4
    // is SetupOption0 and its function 4 is Timer4.
    bool function;
    // Both ends belong to the run: 18 to 21 makes four handlers, and a single handler has first
    // equal to last.
    uint16_t first;
    uint16_t last;
    // Must not be empty, because Build looks at the last character.
    const char* name;
    // One letter per argument, the same for the whole run; an empty text means no arguments.
    const char* args;
    char result;
};

// clang-format off
const SRun kRuns[] = {
    {Global, false, 0, 0, "Destroy", "", 'v'},
    {Global, false, 1, 1, "Serialize", "", 'v'},

    {Commandable, false, 2, 2, "Unused2", "", 'i'},
    {Commandable, false, 3, 3, "Attached", "", 'i'},
    {Commandable, false, 4, 4, "Detached", "", 'i'},
    {Commandable, false, 5, 5, "Stop", "", 'i'},
    {Commandable, false, 6, 6, "Land", "", 'i'},
    {Commandable, false, 7, 7, "Move", "iii", 'i'},
    {Commandable, false, 8, 8, "Attack", "o", 'i'},
    {Commandable, false, 9, 9, "AttackOnPoint", "iii", 'i'},
    {Commandable, false, 10, 10, "Escort", "o", 'i'},
    {Commandable, false, 11, 11, "HoldPosition", "", 'i'},
    {Commandable, false, 12, 12, "Patrol", "iii", 'i'},
    {Commandable, false, 13, 13, "SetHarvestPoint", "iii", 'i'},
    {Commandable, false, 14, 14, "Repair", "o", 'i'},
    {Commandable, false, 15, 15, "Convert", "o", 'i'},
    {Commandable, false, 16, 16, "Repaint", "o", 'i'},
    {Commandable, false, 17, 17, "Upgrade", "o", 'i'},
    {Commandable, false, 18, 21, "Order%", "i", 'i'},
    {Commandable, false, 22, 22, "SetContainerSource", "o", 'i'},
    {Commandable, false, 23, 23, "GetSingleContainer", "o", 'i'},
    {Commandable, false, 24, 24, "SetContainerDestination", "o", 'i'},
    {Commandable, false, 25, 25, "Enter", "o", 'i'},
    {Commandable, false, 26, 26, "SendSupplyRequest", "", 'i'},
    {Commandable, false, 27, 27, "FlyForSupply", "", 'i'},
    {Commandable, false, 28, 28, "Order28", "iiiii", 'i'},
    {Commandable, false, 29, 40, "Order%", "iiiiii", 'i'},
    {Commandable, false, 41, 41, "SetTransporterSupplyCenter", "o", 'i'},
    {Commandable, false, 42, 42, "MoveToSupplyCenterForLoading", "", 'i'},
    {Commandable, false, 43, 43, "Order43", "", 'i'},
    {Commandable, false, 44, 46, "Order%", "i", 'i'},
    {Commandable, false, 47, 47, "Order47", "", 'i'},
    {Commandable, false, 48, 49, "Order%", "o", 'i'},
    {Commandable, false, 50, 51, "Order%", "", 'i'},
    {Commandable, false, 52, 61, "UserNoParam#", "", 'i'},
    {Commandable, false, 62, 71, "Order%", "i", 'i'},
    {Commandable, false, 72, 81, "UserObject#", "o", 'i'},
    {Commandable, false, 82, 91, "UserPoint#", "iii", 'i'},
    {Commandable, false, 92, 101, "UserLine#", "iiiiii", 'i'},
    {Commandable, false, 102, 111, "UserDoubleLine#", "iiiiii", 'i'},
    {Commandable, false, 112, 121, "UserArea#", "iiiiii", 'i'},
    {Commandable, false, 122, 124, "Order%", "", 'i'},

    {Object, true, 0, 0, "Hit", "", 'i'},
    {Object, true, 1, 1, "AmmoHalf", "i", 'i'},
    {Object, true, 2, 2, "AmmoLow", "i", 'i'},
    {Object, true, 3, 3, "TargetFound", "io", 'i'},
    {Object, true, 4, 4, "TargetDropped", "ii", 'i'},
    {Object, true, 5, 5, "ClassWork", "i", 'i'},
    {Object, true, 6, 6, "Placed", "", 'i'},
    {Object, true, 7, 7, "OwnerChanged", "", 'i'},
    {Object, true, 8, 8, "ClassWork8", "", 'i'},

    {Campaign, false, 2, 2, "Unused2", "", 'i'},
    {Campaign, true, 0, 0, "StartMission", "i", 'v'},
    {Campaign, true, 1, 1, "MissionEnded", "ii", 'v'},
    {Campaign, true, 2, 2, "Notify", "iii", 'v'},
    {Campaign, true, 3, 10, "Timer#", "", 'v'},
    {Campaign, true, 11, 18, "Call#", "iiii", 'i'},

    {Player, false, 2, 2, "Unused2", "", 'i'},

    {Mission, false, 2, 2, "SetupCreated", "", 'i'},
    {Mission, false, 3, 3, "Unused3", "", 'i'},
    {Mission, false, 4, 9, "SetupOption#", "i", 'i'},
    {Mission, true, 0, 7, "Timer#", "", 'v'},
    {Mission, true, 8, 8, "SetupQuery", "", 'i'},
    {Mission, true, 9, 9, "SetupEnabled", "", 'i'},
    {Mission, true, 10, 10, "Artefact", "ip", 'i'},
    {Mission, true, 11, 11, "ComputerPlayer11", "o", 'i'},
    {Mission, true, 12, 12, "ComputerPlayer12", "o", 'i'},
    {Mission, true, 13, 13, "MissionEnded", "", 'i'},
    {Mission, true, 14, 21, "Call#", "iiii", 'i'},
};
// clang-format on

std::vector<SScriptHandlerRecord> Build()
{
    std::vector<SScriptHandlerRecord> out;
    for (const SRun& run : kRuns) {
        // The counter is wider than the 16-bit bounds, so it can step past any value of last and
        // end the loop.
        for (uint32_t number = run.first; number <= run.last; ++number) {
            std::string name = run.name;
            const char tail = name.back();
            if (tail == '#' || tail == '%') {
                name.pop_back();
                // Campaign's "Timer#" runs from 3 to 10, so number 3 becomes Timer0 and number 10
                // Timer7, matching the names of Mission's timers at 0 to 7. "Order%" at 18 stays
                // Order18.
                name += std::to_string(tail == '#' ? number - run.first : number);
            }
            // The record carries the full number even where the name shows only the place in the
            // run.
            out.push_back({run.owner, run.function, number, name, run.args, run.result});
        }
    }
    return out;
}

} // namespace

const std::vector<SScriptHandlerRecord>& ScriptHandlerRecords()
{
    // Initialised once, even when several threads make the first call, and the returned reference
    // stays valid until static objects are destroyed at exit.
    static const std::vector<SScriptHandlerRecord> records = Build();
    return records;
}
