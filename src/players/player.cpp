/*
 * Sets up, ticks and tears down one side of a session, which has at most one part in each of four
 * worlds. Init makes a part for each existing world that lacks one, EnterWorld replaces a part,
 * and LeaveWorld first moves or drops what refers to a part and then deletes it. Tick updates the
 * parts before the side's own carriers, construction, research and shipments, and switches the
 * session's current world as it goes. The side owns its parts, while the station, transporter and
 * script units are counted references that must be released when their slot is emptied.
 */
#include "players/player.h"

#include "ai/ai_player.h"
#include "foundation/class_registry.h"
#include "foundation/stream.h"
#include "foundation/translation.h"
#include "objectclasses/service_craft_services.h"
#include "objects/game_object.h"
#include "objects/interface_services.h"
#include "objects/par_database.h"
#include "objects/stream_values.h"
#include "objects/unit_design.h"
#include "players/object_list.h"
#include "players/player_technology.h"
#include "shell/session_services.h"
#include "shell/tick_services.h"
#include "vehicles/order.h"
#include "world/world.h"

#include <cstring>
#include <utility>
#include <vector>

REGISTER_CLASS(CPlayer, CPlayer::kClassId);

namespace {

// Used as a bit mask: a class id qualifies when it has all of these bits, whatever others it has.
constexpr uint32_t kPlayerVehicleKind = 0xC00101;

void ReleaseObjectRef(CGameObject*& object)
{
    // The slot is emptied before the release, so code that runs during the release finds null
    // there and not a dying object.
    if (CGameObject* old = std::exchange(object, nullptr))
        old->Release();
}

bool IsOnMap(const CGameObject* object)
{
    return object && (object->flags & kGameObjectInPlay) != 0;
}

// The part that owns an object, when it has one.
CWorldPlayer* PartOf(CRefPersistentObject* object)
{
    CGameObject* game = object ? object->AsGameObject() : nullptr;
    return game ? game->GetPlayer() : nullptr;
}

// A script may put any side's unit in a slot: no side may keep one whose part goes, or the next side to leave
// would read the freed part through it.
void DeletePart(CWorldPlayer*& slot)
{
    CWorldPlayer* part = std::exchange(slot, nullptr);
    if (!part)
        return;
    for (CPlayer* player : GetSessionTables().players)
        if (player)
            for (CGameObject*& unit : player->scriptUnits)
                if (unit && unit->GetPlayer() == part)
                    ReleaseObjectRef(unit);
    delete part;
}

// part must not be null: PartOf gives null for an object without a part, so such entries would
// match and be removed.
void DropEntriesOfPart(CObjectArray*& list, const CWorldPlayer* part)
{
    if (!list)
        return;
    for (int32_t i = 0; i < list->GetSize();) {
        if (PartOf((*list)[i]) == part)
            RemoveObjectAt(*list, i);
        else
            ++i;
    }
    if (list->IsEmpty())
        FreeOptional(list);
}

} // namespace

CPlayer* FindPlayer(int32_t sideIndex)
{
    return sideIndex >= 0 && sideIndex < 16 ? GetSessionTables().players[sideIndex] : nullptr;
}

// The analysis receives this while the members declared after it are not yet initialized, so its
// constructor must not read them.
CPlayer::CPlayer() : technology(new CPlayerTechnology), analysis(new CAIAnalysis(this))
{
    // A z of 0xFFFF marks a slot without a report. Tick puts the same value back when a report
    // runs out.
    for (CPoint3& point : reportPositions)
        point = CPoint3{0, 0, 0xFFFF};
}

CPlayer::~CPlayer()
{
    if (technology)
        technology->Release();
    technology = nullptr;
    for (int i = kScriptSlots - 1; i >= 0; --i)
        ReleaseObjectRef(scriptUnits[i]);
    for (CWorldPlayer*& part : worldPlayers)
        DeletePart(part);
    FreeOptional(tickedObjects);
    ReleaseObjectRef(transporter);
    FreeOptional(researchCentres);
    researchQueue.items.clear();
    constructionOrders.items.clear();
    constructionsRunning.items.clear();
    orbitShipments.items.clear();
    FreeOptional(idleCarriers);
    FreeOptional(servedByCarrier);
    FreeOptional(waitingForCarrier);
    ReleaseObjectRef(spaceStation);
    if (analysis)
        analysis->Release();
}

