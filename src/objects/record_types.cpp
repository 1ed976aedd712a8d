/*
 * Knows how long the records of each type must be and which words refer to other types by name,
 * and checks a database against that. The tables below feed two pairs of lists: the registered
 * ones, filled before main and used up by the single run of ValidateRecordTypes, and the built-in
 * ones, made on first use and kept. CheckRecordTypes does the work for either pair, and can also
 * write the id of each referenced name into its id word.
 */
#include "objects/record_types.h"

#include "objects/par_database.h"

#include <algorithm>
#include <cstdio>

namespace {

// Sizes in these tables count 32-bit words, while the lists made from them hold bytes: 5 words
// become 20.
struct NamedType
{
    const char* name;
    uint32_t category;
    uint32_t words;
};

// Named data records of categories 7 to 10.
constexpr NamedType kNamedTypes[] = {
    {"CShieldGeneratorData", 7, 5}, {"CSoundPackData", 8, 8},        {"CTalkPackData", 8, 7},
    {"CPlayerTalkPackData", 8, 23}, {"CTalkPackDelaysData", 10, 7},  {"CPlayerTalkPackDelaysData", 10, 23},
    {"CMusicPackData", 10, 19},     {"CMeshButtonData", 10, 5},      {"CPlayerInterfaceMeshesData", 10, 16},
    {"CSpecialMeshData", 10, 2},    {"CExperienceLevelData", 10, 6}, {"CSpecialUpdateLinkData", 9, 2},
    {"CSpecialNameData", 10, 1},
};

struct ClassLayout
{
    const char* name;
    uint32_t classId;
    uint32_t words;
    // Text words of name references; each one's type id goes in the word after it.
    std::vector<uint32_t> nameWords;
};

// A local static is built on the first call, so the table is ready for builtInRegistrations, whose
// constructor needs it before main.
const std::vector<ClassLayout>& ClassLayouts()
{
    static const std::vector<ClassLayout> layouts = {
        {"CGameObject", 0x0, 14, {6, 8, 10, 12}},
        {"CBuilding", 0x10101, 82, {34, 36, 38, 40, 42, 45, 47, 49, 51, 54, 63, 67, 69, 72, 75, 79}},
        {"CWeapon", 0x102, 37, {24, 35}},
        {"CHoldEquipment", 0x402, 23, {}},
        {"CEffect", 0x20401, 23, {}},
        {"CScatterEffect", 0x40401, 38, {22, 25, 28, 31}},
        {"CVehicle4C00101", 0x4C00101, 60, {58}},
        {"CPassive", 0x201, 24, {22}},
        {"CEquipment202", 0x202, 44, {}},
        {"CBuilderVehicle", 0x2C00101, 81, {49, 51, 79}},
        {"CConnector", 0x100401, 21, {}},
        {"CObjectLink", 0x2100401, 21, {}},
        {"CLink1100401", 0x1100401, 21, {}},
        {"CActive", 0x101, 31, {22, 24}},
        {"CFlyingObject", 0x401, 21, {}},
        {"CEquipment", 0x2, 19, {}},
        {"CMissile", 0x10401, 36, {24, 34}},
        {"CMapObject", 0x1, 21, {}},
        {"CMapObject80000000", 0x80000000, 14, {}},
        {"CVehicle", 0xC00101, 49, {39, 41, 43, 45, 47}},
        {"CVehicle8C00101", 0x8C00101, 59, {50, 57}},
        {"CCellWatcher", 0x801, 24, {}},
        {"CEffectVariant", 0x1020401, 23, {}},
        {"CObject80401", 0x80401, 33, {}},
        {"CEquipment1002", 0x1002, 19, {}},
        {"CEquipment802", 0x802, 25, {}},
        {"CActive40101", 0x40101, 33, {}},
        {"CPassive20201", 0x20201, 24, {}},
        {"CVehicle1C00101", 0x1C00101, 54, {}},
        {"CActive80101", 0x80101, 32, {}},
        {"CActive1040101", 0x1040101, 35, {33}},
        {"CActive2040101", 0x2040101, 37, {}},
        {"CTransporter", 0x4040101, 43, {}},
        {"CArtefact", 0x1020201, 27, {}},
        {"CObjectSpawner", 0x10004, 57, {17, 22, 27, 32, 37, 42, 47, 52}},
        {"CPassiveVariant", 0x10201, 24, {}},
    };
    return layouts;
}

// Held in a function so that the list exists whenever a static constructor in another source file
// registers something; the order in which files set up their globals is not fixed.
std::vector<RecordLayout>& LayoutList()
{
    static std::vector<RecordLayout> list;
    return list;
}

std::vector<RecordReference>& ReferenceList()
{
    static std::vector<RecordReference> list;
    return list;
}

bool& ValidatedFlag()
{
    static bool validated = false;
    return validated;
}

// The program's registrations, made before main like every other static registration.
struct BuiltInRegistrations
{
    BuiltInRegistrations()
    {
        for (const NamedType& type : kNamedTypes)
            RegisterNamedRecordType(type.name, type.category, type.words * 4);
        // Records of category 9 hold a name in word 0 and take its type id in word 1, at byte 4.
        RegisterNamedRecordReference("CSpecialUpdateLinkData", 9, 0, 4);
        for (const ClassLayout& layout : ClassLayouts()) {
            RegisterClassRecordLayout(layout.name, layout.classId, layout.words * 4);
            // Turns word numbers into byte offsets: CWeapon's word 24 gives a text at byte 96 and
            // its id at byte 100.
            for (uint32_t word : layout.nameWords)
                RegisterRecordReference(layout.classId, word * 4, (word + 1) * 4);
        }
    }
};
// Exists only for its constructor, which does the registering.
const BuiltInRegistrations builtInRegistrations;

// Gives the start of a message, such as: record "Tank" (record class 0, record 3). Both indexes
// must be valid.
std::string Describe(const CParDatabase& database, int classIndex, int recordIndex)
{
    const CTypeRecord& record = database.RecordClasses()[size_t(classIndex)].records[size_t(recordIndex)];
    char where[64];
    std::snprintf(where, sizeof where, "(record class %d, record %d)", classIndex, recordIndex);
    if (record.HasName())
        return "record \"" + record.Name() + "\" " + where;
    return std::string("unnamed record ") + where;
}

} // namespace

