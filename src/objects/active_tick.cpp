// The per-tick step of an active object: the waiting order, lights by the time of day, cooling, electronics and
// disablement, regeneration, the shield recharge, the equipment and the sight scan; boosts and suspension.
#include "objects/active.h"
#include "objects/record_field.h"
#include "players/world_player.h"
#include "script/runtime_natives.h"
#include "vehicles/order.h"

#include <utility>

namespace {

// Steps an active object through one game tick and holds the setters for its lights, suspension,
// ambient temperature and boosts. Tick runs the base step, then a waiting order, then the shared
// status steps, then the equipment; TickStatus runs the status steps alone, in their building
// form. When those steps answer false the object is suspended, and both callers stop there with 0.
// The marker setters pack four-bit values into boostValues, which later ticks read back for
// regeneration and shield recharge.
constexpr int kActiveTickRegenerationWord = 15;
constexpr int kActiveTickDisableThresholdWord = 18;

bool IsDay(int32_t t)
{
    return t >= 81 && t <= 194;
}
bool IsDawn(int32_t t)
{
    return t >= 70 && t <= 80;
}
bool IsDusk(int32_t t)
{
    return t >= 195 && t <= 205;
}

// About one tick in ten switches a light at dawn and dusk.
bool StaggeredSwitch()
{
    // r runs from 1 to 32768, and the quotient is nonzero only while 10 * r is at most 32767, so
    // for r up to 3276.
    const int32_t r = GameRandom() + 1;
    return 32767 / (10 * r) != 0;
}

} // namespace

int32_t GameRandom()
{
    // The seed is shared, so an added or dropped call shifts the numbers that later callers get.
    // Results lie in 0 to 32767.
    uint32_t& seed = GameRandomSeed();
    seed = seed * 214013u + 2531011u;
    return int32_t((seed >> 16) & 0x7FFF);
}

int32_t CActive::Tick(int32_t tickFlags)
{
    if (!CGameObject::Tick(tickFlags))
        return 0;
    // The slot is emptied before the order runs, so an order placed meanwhile waits for the next
    // tick. The extra reference keeps this object alive during execution.
    if (COrder* order = std::exchange(nextOrder, nullptr)) {
        AddRef();
        ExecuteOrder(order);
        order->Release();
        Release();
    }
    if (!TickStatusSteps(tickFlags, false))
        return 0;
    for (CGameObject* item : equipment)
        if (item)
            item->Tick(tickFlags);
    if (tickFlags & 1)
        UpdateByLayer();
    return 1;
}

int32_t CActive::TickStatus(int32_t tickFlags)
{
    if (!TickStatusSteps(tickFlags, true))
        return 0;
    if (tickFlags & 1)
        UpdateByLayer();
    return 1;
}

