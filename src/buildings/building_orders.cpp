// The orders a building carries out: the command panel's buttons and the orders of scripts and the computer
// player, each for the building types it applies to. Rows that do not apply to this type answer 1 unhandled.
#include "buildings/building.h"

#include "buildings/building_owner_services.h"
#include "objectclasses/weapon.h"
#include "objects/object_creation.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/game_timing.h"
#include "vehicles/order.h"
#include "world/world.h"

#include <utility>

namespace {

constexpr int32_t kMoneySpaceStation = 14;
constexpr int32_t kWordCarrierLoad = 66;
constexpr int32_t kFullCharge = 18000;
// Charge in workCounter from which weather kinds 0, 1 and 4 are accepted.
constexpr int32_t kHalfCharge = 9000;

bool BuildingOrdersIsFactoryType(uint32_t type)
{
    return type == kCivilFactory || type == kMilitaryFactory || type == kShipyard || type == kCombinedFactory;
}

// Gives every weapon in the slots, and the weapon mounted on each, the target.
template <class Aim> void AimWeapons(CActive& active, Aim&& aim)
{
    for (CGameObject* item : active.equipment) {
        if (!item)
            continue;
        // The two tests are independent: an item that is a weapon and also carries one gets two
        // calls, and a weapon mounted on a non-weapon item is still reached.
        if (auto* weapon = dynamic_cast<CWeapon*>(item))
            aim(*weapon);
        if (auto* mounted = dynamic_cast<CWeapon*>(item->GetEquipment(0)))
            aim(*mounted);
    }
}

// The test runs one way: the other owner's side bit must be in this owner's friends mask. A null
// object, a non-building or a missing owner on either side gives false.
bool FriendOf(const CBuilding& self, const CGameObject* other)
{
    const auto* building = dynamic_cast<const CBuilding*>(other);
    return building && building->player && self.player && (building->player->sideMask & self.player->friends) != 0;
}

// Whether the climate allows weather kind k (0 rain, 1 snow, 2 rain storm, 3 meteor rain, 4 wind, 5 clear sky).
bool ClimateAllows(int32_t kind)
{
    switch (kind) {
    case 0:
    case 2:
        return IsClimate1To3();
    case 1:
        return IsClimate0();
    case 3:
        return IsClimate5To7();
    case 4:
        return IsNotClimate7();
    default:
        return IsClimate0() || IsClimate1To3();
    }
}

} // namespace

// Checks the climate first, then the charge state, and writes only after both pass, so a refused
// order leaves the building untouched.
bool CBuilding::AcceptWeatherOrder(int32_t kind, int32_t x, int32_t y)
{
    if (!ClimateAllows(kind))
        return false;
    switch (kind) {
    case 0:
    case 1:
    case 4:
        // Both states need the half charge: a counter of 9000 passes, 8999 is refused.
        if (!((workState == 36 || workState == 37) && workCounter >= kHalfCharge))
            return false;
        break;
    case 2:
    case 3:
        // These kinds depend on the state alone; the counter is not consulted.
        if (workState != 37)
            return false;
        break;
    default: {
        // Clearing the sky also needs a cloud over the point, so a building without a player, or a
        // world without weather, refuses.
        const CWorld* world = player ? player->GetWorld() : nullptr;
        if (workState != 37 || !world || !world->HasWeather() || !world->IsUnderCloud(x, y))
            return false;
        break;
    }
    }
    weatherSettings[0] = uint8_t(x);
    weatherSettings[1] = uint8_t(y);
    weatherSettings[2] = uint8_t(kind);
    // Leaving states 36 and 37 is what makes a second weather order fail until the building
    // returns to one of them.
    workCounter = 0;
    workState = 38;
    AnimationFrame(*this, 1) = 0;
    MarkChanged();
    return true;
}

