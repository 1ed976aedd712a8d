// What the program knows about the words of each kind of database record: how many words a record has and
// which words name other types. Static registrations fill two process-wide lists before main runs; after
// the first database load `ValidateRecordTypes` checks the records against them and turns every name
// reference into the type id of that name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CParDatabase;

struct RecordLayout
{
    bool named; // a named record type (key = category) or a class record layout (key = class id)
    uint32_t key;
    uint32_t size;    // bytes: four times the word count
    const char* name; // for messages only
};

struct RecordReference
{
    bool named;
    uint32_t key;
    uint32_t textOffset; // byte offset of the word that holds a type name
    uint32_t idOffset;   // byte offset of the word that receives its type id
};

void RegisterNamedRecordType(const char* name, uint32_t category, uint32_t size);
void RegisterClassRecordLayout(const char* name, uint32_t classId, uint32_t size);
void RegisterRecordReference(uint32_t classId, uint32_t textOffset, uint32_t idOffset);
void RegisterNamedRecordReference(const char* name, uint32_t category, uint32_t textOffset, uint32_t idOffset);

// The lists as registered so far (emptied by the first ValidateRecordTypes).
const std::vector<RecordLayout>& RegisteredRecordLayouts();
const std::vector<RecordReference>& RegisteredRecordReferences();

// The program's own layouts and references, in registration order; they stay whole for the tools and for
// the checks of later loads.
const std::vector<RecordLayout>& BuiltInRecordLayouts();
const std::vector<RecordReference>& BuiltInRecordReferences();

// What a check found. `faults` are records the game code would read beyond or misread (shorter than their
// layout, a reference to a word the record lacks, a type id word that holds a text); a database with
// faults is refused. `warnings` are the other failed checks (a word count above the exact layout, a name
// that no type has): the game runs with them.
struct RecordTypeProblem
{
    std::string text;
    int classIndex;
    int recordIndex;
};
struct RecordTypeProblems
{
    std::vector<RecordTypeProblem> faults;
    std::vector<RecordTypeProblem> warnings;
};

// Checks the database against the given lists; with resolve set, writes the type id of every referenced
// name into its id word. True when every check passed and every reference was resolved.
bool CheckRecordTypes(CParDatabase& database, const std::vector<RecordLayout>& layouts,
                      const std::vector<RecordReference>& references, bool resolve, RecordTypeProblems* problems);

// Runs once per process over the registered lists, then empties them; later calls return false at once.
bool ValidateRecordTypes(CParDatabase& database, RecordTypeProblems* problems = nullptr);
bool RecordTypesValidated();

// Kind test of class ids: a record or object is of kind k when (class id & k) == k.
inline bool IsKindOf(uint32_t classId, uint32_t kind)
{
    return (classId & kind) == kind;
}

// Categories 7 to 10 hold named data records; all others hold object types whose word 0 is a class id.
inline bool IsNamedRecordCategory(int32_t category)
{
    return category >= 7 && category <= 10;
}
