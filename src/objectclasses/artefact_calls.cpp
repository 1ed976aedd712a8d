/*
 * Passes the two ammunition refills to installed function pointers and decides the shield upgrade
 * itself from the unit's fields and type record. SetArtefactCallHooks replaces both pointers at
 * once, so one left null answers 0 again.
 */
#include "objectclasses/artefact_calls.h"

#include "objects/active.h"
#include "objects/record_field.h"

#include <algorithm>

namespace {

constexpr int kShieldSectionWord = 25;
constexpr int kHighestShieldWord = 26;

ArtefactCallHooks& Hooks()
{
    static ArtefactCallHooks hooks;
    return hooks;
}

} // namespace

void SetArtefactCallHooks(const ArtefactCallHooks& hooks)
{
    Hooks() = hooks;
}

int32_t RegenerateAmmoLimited(CActive& unit)
{
    return Hooks().regenerateAmmoLimited ? Hooks().regenerateAmmoLimited(unit) : 0;
}

int32_t RegenerateAmmoUnlimited(CActive& unit)
{
    return Hooks().regenerateAmmoUnlimited ? Hooks().regenerateAmmoUnlimited(unit) : 0;
}

int32_t UpgradeShieldTo(CActive& unit, int32_t entry)
{
    const CRecordField* record = unit.GetTypeRecord();
    if (!record)
        return 0;
    // The type's limit caps the offer: entry 5 with a highest of 3 gives 3, and a unit already at
    // 3 is refused.
    const int32_t wanted = std::min(entry, record->Word(kHighestShieldWord));
    if (unit.hasShield) {
        if (unit.shieldGenerator >= wanted)
            return 0;
        unit.SetShieldGenerator(wanted);
        return 1;
    }
    if (record->Word(kShieldSectionWord) == -1)
        return 0;
    unit.SetShieldGenerator(wanted);
    return 1;
}
