/*
 * Turns lines of text into map objects, and a live map object back into such a line. Three
 * generations of the format are read: a parser fills an ObjectLine, giving out nothing unless the
 * whole line was accepted, and a creator checks cells and player, finds the type by name, builds a
 * unit design and moves the new object to its cell. Creators answer an object only when it ended
 * up registered on the map, and the pointer they return carries no reference for the caller.
 * Generation-3 coordinates are relative to the current world's origin, those of the older two are
 * used as absolute cells. The writer produces the generation-3 layout, so its field order must
 * stay in step with that parser.
 */
#include "objects/object_lines.h"

#include "buildings/building_services.h"
#include "objectclasses/passive_services.h"
#include "objects/active_services.h"
#include "objects/interface_services.h"
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_types.h"
#include "objects/unit_design.h"
#include "players/player.h"
#include "shell/session_services.h"
#include "shell/session_tables.h"
#include "world/world.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Record words read here.
constexpr int kDefaultShieldWord = 26; // the type's default shield generator entry
// Compared with the electronics value after it is scaled to 1024 parts, not with the percentage in
// the line.
constexpr int kElectronicsLimitWord = 18;
constexpr int kObjectLinesBuildingKindWord = 31;
constexpr int kBuiltInEquipmentWord = 35; // 35, 37, 39, 41: built-in equipment of places 1 to 4
constexpr int kObjectLinesPassiveFlagsWord = 21;     // bit 8: a bridge

// Objects of this kind and of the next one get no line from WriteObjectLine.
constexpr uint32_t kKindFlying = 0x401;
constexpr uint32_t kKindNotWritten = 0x80101;
// Refused together with active types when a generation-3 line is read with refuseActive.
constexpr uint32_t kObjectLinesKindCellWatcher = 0x801;
// Upper bound for the kills a line may give; larger numbers are cut to it, not rejected.
constexpr int kMaxKills = 1020;

// A scanf-like reader for the line formats, bounded: "%d" takes an optionally signed decimal that fits 32 bits,
// "%s" a run of at most kMaxLineName characters that are not white space; white space in the format skips any
// white space of the text; every other character must match itself. The result is the number of conversions
// made before the first mismatch, as sscanf counts them.
struct ScanOut
{
    // The constructors are implicit so that a braced list can mix numbers and strings. Just one of
    // the two pointers is set, and Scan picks it by the format letter, so the targets must stand
    // in the order and of the type the format asks for.
    ScanOut(int32_t* value) : number(value) {}
    ScanOut(std::string* value) : text(value) {}
    int32_t* number = nullptr;
    std::string* text = nullptr;
};

// Takes any char value, whereas the library's isspace is undefined for negative ones.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Walks format and text side by side. Targets converted before a mismatch keep their new values,
// so a caller that tries a second format has to start from a fresh ObjectLine. For "%d, %d" the
// text "10, 20" gives 2, while "10 , 20" gives 1, because the comma must directly follow the
// number.
int Scan(const char* text, const char* format, const std::vector<ScanOut>& outs)
{
    auto out = outs.begin();
    int count = 0;
    const char* p = text;
    for (const char* f = format; *f; ++f) {
        if (IsSpace(*f)) {
            while (IsSpace(*p))
                ++p;
            continue;
        }
        if (*f != '%') {
            if (*p != *f)
                return count;
            ++p;
            continue;
        }
        ++f;
        if (out == outs.end())
            return count;
        // Both conversions skip leading white space, as sscanf does, so "10,20" and "10,   20"
        // read alike.
        while (IsSpace(*p))
            ++p;
        if (*f == 'd') {
            const char* q = p;
            bool negative = false;
            if (*q == '+' || *q == '-')
                negative = *q++ == '-';
            int64_t value = 0;
            int digits = 0;
            while (*q >= '0' && *q <= '9') {
                value = value * 10 + (*q++ - '0');
                // Ten digits are enough for a 32-bit number and cannot overflow the 64-bit sum. An
                // eleventh ends the scan, even when the leading digits are zeros.
                if (++digits > 10)
                    return count;
            }
            if (digits == 0)
                return count;
            value = negative ? -value : value;
            // Checked after the sign is applied, so -2147483648 is accepted while 2147483648 is
            // not.
            if (value < INT32_MIN || value > INT32_MAX)
                return count;
            *out->number = int32_t(value);
            p = q;
        } else if (*f == 's') {
            const char* q = p;
            while (*q && !IsSpace(*q))
                ++q;
            // A name that is too long ends the scan uncounted instead of being cut, since a
            // shortened name could match another type.
            if (q == p || q - p > kMaxLineName)
                return count;
            out->text->assign(p, size_t(q - p));
            p = q;
        } else {
            return count;
        }
        ++out;
        ++count;
    }
    return count;
}

