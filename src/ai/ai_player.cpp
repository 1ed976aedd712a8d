#include "ai/ai_player.h"

#include "foundation/archive.h"
#include "foundation/class_registry.h"
#include "foundation/stream.h"
#include "foundation/translation.h"
#include "gameview/game_view.h"
#include "objects/active.h"
#include "objects/stream_values.h"
#include "players/player.h"
#include "script/script_object.h"
#include "shell/session_services.h"
#include "ui/message_box.h"
#include "vehicles/order.h"
#include "vehicles/platoon.h"
#include "world/world.h"

#include <bitset>

REGISTER_CLASS(CAIPlayer, CAIPlayer::kClassId);

namespace {

// Longest lists a saved controller may bring back; beyond them the saved form is broken.
constexpr uint32_t kMaxSavedValues = 4096;
constexpr uint32_t kMaxSavedOrders = 65536;

void FreeOrders(std::vector<std::pair<CGameObject*, COrder*>>& orders)
{
    for (auto& [object, order] : orders) {
        if (object)
            object->Release();
        if (order)
            order->Release();
    }
    orders.clear();
}

} // namespace

CAIPlayer::~CAIPlayer()
{
    SetScript(nullptr);
    FreeOrders(pendingOrders);
}

// The saved form: the owner, the chosen enemy, the four point lists, both feature words, the deferred orders,
// the three small values, the attack groups, the object and value lists, the bit sets, the period and the
// script. Every count is checked before anything is made of it.
bool CAIPlayer::Save(CStream& stream)
{
    if (!CRefPersistentObject::Save(stream))
        return false;
    auto* archive = dynamic_cast<CArchive*>(&stream);
    if (!archive) {
        FailStream(stream);
        return false;
    }
    WriteObjectRef(stream, worldPlayer);
    stream.WriteI32(enemy);
    for (const std::vector<AIPoint>& list : points) {
        stream.WriteU32(uint32_t(list.size()));
        for (const AIPoint& point : list)
            stream.WriteI32(point.x).WriteI32(point.y).WriteI32(point.z);
    }
    stream.WriteU32(features).WriteU32(features2);
    stream.WriteU32(uint32_t(pendingOrders.size()));
    for (const auto& [object, order] : pendingOrders) {
        WriteObjectRef(stream, object);
        WriteObjectRef(stream, order);
    }
    for (int32_t value : smallValues)
        stream.WriteI32(value);
    for (CObjectArray& group : groups)
        group.Save(stream);
    objects.Save(stream);
    stream.WriteU32(uint32_t(values.size()));
    for (int32_t value : values)
        stream.WriteI32(value);
    for (uint32_t bits : bitSets)
        stream.WriteU32(bits);
    stream.WriteI32(period);
    return CScriptObject::Save(*archive, script) && stream.GetState() == kStreamOk;
}

