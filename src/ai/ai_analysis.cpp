// The analysis object, its saved form and the unit designs of the 14 roles.
#include "ai/ai_analysis.h"

#include "ai/ai_analysis_records.h"
#include "foundation/class_registry.h"
#include "foundation/stream.h"
#include "objects/active.h"
#include "objects/game_object.h"
#include "objects/par_database.h"
#include "objects/stream_values.h"
#include "objects/type_names.h"
#include "objects/unit_design.h"
#include "players/player.h"
#include "players/player_records.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "shell/session_services.h"

#include <algorithm>

// Chooses unit designs and weapons for a side and keeps one design id per role. Update handles two
// request bits: rebuilding the research lists, then resetting the designs. GetDesign has
// MakeDesign build a design, either from the first fitting item or chassis or through
// BestCombatDesign, and trades it for a number from the side's technology. Combat designs and
// building weapons share ScoreWeapons, which reads the ammunition list through BestHit, so stale
// lists lead to wrong scores. Randomness comes from GameRandom, so adding or moving a draw changes
// the choices that follow.
REGISTER_CLASS(CAIAnalysis, CAIAnalysis::kClassId);

namespace {

// The type lists of the side's technology that the designs draw from.
enum { kGroundChassis = 0, kWaterChassis = 1, kFlyingChassis = 2, kWeaponList = 3, kEquipmentList = 4 };

// The look block tells the unit which script it runs: a fixed prefix, whether a computer side owns it and the
// role's look number.
void SetLook(CUnitDesign& design, bool computerSide, int32_t look)
{
    static constexpr uint8_t kPrefix[8] = {0xEA, 0xEA, 0xEA, 0xEA, 0x50, 0x21, 0x50, 0x21};
    // Cleared first, so a negative look leaves the whole block zero and the bytes between prefix
    // and owner mark are zero too. Look 7 on a computer side ends in the bytes 1 and 7.
    std::fill(std::begin(design.scriptIdentity), std::end(design.scriptIdentity), uint8_t(0));
    if (look < 0)
        return;
    std::copy(std::begin(kPrefix), std::end(kPrefix), design.scriptIdentity);
    design.scriptIdentity[14] = computerSide ? 1 : 0;
    design.scriptIdentity[15] = uint8_t(look);
}

// Word 0 of a type's record is its class id.
uint32_t ClassOf(int32_t type)
{
    return uint32_t(ParDatabase().GetRecordWord(type, 0));
}

// Writes the count and growth step, then for each item its type name and the fields in the order
// of the given table. LoadList must be given the same table, or the values land in other fields.
template <class T, size_t N>
void SaveList(CStream& stream, const AIResearchList<T>& list, int32_t T::*const (&fields)[N])
{
    stream.WriteU32(uint32_t(list.items.size())).WriteI32(list.growBy);
    for (const T& item : list.items) {
        WriteTypeName(stream, item.type);
        for (int32_t T::*field : fields)
            stream.WriteI32(item.*field);
    }
}

// A list that does not read marks the stream and stays empty; loading goes on as the player's tables do.
template <class T, size_t N> void LoadList(CStream& stream, AIResearchList<T>& list, int32_t T::*const (&fields)[N])
{
    list.items.clear();
    uint32_t count = 0;
    // The last argument is the item size in the stream, counting 4 bytes for the type name and 4
    // for each field: 12 for a table of two fields.
    if (!ReadListHeader(stream, count, list.growBy, uint32_t(4 * (N + 1)))) {
        stream.SetState(kStreamMisuse);
        return;
    }
    list.items.reserve(count);
    for (uint32_t i = 0; i < count && stream.GetState() == kStreamOk; ++i) {
        T item;
        ReadTypeName(stream, item.type);
        for (int32_t T::*field : fields)
            stream.ReadI32(item.*field);
        list.items.push_back(item);
    }
    // A read that fails inside an item still appends that item, so the whole list is dropped
    // rather than kept in part.
    if (stream.GetState() != kStreamOk) {
        list.items.clear();
        stream.SetState(kStreamMisuse);
    }
}

} // namespace