// The numbers of a line's format, then its type and up to four equipment names after " # ".
int ScanObject(const char* text, const char* numbers, ObjectLine& line, std::initializer_list<int32_t*> values)
{
    // The order must follow the format: the numbers, the type, then the equipment. The equipment
    // is optional because callers only demand the numbers and the type: "10, 20, 64 T" counts 4
    // under three numbers, and stops at the absent '#'.
    std::vector<ScanOut> outs(values.begin(), values.end());
    outs.push_back(&line.type);
    for (std::string& name : line.equipment)
        outs.push_back(&name);
    return Scan(text, (std::string(numbers) + " %s # %s %s %s %s").c_str(), outs);
}

int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : value;
}

bool IsCell(int32_t value)
{
    return value >= 0 && value < 256;
}

// 0 for an absent record, so the kind tests on the result need no null check of their own.
uint32_t ClassOf(const CRecordField* record)
{
    return record ? uint32_t(record->Word(0)) : 0;
}

const char* TypeName(int32_t typeId)
{
    const CRecordField* record = ParDatabase().GetRecord(typeId);
    return record && record->HasName() ? record->GetName() : nullptr;
}

// The current world, its index in the session's table and its origin.
struct CurrentWorld
{
    CWorld* world = nullptr;
    int32_t index = -1;
    int32_t left = 0;
    int32_t top = 0;
};

// Without a current world all fields keep their defaults: index -1 and origin 0, 0. The index also
// stays -1 when the world is in none of the four session slots, and LineOwner then finds no owner.
CurrentWorld GetCurrentWorld()
{
    CurrentWorld current;
    SessionTables& session = GetSessionTables();
    current.world = session.currentWorld;
    if (!current.world)
        return current;
    for (int i = 0; i < 4; ++i)
        if (session.worlds[i] == current.world)
            current.index = i;
    current.left = current.world->left;
    current.top = current.world->top;
    return current;
}

// The layer of generation-1 and generation-2 lines: the surface while the current view record shows it, else
// the tunnel level.
int32_t ViewLayer()
{
    return GetInterfaceServices().GetViewLayer() == 0 ? 0 : 1;
}

// -1 stands for no default, both when the record is too short to hold the word and when the word
// is negative.
int32_t DefaultShield(const CRecordField& record)
{
    const int32_t shield = record.FieldCount() > kDefaultShieldWord ? record.Word(kDefaultShieldWord) : -1;
    return shield < 0 ? -1 : shield;
}

// Only building types can have built-in equipment. The length test comes before the read because
// records may be too short for the later places: place 3 reads word 41. A word of -1 means the
// place is free.
bool HasBuiltInEquipment(const CRecordField& record, int place)
{
    const int word = kBuiltInEquipmentWord + 2 * place;
    return IsKindOf(ClassOf(&record), kKindBuilding) && record.FieldCount() > word && record.Word(word) != -1;
}

