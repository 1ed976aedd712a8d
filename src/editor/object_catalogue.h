// The editor's object catalogue: what the objects page, the special page and the tools place, read from the
// text file "Parameters\objdef.txt". Each line names a type of the parameter database; the type's class and
// the race of its database section decide the list, and for passive types their kind bits decide the group.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The eight line lists, in the view's order.
enum CatalogueList : int32_t {
    kListBuildings1 = 0, // buildings of race 1, 2, 3: 0..2
    kListUnits1 = 3,     // units of race 1, 2, 3: 3..5
    kListNeutral = 6,
    kListArtefacts = 7,
    kCatalogueLists = 8,
};

constexpr int32_t kTreeGroups = 5;
constexpr int32_t kStoneGroups = 5;
constexpr int32_t kWreckGroups = 3;
constexpr int32_t kNamesPerGroup = 10;
constexpr size_t kGroupNameChars = 11; // a group name fits 12 characters with its terminating zero
constexpr int32_t kBridgeNames = 4;
constexpr size_t kBridgeNameChars = 31;
// Lines are read up to a line feed into a 260-byte buffer.
constexpr size_t kCatalogueLineBytes = 260;

// A group of up to ten names.
struct CatalogueGroup
{
    std::array<std::string, kNamesPerGroup> names;
    int32_t count = 0;
};

struct CObjectCatalogue
{
    std::array<std::vector<std::string>, kCatalogueLists> lists;
    std::array<CatalogueGroup, kTreeGroups> trees;
    std::array<CatalogueGroup, kStoneGroups> stones;
    std::array<CatalogueGroup, kWreckGroups> wrecks;
    std::array<std::string, kBridgeNames> bridges;
    // -1 until a marker line names one: type id 0 is a real type.
    int32_t startPointType = -1;
    int32_t markPointType = -1;
    // Lines refused because they do not fit the catalogue's fixed parts (too long for a group or bridge name,
    // a group number outside the groups, an eleventh name in a group, a fifth bridge, an over-long line).
    int32_t refusedLines = 0;

    // Empties the groups and bridges (not the line lists or the marker types).
    void ClearGroups();
};

// What the catalogue needs to know of a type, from the parameter database.
struct CatalogueTypeInfo
{
    uint32_t classId = 0;
    int32_t race = 0;       // the side of the type's database section
    int32_t kindBits = 0;   // passive types: their kind bits
    int32_t markerKind = 0; // start and mark markers: 0 a start point, 1 a mark point
    int32_t typeId = -1;
};
// Looks a type name up; false when the database has no such type.
using CatalogueTypeLookup = bool (*)(const std::string& name, CatalogueTypeInfo& info);
// The lookup in the loaded parameter database, and in a given one.
bool LookUpCatalogueType(const std::string& name, CatalogueTypeInfo& info);
class CParDatabase;
bool LookUpCatalogueTypeIn(const CParDatabase& database, const std::string& name, CatalogueTypeInfo& info);

// Adds one line (without its line feed) to the catalogue.
void AddCatalogueLine(CObjectCatalogue& catalogue, std::string line, CatalogueTypeLookup lookup);
// Every line of a text; the refused lines are told in one log line.
void ReadObjectCatalogue(CObjectCatalogue& catalogue, const uint8_t* data, size_t size, CatalogueTypeLookup lookup);
