// Upgrades, purchases and refills of an active object: newer versions of its equipment and of the pieces
// mounted on it, shield generators, a newer version of its own type, and ammunition. Each purchase is paid from
// the owner's account and only for what the owner's technology makes available.
#include "objectclasses/equipment_1002_services.h"
#include "objectclasses/weapon.h"
#include "objects/active.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "vehicles/sapper_vehicle.h"
#include "world/world_climate.h"

#include <algorithm>
#include <utility>

namespace {

// Decides which upgrades an active object can get, takes the money for shields and equipment, and
// exchanges the parts. Shield and equipment purchases check the account first, then pay, then
// apply the change; the chassis upgrade, UpgradeShieldTo and the ammunition refills charge nothing
// here. Equipment changes end in ApplyEquipmentUpgrade, which either hands the work to an
// installation placeholder or replaces the pieces at once. Changes asked for by orders pass an
// extra technology check before they reach the ordinary purchase.
constexpr int kPriceWord = 4;
constexpr int kHitPointsWord = 14;
constexpr int kActiveUpgradesMaxTemperatureWord = 17;
constexpr int kActiveUpgradesShieldSectionWord = 25;
constexpr int kShieldTopWord = 26;
constexpr int kActiveUpgradesFirstSlotWord = 27;
constexpr int kMountWord = 15;
constexpr int kSubMountWord = 16;
constexpr int kAmmunitionWord = 25;
constexpr int kCapacityWord = 34;
constexpr int kLoadTypeWord = 51;
constexpr int kFullLoadWord = 52;

// A type id holds its section in the upper 16 bits and its entry in the lower 16: 0x00030005 is
// entry 5 of section 0x00030000. Within a section a higher entry counts as newer.
int32_t Entry(int32_t typeId)
{
    return typeId & 0xFFFF;
}

int32_t Section(int32_t typeId)
{
    return int32_t(uint32_t(typeId) & 0xFFFF0000u);
}

bool SameSection(const CGameObject* object, int32_t typeId)
{
    // The value -1 means no type, yet its upper bits would read as a section of their own, so both
    // sides are tested for it first.
    return object && typeId != -1 && object->GetTypeId() != -1 && Section(object->GetTypeId()) == Section(typeId);
}

// The newer version of the object's type that the technology lists, or -1.
int32_t NewerEquipment(const CPlayerTechnology* technology, const CGameObject* object)
{
    if (!technology || !object || object->GetTypeId() == -1)
        return -1;
    const int32_t available = technology->FindTypeInLists(object->GetTypeId());
    // The lists may answer with the type the object already has or a lower entry; only a higher
    // entry counts as an upgrade.
    return available != -1 && Entry(available) > Entry(object->GetTypeId()) ? available : -1;
}

CWeapon* AsWeapon(CGameObject* object)
{
    return dynamic_cast<CWeapon*>(object);
}

bool IsPlaceholder(const CGameObject* object)
{
    return object && IsKindOf(object->GetClassId(), kKindEquipment1002);
}

// The weapons of the four slots: the slot's equipment and the piece mounted on it, when they are weapons.
template <class Visit> void ForEachWeapon(CActive& active, Visit&& visit)
{
    for (CGameObject* item : active.equipment) {
        if (!item)
            continue;
        if (CWeapon* weapon = AsWeapon(item))
            visit(*weapon);
        // The mounted piece is visited even when the piece carrying it is no weapon. An empty
        // mount gives a null pointer, which the cast passes through as null.
        if (CWeapon* weapon = AsWeapon(item->GetEquipment(0)))
            visit(*weapon);
    }
}

} // namespace

// Shield generators.

static const CPlayerTechnology* TechnologyOf(CWorldPlayer* part)
{
    // An object without a player or owner has no technology, and the callers treat that as nothing
    // being available.
    return part && part->owner ? part->owner->GetTechnology() : nullptr;
}

static int32_t MoneyCategory(CActive& active)
{
    return IsKindOf(active.GetClassId(), kKindBuilding) ? 10 : 11;
}

int32_t CActive::IsShieldUpgradeAvailable()
{
    return GetShieldUpgradeType() != -1 ? 1 : 0;
}