// The common equipment parsing of all generations.
void ParseEquipment(const ObjectLine& line, const CRecordField& record, CUnitDesign& design)
{
    const CParDatabase& db = ParDatabase();
    // The position of a name decides its place. A name that cannot be resolved ends the parsing,
    // but the places filled before it stay in the design and the object is still made.
    for (int place = 0; place < 4; ++place) {
        const std::string& name = line.equipment[place];
        if (name.empty())
            continue;
        const bool builtIn = HasBuiltInEquipment(record, place);
        const size_t at = name.find('@');
        if (at != std::string::npos) {
            // A plain name on a built-in place is passed over and the next one is read; a name
            // with '@' on such a place ends the parsing.
            if (builtIn)
                return;
            const int32_t equipment = db.FindId(name.substr(0, at).c_str());
            const int32_t sub = db.FindId(name.substr(at + 1).c_str());
            // Both halves must be known before either is stored, so "A@B" with an unknown B leaves
            // the place untouched.
            if (equipment == -1 || sub == -1)
                return;
            design.places[place].equipment = equipment;
            design.places[place].subEquipment = sub;
        } else {
            if (builtIn)
                continue;
            const int32_t equipment = db.FindId(name.c_str());
            if (equipment == -1)
                return;
            design.places[place].equipment = equipment;
        }
    }
}

// Takes over the caller's reference: it passes on with the result, or is released here when the
// object is not a map object. None goes through as none.
CMapObject* AsMapObject(CGameObject* object)
{
    CMapObject* map = dynamic_cast<CMapObject*>(object);
    if (object && !map)
        object->Release();
    return map;
}

// The design of a line (the type as chassis, the type's default shield entry or, with takeLineShield, the line's
// for an active type that has a default, the equipment), made into the object for the owner.
CMapObject* CreateFromDesignLine(const ObjectLine& line, int32_t typeId, const CRecordField& record,
                                 bool takeLineShield, CWorldPlayer* owner)
{
    CUnitDesign design;
    design.chassis = typeId;
    design.shieldGenerator = DefaultShield(record);
    // The line's shield replaces the type's default only where there is one, so a line cannot give
    // a shield generator to a type without it. A shield of -1 in the line takes the default away.
    if (takeLineShield && IsKindOf(ClassOf(&record), kKindActive) && design.shieldGenerator >= 0)
        design.shieldGenerator = line.shield;
    ParseEquipment(line, record, design);
    return AsMapObject(CreateObjectFromDesign(design, owner));
}

// Hands back the object when it got registered on the map (the creator's reference released, the map holds
// it); releases it and answers none otherwise.
CMapObject* KeepWhenRegistered(CMapObject* object)
{
    // The flag has to be read before the release, which may destroy an object the map did not
    // take.
    const bool registered = (object->flags & kGameObjectOnMap) != 0;
    object->Release();
    return registered ? object : nullptr;
}

// Step 8 of generation 2 (and 7 of generation 3): the line's condition.
void ApplyCondition(CMapObject& object, const ObjectLine& line)
{
    const uint32_t classId = object.GetClassId();
    if (IsKindOf(classId, kKindActive)) {
        // The percentage applies to the points the object has now, so this must run once, on a
        // fresh object. The product is formed in 32 bits before the division: 150 points at 50
        // give 7500 / 100 = 75.
        object.SetHitPoints(int16_t(int32_t(object.GetHP()) * line.hp / 100));
        SetActiveKills(object, line.kills);
        // Scales percent to 1024 parts, rounding down: 50 becomes 512, 33 becomes 337 and 100
        // becomes 1024.
        const int32_t electronics = line.electronics * 1024 / 100;
        SetActiveElectronics(object, electronics);
        // An object whose electronics already exceed its type's limit starts out suspended.
        const CRecordField* record = object.GetTypeRecord();
        if (record && electronics > record->Word(kElectronicsLimitWord))
            SuspendActive(object);
    } else if (IsKindOf(classId, kKindPassive)) {
        object.SetHitPoints(int16_t(int32_t(object.GetHP()) * line.hp / 100));
    }
}

// Out-of-range values are pulled to the nearest bound and do not make the line fail. The -1 the
// writer puts for unknown kills thus reads back as 0, while a shield of -1 survives.
void ClampCondition(ObjectLine& line)
{
    line.hp = Clamp(line.hp, 0, 100);
    line.kills = Clamp(line.kills, 0, kMaxKills);
    line.electronics = Clamp(line.electronics, 0, 100);
    line.shield = Clamp(line.shield, -1, 2);
}