int32_t CPlayer::WorldIndexOf(const CWorld* w) const
{
    // Without this test a null world would match the first empty slot of the session's table.
    if (!w)
        return -1;
    for (int i = 0; i < 4; ++i)
        if (GetSessionTables().worlds[i] == w)
            return i;
    return -1;
}

int32_t CPlayer::Init(uint16_t mask, int32_t playerRace, int32_t playerKind, int32_t local, const char* playerName)
{
    sideMask = mask;
    index = colourIndex = LowestSideIndex(mask);
    isLocal = local;
    kind = playerKind;
    if (playerName)
        name = playerName;
    else if (kind == 1)
        name = GetInterfaceServices().GetProfilePlayerName();
    else
        name = "";
    allies = 0;
    neutrals = 0;
    friends = sideMask;
    // The cast cuts the complement back to 16 sides: side mask 0x0004 gives friends 0x0004 and
    // enemies 0xFFFB.
    nonFriends = enemies = uint16_t(~sideMask);
    race = playerRace;
    // Must come before LoadStartModels, which reads the building and type lists of the technology.
    technology->Init(this, race);
    LoadStartModels();
    SessionTables& session = GetSessionTables();
    for (int w = 0; w < 4; ++w) {
        if (!session.worlds[w] || worldPlayers[w])
            continue;
        auto* part = new CWorldPlayer;
        part->SetInitialized();
        worldPlayers[w] = part;
        part->SetOwner(this);
        part->SetWorld(session.worlds[w], 0);
    }
    return 1;
}

void CPlayer::LoadStartModels() const
{
    std::vector<int32_t> types;
    const auto add = [&types](const CDwordArray& list) {
        for (int32_t i = 0; i < list.GetSize(); ++i)
            types.push_back(int32_t(list[i]));
    };
    add(technology->buildingsAvailable);
    for (const CDwordArray& list : technology->typeLists)
        add(list);
    LoadTypeModels(types.data(), types.size());
}

void CPlayer::EnterWorld(CWorld* newWorld, uint8_t role)
{
    int32_t w = WorldIndexOf(newWorld);
    if (w < 0)
        return;
    technology->ActivateWorld(w);
    DeletePart(worldPlayers[w]);
    auto* part = new CWorldPlayer;
    part->SetInitialized();
    worldPlayers[w] = part;
    part->SetOwner(this);
    part->SetWorld(newWorld, role);
    CoverWorld(newWorld);
}

void CPlayer::ClearWorldPlayerLists(int32_t worldIndex)
{
    if (CWorldPlayer* part = GetWorldPlayer(worldIndex))
        part->ClearLists();
}

