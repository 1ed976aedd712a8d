// Orders, designs and announcements leaving the game view: straight to the side's queue in a single-player game,
// as network commands otherwise. A selection travels as the difference to the list last sent, ids transposed.
#include "gameview/game_view.h"
#include "gameview/interface_calls.h"
#include "gameview/net_command_bytes.h"
#include "net/net_services.h"
#include "objects/map_object.h"
#include "objects/unit_design.h"
#include "players/world_player.h"
#include "shell/game_tick.h"
#include "vehicles/order.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

// Builds commands in one shared buffer, message, and queues them before the next one is encoded.
// The Post functions fill a COrder and pass it through PostSimpleOrder to PostOrder, which encodes
// it with the selection or a target list. EncodeSelectionDelta compares the selection with
// lastSent and updates it, so a command encoded that way has to be sent, in that order. Script
// changes and designs wait in waitingChanges until allPlayersReady is set, and SendWaitingChanges
// then queues them. Objects travel by their positive objectId, with 0 for none.
uint32_t NetworkIdOf(CRefPersistentObject* object)
{
    auto* mapObject = dynamic_cast<CMapObject*>(object);
    return mapObject && mapObject->objectId > 0 ? uint32_t(mapObject->objectId) : 0;
}

// The buffer grows and doesn't shrink, so its size says nothing about the current command; the
// length is passed along separately. Growing can move the bytes, so take message.data() after this
// call.
void CGameView::MakeMessageRoom(int32_t length)
{
    if (GetMessageCapacity() < length)
        message.resize(size_t(length));
}

// Without a current player the answer is 0, which is also a real slot, so code that sends tests
// currentPlayer itself.
uint8_t CGameView::OwnSlot() const
{
    return currentPlayer ? uint8_t(currentPlayer->index) : 0;
}

// Sending puts the low halves of the ids first, then the high halves; receiving reverses it. The
// ids 0x00010005 and 0x00010006 become the 16-bit values 5, 6, 1, 1. The size stays 4 * n bytes,
// and ids is rewritten in place.
void CGameView::TransposeIdList(int32_t sending, uint8_t* ids, int32_t n)
{
    if (!ids || n <= 0)
        return;
    const size_t bytes = size_t(n) * 4;
    if (transposeBuffer.size() < bytes)
        transposeBuffer.resize(bytes);
    uint8_t* work = transposeBuffer.data();
    if (sending) {
        for (int32_t k = 0; k < n; ++k) {
            const uint32_t id = GetU32(ids, size_t(k) * 4);
            PutU16(work, size_t(k) * 2, uint16_t(id));
            PutU16(work, size_t(n + k) * 2, uint16_t(id >> 16));
        }
        std::memcpy(ids, work, bytes);
    } else {
        // Copied out first: writing the first whole id would otherwise overwrite the second low
        // half before it is read.
        std::memcpy(work, ids, bytes);
        for (int32_t k = 0; k < n; ++k) {
            const uint32_t id = uint32_t(GetU16(work, size_t(n + k) * 2)) << 16 | GetU16(work, size_t(k) * 2);
            PutU32(ids, size_t(k) * 4, id);
        }
    }
}