// A bridge piece of a passive type placed on its cell.
CMapObject* CreateBridge(int32_t typeId, const ObjectLine& line, int32_t x, int32_t y)
{
    // The record test also covers a generation-3 bridge whose type name was not found. Bridges
    // have no owner and skip the design and the condition.
    const CRecordField* record = ParDatabase().GetRecord(typeId);
    if (!record || !IsKindOf(ClassOf(record), kKindPassive) || !IsCell(x) || !IsCell(y))
        return nullptr;
    CMapObject* bridge = AsMapObject(CreateObjectOfType(typeId, nullptr, true));
    if (!bridge)
        return nullptr;
    // The direction is kept modulo 256 by the cast, so -64 becomes 192.
    PlaceBridgeOnCell(*bridge, x, y, uint8_t(line.direction), line.height, line.variation);
    return KeepWhenRegistered(bridge);
}

CMapObject* BuildingAt(int32_t x, int32_t y, int32_t layer, int32_t kind)
{
    // A building that is found comes with a reference the caller must release. An object of
    // another class or kind is released here and reported as none.
    CMapObject* found = nullptr;
    GetObjectAtCell(x, y, layer, found);
    if (found && (!IsKindOf(found->GetClassId(), kKindBuilding) || GetCurrentBuildingKind(*found) != kind)) {
        found->Release();
        found = nullptr;
    }
    return found;
}

// The owner's part on the current world of a generation-2 or -3 line's player; none when it cannot be had.
CWorldPlayer* LineOwner(int32_t number, const CurrentWorld& current, bool create)
{
    // The number indexes the player table unchecked; both callers refuse anything outside 0 to 15
    // first.
    SessionTables& session = GetSessionTables();
    CPlayer* player = session.players[number];
    // Only generation-2 lines create a missing player. The second argument cycles through 1 to 3
    // by number: player 4 gets 4 % 3 + 1 = 2, player 5 gets 3.
    if (!player && create)
        player = CreatePlayer(number, number % 3 + 1, 16, 0, 0, nullptr);
    if (!player || current.index < 0)
        return nullptr;
    return player->GetWorldPlayer(current.index);
}

void AppendLinkCell(std::string& text, CGameObject* building, int32_t originX, int32_t originY)
{
    char numbers[32];
    // Both flags are required, so a building that is in play but off the map, or the reverse, is
    // written as -1, -1 like a missing one.
    const bool placed = building && (building->flags & (kGameObjectInPlay | kGameObjectOnMap)) ==
                                        (kGameObjectInPlay | kGameObjectOnMap);
    if (placed)
        std::snprintf(numbers, sizeof numbers, ", %i, %i", building->GetCellX() - originX,
                      building->GetCellY() - originY);
    else
        std::snprintf(numbers, sizeof numbers, ", %i, %i", -1, -1);
    text += numbers;
}

} // namespace

bool ParseObjectLineV1(const char* line, ObjectLine& out)
{
    if (!line)
        return false;
    ObjectLine parsed;
    // Three numbers and the type make 4 conversions. The shorter form without a direction needs 3,
    // and the reset before it keeps values of the failed attempt out of the result.
    if (ScanObject(line, "%d, %d, %d", parsed, {&parsed.x, &parsed.y, &parsed.direction}) < 4) {
        parsed = ObjectLine();
        if (ScanObject(line, "%d, %d", parsed, {&parsed.x, &parsed.y}) < 3)
            return false;
    }
    out = parsed;
    return true;
}

bool ParseObjectLineWithPlayer(const char* line, ObjectLine& out)
{
    if (!line)
        return false;
    ObjectLine parsed;
    // Works like the generation-1 parser with a player number after the cell; the direction may
    // again be left out, which lowers the needed count from 5 to 4.
    if (ScanObject(line, "%d, %d, %d, %d", parsed, {&parsed.x, &parsed.y, &parsed.player, &parsed.direction}) < 5) {
        parsed = ObjectLine();
        if (ScanObject(line, "%d, %d, %d", parsed, {&parsed.x, &parsed.y, &parsed.player}) < 4)
            return false;
    }
    out = parsed;
    return true;
}