void RegisterNamedRecordType(const char* name, uint32_t category, uint32_t size)
{
    LayoutList().push_back({true, category, size, name});
}

void RegisterClassRecordLayout(const char* name, uint32_t classId, uint32_t size)
{
    LayoutList().push_back({false, classId, size, name});
}

void RegisterRecordReference(uint32_t classId, uint32_t textOffset, uint32_t idOffset)
{
    ReferenceList().push_back({false, classId, textOffset, idOffset});
}

// The name is not kept; the category alone decides which records the reference applies to.
void RegisterNamedRecordReference(const char*, uint32_t category, uint32_t textOffset, uint32_t idOffset)
{
    ReferenceList().push_back({true, category, textOffset, idOffset});
}

const std::vector<RecordLayout>& RegisteredRecordLayouts()
{
    return LayoutList();
}

const std::vector<RecordReference>& RegisteredRecordReferences()
{
    return ReferenceList();
}

// A separate copy of the tables, which stays complete after ValidateRecordTypes has emptied the
// registered list.
const std::vector<RecordLayout>& BuiltInRecordLayouts()
{
    static const std::vector<RecordLayout> layouts = [] {
        std::vector<RecordLayout> list;
        for (const NamedType& type : kNamedTypes)
            list.push_back({true, type.category, type.words * 4, type.name});
        for (const ClassLayout& layout : ClassLayouts())
            list.push_back({false, layout.classId, layout.words * 4, layout.name});
        return list;
    }();
    return layouts;
}

const std::vector<RecordReference>& BuiltInRecordReferences()
{
    static const std::vector<RecordReference> references = [] {
        std::vector<RecordReference> list;
        list.push_back({true, 9, 0, 4});
        for (const ClassLayout& layout : ClassLayouts())
            for (uint32_t word : layout.nameWords)
                list.push_back({false, layout.classId, word * 4, (word + 1) * 4});
        return list;
    }();
    return references;
}