// The order here is the saved format and must match Load step by step, including the order of the
// seven lists. The partner is not written.
bool CAIAnalysis::Save(CStream& stream)
{
    if (!CRefPersistentObject::Save(stream))
        return false;
    WriteObjectRef(stream, player);
    stream.WriteU32(analysisFlags);
    for (int32_t id : designs)
        stream.WriteI32(id);
    SaveList(stream, weapons, kWeaponFields);
    SaveList(stream, ammunition, kAmmunitionFields);
    SaveList(stream, chassis, kChassisFields);
    SaveList(stream, equipment, kEquipmentFields);
    SaveList(stream, support, kEquipmentFields);
    SaveList(stream, kind7, kPlainFields);
    SaveList(stream, kind4, kPlainFields);
    stream.WriteI32(researchKindMask);
    return stream.GetState() == kStreamOk;
}

bool CAIAnalysis::Load(CStream& stream)
{
    if (!CRefPersistentObject::Load(stream))
        return false;
    CStreamable* owner = nullptr;
    // The player is read without taking a reference, so this object does not keep it alive. An
    // object of another class turns into null through the cast, which Technology and
    // IsComputerSide accept.
    ReadObjectRefUncounted(stream, owner, CPlayer::kClassId);
    player = dynamic_cast<CPlayer*>(owner);
    stream.ReadU32(analysisFlags);
    for (int32_t& id : designs)
        stream.ReadI32(id);
    LoadList(stream, weapons, kWeaponFields);
    LoadList(stream, ammunition, kAmmunitionFields);
    LoadList(stream, chassis, kChassisFields);
    LoadList(stream, equipment, kEquipmentFields);
    LoadList(stream, support, kEquipmentFields);
    LoadList(stream, kind7, kPlainFields);
    LoadList(stream, kind4, kPlainFields);
    stream.ReadI32(researchKindMask);
    return stream.GetState() == kStreamOk;
}

CPlayerTechnology* CAIAnalysis::Technology() const
{
    return player ? player->GetTechnology() : nullptr;
}

bool CAIAnalysis::IsComputerSide() const
{
    return player && player->kind == 2;
}

void CAIAnalysis::Update(int32_t)
{
    // The lists come before the designs because weapon scores depend on the ammunition list. Each
    // bit is cleared before its work starts, so a request raised during the work is kept for the
    // next call.
    if (analysisFlags & kRebuildLists) {
        analysisFlags &= ~kRebuildLists;
        RebuildLists();
    }
    if (analysisFlags & kResetDesigns) {
        analysisFlags &= ~kResetDesigns;
        std::fill(std::begin(designs), std::end(designs), -1);
        // Only these four roles get a design at once; the others stay at -1 until someone asks for
        // them with refresh set.
        for (int32_t role : {1, 7, 0, 6})
            GetDesign(role, 1);
    }
}

// Returns the design id of a role, or -1 for none. Without refresh it only reads the stored id.
// With refresh it builds the design anew and asks for a new number only if the content differs
// from the stored design, so an unchanged design keeps its id.
int32_t CAIAnalysis::GetDesign(int32_t role, int32_t refresh)
{
    if (role < 0 || role >= kRoles)
        return -1;
    // MakeDesign has no case for roles 9 and 10, so a refresh would wipe their stored ids; they
    // are returned as they are.
    if (!refresh || role == 9 || role == 10)
        return designs[role];
    CPlayerTechnology* technology = Technology();
    CUnitDesign design;
    if (!technology || !MakeDesign(role, design)) {
        // A role that can no longer be designed loses its old id as well.
        designs[role] = -1;
        return -1;
    }
    int32_t& stored = designs[role];
    if (stored == -1) {
        stored = technology->GetDesignNumber(design);
    } else if (const CUnitDesign* current = technology->FindEntry(stored)) {
        if (!current->IsEqual(design))
            stored = technology->GetDesignNumber(design);
    }
    // A stored design the side has deleted keeps its id until the side tells us to forget it.
    return stored;
}

void CAIAnalysis::RefreshAllDesigns()
{
    for (int32_t role = 0; role < kRoles; ++role)
        GetDesign(role, 1);
}

void CAIAnalysis::OnResearchDone()
{
    if (!IsComputerSide())
        return;
    RefreshAllDesigns();
    ChooseResearch();
}

void CAIAnalysis::ForgetDesign(int32_t id)
{
    // Goes through all roles without stopping at the first match, since several roles may hold the
    // same id. The next refresh then asks for a new number.
    for (int32_t& stored : designs)
        if (stored == id)
            stored = -1;
}