// Fills a design without creating anything. The chassis is set even when the type has no record;
// the shield is the type's default, and the line's own shield is not looked at.
void FillLineDesign(const ObjectLine& line, int32_t typeId, CUnitDesign& design)
{
    const CRecordField* record = ParDatabase().GetRecord(typeId);
    design.chassis = typeId;
    if (!record)
        return;
    design.shieldGenerator = DefaultShield(*record);
    ParseEquipment(line, *record, design);
}

bool ParseObjectLineV2(const char* line, ObjectLine& out)
{
    if (!line)
        return false;
    ObjectLine parsed;
    // The prefix alone selects the bridge form, so a line starting with "bridge" that fails its
    // six conversions is rejected and never tried as an ordinary object.
    if (std::strncmp(line, "bridge", 6) == 0) {
        parsed.bridge = true;
        if (Scan(line, "bridge %d, %d, %d, %d, %d, %d",
                 {&parsed.bridgeTypeId, &parsed.x, &parsed.y, &parsed.direction, &parsed.height, &parsed.variation}) <
            6)
            return false;
    } else if (ScanObject(line, "%d, %d, %d, %d, %d, %d, %d, %d", parsed,
                          {&parsed.x, &parsed.y, &parsed.direction, &parsed.player, &parsed.hp, &parsed.kills,
                           &parsed.electronics, &parsed.shield}) < 9) {
        return false;
    }
    out = parsed;
    return true;
}

bool ParseObjectLineV3(const char* line, ObjectLine& out)
{
    if (!line)
        return false;
    ObjectLine parsed;
    if (std::strncmp(line, "bridge", 6) == 0) {
        parsed.bridge = true;
        // Unlike generation 2, which gives a numeric type id, the bridge is named here, and the
        // name goes into the ordinary type field.
        if (Scan(line, "bridge %s %d, %d, %d, %d, %d",
                 {&parsed.type, &parsed.x, &parsed.y, &parsed.direction, &parsed.height, &parsed.variation}) < 6)
            return false;
        out = parsed;
        return true;
    }
    const char* nine = "%d, %d, %d, %d, %d, %d, %d, %d, %d";
    int32_t* l = parsed.links;
    // Thirteen numbers and the type make 14. A line without link cells stops after its ninth
    // number, where a comma is expected, and is read again with nine numbers and a needed count of
    // 10.
    if (ScanObject(line, (std::string(nine) + ", %d, %d, %d, %d").c_str(), parsed,
                   {&parsed.x, &parsed.y, &parsed.layer, &parsed.direction, &parsed.player, &parsed.hp, &parsed.kills,
                    &parsed.electronics, &parsed.shield, &l[0], &l[1], &l[2], &l[3]}) < 14) {
        parsed = ObjectLine();
        if (ScanObject(line, nine, parsed,
                       {&parsed.x, &parsed.y, &parsed.layer, &parsed.direction, &parsed.player, &parsed.hp,
                        &parsed.kills, &parsed.electronics, &parsed.shield}) < 10)
            return false;
    }
    out = parsed;
    return true;
}

CMapObject* CreateObjectFromLineV1(const char* text)
{
    ObjectLine line;
    if (!ParseObjectLineV1(text, line) || !IsCell(line.x) || !IsCell(line.y))
        return nullptr;
    CParDatabase& db = ParDatabase();
    const int32_t typeId = db.FindId(line.type.c_str());
    const CRecordField* record = db.GetRecord(typeId);
    if (!record)
        return nullptr;
    const CRecordClass* recordClass = db.GetRecordClass(typeId);
    // Generation-1 lines carry no player, so types whose record class has a side go to the current
    // player and the rest get no owner.
    CWorldPlayer* owner = recordClass && recordClass->side != 0 ? GetInterfaceServices().GetCurrentPlayer() : nullptr;
    CMapObject* object = CreateFromDesignLine(line, typeId, *record, false, owner);
    if (!object)
        return nullptr;
    object->SetVisibilityMask(0xFFFF);
    object->MoveToCell(line.x, line.y, ViewLayer(), uint8_t(line.direction), 1);
    return KeepWhenRegistered(object);
}