// Answers the full type id of the best generator the object may move to, or -1. The result is
// limited by both the technology and the top entry in the type record.
int32_t CActive::GetShieldUpgradeType()
{
    if (!typeRecord)
        return -1;
    const int32_t section = typeRecord->Word(kActiveUpgradesShieldSectionWord);
    const int32_t top = typeRecord->Word(kShieldTopWord);
    // Without a shield the current entry is -1, so even entry 0 counts as an improvement.
    const int32_t current = hasShield ? shieldGenerator : -1;
    if (section == -1 || current == top)
        return -1;
    const CPlayerTechnology* technology = TechnologyOf(player);
    const int32_t available = technology ? technology->IsBuildable(section) : -1;
    if (available == -1 || current >= Entry(available))
        return -1;
    // Technology beyond the type's limit is cut back to that limit: with entry 5 available and a
    // top of 3, entry 3 of the section is offered.
    return Entry(available) <= top ? available : Section(section) | (top & 0xFFFF);
}

void CActive::UpgradeShield()
{
    const int32_t type = GetShieldUpgradeType();
    if (type != -1)
        BuyShieldGenerator(Entry(type));
}

void CActive::BuyShieldGenerator(int32_t index)
{
    const int32_t section = typeRecord ? typeRecord->Word(kActiveUpgradesShieldSectionWord) : -1;
    if (!player || section == -1)
        return;
    // Index -1 strips the shield. It costs nothing and pays nothing back, but it still counts as
    // an upgrade and the interface is told.
    if (index == -1) {
        hasShield = 0;
        shield = maxShield = 0;
        shieldPeriod = 0;
        shieldCountdown = 0;
        shieldGenerator = -1;
        ++player->upgradeCount;
        player->NotifyInterface(this, 0);
        return;
    }
    const CRecordField* wanted = ParDatabase().GetRecord(Section(section) | (index & 0xFFFF));
    if (!wanted)
        return;
    // Someone who already has a generator pays only the difference: a generator of 500 over a
    // fitted one of 300 costs 200.
    int32_t price = wanted->Word(0);
    const bool fitted = hasShield && shieldGenerator != -1;
    if (fitted) {
        // Only a better generator is sold: at or below the fitted one the difference would pay the side money
        // (or refill the shield for nothing).
        if (index <= shieldGenerator)
            return;
        const CRecordField* current = ParDatabase().GetRecord(Section(section) | (shieldGenerator & 0xFFFF));
        if (!current)
            return;
        price -= current->Word(0);
    }
    // Too little money leaves the shield untouched. The interface is notified all the same.
    if (player->GetMoney() < price) {
        PlayerSideTalk();
        player->NotifyInterface(this, 0);
        return;
    }
    player->SpendMoney(price, MoneyCategory(*this));
    // Adds up what was really paid for the shield, so after successive upgrades it holds the sum
    // of the differences.
    shieldMoney += price;
    SetShieldGenerator(index);
    ++player->upgradeCount;
    player->NotifyInterface(this, 0);
}

// Fits a generator without payment and without asking the technology. An index above the type's
// top is lowered to it, a fitted generator is never replaced by an equal or lower one, and the
// answer is 1 only when something was fitted.
int32_t CActive::UpgradeShieldTo(int32_t index)
{
    if (!typeRecord)
        return 0;
    const int32_t entry = std::min(index, typeRecord->Word(kShieldTopWord));
    if (hasShield) {
        if (shieldGenerator < entry) {
            SetShieldGenerator(entry);
            return 1;
        }
        return 0;
    }
    if (typeRecord->Word(kActiveUpgradesShieldSectionWord) == -1)
        return 0;
    SetShieldGenerator(entry);
    return 1;
}

// Equipment.

int32_t CActive::IsEquipmentUpgradeAvailable()
{
    const CPlayerTechnology* technology = TechnologyOf(player);
    for (CGameObject* item : equipment) {
        if (!item)
            continue;
        // One newer version is enough, whether of the slot's piece or of the piece mounted on it.
        if (NewerEquipment(technology, item) != -1 || NewerEquipment(technology, item->GetEquipment(0)) != -1)
            return 1;
    }
    return 0;
}

int32_t CActive::HasEquipmentOfKind1002()
{
    for (CGameObject* item : equipment)
        if (IsPlaceholder(item))
            return 1;
    return 0;
}

