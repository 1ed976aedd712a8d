// CPlayer: one of the up to 16 sides of a session. It holds what belongs to the side across all worlds: its
// name, side mask, race and kind, its alliance masks, technology tables, research queue, construction orders,
// space-station logistics and transporter, units limit, script data and script units, and one CWorldPlayer
// for each world on which it takes part.
#pragma once
#include "foundation/array.h"
#include "foundation/object_base.h"
#include "foundation/string.h"
#include "players/player_records.h"
#include "players/world_player.h"
#include "world/point3.h"

#include <cstdint>
#include <string>
#include <vector>

class CAIAnalysis;
class CGameObject;
class CPlayerTechnology;
class CUnitDesign;
class CWorld;

class CPlayer : public CPersistentObject
{
public:
    static constexpr uint32_t kClassId = 0x404;
    static constexpr int kScriptSlots = 20;

    CPlayer();
    ~CPlayer() override;
    CPlayer(const CPlayer&) = delete;
    CPlayer& operator=(const CPlayer&) = delete;

    uint32_t GetClassId() const override { return kClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;

    virtual int32_t Init(uint16_t mask, int32_t playerRace, int32_t playerKind, int32_t local, const char* playerName);
    // Reads the models of what the side can build from the start, its buildings, chassis and equipment, when its
    // race joins the game: read on the tick of the first one built, they cost that tick tens of milliseconds.
    void LoadStartModels() const;
    virtual void Tick(int32_t arg);
    virtual void ClearWorldPlayerLists(int32_t worldIndex);
    virtual void EnterWorld(CWorld* newWorld, uint8_t role);
    virtual void LeaveWorld(CWorld* oldWorld, int32_t keepObjects);

    CString GetName() const { return name; }
    const char* GetNameText() const { return name.c_str(); }
    void SetName(const char* text) { name = text ? text : ""; }
    void SetBannerGuid(const uint8_t guid[16]);
    const uint8_t* GetBannerGuid() const { return bannerGuid; }
    // The part on world index 0 to 3, or none.
    CWorldPlayer* GetWorldPlayer(int32_t worldIndex) const
    {
        return worldIndex >= 0 && worldIndex < 4 ? worldPlayers[worldIndex] : nullptr;
    }
    CPlayerTechnology* GetTechnology() const { return technology; }
    CAIAnalysis* GetAIAnalysis() const { return analysis; }
    void FinishLoading();
    void BindStartValue(int32_t* cell);
    void AddReportPosition(const CPoint3& point);
    void SetScriptUnit(int32_t number, CGameObject* unit);
    CGameObject* GetScriptUnit(int32_t number);
    void AddTickedObject(CGameObject* object);

    // Military units limit; the points left are never below 0.
    int32_t GetUnitsLimitLeft() const;
    void UseUnitsLimit(int32_t points) { unitsLimitUsed += points; }
    void ReleaseUnitsLimit(int32_t points) { unitsLimitUsed -= points; }
    void EnableMilitaryUnitsLimit(int32_t value) { unitsLimitEnabled = value; }
    void SetMilitaryUnitsLimit(int32_t value) { unitsLimit = value; }

    // Alliances: mask operations (ignored when the mask holds the player's own bit) and the side orders.
    void AddAllies(uint16_t mask);
    void AddNeutrals(uint16_t mask);
    void AddEnemies(uint16_t mask);
    static void DeclareEnemy(int32_t from, int32_t to);
    static void DeclareNeutral(int32_t from, int32_t to);
    static void OfferAlliance(int32_t from, int32_t to);
    static void AnswerAlliance(int32_t from, int32_t to, int32_t accept);
    static void SetAllianceRequest(CPlayer* player, int32_t from, bool on);
    int32_t GetFirstAllianceRequest() const;

    // Fog of war.
    void CoverWorld(const CWorld* covered);
    // Uncovers the world's sectors on one layer for this side and its allies.
    void UncoverWorld(const CWorld* uncovered, int32_t layer);
    static void RedrawSector(int32_t column, int32_t row, int32_t layer);
    // The map editor's sharing: this side and every existing side of the mask become allies both ways.
    void ShareWith(uint16_t mask);
    void SaveFogBits(CStream& stream) const;
    void LoadFogBits(CStream& stream);

    // Research queue: orders 278 (queue), 279 (cancel) and 280 (pause or resume), and the native AddResearch.
    void QueueResearch(int32_t research);
    void CancelResearch(int32_t research);
    void ToggleResearchPause(int32_t research);
    void CompleteResearch(int32_t research);
    void AddResearchCentre(CGameObject* building);
    void RemoveResearchCentre(CGameObject* building);
    // Index of the queued order of the research, or -1.
    int32_t FindResearch(int32_t research) const;
    RecordList<CResearchOrder>* GetResearchQueue() { return &researchQueue; }
    int32_t GetResearchQueueSize() const { return int32_t(researchQueue.items.size()); }
    CDwordArray* GetTechnologyLists();
    float ScaleByResearchSpeed(float x) const { return x * researchSpeed; }
    void UpdateResearchSpeed();
    void RecomputeResearchSpeed() { UpdateResearchSpeed(); }
    void TickResearch();

    // Designs, switches and the technology copied from another side; every part hears of the change.
    void AddDesign(const CUnitDesign& design);
    void UpdateDesign(const CUnitDesign& design);
    void RemoveDesign(int32_t number);
    void MoveDesign(int32_t number, int32_t target);
    void CopyTechnologyFrom(CPlayer* other);
    void EnableResearch(const char* name, int32_t on);
    void EnableBuilding(int32_t worldIndex, const char* typeName, int32_t on);

    // Construction orders: order 292 queues one building, 293 a line of towers (each knowing its neighbours),
    // 294 cancels the newest of a type on a world (refunded when paid).
    void QueueConstructionOrder(COrder* order, CWorldPlayer* part);
    void CancelConstructionOrder(int32_t worldIndex, int32_t buildingType);
    // A building's own construction order (its add-ons): an order 292 for the type at the cell and direction
    // quarter, with the building as its issuer.
    void AddConstructionOrder(CGameObject* issuer, CWorldPlayer* part, int32_t buildingType, int32_t x, int32_t y,
                              int32_t quarter);
    // A flying builder's sites are done, and its running record with them.
    void OnSitesFinished(CGameObject* builder, int32_t count);
    void RemoveRunningConstruction(int32_t x, int32_t y, int32_t layer, int32_t direction, int32_t buildingType,
                                   CWorldPlayer* part);
    // Sends a flying builder for the record; false when none could take it.
    bool StartConstruction(const CPlayerCommandRecord& record);
    // Pays and starts the orders, one pass every 21 ticks.
    void TickConstructionOrders();
    // The space station and its carriers: at most five carriers fetch goods from the side's buildings, one
    // loaded carrier at a time unloads at the station, and the station's shuttle takes full loads to orbit.
    void SetSpaceStation(CGameObject* station);
    void ClearSpaceStation(CGameObject* station);
    void RequestCarrier(CGameObject* building);
    void SendCarrier(CGameObject* building);
    void OnCarrierUnloaded(CGameObject* carrier, CGameObject* building, int32_t loaded);
    void DispatchIdleCarriers();
    void OnCarrierFinished(CGameObject* carrier);
    void ServeNextWaiting();
    void OnStationStockReady(CGameObject* station);
    void MakeStationShuttle();
    void AddOrbitDelivery(CGameObject* craft);
    void OnServiceCraftRemoved(CGameObject* craft);

    // The transporter between the base world and the mission worlds, and what transport centres ask of it.
    void SetTransporter(CGameObject* object);
    int32_t IsTransporterAway(CGameObject* building);
    void CallTransporter(CGameObject* building);
    int32_t IsTransporterAt(CGameObject* building);
    int32_t GetTransporterArrivalTime(CGameObject* building);
    // Ticks between the worlds of two objects, from the campaign's mission records.
    int32_t GetTravelTime(CGameObject* a, CGameObject* b);
    CWorldPlayer* GetMainWorldPlayer() const;
    CWorldPlayer* GetBaseWorldPlayer() const;
    bool IsWorldAvailable(int32_t worldIndex) const;
    void CollectAvailableMissionWorlds(std::vector<CWorldPlayer*>& list) const;

    // Shipments of the base world's income potential to the station, in steps of 2000.
    void SendMoneyToOrbit();
    void TickOrbitShipments();
    // What the shipments still have to deliver.
    int32_t GetMoneySentToOrbit() const;

    // Fields, in declaration order.
    CWorldPlayer* worldPlayers[4] = {};
    CString name;
    uint8_t bannerGuid[16] = {};
    int32_t race = 0;
    uint16_t sideMask = 1;
    int32_t index = 0;
    int32_t colourIndex = 0;
    uint16_t allies = 0, friends = 1, nonFriends = 0xFFFE, neutrals = 0, enemies = 0xFFFE;
    int32_t kind = 2;
    int32_t persistent = 0;
    int32_t isLocal = 0;
    CPlayerTechnology* technology = nullptr;
    CAIAnalysis* analysis = nullptr; // counted
    int32_t technologyDirty = 1;
    int32_t unitsLimitEnabled = 1, unitsLimit = 150000, unitsLimitUsed = 0;
    uint16_t allianceOffers = 0, allianceRequests = 0;
    CDwordArray requestQueue;
    int32_t moneySentToOrbit = 0, orbitDeliveries = 0, deliveriesAtLastVideo = 0, nextOrbitVideo = 0;
    CGameObject* spaceStation = nullptr; // counted
    CObjectArray* waitingForCarrier = nullptr;
    CObjectArray* servedByCarrier = nullptr;
    int32_t carriersActive = 0, carriersPerWorld[4] = {}, stationCarrierBusy = 0;
    CObjectArray* idleCarriers = nullptr;
    int32_t stationCarrierMade = 0;
    RecordList<OrbitShipment> orbitShipments;
    RecordList<CPlayerCommandRecord> constructionOrders, constructionsRunning;
    int32_t sitesInProgress = 0, sitesPerWorld[4] = {}, constructionCountdown = 0;
    RecordList<CResearchOrder> researchQueue;
    int32_t currentResearch = -1;
    CObjectArray* researchCentres = nullptr;
    int32_t researchCentreCount = 0, researchCentresPerWorld[4] = {};
    float researchSpeed = 1.0f;
    int32_t researchCountdown = 0, researchStalled = 0, researchPayment = 0, researchPayOrder = 0;
    CGameObject* transporter = nullptr; // counted
    CObjectArray* tickedObjects = nullptr;
    CPoint3 reportPositions[3];
    int32_t reportTimers[3] = {};
    int32_t reportNext = 0;
    int32_t scriptData[kScriptSlots] = {};
    CGameObject* scriptUnits[kScriptSlots] = {}; // counted
    int32_t giveUnitsToAllies = 1;
    int32_t giveMoneyToAllies = 1;

private:
    void CopyFriendsToParts();
    void AppendResearch(int32_t research, std::vector<int32_t>& visited);
    void RemoveResearchAt(int32_t i);
    void ChooseNextResearch();
    void StartCurrentResearch();
    void RenumberResearch();
    void CancelDependentResearch(int32_t research);
    bool PayResearch(int32_t amount);
    void FinishCurrentResearch();
    int32_t WorldIndexOf(const CWorld* w) const;
    void DropWorldObjects(int32_t worldIndex, int32_t baseWorld);
    void PlayOrbitVideo(CGameObject* craft);
    void CountCarrier(CGameObject* craft, int32_t change);
};

// The session's player of a side index 0 to 15, or none (any other index).
CPlayer* FindPlayer(int32_t sideIndex);

// The fog of war: 2 layers of 64 by 64 sectors, each a side mask whose set bits are the sides for which the
// sector is still covered. Rows and columns outside 0 to 63 reach a scratch mask.
uint16_t& SectorFogMask(int32_t layer, int32_t row, int32_t column);

// The shown name of a design's type: the translation of "translate" + the type's name.
std::string GetObjectTypeDisplayName(const CUnitDesign& design);
