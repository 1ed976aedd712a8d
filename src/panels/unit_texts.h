// The texts the interface panel writes about the shown object: the value lines of a unit or a platoon, the
// transporter's status and the tool-tip keys of the side panel's tabs. Every format is a translated text checked
// against its arguments (panels/format_text.h).
#pragma once
#include "foundation/string.h"

#include <cstdint>

class CCommandList;
class CGameObject;
class COrder;

constexpr int32_t kUnitLines = 6;

// The name shown for an object: a platoon's own name; for a construction site the name of the type it builds;
// a unit with a script of its own its own name; else the translated type name. Empty for an invalid type or a
// key without translation.
CString GetObjectName(CGameObject* object);
// "translate" and the type's name, translated; empty for an invalid type or a missing translation.
CString TranslatedTypeName(int32_t typeId);

// The values of a unit; -1 where it has none.
struct UnitValues
{
    int32_t disabled = 0; // 2 completely, 1 disabled, 0 not
    int32_t hitPoints = 0;
    int32_t shield = 0;
    int32_t maxShield = 0;
    int32_t armour = 0;
    int32_t damage = -1;
    int32_t range = -1;
    int32_t ammunition = -1;
    int32_t resources = -1; // the resource total of a harvester's field
    bool operator==(const UnitValues&) const = default;
};

struct PlatoonValues
{
    int32_t count = 0;
    int32_t hitPoints = 0;
    int32_t maxHitPoints = 0; // compared for changes, not shown
    int32_t damage = -1;
    bool operator==(const PlatoonValues&) const = default;
};

// The values of a unit: hit points and shield as 16 bits, damage and range of its weapons, ammunition when it
// carries any, and for a harvester with a chosen cell the resources of that cell's field.
UnitValues GatherUnitValues(CGameObject* object);
// The totals of a platoon's units; the damage sums only units that have one.
PlatoonValues GatherPlatoonValues(CGameObject* platoon);

// One line of an order list: the command's name (its group label first) and the order's target or points,
// shown relative to the world's corner (ox, oy). An order the program does not know shows the default text.
CString FormatOrderLine(const COrder& order, const CCommandList* commands, int32_t ox, int32_t oy);

// Fills the lines from the top; a foreign unit shows at most the disabled line, hit points and shield.
void WriteUnitLines(const UnitValues& values, bool own, CString (&lines)[kUnitLines]);
void WritePlatoonLines(const PlatoonValues& values, CString (&lines)[kUnitLines]);
// A resource total in money: whole containers (rounded up) times the money a container brings.
int32_t ResourceMoney(int32_t total);
// State 3 and 5 waiting, 4 unloading; the long keys in a wide page.
CString TransporterText(int32_t state, int32_t aboard, int32_t capacity, int32_t money, bool wide);
// The tool-tip key of a side panel tab by its page's window kind.
const char* TabTipKey(int32_t kind);