void CPlayer::DropWorldObjects(int32_t w, int32_t baseWorld)
{
    CWorldPlayer* part = worldPlayers[w];
    if (spaceStation && spaceStation->GetPlayer() == part)
        ReleaseObjectRef(spaceStation);
    // A transporter on or bound for the leaving world goes to the base world when it can land there.
    if (transporter && (transporter->GetPlayer() == part || GetTransporterDestination(*transporter) == part)) {
        CWorldPlayer* base = baseWorld >= 0 ? worldPlayers[baseWorld] : nullptr;
        bool kept = false;
        if (base) {
            // The craft is handed to the base part before the landing is tried. If it cannot land,
            // the side gives up its reference.
            SetCraftWorldPlayer(*transporter, base);
            kept = ArriveAtDestination(*transporter) != 0;
        }
        if (!kept)
            ReleaseObjectRef(transporter);
        FreeOptional(tickedObjects);
    }
    DropEntriesOfPart(waitingForCarrier, part);
    DropEntriesOfPart(servedByCarrier, part);
    // The records hold plain pointers to the part, so they must go before LeaveWorld deletes it.
    for (RecordList<CPlayerCommandRecord>* list : {&constructionOrders, &constructionsRunning})
        std::erase_if(list->items, [part](const CPlayerCommandRecord& r) { return r.worldPlayer == part; });
    DropEntriesOfPart(researchCentres, part);
    // The total is kept equal to the sum over the worlds: with 5 centres, 2 of them here, 3 remain
    // and this world's count becomes 0.
    researchCentreCount -= researchCentresPerWorld[w];
    researchCentresPerWorld[w] = 0;
    DropEntriesOfPart(tickedObjects, part);
    // What this world paid for research is credited to the base world: 300 paid here and 500 there
    // become 0 and 800. Without a base world the amounts stay where they are.
    if (baseWorld >= 0) {
        for (CResearchOrder& order : researchQueue.items) {
            order.paidPerWorld[baseWorld] += order.paidPerWorld[w];
            order.paidPerWorld[w] = 0;
        }
    }
    RecomputeResearchSpeed();
    carriersActive -= carriersPerWorld[w];
    carriersPerWorld[w] = 0;
    sitesInProgress -= sitesPerWorld[w];
    sitesPerWorld[w] = 0;
}

void CPlayer::LeaveWorld(CWorld* oldWorld, int32_t keepObjects)
{
    // A null world stands for index 0 here, but the technology is told -1 instead.
    int32_t w = oldWorld ? WorldIndexOf(oldWorld) : 0;
    technology->DeactivateWorld(oldWorld ? w : -1);
    // Alliances end on both sides.
    for (int i = 0; i < 16; ++i)
        if ((allies & (1u << i)) != 0)
            if (CPlayer* ally = FindPlayer(i))
                ally->AddEnemies(sideMask);
    AddEnemies(uint16_t(~sideMask));
    if (w < 0)
        return;
    CWorldPlayer* part = worldPlayers[w];
    CWorld* leaving = oldWorld ? oldWorld : (part ? part->world : nullptr);
    int32_t baseWorld = -1;
    for (int i = 0; i < 4 && baseWorld < 0; ++i)
        if (i != w && worldPlayers[i] && worldPlayers[i]->worldRole == 1)
            baseWorld = i;
    if (part && !keepObjects)
        DropWorldObjects(w, baseWorld);
    if (w == 0 && !keepObjects && part) {
        int32_t points = 0;
        // The cost of the living units on world 0 is given back to the units limit: 12000 used
        // with units worth 4500 leaves 7500. This has to precede ClearWorldPlayerLists, which
        // clears the part's lists.
        if (part->units) {
            DropDeadObjects(*part->units);
            for (CRefPersistentObject* unit : *part->units)
                points += GetUnitCost(static_cast<CGameObject*>(unit));
        }
        // Units still in production are the factories' to count once factories exist.
        if (points > 0)
            unitsLimitUsed -= points;
    }
    ClearWorldPlayerLists(w);
    if (w == 0 && !keepObjects) {
        for (int i = 1; i < 4; ++i)
            if (worldPlayers[i])
                worldPlayers[i]->ForgetWorld(leaving);
        if (transporter)
            transporter->ForgetObject(leaving);
    }
    // DeletePart frees only slots with units of this part. This loop also frees those holding
    // another side's unit on the leaving world.
    for (CGameObject*& unit : scriptUnits)
        if (unit && unit->GetPlayer() && unit->GetPlayer()->world == leaving)
            ReleaseObjectRef(unit);
    // Comes last, since the steps above still read the part or compare against it.
    DeletePart(worldPlayers[w]);
}