bool CAIPlayer::Load(CStream& stream)
{
    if (!CRefPersistentObject::Load(stream))
        return false;
    auto* archive = dynamic_cast<CArchive*>(&stream);
    if (!archive) {
        FailStream(stream);
        return false;
    }
    CStreamable* owner = nullptr;
    ReadObjectRef(stream, owner, CWorldPlayer::kClassId);
    worldPlayer = dynamic_cast<CWorldPlayer*>(owner);
    stream.ReadI32(enemy);
    for (std::vector<AIPoint>& list : points) {
        uint32_t count = 0;
        stream.ReadU32(count);
        if (stream.GetState() != kStreamOk || count > uint32_t(kMaxPoints)) {
            FailStream(stream);
            return false;
        }
        list.assign(count, AIPoint{});
        for (AIPoint& point : list) {
            int32_t x = 0, y = 0, z = 0;
            stream.ReadI32(x).ReadI32(y).ReadI32(z);
            point = AIPoint{int16_t(x), int16_t(y), int16_t(z)};
        }
    }
    stream.ReadU32(features).ReadU32(features2);
    uint32_t orderCount = 0;
    stream.ReadU32(orderCount);
    if (stream.GetState() != kStreamOk || orderCount > kMaxSavedOrders) {
        FailStream(stream);
        return false;
    }
    FreeOrders(pendingOrders);
    for (uint32_t i = 0; i < orderCount && stream.GetState() == kStreamOk; ++i) {
        CStreamable* object = nullptr;
        CStreamable* order = nullptr;
        ReadObjectRef(stream, object);
        ReadObjectRef(stream, order, COrder::kClassId);
        // The saved reference counts already hold this list's references.
        if (auto* o = dynamic_cast<COrder*>(order))
            pendingOrders.emplace_back(dynamic_cast<CGameObject*>(object), o);
    }
    for (int32_t& value : smallValues)
        stream.ReadI32(value);
    for (CObjectArray& group : groups)
        group.Load(stream);
    objects.Load(stream);
    uint32_t valueCount = 0;
    stream.ReadU32(valueCount);
    if (stream.GetState() != kStreamOk || valueCount > kMaxSavedValues) {
        FailStream(stream);
        return false;
    }
    values.assign(valueCount, 0);
    for (int32_t& value : values)
        stream.ReadI32(value);
    for (uint32_t& bits : bitSets)
        stream.ReadU32(bits);
    stream.ReadI32(period);
    CScriptObject* loaded = nullptr;
    if (!CScriptObject::Load(*archive, loaded, worldPlayer))
        return false;
    SetScript(loaded);
    return stream.GetState() == kStreamOk;
}

void CAIPlayer::Think(int32_t)
{
    ++thinkCount;
    if ((features & kFeatureOn) == 0)
        return;
    CPlayer* owner = worldPlayer ? worldPlayer->GetOwner() : nullptr;
    if (script && owner && owner->kind == 2)
        script->RunState();
    FlushOrders();
}

void CAIPlayer::BindStartValue(int32_t* cell)
{
    startCell = cell;
    if (cell)
        *cell = startValue;
}

void CAIPlayer::SetPeriod(int32_t value)
{
    if (value > kMinPeriod)
        period = value;
}

void CAIPlayer::SetBit(int32_t set, int32_t bit)
{
    if (set >= 0 && set < kBitSets && bit >= 0 && bit < 32)
        bitSets[set] |= 1u << bit;
}

void CAIPlayer::SetSmallValue(int32_t which, int32_t value)
{
    if (which >= 0 && which < kSmallValues && value >= 0 && value < 32)
        smallValues[which] = value;
}

void CAIPlayer::AddObject(CGameObject* object)
{
    if (object)
        objects.Add(object);
}

void CAIPlayer::ReleaseObjects()
{
    objects.SetSize(0);
}

bool CAIPlayer::SetPoint(int32_t list, int32_t index, int32_t x, int32_t y, int32_t z)
{
    if (list < 0 || list >= kPointLists || index < 0 || index >= kMaxPoints)
        return false;
    std::vector<AIPoint>& to = points[list];
    if (to.size() < size_t(index) + 1)
        to.resize(size_t(index) + 1);
    to[size_t(index)] = AIPoint{int16_t(x), int16_t(y), int16_t(z)};
    return true;
}

void CAIPlayer::DeferOrder(CGameObject* object, COrder* order)
{
    if (!order)
        return;
    if (object)
        object->AddRef();
    order->AddRef();
    pendingOrders.emplace_back(object, order);
}

void CAIPlayer::FlushOrders()
{
    // An order may make the script defer more; those wait for the next step.
    std::vector<std::pair<CGameObject*, COrder*>> orders;
    orders.swap(pendingOrders);
    for (auto& [object, order] : orders) {
        if (object) {
            if (auto* active = dynamic_cast<CActive*>(object))
                active->ExecuteOrder(order);
        } else if (worldPlayer) {
            worldPlayer->ExecuteCommand(order);
        }
    }
    for (auto& [object, order] : orders) {
        if (object)
            object->Release();
        order->Release();
    }
}