// Goes through the database three times: for texts in place of class ids, for record lengths, and
// for name references. Names are looked up with FindId, so the name index must be built before.
// Returns false for warnings as well as faults, so a caller who cares must look at problems, which
// may be null. Records are changed only when resolve is true.
bool CheckRecordTypes(CParDatabase& database, const std::vector<RecordLayout>& layouts,
                      const std::vector<RecordReference>& references, bool resolve, RecordTypeProblems* problems)
{
    bool ok = true;
    auto& classes = database.RecordClasses();
    // Declared outside the loops because fault and warn read them to tag a problem with its place.
    // The loops below must count with these two and not with variables of their own.
    size_t c = 0;
    size_t r = 0;
    auto fault = [&](std::string text) {
        ok = false;
        if (problems)
            problems->faults.push_back({std::move(text), int(c), int(r)});
    };
    auto warn = [&](std::string text) {
        ok = false;
        if (problems)
            problems->warnings.push_back({std::move(text), int(c), int(r)});
    };

    // Word 0 of an object type record is its class id. A text there holds only its text's index, which would
    // pose as a class number: such a record is a fault and no layout or reference applies to it.
    auto hasTextClass = [](const CRecordClass& recordClass, const CTypeRecord& record) {
        // Named categories are let off since their word 0 is plain data; in category 9 it is
        // itself a name.
        return !IsNamedRecordCategory(recordClass.category) && record.IsText(0);
    };
    for (c = 0; c < classes.size(); ++c) {
        for (r = 0; r < classes[c].records.size(); ++r) {
            if (hasTextClass(classes[c], classes[c].records[r]))
                fault(Describe(database, int(c), int(r)) + " holds a text in word 0, where its class id belongs");
        }
    }

    for (const RecordLayout& layout : layouts) {
        const int want = static_cast<int>(layout.size / 4);
        for (c = 0; c < classes.size(); ++c) {
            const CRecordClass& recordClass = classes[c];
            if (layout.named) {
                // Categories 8 and 10 have several layouts of different lengths (8, 7 and 23 words
                // in category 8), so the category does not tell which one a record should match.
                // No length check is made for them.
                if (uint32_t(recordClass.category) != layout.key || layout.key == 8 || layout.key == 10)
                    continue;
            } else if (IsNamedRecordCategory(recordClass.category)) {
                continue;
            }
            for (r = 0; r < recordClass.records.size(); ++r) {
                const CTypeRecord& record = recordClass.records[r];
                const int have = record.FieldCount();
                if (layout.named) {
                    // Too short is a fault, too long only a warning: with 5 words wanted, 4 is a
                    // fault and 6 a warning.
                    if (have < want)
                        fault(Describe(database, int(c), int(r)) + " has " + std::to_string(have) + " words; " +
                              layout.name + " needs " + std::to_string(want));
                    else if (have != want)
                        warn(Describe(database, int(c), int(r)) + " has " + std::to_string(have) + " words; " +
                             layout.name + " has " + std::to_string(want));
                    continue;
                }
                const uint32_t classWord = static_cast<uint32_t>(record.Word(0));
                // A record is measured against every layout its class id is a kind of, not just
                // its own.
                if (hasTextClass(recordClass, record) || !IsKindOf(classWord, layout.key))
                    continue;
                // The minimum holds for derived classes too, but they may add words, so only an
                // exact class match must have the exact length. For CWeapon's 37 words, 36 is a
                // fault, while 38 is a warning only if the class id is 0x102 itself.
                if (have < want)
                    fault(Describe(database, int(c), int(r)) + " has " + std::to_string(have) + " words; " +
                          layout.name + " needs " + std::to_string(want));
                else if (classWord == layout.key && have != want)
                    warn(Describe(database, int(c), int(r)) + " has " + std::to_string(have) + " words; " +
                         layout.name + " has exactly " + std::to_string(want));
            }
        }
    }

    for (const RecordReference& reference : references) {
        const int textWord = static_cast<int>(reference.textOffset / 4);
        const int idWord = static_cast<int>(reference.idOffset / 4);
        for (c = 0; c < classes.size(); ++c) {
            CRecordClass& recordClass = classes[c];
            // Named references pick records by category. Class references skip named categories,
            // where word 0 is no class id.
            if (reference.named ? uint32_t(recordClass.category) != reference.key
                                : IsNamedRecordCategory(recordClass.category))
                continue;
            for (r = 0; r < recordClass.records.size(); ++r) {
                CTypeRecord& record = recordClass.records[r];
                if (!reference.named && (hasTextClass(recordClass, record) ||
                                         !IsKindOf(static_cast<uint32_t>(record.Word(0)), reference.key)))
                    continue;
                // Has to come first, because reads past the end give 0 and SetNumber ignores such
                // an index, so a short record would pass unnoticed. With 25 words and a reference
                // at 24 and 25, word 25 is reported.
                if (textWord >= record.FieldCount() || idWord >= record.FieldCount()) {
                    fault(Describe(database, int(c), int(r)) + " lacks word " +
                          std::to_string(std::max(textWord, idWord)) + " of a name reference");
                    continue;
                }
                // SetNumber does not touch text fields, so the id could not be stored here.
                if (record.IsText(idWord)) {
                    fault(Describe(database, int(c), int(r)) + " holds a text in word " + std::to_string(idWord) +
                          ", which takes a type id");
                    continue;
                }
                // Null for a number field or an absent text. Both count as an empty reference: the
                // id is -1 and no warning is given.
                const char* name = record.GetText(textWord);
                int32_t id = -1;
                if (name) {
                    id = database.FindId(name);
                    if (id == -1)
                        warn(Describe(database, int(c), int(r)) + " names \"" + name + "\" in word " +
                             std::to_string(textWord) + ", which no type has");
                }
                // Also written when the name is empty or unknown, so an id left from before is
                // replaced by -1.
                if (resolve)
                    record.SetNumber(idWord, id);
            }
        }
    }
    return ok;
}

// Works once per program run. A later call returns false without checking or adding to problems,
// so false alone does not mean bad records; RecordTypesValidated, asked beforehand, tells the
// cases apart.
bool ValidateRecordTypes(CParDatabase& database, RecordTypeProblems* problems)
{
    if (ValidatedFlag())
        return false;
    // Set before the check, so a run that finds faults counts as well and cannot be repeated.
    ValidatedFlag() = true;
    bool ok = CheckRecordTypes(database, LayoutList(), ReferenceList(), true, problems);
    // The registered lists are empty from here on, also for callers of RegisteredRecordLayouts and
    // RegisteredRecordReferences. The swap with a temporary gives back the memory too, which clear
    // does not.
    LayoutList().clear();
    std::vector<RecordReference>().swap(ReferenceList());
    return ok;
}

// True once the check has run, whatever its outcome.
bool RecordTypesValidated()
{
    return ValidatedFlag();
}