bool CActive::TickStatusSteps(int32_t tickFlags, bool building)
{
    if (lightMode == 0)
        UpdateLightByDayTime();
    // One degree goes per expiry, and the countdown restarts only above ambient: with ambient 10,
    // 12 falls to 11, then to 10, and cooling stops.
    if (coolingCountdown != 0 && --coolingCountdown == 0) {
        if (temperature > 0)
            --temperature;
        if (temperature > ambientTemperature)
            coolingCountdown = kCoolingInterval;
    }
    const int32_t threshold = typeRecord ? typeRecord->Word(kActiveTickDisableThresholdWord) : 0;
    // At full electronics nothing counts down unless the recover flag is set. Resume comes before
    // the suspension test below, so a recovered object completes this same tick.
    if (electronics != 0 && (electronics < kMaxElectronics || (flags & kActiveElectronicsRecover))) {
        --electronics;
        if ((flags & kGameObjectSuspended) && electronics <= threshold)
            Resume();
    }
    if (flags & kGameObjectSuspended) {
        if (alpha != 0)
            SetAlpha(0);
        // The callers return at once on false, so the layer update has to happen here.
        if (tickFlags & 1)
            UpdateByLayer();
        return false;
    }
    const int32_t regeneration = typeRecord ? typeRecord->Word(kActiveTickRegenerationWord) : 0;
    const bool regenerates = building ? regeneration > 0 : (flags & kActiveRegenerates) != 0;
    if ((CurrentGameTick() & 15) == 0 && regenerates) {
        // A boost multiplies the gain: 5 with a boost of 3 heals 15, and 95 hit points of 100 end
        // at 100.
        int32_t gain = int16_t(regeneration & 0xFFFF);
        if (boostFlags & 0x44)
            gain *= (boostValues >> 4) & 15;
        const int32_t max = GetMaxHP();
        const int32_t healed = hitPoints + gain;
        hitPoints = int16_t(healed > max ? max : healed);
    }
    if (shieldCountdown > 0) {
        if (!(boostFlags & 0x88)) {
            if (--shieldCountdown == 0 && shield < maxShield) {
                ++shield;
                if (shield < maxShield)
                    shieldCountdown = int8_t(shieldPeriod);
            }
        } else {
            // The boost takes several ticks off at once and may earn several points: countdown 3,
            // boost 8 and period 4 give -5, then -1, then 3, which is two points if the maximum
            // allows.
            int32_t countdown = shieldCountdown - ((boostValues >> 8) & 15);
            while (countdown <= 0 && shield < maxShield) {
                ++shield;
                countdown = shield >= maxShield ? 0 : countdown + shieldPeriod;
            }
            shieldCountdown = int8_t(countdown < 0 ? 0 : countdown > 127 ? 127 : countdown);
        }
    }
    return true;
}

void CActive::UpdateLightByDayTime()
{
    if ((position.z & 0xE000) == 0x2000) {
        SetAlpha(255);
        return;
    }
    const int32_t t = TimeOfDay();
    if (IsDay(t)) {
        if (alpha != 0)
            SetAlpha(0);
    } else if (IsDawn(t)) {
        if (alpha != 0 && StaggeredSwitch())
            SetAlpha(0);
    } else if (IsDusk(t)) {
        if (alpha == 0 && StaggeredSwitch())
            SetAlpha(255);
    } else if (alpha != 255) {
        SetAlpha(255);
    }
}

void CActive::SetLightMode(int32_t mode)
{
    lightMode = uint8_t(mode);
    // A suspended object stays dark here; Resume lights it when the mode is 1.
    if (mode == 1 && !(flags & kGameObjectSuspended))
        SetAlpha(255);
    else if (mode == 2)
        SetAlpha(0);
}

void CActive::Suspend()
{
    flags |= kGameObjectSuspended;
    // The upper four state bits are parked while suspended, and Resume merges them back.
    parkedStateBits = uint8_t(stateFlags & 0xF0);
    stateFlags = uint8_t(stateFlags & 0x0F);
}

void CActive::Resume()
{
    flags &= ~kGameObjectSuspended;
    stateFlags = uint8_t(stateFlags | parkedStateBits);
    if (lightMode == 1)
        SetAlpha(255);
}

void CActive::SetWorldTemperature(int32_t worldTemperature)
{
    // World temperatures from -45 to 300 map onto 0 to maxTemperature: a maximum of 690 at 20
    // gives 130.
    const int32_t ambient = maxTemperature * (worldTemperature + 45) / 345;
    ambientTemperature = uint16_t(ambient < 0 ? 0 : ambient);
    if (temperature <= ambientTemperature) {
        temperature = ambientTemperature;
        coolingCountdown = 0;
    } else if (coolingCountdown == 0) {
        coolingCountdown = kCoolingInterval;
    }
}

void CActive::SetMarker2(int32_t value)
{
    boostFlags = uint8_t(boostFlags | 2);
    boostValues = uint16_t((boostValues & ~0x000F) | (value & 15));
}

void CActive::SetMarker3(int32_t value)
{
    boostFlags = uint8_t(boostFlags | 4);
    boostValues = uint16_t((boostValues & ~0x00F0) | ((value & 15) << 4));
}

void CActive::SetMarker4(int32_t value)
{
    boostFlags = uint8_t(boostFlags | 8);
    boostValues = uint16_t((boostValues & ~0x0F00) | ((value & 15) << 8));
}