CMapObject* CreateObjectFromLineV2(const char* text)
{
    ObjectLine line;
    if (!ParseObjectLineV2(text, line) || !IsCell(line.x) || !IsCell(line.y))
        return nullptr;
    if (line.bridge)
        return CreateBridge(line.bridgeTypeId, line, line.x, line.y);
    ClampCondition(line);
    if (line.player < 0 || line.player > 15)
        return nullptr;
    CParDatabase& db = ParDatabase();
    int32_t typeId = db.FindId(line.type.c_str());
    const CRecordField* record = db.GetRecord(typeId);
    if (!record)
        return nullptr;
    const int32_t layer = ViewLayer();
    // Tunnel entrances come in pairs: entry 1 of their section below, entry 0 on the surface.
    const bool tunnelEntrance = IsKindOf(ClassOf(record), kKindBuilding) && record->Word(kObjectLinesBuildingKindWord) == 25;
    if (tunnelEntrance) {
        // Keeps the section in the upper 16 bits and picks the entry by layer: 0x00030000 becomes
        // 0x00030001 on layer 1, and either entry becomes 0x00030000 on layer 0. The record must
        // be fetched again, since everything below uses the new type.
        typeId = int32_t(uint32_t(typeId) & 0xFFFF0000u) | (layer == 1 ? 1 : 0);
        record = db.GetRecord(typeId);
        if (!record)
            return nullptr;
    }
    CWorldPlayer* owner = nullptr;
    // An active object needs an owner, so the line fails without one; other objects are made with
    // none.
    if (IsKindOf(ClassOf(record), kKindActive)) {
        owner = LineOwner(line.player, GetCurrentWorld(), true);
        if (!owner)
            return nullptr;
    }
    CMapObject* object = CreateFromDesignLine(line, typeId, *record, true, owner);
    if (!object)
        return nullptr;
    if (IsKindOf(object->GetClassId(), kKindBuilding)) {
        const int32_t kind = GetCurrentBuildingKind(*object);
        if (kind >= 20 && kind <= 23) {
            if (CGameObject* base = FindAdjacentLink(*object, line.x, line.y, layer))
                SetLinkedBuildingRaw(*object, base);
        } else if (kind == 25) {
            // Flipping the lowest bit gives the other entry of the pair, 0x00030001 to 0x00030000
            // and back. The partner goes to the same cell on the opposite layer with the same
            // direction and owner, each half linked to the other. Releasing the creator's
            // reference leaves the partner to the map.
            const int32_t partnerType = typeId ^ 1;
            if (CMapObject* partner = AsMapObject(CreateObjectOfType(partnerType, owner, true))) {
                SetLinkedBuildingRaw(*object, partner);
                SetLinkedBuildingRaw(*partner, object);
                partner->MoveToCell(line.x, line.y, 1 - layer, uint8_t(line.direction), 1);
                partner->Release();
            }
        }
        if (GetCurrentBuildingKind(*object) == 4)
            SetConstructionPercent(*object, 100);
    }
    object->SetVisibilityMask(0xFFFF);
    object->MoveToCell(line.x, line.y, layer, uint8_t(line.direction), 1);
    // The condition is applied only after the object was placed; an object that did not get on the
    // map is about to be released.
    if (object->flags & kGameObjectOnMap)
        ApplyCondition(*object, line);
    return KeepWhenRegistered(object);
}