int32_t CAIAnalysis::IsAirGroupDesign(int32_t role)
{
    CPlayerTechnology* technology = Technology();
    if (!technology || role < 0 || role >= kRoles || designs[role] == -1)
        return 0;
    const CUnitDesign* design = technology->FindEntry(designs[role]);
    // Word 37 of the chassis decides, the same word that BestCombatDesign requires for role 11. A
    // stored id whose design is gone answers 0.
    return design && ParDatabase().GetRecordWord(design->chassis, 37) != 0 ? 1 : 0;
}

int32_t CAIAnalysis::AcceptsAllianceFrom(int32_t playerIndex) const
{
    if (playerIndex < 0 || playerIndex >= 16)
        return 0;
    const CPlayer* requester = GetSessionTables().players[playerIndex];
    // A request from a computer side is accepted before this side's own state is looked at. For
    // other requesters one agreeing world part out of the four is enough.
    if (requester && requester->kind == 2)
        return 1;
    if (!player)
        return 0;
    for (int32_t w = 0; w < 4; ++w)
        if (AIAcceptsAllianceRequests(player->GetWorldPlayer(w)))
            return 1;
    return 0;
}

void CAIAnalysis::SetPartner(CPlayer* other)
{
    partner = other;
    // A computer side works off its pending requests at once; for other sides only the partner is
    // stored.
    if (IsComputerSide())
        Update(0);
}

// Needs a technology: it is dereferenced without a test, and GetDesign checks it beforehand. The
// design in out is changed only when the result is true.
bool CAIAnalysis::MakeDesign(int32_t role, CUnitDesign& out)
{
    const CPlayerTechnology& technology = *Technology();
    const CParDatabase& db = ParDatabase();
    const CDwordArray& ground = technology.typeLists[kGroundChassis];
    const CDwordArray& flying = technology.typeLists[kFlyingChassis];
    const bool computer = IsComputerSide();

    // An item in slot 0 of the first ground chassis that takes it: the first item of the equipment list that
    // passes the test and has such a chassis.
    auto equipmentDesign = [&](auto wanted, int32_t look) {
        for (uint32_t item : technology.typeLists[kEquipmentList]) {
            if (!wanted(int32_t(item)))
                continue;
            const int32_t mount = db.GetRecordWord(int32_t(item), 15);
            for (uint32_t body : ground) {
                // Word 27 of a chassis holds the mounts slot 0 takes, and word 15 of an item holds
                // the mount it needs.
                if (!IsMountCompatible(db.GetRecordWord(int32_t(body), 27), mount))
                    continue;
                out.chassis = int32_t(body);
                out.places[0].equipment = int32_t(item);
                SetLook(out, computer, look);
                return true;
            }
        }
        return false;
    };
    auto chassisDesign = [&](const CDwordArray& list, uint32_t classId, bool last, int32_t look) {
        const int32_t n = list.GetSize();
        for (int32_t k = 0; k < n; ++k) {
            // With last set the list is walked from its end: for five entries k = 0 reads index 4,
            // so the latest entry of the class wins instead of the first.
            const int32_t type = int32_t(list[last ? n - 1 - k : k]);
            if (ClassOf(type) != classId)
                continue;
            out.chassis = type;
            SetLook(out, computer, look);
            return true;
        }
        return false;
    };
    auto ofClass = [](uint32_t classId) { return [classId](int32_t type) { return ClassOf(type) == classId; }; };
    // Returns a test for support equipment whose word 19 has the given bit. The bit is captured by
    // value because the test outlives this call.
    auto supportWith = [&db](int32_t bit) {
        return [&db, bit](int32_t type) {
            return ClassOf(type) == kSupportEquipmentClass && (db.GetRecordWord(type, 19) & bit) != 0;
        };
    };

    switch (role) {
    case 0:
        return equipmentDesign(ofClass(kHeldEquipmentClass), 2);
    case 1:
        return chassisDesign(ground, kHarvesterClass, false, 4);
    case 2:
        return equipmentDesign(supportWith(8), -1);
    case 3:
        return equipmentDesign(supportWith(4), -1);
    case 4:
        return equipmentDesign(supportWith(2), -1);
    case 5:
        return chassisDesign(ground, kScoutClass, false, 6);
    case 6:
        return chassisDesign(flying, kSupplyClass, true, 7);
    case 7:
        return chassisDesign(ground, kBuilderClass, true, 3);
    case 8:
    // These three roles differ in the chassis list and filters that BestCombatDesign picks by
    // role.
    case 11:
    case 13:
        return BestCombatDesign(role, out);
    case 12:
        return equipmentDesign(ofClass(kToolEquipmentClass), 5);
    default:
        return false;
    }
}