void CAIPlayer::Eliminate()
{
    if (!worldPlayer || (features & kFeatureOn) == 0)
        return;
    features &= ~kFeatureOn;
    ShowEliminatedMessage();
}

void CAIPlayer::ShowEliminatedMessage()
{
    CPlayer* owner = worldPlayer ? worldPlayer->GetOwner() : nullptr;
    if (!owner || IsFinalMessageShown())
        return;
    CString text;
    FormatTranslated(text, "translateEliminatedMessage", owner->GetNameText(), static_cast<const char*>(nullptr));
    ShowMessageBox(text.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
}

void CAIPlayer::AttackGroups(COrder* order, int32_t count, bool perUnit)
{
    if (!order)
        return;
    for (int32_t g = 0; g < count && g < kAttackGroups; ++g) {
        // Platoons taken from a snapshot: a unit's script may change the groups while it runs.
        std::vector<CPlatoon*> platoons;
        for (CRefPersistentObject* entry : groups[g])
            if (auto* platoon = dynamic_cast<CPlatoon*>(entry); platoon && platoon->GetUnitCount() > 0) {
                platoon->AddRef();
                platoons.push_back(platoon);
            }
        for (CPlatoon* platoon : platoons) {
            if (!perUnit) {
                platoon->ReceiveOrder(order);
            } else {
                std::vector<CActive*> units;
                for (const PlatoonMember& member : platoon->members)
                    if (CActive* unit = member.unit; unit && (unit->flags & kGameObjectInPlay)) {
                        unit->AddRef();
                        units.push_back(unit);
                    }
                for (CActive* unit : units) {
                    unit->ExecuteOrder(order);
                    unit->Release();
                }
            }
            platoon->Release();
        }
    }
}

int32_t CAIPlayer::PlaceNear(CGameObject* unit, int32_t layer, int32_t x, int32_t y)
{
    CWorld* world = worldPlayer ? worldPlayer->GetWorld() : nullptr;
    if (!unit || !world || x < 0 || x >= kMapSize || y < 0 || y >= kMapSize)
        return 0;
    constexpr int32_t kRing = 2049;
    static constexpr int8_t kSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    std::vector<std::pair<uint8_t, uint8_t>> ring(kRing);
    std::bitset<kMapSize * kMapSize> queued;
    int32_t head = 0, tail = 0, count = 0;
    ring[size_t(tail)] = {uint8_t(x), uint8_t(y)};
    tail = (tail + 1) % kRing;
    ++count;
    queued.set(size_t(y * kMapSize + x));
    const int32_t left = world->left + world->border, right = world->right - world->border;
    const int32_t top = world->top + world->border, bottom = world->bottom - world->border;
    while (count > 0) {
        const auto [cx, cy] = ring[size_t(head)];
        head = (head + 1) % kRing;
        --count;
        unit->MoveToCell(cx, cy, layer, 0, 1);
        if (unit->flags & kGameObjectOnMap)
            return 1;
        for (const auto& step : kSteps) {
            if ((step[0] > 0 && cx >= right) || (step[0] < 0 && cx <= left) || (step[1] > 0 && cy >= bottom) ||
                (step[1] < 0 && cy <= top))
                continue;
            const int32_t nx = cx + step[0], ny = cy + step[1];
            if (nx < 0 || nx >= kMapSize || ny < 0 || ny >= kMapSize || queued.test(size_t(ny * kMapSize + nx)))
                continue;
            // A full ring drops the cell: the search stays bounded, as the ring's size says.
            if (count == kRing)
                continue;
            queued.set(size_t(ny * kMapSize + nx));
            ring[size_t(tail)] = {uint8_t(nx), uint8_t(ny)};
            tail = (tail + 1) % kRing;
            ++count;
        }
    }
    return 0;
}

void CAIPlayer::SetScript(CScriptObject* instance)
{
    if (script == instance)
        return;
    CScriptObject* old = script;
    script = instance;
    CScriptObject::Destroy(old);
}