CMapObject* CreateObjectFromLineV3(const char* text, bool refuseActive, int32_t& linkX, int32_t& linkY,
                                   int32_t& linkLayer)
{
    // Set before the first test, so that on every failure the caller sees -1 and has no link to
    // make.
    linkX = linkY = linkLayer = -1;
    ObjectLine line;
    if (!ParseObjectLineV3(text, line))
        return nullptr;
    const CurrentWorld current = GetCurrentWorld();
    CParDatabase& db = ParDatabase();
    // Added in 64 bits, because the line may hold any 32-bit number and the sum could overflow.
    // The limits are tested on the absolute cell, so a negative coordinate in the line is valid
    // when the origin makes up for it.
    const int64_t x = int64_t(line.x) + current.left;
    const int64_t y = int64_t(line.y) + current.top;
    if (x < 0 || x > 255 || y < 0 || y > 255)
        return nullptr;
    line.x = int32_t(x);
    line.y = int32_t(y);
    // Handled before the layer and player tests, as a bridge line has neither field.
    if (line.bridge)
        return CreateBridge(db.FindId(line.type.c_str()), line, line.x, line.y);
    for (int i = 0; i < 4; ++i)
        if (line.links[i] != -1) {
            // Even entries are columns and odd ones rows. With a left edge of 32, a link column of
            // 10 becomes 42; a cell off the map turns into -1, the mark for no link. Entries that
            // already are -1 must not be shifted, or they would turn into real cells.
            const int64_t cell = int64_t(line.links[i]) + (i % 2 == 0 ? current.left : current.top);
            line.links[i] = cell >= 0 && cell <= 255 ? int32_t(cell) : -1;
        }
    // A negative layer rejects the line, while any layer above 1 counts as the tunnel level.
    if (line.layer < 0)
        return nullptr;
    if (line.layer > 1)
        line.layer = 1;
    ClampCondition(line);
    if (line.type.empty() || line.player < 0 || line.player > 15)
        return nullptr;
    const int32_t typeId = db.FindId(line.type.c_str());
    const CRecordField* record = db.GetRecord(typeId);
    if (!record)
        return nullptr;
    const uint32_t classId = ClassOf(record);
    const bool active = IsKindOf(classId, kKindActive);
    if (refuseActive && (active || IsKindOf(classId, kObjectLinesKindCellWatcher)))
        return nullptr;
    CWorldPlayer* owner = nullptr;
    if (active) {
        // A player who is not in the session is not created here, so the line yields nothing.
        owner = LineOwner(line.player, current, false);
        if (!owner)
            return nullptr;
    }
    CMapObject* object = CreateFromDesignLine(line, typeId, *record, true, owner);
    if (!object)
        return nullptr;
    const bool building = IsKindOf(object->GetClassId(), kKindBuilding);
    if (building && GetCurrentBuildingKind(*object) == 25) {
        // Generation-3 lines describe each half of a tunnel entrance on its own. The first half
        // finds no partner yet; the second finds it on the other layer and links both ways.
        if (CMapObject* partner = BuildingAt(line.x, line.y, 1 - line.layer, 25)) {
            SetLinkedBuildingRaw(*object, partner);
            SetLinkedBuildingRaw(*partner, object);
            partner->Release();
        }
    }
    if (building && GetCurrentBuildingKind(*object) == 4)
        SetConstructionPercent(*object, 100);
    object->MoveToCell(line.x, line.y, line.layer, uint8_t(line.direction), 1);
    if (object->flags & kGameObjectOnMap) {
        ApplyCondition(*object, line);
        const int32_t kind = building ? GetCurrentBuildingKind(*object) : 0;
        // A piece of kind 27 is joined to the neighbours its line names, as far as they already
        // stand on this layer. The references from BuildingAt are only needed for the call and are
        // given back after it.
        if (kind == 27) {
            CMapObject* first =
                line.links[0] != -1 ? BuildingAt(line.links[0], line.links[1], line.layer, 27) : nullptr;
            CMapObject* second =
                line.links[2] != -1 ? BuildingAt(line.links[2], line.links[3], line.layer, 27) : nullptr;
            LinkWallPiece(*object, first, second);
            ReleaseRef(first);
            ReleaseRef(second);
        } else if ((kind == 16 || (kind >= 20 && kind <= 23)) && line.links[0] != -1 && line.links[1] != -1) {
            // These kinds are not linked here: the absolute cell is handed to the caller, always
            // with layer 0, and only when both coordinates are valid.
            linkX = line.links[0];
            linkY = line.links[1];
            linkLayer = 0;
        }
    }
    return KeepWhenRegistered(object);
}