void CPlayer::Tick(int32_t arg)
{
    if (technologyDirty) {
        // Cleared before the call, so that a change flagged during it is handled on the next tick.
        technologyDirty = 0;
        technology->ApplyStartResearch();
    }
    SessionTables& session = GetSessionTables();
    for (CWorldPlayer* part : worldPlayers) {
        if (!part)
            continue;
        session.currentWorld = part->world;
        part->Update(arg);
    }
    for (CGameObject*& unit : scriptUnits)
        if (unit && !IsOnMap(unit))
            ReleaseObjectRef(unit);
    DispatchIdleCarriers();
    if (tickedObjects) {
        // The list pointer is tested again on each round, in case the round before freed the list.
        for (int32_t i = 0; tickedObjects && i < tickedObjects->GetSize();) {
            auto* object = static_cast<CGameObject*>((*tickedObjects)[i]);
            if (!IsLive(object)) {
                RemoveObjectAt(*tickedObjects, i);
                continue;
            }
            // This extra reference keeps the object alive after it leaves the list, until the
            // arrival is done.
            object->AddRef();
            if (object->Tick(0) != 0) {
                CWorld* remembered = session.currentWorld;
                if (CWorldPlayer* part = object->GetPlayer())
                    session.currentWorld = part->world;
                // Removed by object and not by index, since its tick may have moved entries. The
                // index then stays, as the next entry takes its place.
                RemoveObject(*tickedObjects, object);
                ArriveAtDestination(*object);
                session.currentWorld = remembered;
            } else {
                ++i;
            }
            object->Release();
        }
    }
    TickConstructionOrders();
    TickResearch();
    for (int i = 0; i < 3; ++i) {
        if (reportTimers[i] > 0 && --reportTimers[i] == 0)
            reportPositions[i] = CPoint3{0, 0, 0xFFFF};
    }
    TickOrbitShipments();
    if (analysis)
        analysis->Update(arg);
}

void CPlayer::SetBannerGuid(const uint8_t guid[16])
{
    std::memcpy(bannerGuid, guid, 16);
}

void CPlayer::FinishLoading()
{
    for (CWorldPlayer* part : worldPlayers)
        if (part)
            part->RegisterPlatoonIds();
}

void CPlayer::BindStartValue(int32_t* cell)
{
    if (CWorldPlayer* part = worldPlayers[0]; part && part->controller)
        part->controller->BindStartValue(cell);
}

void CPlayer::AddReportPosition(const CPoint3& point)
{
    // The three slots are used in turn, so the last one written is the one before reportNext, and
    // 2 when that is 0. A position equal to the last report is dropped without renewing its timer.
    int32_t last = reportNext == 0 ? 2 : reportNext - 1;
    if (reportPositions[last] == point)
        return;
    reportPositions[reportNext] = point;
    reportTimers[reportNext] = GetGameRate() * 30;
    reportNext = (reportNext + 1) % 3;
}

void CPlayer::SetScriptUnit(int32_t number, CGameObject* unit)
{
    if (number < 0 || number >= kScriptSlots || !unit || (unit->GetClassId() & kPlayerVehicleKind) != kPlayerVehicleKind ||
        !IsOnMap(unit))
        return;
    // The new reference is taken before the old one is released, so setting the same unit again
    // cannot destroy it.
    unit->AddRef();
    if (CGameObject* old = std::exchange(scriptUnits[number], unit))
        old->Release();
}

CGameObject* CPlayer::GetScriptUnit(int32_t number)
{
    if (number < 0 || number >= kScriptSlots)
        return nullptr;
    // Tick drops units that left play only once per tick, so a script asking in between needs this
    // check too.
    if (scriptUnits[number] && !IsOnMap(scriptUnits[number]))
        ReleaseObjectRef(scriptUnits[number]);
    return scriptUnits[number];
}

void CPlayer::AddTickedObject(CGameObject* object)
{
    if (object)
        AppendToOptional(tickedObjects, object);
}

std::string GetObjectTypeDisplayName(const CUnitDesign& design)
{
    const CRecordField* record = ParDatabase().GetRecord(design.chassis);
    std::string key = "translate";
    // Without a named record the key stays the bare "translate".
    if (record && record->HasName())
        key += record->Name();
    return TranslateKey(key.c_str()).c_str();
}