// Finds the highest hit value among ammunition the weapon can fire. An item counts if its time is
// 0, its kind equals word 26 and the upper half of its type equals that of word 25: 0x00010003
// fits 0x00010007. Without a match the result is 0, which leaves the weapon's plain damage as its
// score.
int32_t CAIAnalysis::BestHit(int32_t weaponType) const
{
    const CParDatabase& db = ParDatabase();
    const int32_t section = db.GetRecordWord(weaponType, 25);
    const int32_t kind = db.GetRecordWord(weaponType, 26);
    int32_t best = 0;
    if (section == -1)
        return 0;
    for (const AIAmmunitionResearch& item : ammunition.items)
        if (item.time == 0 && item.kind == kind && (uint32_t(item.type) >> 16) == (uint32_t(section) >> 16))
            best = std::max(best, item.hit);
    return best;
}

// Returns an index into the side's weapon list, not a type, together with the score; -1 and 0 mean
// that nothing fits the mount mask or scores above 0.
std::pair<int32_t, uint32_t> CAIAnalysis::ScoreWeapons(int32_t mask, int32_t randomPercent, bool preferFlag)
{
    const CPlayerTechnology* technology = Technology();
    if (!technology)
        return {-1, 0};
    const CParDatabase& db = ParDatabase();
    const CDwordArray& list = technology->typeLists[kWeaponList];
    int32_t bestIndex = -1;
    uint32_t bestScore = 0;
    for (int32_t i = 0; i < list.GetSize(); ++i) {
        const int32_t type = int32_t(list[i]);
        const CRecordClass* section = db.GetRecordClass(type);
        const CTypeRecord* record = db.GetRecord(type);
        if (!section || !record || section->category != 2 || !IsMountCompatible(mask, record->Word(15)))
            continue;
        const AIWeaponFigures figures = WeaponFigures(*record);
        // The sums wrap in 32 bits like every machine's; unsigned keeps that defined.
        uint32_t score =
            uint32_t(figures.damage) + uint32_t(BestHit(type)) *
                                           (uint32_t(figures.rate) * uint32_t(std::min(figures.damage, 200)) +
                                            uint32_t(figures.burstRate) * 200u) *
                                           10u;
        // A weapon without the flag drops to 1, so it remains a fallback for when no flagged
        // weapon scores higher.
        if (preferFlag && record->Word(27) == 0)
            score = 1;
        // For 30 the factor lies between 115 and 144 percent, so 20100 becomes at least 23115. A
        // score of 1 stays 1 after the division.
        if (randomPercent > 0)
            score = score * uint32_t(GameRandom() % randomPercent + randomPercent / 2 + 100) / 100u;
        // The strict comparison keeps the earlier weapon on a tie.
        if (score > bestScore) {
            bestScore = score;
            bestIndex = i;
        }
    }
    return {bestIndex, bestScore};
}