// Leaves in outgoing the ids to send and returns how the receiver must apply them to its stored
// list. The full list is the fallback whenever a shorter form isn't certain to give the same order
// of ids.
uint8_t CGameView::EncodeSelectionDelta()
{
    scratch.Clear();
    if (CObjectArray* selection = GetSelectionSlot(currentWorld)) {
        // Dead objects go before the comparison, so a loss in the selection shows up as a removal.
        DropDeadObjects(*selection);
        for (CRefPersistentObject* object : *selection)
            scratch.Add(NetworkIdOf(object));
    }
    const int32_t c = scratch.GetCount();
    const int32_t l = lastSent.GetCount();
    outgoing.Clear();
    // Two empty lists count as equal, and memcmp is then skipped. Order matters: 5, 6 and 6, 5 are
    // different selections.
    if (c == l && (c == 0 || std::memcmp(scratch.GetData(), lastSent.GetData(), size_t(c) * 4) == 0))
        return kSelectionUnchanged;
    // A difference is tried when it is shorter than both lists. From 2 to 3 ids the change is 1,
    // less than 2, so it is tried; from 2 to 1 it is 1, not less than 1, so the full list goes.
    if (c != l && c != 0 && l != 0 && std::abs(c - l) < std::min(c, l)) {
        if (c > l) {
            // Ids can be appended when the old list is the exact beginning of the new one: 5, 6 to
            // 5, 6, 7 sends 7.
            if (std::memcmp(scratch.GetData(), lastSent.GetData(), size_t(l) * 4) == 0) {
                outgoing.SetFrom(scratch.GetData() + l, c - l);
                lastSent.Assign(scratch);
                return kSelectionAppended;
            }
        } else {
            // Walks both lists together and collects the old ids the new list lacks. From 5, 6, 7
            // to 5, 7 it matches 5, collects 6 and matches 7.
            int32_t i = 0, j = 0;
            while (j < c && i < l) {
                if (lastSent[i] == scratch[j]) {
                    ++i;
                    ++j;
                } else {
                    outgoing.Add(lastSent[i++]);
                }
            }
            // If new ids are left unmatched, the new list isn't the old one with gaps, and removal
            // can't produce it.
            if (j == c) {
                // What remains of the old list has no partner and is removed too.
                outgoing.Append(lastSent.GetData() + i, l - i);
                // A receiver drops the first entry equal to each removed id. With an id twice in the list
                // that can be another entry than the one skipped here; then only the full list agrees.
                static CIdList check;
                check.Assign(lastSent);
                // From 5, 6, 5 to 5, 6 the walk collects the last 5, but the receiver would drop
                // the first and keep 6, 5. The comparison catches this.
                check.RemoveValues(outgoing.GetData(), outgoing.GetCount());
                if (check == scratch) {
                    lastSent.Assign(scratch);
                    return kSelectionRemoved;
                }
            }
            outgoing.Clear();
        }
    }
    // The new base for the next difference; without it the next order would be compared with a
    // list the receiver has replaced.
    lastSent.Assign(scratch);
    outgoing.Assign(scratch);
    return kSelectionFull;
}

namespace {

// The order's fields at their places of a type-0 command; code 291 carries its 16-byte block over 14-29.
void WriteOrderFields(uint8_t* m, const COrder& order)
{
    PutU16(m, 12, order.code);
    std::memcpy(m + 14, order.args, 6);
    PutU32(m, 20, uint32_t(order.value));
    PutU32(m, 24, uint32_t(order.typeId));
    PutU32(m, 28, uint32_t(order.secondTypeId));
    // Written after the single fields because it replaces them in bytes 14 to 29.
    if (order.code == COrder::kCodeSetScript) {
        uint8_t block[16];
        order.GetArgumentBlock(block);
        std::memcpy(m + 14, block, 16);
    }
    CGameObject* target = order.GetTarget();
    // A target without the class bit is sent as 0, which the receiver reads as no target.
    const bool gameObject = target && (target->GetClassId() & 1) != 0;
    PutU32(m, 32, gameObject ? NetworkIdOf(target) : 0);
}

} // namespace

// Returns the command's length in message, or 0 when there is nothing to send. Given targets, it
// sends them as they are and leaves lastSent alone; otherwise the selection goes as a difference.
int32_t CGameView::EncodeOrder(COrder* order, CObjectArray* targets)
{
    if (!order || !currentPlayer)
        return 0;
    uint8_t encoding;
    // The test is for the pointer: an empty target list is still sent as a target list, not as the
    // selection.
    if (targets) {
        outgoing.Clear();
        for (CRefPersistentObject* object : *targets)
            outgoing.Add(NetworkIdOf(object));
        encoding = kSelectionTargets;
    } else {
        encoding = EncodeSelectionDelta();
    }
    // The unchanged form sends no ids, so the command is 40 bytes long; a list of three makes it
    // 52.
    const int32_t n = encoding == kSelectionUnchanged ? 0 : outgoing.GetCount();
    const int32_t length = 40 + 4 * n;
    MakeMessageRoom(length);
    uint8_t* m = message.data();
    // Bytes the format leaves unwritten go out as zero.
    std::memset(m, 0, size_t(length));
    m[0] = kNetOrder;
    PutU32(m, 4, uint32_t(length));
    m[8] = OwnSlot();
    WriteOrderFields(m, *order);
    m[36] = encoding;
    PutU16(m, 38, uint16_t(n));
    if (n > 0) {
        std::memcpy(m + 40, outgoing.GetData(), size_t(n) * 4);
        TransposeIdList(1, m + 40, n);
    }
    return length;
}

// A length of 0 from an encoder means nothing was built, and nothing is queued.
int32_t CGameView::QueueCommand(int32_t length)
{
    return length > 0 ? NetQueueCommand(message.data(), length) : 0;
}