// Answers 1 with the line in out, or 0 with out empty for objects that have no line: the two
// excluded kinds and types without a record or a name.
int32_t WriteObjectLine(CMapObject& object, int32_t originX, int32_t originY, CString& out)
{
    out = "";
    const uint32_t classId = object.GetClassId();
    const CRecordField* record = object.GetTypeRecord();
    if (IsKindOf(classId, kKindFlying) || IsKindOf(classId, kKindNotWritten) || !record || !record->HasName())
        return 0;
    if (IsKindOf(classId, kKindPassive) && (record->Word(kObjectLinesPassiveFlagsWord) & 0x100)) {
        out = FormatBridgeLine(object, originX, originY).c_str();
        return 1;
    }
    const bool active = IsKindOf(classId, kKindActive);
    CWorldPlayer* owner = active ? object.GetPlayer() : nullptr;
    const int32_t player = owner ? owner->index : 0;
    // Without an owner the kills are written as -1 and the player as 0.
    const int32_t kills = owner ? GetActiveKills(object) : -1;
    const int32_t shield = active ? object.GetShieldGenerator() : -1;
    const int32_t maxElectronics = object.GetMaxElectronics();
    const int32_t electronics = maxElectronics != 0 ? object.GetElectronics() * 100 / maxElectronics : 0;
    const int32_t maxHp = object.GetMaxHP();
    // Percentages are rounded down and a maximum of 0 gives 0 instead of a division by zero. The
    // rounding can lose a little: 100 of 150 points is written as 66, and 66 percent of 150 is 99.
    const int32_t hp = maxHp != 0 ? object.GetHP() * 100 / maxHp : 0;
    // Rounds to the nearest quarter turn, with 256 units to the full circle: 40 becomes 64, 100
    // becomes 128, and 240 wraps round to 0.
    const int32_t direction = (object.orientation[kDirection] + 32) & 0xC0;
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "%i, %i, %i, %i, %i, %i, %i, %i, %i",
                  (object.position.x >> kCellShift) - originX, (object.position.y >> kCellShift) - originY,
                  object.position.z >> kLayerShift, direction, player, hp, kills, electronics, shield);
    std::string text = numbers;
    const bool building = IsKindOf(classId, kKindBuilding);
    // Buildings get four more numbers even when they have no links, which gives the
    // thirteen-number form; other objects keep nine. Kind 27 can fill both cells, the kinds in
    // linksOne only the first.
    if (building) {
        const int32_t kind = GetCurrentBuildingKind(object);
        const bool linksOne = kind == 16 || (kind >= 20 && kind <= 23);
        AppendLinkCell(text, linksOne || kind == 27 ? GetLinkedBuilding(object, 0) : nullptr, originX, originY);
        AppendLinkCell(text, kind == 27 ? GetLinkedBuilding(object, 1) : nullptr, originX, originY);
    }
    text += ' ';
    text += record->GetName();
    if (active) {
        bool first = true;
        for (int place = 0; place < 4; ++place) {
            CGameObject* equipment = object.GetEquipment(place);
            const char* name = equipment ? TypeName(equipment->GetTypeId()) : nullptr;
            if (!name)
                continue;
            bool builtIn = false;
            // Compares with all four built-in entries, not just the one of this place, so
            // equipment of a built-in type is left out wherever it sits. The loop runs for
            // buildings only.
            for (int i = 0; building && i < 4; ++i)
                builtIn |= record->FieldCount() > kBuiltInEquipmentWord + 2 * i &&
                           record->Word(kBuiltInEquipmentWord + 2 * i) == equipment->GetTypeId();
            if (builtIn)
                continue;
            // The '#' is written before the first name that is really put out, so an object with
            // nothing to list ends after its type name.
            text += first ? " # " : " ";
            first = false;
            text += name;
            if (CGameObject* sub = equipment->GetEquipment(0))
                if (const char* subName = TypeName(sub->GetTypeId())) {
                    text += '@';
                    text += subName;
                }
        }
    }
    out = text.c_str();
    return 1;
}
