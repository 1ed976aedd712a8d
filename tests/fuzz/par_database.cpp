// Feeds arbitrary bytes to the parameter database loader and runs what the program does after a load:
// the name index, the record checks with reference resolution, the special links, and a save that must
// load back to the same bytes.
#include "objects/par_database.h"
#include "objects/record_types.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CParDatabase db;
    if (!db.LoadBytes(data, size))
        return 0;
    db.BuildNameIndex();
    RecordTypeProblems problems;
    CheckRecordTypes(db, BuiltInRecordLayouts(), BuiltInRecordReferences(), true, &problems);
    db.FindSpecialLinks(nullptr);
    db.CheckResearchIndexes(nullptr);
    for (int k = -1; k < 4; ++k) {
        db.GetSpecialValue(k);
        db.GetFirstListRecord(k);
        db.GetSecondListName(k);
    }
    for (const CRecordClass& recordClass : db.RecordClasses())
        for (size_t r = 0; r < recordClass.records.size() && r < 64; ++r)
            recordClass.GetMoveClass(int32_t(r));
    std::vector<uint8_t> saved = db.SaveBytes();
    CParDatabase again;
    if (!again.LoadBytes(saved.data(), saved.size()) || again.SaveBytes() != saved)
        std::abort();
    return 0;
}