// Called after something was queued in a single-player game: a pause is lifted so that the queue
// gets its turn. A network game is left alone, as its pause travels as an order.
void CGameView::PauseForOneTick()
{
    if (IsGamePaused() && !IsNetworkGame()) {
        pauseAfterTick = 0;
        InterfacePauseSinglePlayer(0);
    }
}

// In a single-player game the order goes with the current selection and targets is not used. In a
// network game nothing enters the own queue here; the order acts when its command arrives, as on
// the other machines. Returns 0 if there is no order or no current player.
int32_t CGameView::PostOrder(COrder* order, CObjectArray* targets)
{
    if (!IsNetworkGame()) {
        if (!order || !currentPlayer)
            return 0;
        CObjectArray* selection = GetSelectionSlot(currentWorld);
        CObjectArray none;
        currentPlayer->QueueOrder(order, selection ? *selection : none);
        PauseForOneTick();
        return 1;
    }
    if (!order || !currentPlayer)
        return 0;
    if (order->code == COrder::kCodeSetScript && !allPlayersReady) {
        // Held until every player announced its scripts, with the selection it was given for.
        WaitingChange change;
        change.type = kNetOrder;
        // A copy, because the caller releases its order right after posting, and PostSimpleOrder
        // does so at once.
        change.order = new COrder(*order);
        if (CObjectArray* selection = GetSelectionSlot(currentWorld)) {
            DropDeadObjects(*selection);
            // Ids are noted now, so later changes of the selection don't affect the held order.
            for (CRefPersistentObject* object : *selection)
                change.ids.push_back(NetworkIdOf(object));
        }
        waitingChanges.push_back(std::move(change));
        return 1;
    }
    return QueueCommand(EncodeOrder(order, targets));
}

// In a network game, orders that differ just in their target are joined into one command with a
// list of targets. Three equal orders for three targets make one command of 52 bytes instead of
// three of at least 40.
int32_t CGameView::PostOrderList(const std::vector<COrder*>& orders)
{
    if (!IsNetworkGame()) {
        if (!currentPlayer)
            return 0;
        CObjectArray none;
        for (COrder* order : orders) {
            CObjectArray* selection = GetSelectionSlot(currentWorld);
            if (order)
                currentPlayer->QueueOrder(order, selection ? *selection : none);
        }
        PauseForOneTick();
        return 1;
    }
    if (orders.empty() || !currentPlayer)
        return 0;
    struct OrderGroup
    {
        COrder* order = nullptr;
        CObjectArray targets;
    };
    // The process-wide group list of the order path, emptied after each use.
    std::vector<std::unique_ptr<OrderGroup>> groupsOfOrders;
    // Compares the fields a command carries except the target, since that is what the group
    // collects.
    auto matches = [](const COrder& a, const COrder& b) {
        return a.code == b.code && std::memcmp(a.args, b.args, 6) == 0 && a.value == b.value && a.typeId == b.typeId &&
               a.secondTypeId == b.secondTypeId;
    };
    for (COrder* order : orders) {
        if (!order)
            continue;
        OrderGroup* group = nullptr;
        for (const auto& candidate : groupsOfOrders)
            if (matches(*candidate->order, *order)) {
                group = candidate.get();
                break;
            }
        if (!group) {
            group = groupsOfOrders.emplace_back(std::make_unique<OrderGroup>()).get();
            group->order = order;
            // The group keeps its own reference, released at the end of the function, because it
            // refers to the order until all groups are sent.
            order->AddRef();
        }
        group->targets.Add(order->GetTarget());
    }
    int32_t result = 0;
    // Fewer groups than entries means that something was joined or an entry was null; the groups
    // then go out as target lists. With nothing joined, the orders go one by one, with their own
    // targets and the selection.
    if (groupsOfOrders.size() < orders.size()) {
        for (const auto& group : groupsOfOrders) {
            // The receiver gives each target its own copy of the order.
            COrder* copy = new COrder(*group->order);
            // The targets travel in the list, so the command's own target field is left at 0.
            // Clearing a copy keeps the caller's order intact.
            copy->SetTarget(nullptr);
            result = PostOrder(copy, &group->targets);
            copy->Release();
        }
    } else {
        for (COrder* order : orders)
            if (order)
                result = PostOrder(order, nullptr);
    }
    for (const auto& group : groupsOfOrders)
        ReleaseRef(std::exchange(group->order, nullptr));
    return result;
}