// Step 5 of an equipment upgrade: the slot's pieces replaced at once.
static void ReplaceEquipment(CActive& active, int32_t flags, int32_t slot, int32_t a, int32_t b)
{
    // Each created object carries a reference that belongs to this function, so every branch
    // releases it once the piece has been handed to its holder.
    auto make = [](int32_t type) { return type == -1 ? nullptr : CreateObjectOfType(type, nullptr, false); };
    // The low two bits say what changes: 3 replaces the base and the mounted piece, 1 the base
    // alone, 2 the mounted piece alone, and 0 empties the slot.
    switch (flags & 3) {
    case 3: {
        active.RemoveEquipment(slot);
        CGameObject* first = make(a);
        // When the first piece cannot be made the slot stays empty, and the second is not tried
        // because it would have nothing to sit on.
        if (!first)
            break;
        active.SetEquipment(first, slot, 0);
        first->InitForPlayer(-1);
        if (CGameObject* second = make(b)) {
            first->SetEquipment(second, -1, 0);
            second->InitForPlayer(-1);
            second->Release();
        }
        first->Release();
        break;
    }
    case 1: {
        CGameObject* kept = active.equipment[slot] ? active.equipment[slot]->GetEquipment(0) : nullptr;
        // Removing the base may drop the last reference to the piece mounted on it, so that piece
        // is held until it has been moved or given up.
        if (kept)
            kept->AddRef();
        active.RemoveEquipment(slot);
        if (CGameObject* first = make(a)) {
            active.SetEquipment(first, slot, 0);
            first->InitForPlayer(-1);
            // The old mounted piece moves over only if the new base's mount accepts it. Otherwise
            // the release below lets it go.
            if (kept && IsMountCompatible(ParDatabase().GetRecordWord(a, kSubMountWord),
                                          ParDatabase().GetRecordWord(kept->GetTypeId(), kMountWord))) {
                first->SetEquipment(kept, -1, 0);
                kept->UpdateEquipment();
            }
            first->Release();
        }
        ReleaseRef(kept);
        break;
    }
    case 2: {
        CGameObject* base = active.equipment[slot];
        if (!base)
            break;
        // The mounted piece comes off before the new one is made, so passing -1 for a simply
        // removes it.
        base->RemoveEquipment(-1);
        if (CGameObject* piece = make(a)) {
            base->SetEquipment(piece, -1, 0);
            piece->InitForPlayer(-1);
            piece->Release();
        }
        break;
    }
    default:
        active.RemoveEquipment(slot);
        break;
    }
}

// Steps 5 and 6: at once, or through an installation placeholder when the slot names one.
static void ApplyEquipmentUpgrade(CActive& active, int32_t flags, int32_t slot, int32_t a, int32_t b)
{
    const int32_t slotWord = active.GetTypeRecord() ? active.GetTypeRecord()->Word(kActiveUpgradesFirstSlotWord + slot) : 0;
    const int32_t replacement = active.GetUpgradeReplacementType(slotWord);
    // Only an installation placeholder can carry the change: any other type named there would be made for nothing.
    if (replacement != -1 && IsKindOf(uint32_t(ParDatabase().GetRecordWord(replacement, 0)), kKindEquipment1002)) {
        if (CGameObject* placeholder = CreateObjectOfType(replacement, nullptr, false)) {
            // When the placeholder takes the job, the slot is not touched further here. When it
            // declines, or cannot be created, the change falls through to the immediate
            // replacement.
            const bool taken = BeginEquipmentInstall(*placeholder, active, flags, slot, a, b);
            placeholder->Release();
            if (taken)
                return;
        }
    }
    ReplaceEquipment(active, flags, slot, a, b);
    if (active.player)
        active.player->NotifyInterface(&active, 0);
    // The set of pieces has just changed, so the working equipment is chosen again and the object
    // is marked as changed.
    active.PickWorkingEquipment();
    active.flags |= kGameObjectChanged;
}