// Answers 0 for a null order or a building not ready to act. The codes listed here answer 1 even
// when their conditions fail and nothing happens; other codes go to the base class.
int32_t CBuilding::ExecuteOrder(COrder* order)
{
    // Comparing with the whole mask demands both flags; a plain non-zero test would let either one
    // through.
    if (!order || (flags & (kGameObjectInPlay | kGameObjectOnMap)) != (kGameObjectInPlay | kGameObjectOnMap))
        return 0;
    const uint8_t* args = order->args;
    switch (order->code) {
    case 8: {
        CGameObject* target = order->GetTarget();
        AimWeapons(*this, [target](CWeapon& weapon) { weapon.SetTarget(target, -1, -1); });
        return 1;
    }
    case 9:
        AimWeapons(*this, [args](CWeapon& weapon) { weapon.AttackPoint(args[0], args[1], args[2], 1, -1); });
        return 1;
    case 26:
        SendSupplyRequest();
        return 1;
    case 44: {
        // 255 asks for the next mode, cycling 0, 1, 2, 0; other values are taken as the mode
        // itself.
        const int32_t mode = args[0] == 255 ? (lightMode + 1) % 3 : args[0];
        SetLightMode(mode);
        if (!(powerSwitch && active) && alpha != 0)
            SetAlpha(0);
        MarkChanged();
        return 1;
    }
    case 248:
        if (buildingType == kBallisticControl || buildingType == kPlasmaControl || buildingType == kSiloAddOn ||
            buildingType == kPlasmaCannonAddOn)
            AttackPoint(args[0], args[1], args[2]);
        return 1;
    case 249:
        // An add-on type of -1 in the type record means that this building takes none.
        if (GetTypeRecord() && GetTypeRecord()->Word(kBuildingWordAddOnType) != -1 && CanAddAddOn()) {
            OrderAddOn(args[0], args[1], args[3]);
            MarkChanged();
        }
        return 1;
    case 250:
        if (buildingType == kTeleport) {
            auto* other = dynamic_cast<CBuilding*>(order->GetTarget());
            if (other && other != this && other->buildingType == kTeleport && FriendOf(*this, other))
                SetLinkedBuilding(other);
        }
        return 1;
    case 251:
        if (HasDestinationPoint())
            destinationPoint = CPoint3{args[0], args[1], args[2]};
        return 1;
    case 252:
        // 255 steps through 0, 1 and 2; unlike the light mode order, any other value resets to 0.
        if (buildingType == kSupplyCenter)
            suppliersResponse = args[0] == 255 ? uint8_t((suppliersResponse + 1) % 3) : 0;
        MarkChanged();
        return 1;
    case 253:
        // Requests the opposite of the current state and flips the flag only if the call succeeds,
        // keeping the flag in step with the player's side.
        if (buildingType == kTransportCenter && player &&
            SetTransportCenter(*player, this, isCurrentTransportCentre ? 0 : 1))
            isCurrentTransportCentre ^= 1;
        MarkChanged();
        return 1;
    case 254:
        if ((buildingType == kResourceTransportBase || buildingType == kMineWithTransportBase) && player &&
            player->sendingToBase) {
            // Each order moves at most 2000: a player with 1500 deposits 1500, one with 6000
            // deposits 2000.
            const int32_t amount = player->GetMoney() < 2000 ? player->GetMoney() : 2000;
            if (amount < 1)
                return 1;
            player->DeductMoney(amount);
            // Must come before the addition, since it detects the first deposit into an empty
            // account.
            if (depositedMoney == 0)
                MarkChanged();
            depositedMoney += amount;
            if (GetTypeRecord() && resources + depositedMoney >= GetTypeRecord()->Word(kWordCarrierLoad) && powerSwitch)
                RequestCarrier(*player, this);
        }
        return 1;
    case 255:
        if (buildingType == kSpaceStation && player) {
            // Buys stock for up to 5000 per order; the dispatch check follows the addition so that
            // it sees the new stock.
            const int32_t amount = player->GetMoney() < 5000 ? player->GetMoney() : 5000;
            if (amount < 1)
                return 1;
            player->SpendMoney(amount, kMoneySpaceStation);
            resources += amount;
            CheckStockDispatch();
        }
        return 1;
    case 256:
        if (buildingType == kSpaceStation && player) {
            // Stock reserved for loading cannot be sold back: with 8000 held and 6000 reserved,
            // 2000 is refunded.
            const int32_t available = resources - loadReserved;
            if (available > 0) {
                const int32_t amount = available < 5000 ? available : 5000;
                player->RefundMoney(amount, kMoneySpaceStation);
                resources -= amount;
            }
        }
        return 1;
    case 257:
        UpgradeAllEquipment();
        return 1;
    case 258:
        // 255 works as a toggle; any other value switches the power off.
        if (args[0] == 255 && powerSwitch == 0)
            PowerOn();
        else
            PowerOff();
        MarkChanged();
        return 1;
    case 259: {
        // Bit 0 marks the countdown as armed. Cancelling parks the counter at 32767, so arming
        // again gives the full ten seconds.
        if (destroyFlags & 1) {
            destroyFlags &= uint8_t(~1);
            destroyCountdown = 32767;
        } else {
            destroyFlags |= 1;
            const int32_t tenSeconds = int32_t(GameRate.load()) * 10;
            // Arming only shortens the countdown: at a rate of 20, 500 drops to 200 but 150 stays.
            if (destroyCountdown > tenSeconds)
                destroyCountdown = int16_t(tenSeconds);
        }
        MarkChanged();
        return 1;
    }
    case 260:
        if (BuildingOrdersIsFactoryType(buildingType))
            productionMode = args[0] == 255 ? uint8_t(productionMode == 1 ? 0 : 1) : 0;
        MarkChanged();
        return 1;
    case 261:
        if (BuildingOrdersIsFactoryType(buildingType))
            EditProductionQueue(order->value, args[0]);
        return 1;
    case 262:
    case 263:
    case 264:
    case 265:
    case 266:
    case 267:
        // Codes 262 to 267 map to weather kinds 0 to 5. The result is dropped, so a refusal still
        // answers 1.
        if (buildingType == kWeatherControl)
            AcceptWeatherOrder(order->code - 262, args[0], args[1]);
        return 1;
    case 268:
        if (buildingType == kLaserWallTower) {
            auto* other = dynamic_cast<CBuilding*>(order->GetTarget());
            // Unlike the teleport link, the partner must also be in play.
            if (other && other != this && other->buildingType == kLaserWallTower &&
                (other->flags & kGameObjectInPlay) && FriendOf(*this, other))
                ToggleLink(other);
        }
        return 1;
    case 269:
        if (buildingType == kTransportCenter) {
            if (isCurrentTransportCentre && player && IsTransporterAway(*player, this))
                CallTransporter(*player, this);
            MarkChanged();
        }
        return 1;
    case 270:
        if (buildingType == kResourceTransportBase || buildingType == kMineWithTransportBase) {
            // Any stock is enough here; the load threshold and power switch tested by order 254 do
            // not apply.
            if (resources + depositedMoney > 0 && player && player->sendingToBase)
                RequestCarrier(*player, this);
            MarkChanged();
        }
        return 1;
    case 271:
        if (buildingType == kHeadquarters) {
            SetHeadquartersMode(args[0]);
            MarkChanged();
        }
        return 1;
    case 272:
        if (buildingType == kHeadquarters) {
            if (headquartersSlot != 255) {
                // The slot is needed to clear the player's flags, so it is reset to 255, meaning
                // none, only afterwards.
                if (player)
                    SetObjectTypeFlags(*player, headquartersSlot, 0);
                headquartersSlot = 255;
            }
            MarkChanged();
        }
        return 1;
    default:
        return CActive::ExecuteOrder(order);
    }
}

// Offers the attacker to the first laser SDI weapon and stops there, even if that weapon is busy;
// later slots are not tried. Empty slots fail the cast and are skipped.
void AimCounterWeapon(CActive& active, CGameObject* attacker)
{
    for (CGameObject* item : active.equipment) {
        auto* weapon = dynamic_cast<CWeapon*>(item);
        if (!weapon || !weapon->IsLaserSdi())
            continue;
        weapon->TargetIfIdle(attacker);
        return;
    }
}