// Builds an add or change command, which differ in the type byte, and returns its length, or 0
// without a current player.
int32_t CGameView::EncodeUnitDesign(const CUnitDesign& design, uint8_t type)
{
    if (!currentPlayer)
        return 0;
    MakeMessageRoom(kDesignMessageSize);
    // Cut to the limit, because CheckNetCommand refuses the whole design if the name is longer.
    const int32_t nameLength = std::min<int32_t>(int32_t(std::strlen(design.name.c_str())), kMaxDesignNameLength);
    const int32_t length = 91 + nameLength;
    uint8_t* m = message.data();
    std::memset(m, 0, size_t(length));
    m[0] = type;
    PutU32(m, 4, uint32_t(length));
    m[8] = OwnSlot();
    PutU32(m, 12, uint32_t(design.number));
    PutU32(m, 16, uint32_t(design.chassis));
    for (int i = 0; i < 3; ++i)
        PutU32(m, 20 + size_t(i) * 4, uint32_t(design.further[i]));
    PutU32(m, 32, uint32_t(design.shieldGenerator));
    std::memcpy(m + 36, design.scriptIdentity, 16);
    for (int i = 0; i < 4; ++i) {
        PutU32(m, 52 + size_t(i) * 8, uint32_t(design.places[i].equipment));
        PutU32(m, 56 + size_t(i) * 8, uint32_t(design.places[i].subEquipment));
    }
    PutU32(m, 84, uint32_t(nameLength));
    std::memcpy(m + 88, design.name.c_str(), size_t(nameLength));
    return length;
}

// A single-player game queues the design with the side directly; in a network game the own side
// gets it when the command arrives, like the others.
void CGameView::ApplyUnitDesign(const CUnitDesign& design)
{
    if (!IsNetworkGame()) {
        if (currentPlayer)
            currentPlayer->QueueDesignAdded(design);
        PauseForOneTick();
        return;
    }
    SendUnitDesign(design, kNetAddDesign);
}

void CGameView::UpdateUnitDesign(const CUnitDesign& design)
{
    if (!IsNetworkGame()) {
        if (currentPlayer)
            currentPlayer->QueueDesignEdited(design);
        PauseForOneTick();
        return;
    }
    SendUnitDesign(design, kNetChangeDesign);
}

void CGameView::SendUnitDesign(const CUnitDesign& design, uint8_t type)
{
    const int32_t length = EncodeUnitDesign(design, type);
    if (length <= 0)
        return;
    if (!allPlayersReady) {
        // The finished bytes are copied out of message, since the next command overwrites them.
        waitingChanges.push_back(WaitingChange{type, {message.begin(), message.begin() + length}, {}, {}});
        return;
    }
    QueueCommand(length);
}

void CGameView::SendWaitingChanges()
{
    // Moved out before the loop, so that the member list is empty and a change held from now on
    // isn't mixed into this pass.
    std::vector<WaitingChange> changes = std::move(waitingChanges);
    waitingChanges.clear();
    for (WaitingChange& change : changes) {
        // A held design is a complete command already and goes out as it was encoded, in its place
        // among the held orders.
        if (change.type != kNetOrder) {
            NetQueueCommand(change.design.data(), int32_t(change.design.size()));
            continue;
        }
        // The held selection goes as a full list, and becomes the list last sent: every machine runs it after
        // the commands queued before it, so both ends agree again.
        const int32_t n = int32_t(change.ids.size());
        const int32_t length = 40 + 4 * n;
        MakeMessageRoom(length);
        uint8_t* m = message.data();
        std::memset(m, 0, size_t(length));
        m[0] = kNetOrder;
        PutU32(m, 4, uint32_t(length));
        m[8] = OwnSlot();
        WriteOrderFields(m, *change.order);
        m[36] = kSelectionFull;
        PutU16(m, 38, uint16_t(n));
        if (n > 0) {
            std::memcpy(m + 40, change.ids.data(), size_t(n) * 4);
            TransposeIdList(1, m + 40, n);
        }
        lastSent.SetFrom(change.ids.data(), n);
        QueueCommand(length);
        // Gives up the copy PostOrder made when it held the order.
        ReleaseRef(std::exchange(change.order, nullptr));
    }
}

// Uses up the caller's reference: the order must not be touched after this call. The null target
// list makes the current selection go with it.
void CGameView::PostSimpleOrder(COrder* order)
{
    PostOrder(order, nullptr);
    order->Release();
}