// Sells and applies one change to one slot, with upgradeFlags as in ReplaceEquipment. It checks
// slot and money but not technology; ChangeEquipment does that for orders.
void CActive::UpgradeEquipment(int32_t upgradeFlags, int32_t slot, int32_t a, int32_t b)
{
    // A slot word of 0 means the type has no such slot. A slot holding a placeholder accepts no
    // further change until the placeholder is gone.
    if (!player || !IsValidSlotIndex(slot) || !typeRecord || typeRecord->Word(kActiveUpgradesFirstSlotWord + slot) == 0 ||
        IsPlaceholder(equipment[slot]))
        return;
    CGameObject* base = equipment[slot];
    CGameObject* mounted = base ? base->GetEquipment(0) : nullptr;
    // A new mounted piece needs something to mount on: nothing is sold for an empty slot.
    if ((upgradeFlags & 3) == 2 && !base)
        return;
    int32_t price = a == -1 ? 0 : ParDatabase().GetRecordWord(a, kPriceWord);
    // A piece from the same section as the one it replaces costs half: 400 becomes 200. With flag
    // 1 set, a is compared with the base, otherwise with the mounted piece.
    if (SameSection((upgradeFlags & 1) ? base : mounted, a))
        price /= 2;
    if (b != -1) {
        int32_t second = ParDatabase().GetRecordWord(b, kPriceWord);
        // The second piece goes on the mount, so its discount depends on the old mounted piece and
        // is worked out separately from the first.
        if (SameSection(mounted, b))
            second /= 2;
        price += second;
    }
    if (player->GetMoney() < price) {
        PlayerSideTalk();
        player->NotifyInterface(this, 0);
        return;
    }
    // The combined price is taken once, before the change, whether it happens now or through a
    // placeholder.
    player->SpendMoney(price, MoneyCategory(*this));
    ApplyEquipmentUpgrade(*this, upgradeFlags, slot, a, b);
    ++player->upgradeCount;
}

// Changes asked for by orders: their data may come from another machine, so each must name a slot the type has
// and shows in the designer, and types the side's technology offers for where they go.

static bool EquipmentChangeOffered(const CPlayerTechnology* technology, int32_t type, int32_t mount)
{
    if (!technology || type == -1 || mount == 0)
        return false;
    CDwordArray fitting;
    // The technology lists what fits this mount, and the type must be among the results. This
    // covers both that the side has it and that it fits.
    technology->ListMountableEquipment(mount, fitting, ParDatabase());
    return std::find(fitting.begin(), fitting.end(), uint32_t(type)) != fitting.end();
}

static bool EquipmentChangeAllowed(CActive& active, int32_t kind, int32_t slot, int32_t a, int32_t b)
{
    const CRecordField* record = active.GetTypeRecord();
    // The kinds are the same values as the low two bits that UpgradeEquipment expects, so anything
    // outside 0 to 3 is refused.
    if (!record || !CActive::IsValidSlotIndex(slot) || kind < 0 || kind > 3)
        return false;
    const int32_t slotWord = record->Word(kActiveUpgradesFirstSlotWord + slot);
    constexpr int32_t kHiddenSlot = 0x40000000;
    if (slotWord == 0 || (slotWord & kHiddenSlot))
        return false;
    const CPlayerTechnology* technology = TechnologyOf(active.player);
    switch (kind) {
    case 0:
        // A slot of negative capacity must stay filled.
        return slotWord > 0;
    case 1:
        return EquipmentChangeOffered(technology, a, slotWord);
    case 2: {
        // No type takes the mounted piece off.
        CGameObject* base = active.equipment[slot];
        // The base stays, so its own mount word decides which pieces may go on it.
        return base && (a == -1 || EquipmentChangeOffered(technology, a,
                                                          ParDatabase().GetRecordWord(base->GetTypeId(), kSubMountWord)));
    }
    default:
        // Both pieces are new here, so b is judged against the mount of a and not against the base
        // now in the slot.
        return EquipmentChangeOffered(technology, a, slotWord) &&
               (b == -1 || EquipmentChangeOffered(technology, b, ParDatabase().GetRecordWord(a, kSubMountWord)));
    }
}

// A refused change does nothing and reports nothing. An allowed one can still fail for lack of
// money in UpgradeEquipment.
void CActive::ChangeEquipment(int32_t kind, int32_t slot, int32_t a, int32_t b)
{
    if (EquipmentChangeAllowed(*this, kind, slot, a, b))
        UpgradeEquipment(kind, slot, a, b);
}

void CActive::ApplyEquipmentValue(int32_t level)
{
    if (!typeRecord)
        return;
    // Only a level the type may take and the side's technology offers; a refit never takes the shield away.
    const int32_t family = typeRecord->Word(kActiveUpgradesShieldSectionWord);
    const CPlayerTechnology* technology = TechnologyOf(player);
    const int32_t available = technology && family != -1 && family != 0 ? technology->FindAvailableShield(family) : -1;
    // The level has to pass both limits: with a type top of 4 and entry 2 available, 3 is refused
    // and not lowered to 2. BuyShieldGenerator then refuses levels at or below the fitted one.
    if (level < 0 || level > typeRecord->Word(kShieldTopWord) || available == -1 || level > Entry(available))
        return;
    BuyShieldGenerator(level);
}

