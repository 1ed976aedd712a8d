// The records a side keeps in its research queue, its construction orders and its shipments to orbit, with
// their saved forms. The research, construction and space-station code give them their meaning.
#pragma once
#include "platform/copy_arena.h"

#include <cstdint>
#include <vector>

class CGameObject;
class COrder;
class CStream;
class CWorldPlayer;

struct CResearchOrder
{
    int32_t key = 0;
    uint8_t state = 0;
    int32_t paidTotal = 0;
    int32_t paidPerWorld[4] = {};
    int32_t cost = 0;
    int32_t timeLeft = 0;
    int32_t timeTotal = 0;
    int32_t displayNumber = 0;
};

struct CPlayerCommandRecord
{
    CPlayerCommandRecord() = default;
    CPlayerCommandRecord(const CPlayerCommandRecord& other) { *this = other; }
    CPlayerCommandRecord& operator=(const CPlayerCommandRecord& other);
    ~CPlayerCommandRecord();

    // Holds the order, part and issuer with the neighbour cells. A bare record (a running construction) stops
    // there; otherwise the slots, price, money category and delay come from the order's building type.
    void Init(COrder* newOrder, CWorldPlayer* part, CGameObject* newIssuer, int32_t px, int32_t py, int32_t nx,
              int32_t ny, bool bare);

    COrder* order = nullptr;             // counted
    CWorldPlayer* worldPlayer = nullptr; // not counted: the part outlives its records (its world's leave drops them)
    CGameObject* issuer = nullptr;       // counted
    int32_t weight = 0;
    int32_t cost = 0;
    int32_t paid = 0;
    uint8_t moneyCategory = 0;
    int32_t delay = 0;
    int32_t prevX = 0, prevY = 0, nextX = 0, nextY = 0;
};

struct OrbitShipment
{
    int32_t amount = 0;
    int32_t step = 0;
    int32_t period = 0;
    int32_t countdown = 0;
};

// A growable array of records as the saved forms keep it: u32 count, u32 growth step (-1 read keeps the
// array's own), then the records.
template <class T> struct RecordList
{
    // Written on the ticks (research pays and counts down): on the arena, so that an autosave leaves them unshared.
    std::vector<T, plat::ArenaAllocator<T>> items;
    int32_t growBy = 0;
};

bool SaveResearchQueue(CStream& stream, const RecordList<CResearchOrder>& list);
bool LoadResearchQueue(CStream& stream, RecordList<CResearchOrder>& list);
bool SaveCommandRecords(CStream& stream, const RecordList<CPlayerCommandRecord>& list);
bool LoadCommandRecords(CStream& stream, RecordList<CPlayerCommandRecord>& list);
bool SaveShipments(CStream& stream, const RecordList<OrbitShipment>& list);
bool LoadShipments(CStream& stream, RecordList<OrbitShipment>& list);

// Reads a saved count and growth step; false (stream state 4) when the count cannot fit in what the stream
// still holds, with at least `itemSize` bytes an item.
bool ReadListHeader(CStream& stream, uint32_t& count, int32_t& growBy, uint32_t itemSize);