namespace {

// The reference returned is the one PostSimpleOrder releases, so each order made here has to be
// posted through it once.
COrder* NewOrder(uint16_t code)
{
    return COrder::COrderWithCode(code);
}

} // namespace

void CGameView::PostResearchOrder(int32_t key)
{
    COrder* order = NewOrder(278);
    order->value = key;
    PostSimpleOrder(order);
}

void CGameView::PostResearchOrderAlt(int32_t key)
{
    COrder* order = NewOrder(279);
    order->value = key;
    PostSimpleOrder(order);
}

void CGameView::PostResearchPauseOrder(int32_t key)
{
    COrder* order = NewOrder(280);
    order->value = key;
    PostSimpleOrder(order);
}

void CGameView::PostOrder281(int32_t value)
{
    COrder* order = NewOrder(281);
    order->value = value;
    PostSimpleOrder(order);
}

// The word is spread over args from its lowest byte: 0x04030201 gives 1, 2, 3, 4.
void CGameView::PostOrder282(int32_t value, uint32_t word)
{
    COrder* order = NewOrder(282);
    order->value = value;
    for (int i = 0; i < 4; ++i)
        order->args[i] = uint8_t(word >> (8 * i));
    PostSimpleOrder(order);
}

void CGameView::PostProductionOrder(uint8_t byte, int32_t value)
{
    COrder* order = NewOrder(261);
    order->args[0] = byte;
    order->value = value;
    PostSimpleOrder(order);
}

void CGameView::PostSideColourOrder(uint8_t colour)
{
    COrder* order = NewOrder(21);
    order->args[0] = colour;
    PostSimpleOrder(order);
}

// The own slot comes first and the other side second, as in the neutral order and the alliance
// request.
void CGameView::PostSetEnemyOrder(int32_t otherSlot)
{
    COrder* order = NewOrder(285);
    order->args[0] = OwnSlot();
    order->args[1] = uint8_t(otherSlot);
    PostSimpleOrder(order);
}

void CGameView::PostSetNeutralOrder(int32_t otherSlot)
{
    COrder* order = NewOrder(286);
    order->args[0] = OwnSlot();
    order->args[1] = uint8_t(otherSlot);
    PostSimpleOrder(order);
}

void CGameView::PostAllianceRequest(int32_t otherSlot)
{
    COrder* order = NewOrder(287);
    order->args[0] = OwnSlot();
    order->args[1] = uint8_t(otherSlot);
    PostSimpleOrder(order);
}

// The requesting side stays first, as in its request: when slot 2 asks slot 5, request and answer
// both carry 2, 5. The answer stands in args[3], and args[2] isn't set here.
void CGameView::PostAllianceAnswer(int32_t requestingSlot, uint8_t answer)
{
    COrder* order = NewOrder(288);
    order->args[0] = uint8_t(requestingSlot);
    order->args[1] = OwnSlot();
    order->args[3] = answer;
    allianceRequestDelay = 5;
    PostSimpleOrder(order);
}

// Carries just the receiver; which units are meant comes from the selection posted with the order.
void CGameView::PostGiveUnitsOrder(int32_t receivingSlot)
{
    COrder* order = NewOrder(289);
    order->args[0] = uint8_t(receivingSlot);
    PostSimpleOrder(order);
}

void CGameView::PostGiveMoneyOrder(int32_t receivingSlot, int32_t amount)
{
    COrder* order = NewOrder(290);
    order->args[0] = uint8_t(receivingSlot);
    order->value = amount;
    PostSimpleOrder(order);
}

// In a network game this can be held back until the players' scripts are known; scriptChanged is
// set at once either way.
void CGameView::PostChangeScriptOrder(const uint8_t guid[16])
{
    COrder* order = NewOrder(COrder::kCodeSetScript);
    order->SetArgumentBlock(guid);
    scriptChanged = 1;
    PostSimpleOrder(order);
}

void CGameView::PostOrder294(int32_t value)
{
    COrder* order = NewOrder(294);
    const int32_t index = currentPlayer ? currentPlayer->GetWorldIndex() : -1;
    // A world index outside 0 to 3, or no current player, is sent as 255.
    order->args[0] = index >= 0 && index < 4 ? uint8_t(index) : 255;
    // Being in typeId, the value must be -1 or a valid database id, or the receiver drops the
    // order.
    order->typeId = value;
    PostSimpleOrder(order);
}