// Buys each newer version the account can cover, slot by slot, so slots handled earlier have first
// call on the money. Empty slots and running installations are passed over.
void CActive::UpgradeAllEquipment()
{
    if (!player)
        return;
    const CPlayerTechnology* technology = TechnologyOf(player);
    bool anything = false;
    for (int32_t slot = 0; slot < 4; ++slot) {
        CGameObject* base = equipment[slot];
        if (!base || IsPlaceholder(base))
            continue;
        CGameObject* mounted = base->GetEquipment(0);
        int32_t bought[2] = {NewerEquipment(technology, base), NewerEquipment(technology, mounted)};
        // Each piece is paid for on its own, and writing -1 through the reference cancels only
        // that one. With 250 in the account and half prices of 200 and 150, the base is bought and
        // the mounted piece is not.
        for (int32_t& type : bought) {
            if (type == -1)
                continue;
            const int32_t price = ParDatabase().GetRecordWord(type, kPriceWord) / 2;
            if (player->GetMoney() < price) {
                PlayerSideTalk();
                type = -1;
                continue;
            }
            player->SpendMoney(price, MoneyCategory(*this));
        }
        if (bought[0] == -1 && bought[1] == -1)
            continue;
        // What a replaced weapon carried goes over to its successor.
        CWeapon* oldWeapon = AsWeapon(bought[0] != -1 ? base : mounted);
        // These values are copied before the replacement, because the old weapon may no longer
        // exist afterwards. Later its pointer is only compared with null.
        const int32_t ammunition = oldWeapon ? oldWeapon->ammunition : 0;
        const int32_t autoFire = oldWeapon ? oldWeapon->autoFire : 0;
        if (bought[0] != -1 && bought[1] != -1)
            ApplyEquipmentUpgrade(*this, 3, slot, bought[0], bought[1]);
        else if (bought[0] != -1)
            ApplyEquipmentUpgrade(*this, 1, slot, bought[0], -1);
        else
            ApplyEquipmentUpgrade(*this, 2, slot, bought[1], -1);
        CGameObject* now = equipment[slot];
        // When only the mounted piece was bought, the successor sits on the base and not in the
        // slot itself.
        if (bought[0] == -1 && now)
            now = now->GetEquipment(0);
        // If a placeholder or another piece that is no weapon now stands there, nothing is carried
        // over.
        if (CWeapon* newWeapon = AsWeapon(now); newWeapon && oldWeapon) {
            newWeapon->SetAmmunition(ammunition);
            newWeapon->SetAutoFire(autoFire);
        }
        // Counts once per slot, even when both of its pieces were bought. The interface gets one
        // further message after the loop.
        ++player->upgradeCount;
        anything = true;
    }
    if (anything)
        player->NotifyInterface(this, 2);
}

// Chassis.

int32_t CActive::IsChassisUpgradeAvailable()
{
    const CPlayerTechnology* technology = TechnologyOf(player);
    const int32_t available = technology && typeId != -1 ? technology->IsResearched(typeId) : -1;
    return available != -1 && Entry(available) > Entry(typeId) ? 1 : 0;
}

void CActive::UpgradeChassis()
{
    // A positive answer implies that the player has a technology, so the pointer can be used below
    // without another test.
    if (!IsChassisUpgradeAvailable() || !typeRecord)
        return;
    const int32_t newer = TechnologyOf(player)->IsResearched(typeId);
    const CRecordField* record = ParDatabase().GetRecord(newer);
    // The object keeps its C++ class, so the newer type must name the same class in word 0.
    if (!record || record->Word(0) != typeRecord->Word(0))
        return;
    // The mesh first: when it cannot be had the object stays as it was.
    CMesh* newMesh = CMesh::Get(record->GetText(1));
    if (!newMesh)
        return;
    typeId = newer;
    typeRecord = record;
    // The object takes over the reference to the new mesh and gives up the one it held to the old.
    if (CMesh* old = std::exchange(mesh, newMesh))
        old->Release();
    // The old maximum is read before maxHitPoints changes, so that damage keeps its proportion: 50
    // of 100 becomes 75 when the new maximum is 150.
    const int32_t oldMax = GetMaxHP();
    maxHitPoints = int16_t(record->Word(kHitPointsWord));
    if (oldMax > 0)
        hitPoints = int16_t(int32_t(hitPoints) * GetMaxHP() / oldMax);
    // Ambient temperature is a share of the maximum, so it has to be worked out again after the
    // maximum changes. Without a player the world temperature counts as 0.
    maxTemperature = uint16_t(record->Word(kActiveUpgradesMaxTemperatureWord));
    const int32_t worldTemperature = player ? GetWorldTemperature(player->GetWorld()) : 0;
    ambientTemperature = uint16_t(maxTemperature * (worldTemperature + 45) / 345);
    UpdateEquipment();
}