bool CAIAnalysis::BestCombatDesign(int32_t role, CUnitDesign& out)
{
    CPlayerTechnology* technology = Technology();
    if (!technology)
        return false;
    const CParDatabase& db = ParDatabase();
    const bool computer = IsComputerSide();
    const int32_t percent = computer ? 30 : 0;
    // Drawn once per call, so all chassis compared in it follow the same preference; it holds in
    // about one call of three.
    const bool preferFlag = GameRandom() % 3 == 0;
    const CDwordArray& list = technology->typeLists[role == 11   ? kFlyingChassis
                                                    : role == 13 ? kWaterChassis
                                                                 : kGroundChassis];
    const CDwordArray& weaponList = technology->typeLists[kWeaponList];

    bool newestShield = false;
    // The highest-numbered world part that exists decides, and the search ends there. Role 11
    // never asks for the newest shield.
    for (int32_t w = 3; w >= 0; --w)
        if (CWorldPlayer* part = player->GetWorldPlayer(w)) {
            newestShield = role != 11 && (AIControlWordOf(part) & kControlNewestShield) != 0;
            break;
        }

    bool found = false;
    int64_t bestValue = 0;
    // Runs from the end of the list, and since only a strictly higher value replaces the best, the
    // later entry wins a tie.
    for (int32_t k = list.GetSize() - 1; k >= 0; --k) {
        const int32_t type = int32_t(list[k]);
        const CTypeRecord* record = db.GetRecord(type);
        if (!record || (role == 11 && record->Word(37) == 0) || (role == 13 && record->Word(35) == 0))
            continue;
        const uint32_t classId = uint32_t(record->Word(0));
        // Scouts, builders, harvesters and supply vehicles are not combat chassis; role 8 also
        // needs word 31 to be set.
        if (classId == kScoutClass || classId == kBuilderClass || classId == kHarvesterClass ||
            classId == kSupplyClass || (role == 8 && record->Word(31) == 0))
            continue;
        CUnitDesign design;
        design.chassis = type;
        uint32_t total = 0;
        bool usable = true;
        for (int32_t s = 0; s < 4 && usable; ++s) {
            // Words 27 to 30 are the mount masks of the four slots. A zero mask means no slot and
            // is skipped, while a slot that no weapon fits rules out the whole chassis.
            const int32_t mask = record->Word(27 + s);
            if (mask == 0)
                continue;
            const auto [first, score] = ScoreWeapons(mask, percent, preferFlag);
            if (first < 0) {
                usable = false;
                break;
            }
            const int32_t weapon = int32_t(weaponList[first]);
            design.places[s].equipment = weapon;
            total += score;
            if (const int32_t subMask = db.GetRecordWord(weapon, 16)) {
                const auto [second, subScore] = ScoreWeapons(subMask, percent, preferFlag);
                // A missing second weapon is accepted: the place keeps its first weapon and adds
                // nothing to the total.
                if (second >= 0) {
                    design.places[s].subEquipment = int32_t(weaponList[second]);
                    total += subScore;
                }
            }
        }
        if (!usable)
            continue;
        if (newestShield && record->Word(25) != -1)
            design.shieldGenerator = technology->FindAvailableShield(record->Word(25));
        // Full protection would divide by zero; it counts as the strongest armour there can be.
        const int64_t armour = std::max<int64_t>(1, 100 - int64_t(record->Word(16)));
        // Word 14 of 200 with word 16 of 60 gives 200 * 100 / 40 = 500; a weapon total of 45500
        // counts as 45, so the value is 22500. A total under 1000 makes the value 0.
        int64_t value = int64_t(record->Word(14)) * 100 / armour * int64_t(total / 1000u);
        // Scales a computer side's value by 0 to 199 percent, so the strongest chassis is favoured
        // but not certain.
        if (computer)
            value = value * (GameRandom() % 200) / 100;
        // The found flag lets the first usable chassis through even when its value is 0.
        if (!found || value > bestValue) {
            found = true;
            bestValue = value;
            out = design;
        }
    }
    if (found)
        SetLook(out, computer, role == 11 ? 8 : 0);
    return found;
}

// Picks the weapon for one building slot and, if that weapon has a mount of its own, a second one
// for it. The results are types, with -1 for none. Scoring runs without the random factor, so the
// same lists give the same answer.
std::pair<int32_t, int32_t> CAIAnalysis::ChooseWeapons(int32_t buildingType, int32_t slot, bool preferOdd)
{
    const CPlayerTechnology* technology = Technology();
    if (!technology || slot < 0 || slot > 3)
        return {-1, -1};
    const CParDatabase& db = ParDatabase();
    const int32_t mask = db.GetRecordWord(buildingType, 27 + slot);
    if (mask == 0)
        return {-1, -1};
    const CDwordArray& list = technology->typeLists[kWeaponList];
    const int32_t first = ScoreWeapons(mask, 0, preferOdd).first;
    if (first < 0)
        return {-1, -1};
    const int32_t weapon = int32_t(list[first]);
    const int32_t subMask = db.GetRecordWord(weapon, 16);
    if (subMask == 0)
        return {weapon, -1};
    // The preference applies to the main weapon only; the second is chosen by plain score, and
    // failing to find one still returns the first.
    const int32_t second = ScoreWeapons(subMask, 0, false).first;
    return {weapon, second < 0 ? -1 : int32_t(list[second])};
}

std::pair<int32_t, int32_t> CAIAnalysis::ChooseWeapons(CGameObject* building, int32_t slot, bool preferOdd)
{
    return building ? ChooseWeapons(building->GetTypeId(), slot, preferOdd) : std::pair<int32_t, int32_t>{-1, -1};
}
