#include "players/player.h"

#include "foundation/translation.h"
#include "objects/par_database.h"
#include "objects/unit_design.h"

std::string GetObjectTypeDisplayName(const CUnitDesign& design)
{
    const CRecordField* record = ParDatabase().GetRecord(design.chassis);
    std::string key = "translate";
    if (record && record->HasName())
        key += record->Name();
    return TranslateKey(key.c_str()).c_str();
}
