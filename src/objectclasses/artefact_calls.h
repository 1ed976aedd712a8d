// What an artefact's touch asks of the refills and shield purchases of active objects before those operations
// exist on the active object: the ammunition refills of supplied and of self-making weapons, and the shield
// generator given up to an entry. The refills need the weapons: until they exist the installed hooks answer
// (none: nothing refilled, 0). The shield rule needs only the active object's fields.
#pragma once
#include <cstdint>

class CActive;

// Every supplied weapon (and the load of a supply vehicle) refilled with the ammunition the owner may use; 1
// when anything was added.
int32_t RegenerateAmmoLimited(CActive& unit);
// Every self-making weapon refilled the same way; 1 when anything was added.
int32_t RegenerateAmmoUnlimited(CActive& unit);
// A shield generator of entry min(entry, the type's highest entry): fitted when the unit has a lower one, or
// none and its type takes a shield; 1 when it was fitted.
int32_t UpgradeShieldTo(CActive& unit, int32_t entry);

struct ArtefactCallHooks
{
    int32_t (*regenerateAmmoLimited)(CActive& unit) = nullptr;
    int32_t (*regenerateAmmoUnlimited)(CActive& unit) = nullptr;
};
void SetArtefactCallHooks(const ArtefactCallHooks& hooks);