// Weapons and ammunition.

int32_t CActive::HasAmmunitionWeapons()
{
    // An object of this kind counts even without weapons, since it carries a load of its own that
    // can be refilled.
    bool found = IsKindOf(GetClassId(), 0x8C00101);
    ForEachWeapon(*this, [&](CWeapon& weapon) { found = found || (weapon.weaponFlags & kWeaponSupplied); });
    return found ? 1 : 0;
}

int32_t CActive::NeedsAmmunition()
{
    bool needs = false;
    ForEachWeapon(*this, [&](CWeapon& weapon) {
        // Only supplied weapons below their capacity count; weapons that make their own ammunition
        // are ignored.
        needs = needs || ((weapon.weaponFlags & kWeaponSupplied) && weapon.ammunition < weapon.Word(kCapacityWord));
    });
    if (auto* sapper = dynamic_cast<CVehicle8C00101*>(this); sapper && typeRecord)
        needs = needs || sapper->load < typeRecord->Word(kFullLoadWord);
    return needs ? 1 : 0;
}

int32_t CActive::GetWeaponsValue()
{
    int32_t sum = 0;
    bool any = false;
    ForEachWeapon(*this, [&](CWeapon& weapon) {
        const int32_t value = weapon.GetFirepower();
        // A firepower of -1 leaves the weapon out of the sum. If none is counted the answer is -1,
        // which differs from a real total of 0.
        if (value != -1) {
            sum += value;
            any = true;
        }
    });
    return any ? sum : -1;
}

int32_t CActive::GetWeaponRange()
{
    int32_t best = -1;
    ForEachWeapon(*this, [&](CWeapon& weapon) { best = std::max(best, weapon.GetRange()); });
    // Ranges are in position units, 256 to a cell, so 1280 gives 5 cells. The -1 for no weapon
    // stays -1 after the shift.
    return best >> 8;
}

int32_t CActive::HasWeaponOfOtherClass()
{
    bool found = false;
    ForEachWeapon(*this, [&](CWeapon& weapon) {
        const int32_t weaponClass = weapon.GetWeaponClass();
        // Classes 1 and 9 do not count, so an object armed only with those answers 0.
        found = found || (weaponClass != 1 && weaponClass != 9);
    });
    return found ? 1 : 0;
}

// mode 0 every weapon, 1 supplied weapons only, 2 self-making weapons only.
static int32_t Regenerate(CActive& active, int mode)
{
    const CPlayerTechnology* technology = TechnologyOf(active.player);
    int32_t added = 0;
    ForEachWeapon(active, [&](CWeapon& weapon) {
        const bool supplied = (weapon.weaponFlags & kWeaponSupplied) != 0;
        if ((mode == 1 && !supplied) || (mode == 2 && supplied))
            return;
        const int32_t type = technology ? technology->FindAvailableType(weapon.Word(kAmmunitionWord)) : -1;
        const int32_t missing = weapon.Word(kCapacityWord) - weapon.ammunition;
        // A weapon is skipped when the technology offers no ammunition for it or when it is full
        // already.
        if (type == -1 || missing == 0)
            return;
        weapon.AddAmmunition(type, missing);
        added = 1;
    });
    // A sapper's load is supplied ammunition: the self-making refill leaves it.
    auto* sapper = dynamic_cast<CVehicle8C00101*>(&active);
    const CRecordField* record = active.GetTypeRecord();
    // The load is filled exactly to its full value, and unlike the weapons it needs no technology.
    if (mode != 2 && sapper && record && sapper->load < record->Word(kFullLoadWord)) {
        sapper->AddLoad(record->Word(kLoadTypeWord), record->Word(kFullLoadWord) - sapper->load);
        added = 1;
    }
    return added;
}

int32_t CActive::RegenerateAmmo()
{
    return Regenerate(*this, 0);
}

int32_t CActive::RegenerateAmmoLimited()
{
    return Regenerate(*this, 1);
}

int32_t CActive::RegenerateAmmoUnlimited()
{
    return Regenerate(*this, 2);
}
