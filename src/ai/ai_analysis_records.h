// What the analysis's sources share: the classes that have roles of their own, the saved fields of the research
// list elements after their type, and the firing figures of a weapon type record.
#pragma once
#include "ai/ai_analysis.h"
#include "objects/record_field.h"

#include <cstdint>

// Chassis classes with roles of their own (scouts, builders, harvesters, supply units); they never carry a
// combat design.
inline constexpr uint32_t kScoutClass = 0x8C00101;
inline constexpr uint32_t kBuilderClass = 0x2C00101;
inline constexpr uint32_t kHarvesterClass = 0x4C00101;
inline constexpr uint32_t kSupplyClass = 0x1C00101;
// Equipment classes: held (a crane's arm), tools, and support equipment that serves other units.
inline constexpr uint32_t kHeldEquipmentClass = 0x402;
inline constexpr uint32_t kToolEquipmentClass = 0x202;
inline constexpr uint32_t kSupportEquipmentClass = 0x802;

inline constexpr int32_t AIWeaponResearch::*kWeaponFields[] = {
    &AIWeaponResearch::time,   &AIWeaponResearch::rate,           &AIWeaponResearch::burstRate,
    &AIWeaponResearch::damage, &AIWeaponResearch::ammunitionType, &AIWeaponResearch::word29,
    &AIWeaponResearch::cost,   &AIWeaponResearch::mountMask,      &AIWeaponResearch::subMountMask};
inline constexpr int32_t AIAmmunitionResearch::*kAmmunitionFields[] = {
    &AIAmmunitionResearch::time, &AIAmmunitionResearch::kind, &AIAmmunitionResearch::hit, &AIAmmunitionResearch::fire,
    &AIAmmunitionResearch::cost};
inline constexpr int32_t AIChassisResearch::*kChassisFields[] = {
    &AIChassisResearch::time,      &AIChassisResearch::cost,      &AIChassisResearch::classFlags,
    &AIChassisResearch::slotCount, &AIChassisResearch::slotMask0, &AIChassisResearch::slotMask1,
    &AIChassisResearch::strength,  &AIChassisResearch::protection};
inline constexpr int32_t AIEquipmentResearch::*kEquipmentFields[] = {
    &AIEquipmentResearch::time, &AIEquipmentResearch::cost, &AIEquipmentResearch::word0, &AIEquipmentResearch::word1,
    &AIEquipmentResearch::word2};
inline constexpr int32_t AIPlainResearch::*kPlainFields[] = {&AIPlainResearch::time, &AIPlainResearch::cost};

// Damage, rate and burst rate of a weapon by its fire mode (word 30): 0 single shots, 1 salvos of every round,
// 2 salvos of half; other modes fire nothing.
struct AIWeaponFigures
{
    int32_t damage = 0;
    int32_t rate = 0;
    int32_t burstRate = 0;
};
AIWeaponFigures WeaponFigures(const CTypeRecord& weapon);
