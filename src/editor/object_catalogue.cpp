/*
 * Sorts the lines of a text into the editor's lists, groups, bridge slots and marker types. The
 * reader cuts the buffer at line feeds and hands each line on to be trimmed, looked up by its
 * first word and placed by the class, race and kind bits found. The lookup is passed in as a
 * function, so the sorting itself does not depend on the loaded parameter database. Lines are
 * added to what the catalogue already holds, so a caller who wants a fresh one must empty it
 * first.
 */
#include "editor/object_catalogue.h"

#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_types.h"
#include "platform/log.h"

#include <cctype>

namespace {

constexpr uint32_t kObjectCatalogueKindMarker = 0x80101;
constexpr int32_t kPassiveKindWord = 21;
constexpr int32_t kMarkerKindWord = 31;

bool IsAlnum(char c)
{
    // The cast matters: std::isalnum is undefined for the negative values a plain char may have.
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// The group 0.. of a tree, stone line: the tens digit of its last two characters, less one; -1 when they are
// not a number.
int32_t GroupOfLine(const std::string& line)
{
    if (line.size() < 2)
        return -1;
    const char tens = line[line.size() - 2];
    const char units = line[line.size() - 1];
    if (!std::isdigit(static_cast<unsigned char>(tens)) || !std::isdigit(static_cast<unsigned char>(units)))
        return -1;
    // A line ending in 23 gives 23 / 10 - 1 = 1. Endings 00 to 09 give -1 and 60 gives 5, both of
    // which AddToGroup refuses for five groups.
    return ((tens - '0') * 10 + (units - '0')) / 10 - 1;
}

// Copies the line into the next name of the group; false when it does not fit.
bool AddToGroup(CatalogueGroup* groups, int32_t groupCount, int32_t group, const std::string& line)
{
    if (group < 0 || group >= groupCount || line.size() > kGroupNameChars)
        return false;
    CatalogueGroup& g = groups[group];
    if (g.count >= kNamesPerGroup)
        return false;
    g.names[size_t(g.count++)] = line;
    return true;
}

// The list of buildings (or passive buildings) of a race 0..3; -1 for other races.
int32_t BuildingList(int32_t race)
{
    if (race == 0)
        return kListNeutral;
    if (race >= 1 && race <= 3)
        return kListBuildings1 + race - 1;
    return -1;
}

} // namespace

void CObjectCatalogue::ClearGroups()
{
    trees = {};
    stones = {};
    wrecks = {};
    bridges = {};
}

bool LookUpCatalogueType(const std::string& name, CatalogueTypeInfo& info)
{
    return LookUpCatalogueTypeIn(ParDatabase(), name, info);
}

bool LookUpCatalogueTypeIn(const CParDatabase& database, const std::string& name, CatalogueTypeInfo& info)
{
    const int32_t id = database.FindId(name.c_str());
    const CTypeRecord* record = id == -1 ? nullptr : database.GetRecord(id);
    if (!record)
        return false;
    info.typeId = id;
    info.classId = uint32_t(record->Word(0));
    // The upper 16 bits of a type id are its section: id 0x00030005 belongs to section 3. A
    // section outside the table counts as race 0. On a failed lookup info is left untouched.
    const size_t section = size_t(uint32_t(id) >> 16);
    info.race = section < database.RecordClasses().size() ? database.RecordClasses()[section].side : 0;
    info.kindBits = record->Word(kPassiveKindWord);
    info.markerKind = record->Word(kMarkerKindWord);
    return true;
}

void AddCatalogueLine(CObjectCatalogue& catalogue, std::string line, CatalogueTypeLookup lookup)
{
    // Everything after the last letter or digit goes, including the carriage return of a CR LF
    // ending. At the front only spaces are removed.
    while (!line.empty() && !IsAlnum(line.back()))
        line.pop_back();
    size_t first = line.find_first_not_of(' ');
    line.erase(0, first == std::string::npos ? line.size() : first);
    if (line.empty())
        return;
    CatalogueTypeInfo info;
    // Only the first word names the type, but the whole line is stored, since its final digits
    // choose the tree or stone group. Unknown types are dropped without counting as refused.
    if (!lookup(line.substr(0, line.find(' ')), info) || info.classId == 0xFFFFFFFFu)
        return;

    if (IsKindOf(info.classId, kKindBuilding)) {
        if (int32_t list = BuildingList(info.race); list >= 0)
            catalogue.lists[size_t(list)].push_back(line);
        return;
    }
    if (IsKindOf(info.classId, kKindPassive)) {
        // The first matching bit decides, so kind 0x18 goes to the trees and not the stones. A
        // passive type with none of these bits is dropped uncounted.
        const int32_t kind = info.kindBits;
        bool fits = true;
        if (kind & 0x8) {
            fits = AddToGroup(catalogue.trees.data(), kTreeGroups, GroupOfLine(line), line);
        } else if (kind & 0x10) {
            fits = AddToGroup(catalogue.stones.data(), kStoneGroups, GroupOfLine(line), line);
        } else if (kind & (0x2 | 0x4)) {
            if (int32_t list = BuildingList(info.race < 0 ? 0 : info.race); list >= 0)
                catalogue.lists[size_t(list)].push_back(line);
        } else if (kind & 0x80) {
            // Race 0 or below shares the first wreck group with race 1; race 4 would give group 3
            // and be refused.
            const int32_t race = info.race <= 0 ? 1 : info.race;
            fits = AddToGroup(catalogue.wrecks.data(), kWreckGroups, race - 1, line);
        } else if (kind & 0x400) {
            catalogue.lists[kListNeutral].push_back(line);
        } else if (kind & 0x100) {
            // The search starts at the slot of the line's race and takes the first empty one from
            // there on, never an earlier one. Race 2 with slot 2 taken gets slot 3; with both
            // taken the line is refused.
            fits = false;
            if (line.size() <= kBridgeNameChars)
                for (int32_t i = info.race < 0 ? 0 : info.race; i < kBridgeNames; ++i)
                    if (catalogue.bridges[size_t(i)].empty()) {
                        catalogue.bridges[size_t(i)] = line;
                        fits = true;
                        break;
                    }
        } else if (kind & 0x800) {
            catalogue.lists[kListArtefacts].push_back(line);
        }
        if (!fits)
            ++catalogue.refusedLines;
        return;
    }
    if (IsKindOf(info.classId, kObjectCatalogueKindMarker)) {
        // The marker is looked up by the whole line.
        CatalogueTypeInfo marker;
        if (!lookup(line, marker))
            return;
        // A kind 0 marker also serves as the mark point, so marks have a type even without a kind
        // 1 line. The last line read wins, so a kind 1 line keeps its effect only if no kind 0
        // line follows.
        if (marker.markerKind == 0)
            catalogue.startPointType = catalogue.markPointType = marker.typeId;
        else if (marker.markerKind == 1)
            catalogue.markPointType = marker.typeId;
        return;
    }
    if (info.race >= 1 && info.race <= 3)
        catalogue.lists[size_t(kListUnits1 + info.race - 1)].push_back(line);
}

void ReadObjectCatalogue(CObjectCatalogue& catalogue, const uint8_t* data, size_t size, CatalogueTypeLookup lookup)
{
    // The count is not reset between reads, so only the difference belongs to this text.
    const int32_t refusedBefore = catalogue.refusedLines;
    size_t pos = 0;
    while (pos < size) {
        size_t end = pos;
        while (end < size && data[end] != '\n')
            ++end;
        // The longest line accepted has 259 bytes, any carriage return included. A last line
        // without a line feed is still read, as the scan also stops at size.
        if (end - pos >= kCatalogueLineBytes)
            ++catalogue.refusedLines; // no type line is that long; taking it in pieces would misread it
        else
            AddCatalogueLine(catalogue, std::string(reinterpret_cast<const char*>(data + pos), end - pos), lookup);
        pos = end + 1;
    }
    if (const int32_t refused = catalogue.refusedLines - refusedBefore; refused > 0)
        plat::Log("objdef.txt: %d lines do not fit the editor's catalogue and were skipped", int(refused));
}
