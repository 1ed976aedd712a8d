// Network commands arriving at their turn, for every player slot including the local one. A command is checked
// whole before anything of it is used: the bytes come from another machine.
#include "dialogs/player_colours.h"
#include "dialogs/player_names.h"
#include "foundation/file_system.h"
#include "foundation/translation.h"
#include "gameview/banners.h"
#include "gameview/game_interface.h"
#include "gameview/game_speed.h"
#include "gameview/game_view.h"
#include "gameview/interface_calls.h"
#include "gameview/net_command_bytes.h"
#include "gameview/view_text.h"
#include "net/net_services.h"
#include "objects/map_object.h"
#include "objects/object_creation.h"
#include "objects/object_id_table.h"
#include "objects/par_database.h"
#include "objects/unit_design.h"
#include "players/area_operations.h"
#include "players/player.h"
#include "players/world_player.h"
#include "scene/session_scene_services.h"
#include "shell/game_timing.h"
#include "shell/session_services.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"

#include <cstring>
#include <strings.h>
#include <utility>

namespace {

// Takes one command's bytes from a player slot, checks that its length covers what it claims to
// hold, and carries it out. ExecuteNetCommand copies the bytes into the shared message buffer,
// then hands them by type to the order, design or player-info path. Orders rebuild a COrder and a
// list of objects, using the selection stored for the sending slot, and end in that side's queue
// or in a session-wide action such as pause or speed. Player infos fill playerInfo, and once no
// participant is missing, ReadyStateChanged releases the changes held back by the sending side.
constexpr uint16_t kOrderCodeLimit = 295;

// The value -1 stands for an empty field and passes; other values must be ids the database knows.
bool IsTypeIdInRange(int32_t typeId)
{
    return typeId == -1 || ParDatabase().IsValidId(typeId);
}

// Null for a slot outside 0 to 15 and for a slot without a player, so callers need one test before
// they use the result. The world asked for is 0, whatever world is on screen.
CWorldPlayer* SlotWorldPlayer(int32_t slot)
{
    if (slot < 0 || slot >= 16)
        return nullptr;
    CPlayer* player = GetSessionTables().players[slot];
    return player ? player->GetWorldPlayer(0) : nullptr;
}

// "<colour>name" of a slot's side, an empty name replaced by the race's default.
std::string SideText(int32_t slot)
{
    const CPlayer* player = slot >= 0 && slot < 16 ? GetSessionTables().players[slot] : nullptr;
    if (!player)
        return {};
    return ColouredPlayerName(*player).c_str();
}

// The translated text serves as the format, and the side's coloured name is its argument. A slot
// without a player gives an empty name.
void PrintSideMessage(const char* key, int32_t slot)
{
    const std::string text = FormatViewText(Translate(key), SideText(slot).c_str());
    InterfacePrintMessage(text.c_str());
}

} // namespace

// The handlers read at fixed offsets without testing the length again, so a field added to a
// format needs its bound here too. A negative length fails the first test as well.
bool CGameView::CheckNetCommand(const uint8_t* bytes, int32_t length, int32_t slot)
{
    if (!bytes || length < 12 || slot < 0 || slot >= 16)
        return false;
    // Sizes are compared in 64 bits: a 32-bit count times 16 would wrap in 32 bits and let a huge
    // count pass as a small one.
    const uint64_t size = uint64_t(length);
    switch (bytes[0]) {
    case kNetOrder: {
        // The order code must be below the limit, so 294 is the highest accepted, because it is
        // later used to create the order.
        if (size < 40 || GetU16(bytes, 12) >= kOrderCodeLimit || bytes[36] > kSelectionTargets)
            return false;
        // An unchanged selection carries no ids and its count field is ignored. Otherwise three
        // ids need 40 + 4 * 3 = 52 bytes.
        const uint64_t n = bytes[36] == kSelectionUnchanged ? 0 : GetU16(bytes, 38);
        return 40 + 4 * n <= size;
    }
    case kNetAddDesign:
    case kNetChangeDesign: {
        if (size < 88)
            return false;
        // The name follows the 88 fixed bytes: a name of 10 needs at least 98. Longer commands
        // pass, which the sender relies on, as it adds three zero bytes after the name.
        const uint64_t nameLength = GetU32(bytes, 84);
        return nameLength <= uint64_t(kMaxDesignNameLength) && 88 + nameLength <= size;
    }
    case kNetPlayerInfo: {
        if (size < 48)
            return false;
        // Two script GUIDs need 48 + 16 * 2 = 80 bytes.
        return 48 + 16 * uint64_t(GetU32(bytes, 44)) <= size;
    }
    default:
        return false;
    }
}

void CGameView::ExecuteNetCommand(const uint8_t* bytes, int32_t length, int32_t slot)
{
    // A command that fails is counted and has no other effect.
    if (!CheckNetCommand(bytes, length, slot)) {
        ++droppedCommands;
        return;
    }
    // The work goes on in a copy because the id list is transposed back in place and the input is
    // const. The buffer is the one outgoing commands are built in, so a handler must be done with
    // m before it calls something that encodes a command.
    MakeMessageRoom(length);
    std::memcpy(message.data(), bytes, size_t(length));
    const uint8_t* m = message.data();
    switch (m[0]) {
    case kNetOrder:
        ExecuteNetOrder(m, length, slot);
        break;
    case kNetAddDesign:
    case kNetChangeDesign:
        ExecuteDesign(m, length, slot);
        break;
    case kNetPlayerInfo:
        ReceivePlayerInfo(m, length, slot);
        break;
    default:
        break;
    }
}

// Turns ids into the objects that exist now, in tempObjects, which is created on first use and
// kept. Id 0 and ids without an object are skipped, so the result can be shorter than the list.
void CGameView::FillObjectsFromIds(const CIdList& ids)
{
    if (!tempObjects)
        tempObjects = new CObjectArray;
    tempObjects->SetSize(0, -1, false);
    for (int32_t i = 0; i < ids.GetCount(); ++i) {
        // Both class bits, 0x100 and 0x001, must be set; an object with one of them is left out.
        CMapObject* object = ids[i] ? FindObjectById(int32_t(ids[i])) : nullptr;
        if (object && (object->GetClassId() & 0x101) == 0x101)
            tempObjects->Add(object);
    }
}

void CGameView::ExecuteNetOrder(const uint8_t* m, int32_t, int32_t slot)
{
    // A slot without a world player is passed over without counting a dropped command.
    CWorldPlayer* player = SlotWorldPlayer(slot);
    if (!player)
        return;
    const uint16_t code = GetU16(m, 12);
    if ((code == 158 || code == 159 || code == 160) && slot != NetGetHostSlot()) {
        // Timing and leaving players are the host's to announce.
        ++droppedCommands;
        return;
    }
    // This reference belongs to the function, so each way out from here on has to release the
    // order.
    COrder* order = COrder::COrderWithCode(code);
    std::memcpy(order->args, m + 14, 6);
    order->value = int32_t(GetU32(m, 20));
    order->typeId = int32_t(GetU32(m, 24));
    order->secondTypeId = int32_t(GetU32(m, 28));
    // The 16-byte block lies over bytes 14 to 29, across args, value, typeId and half of
    // secondTypeId. For this code the fields read above are pieces of the block, which is also why
    // the type check below leaves it out.
    if (code == COrder::kCodeSetScript)
        order->SetArgumentBlock(m + 14);
    const uint32_t targetId = GetU32(m, 32);
    // Id 0 means no target. A target that can't be found ends the order, but the command was well
    // formed and isn't counted as dropped.
    if (targetId != 0) {
        CMapObject* target = FindObjectById(int32_t(targetId));
        if (!target) {
            order->Release();
            return;
        }
        order->SetTarget(target);
    }
    if (code != COrder::kCodeSetScript && (!IsTypeIdInRange(order->typeId) || !IsTypeIdInRange(order->secondTypeId))) {
        order->Release();
        ++droppedCommands;
        return;
    }
    const uint8_t encoding = m[36];
    const int32_t n = encoding == kSelectionUnchanged ? 0 : GetU16(m, 38);
    // Puts the halves of the ids back together in the buffer, so that readIds can take four bytes
    // per id. The length check has already shown that n ids fit.
    if (n > 0 && encoding != kSelectionUnchanged)
        TransposeIdList(0, message.data() + 40, n);
    const auto* ids = reinterpret_cast<const uint8_t*>(message.data() + 40);
    auto readIds = [&](CIdList& into) {
        into.Clear();
        for (int32_t k = 0; k < n; ++k)
            into.Add(GetU32(ids, size_t(k) * 4));
    };
    // Differences apply to the list kept for the sending slot. With 5, 6, 7 stored, a removal of 6
    // leaves 5, 7, and an "unchanged" order after it works on 5, 7 again.
    CIdList& stored = storedSelections[slot];
    if (encoding != kSelectionTargets) {
        if (encoding == kSelectionFull) {
            readIds(stored);
        } else if (encoding == kSelectionAppended) {
            readIds(scratch);
            stored.Append(scratch.GetData(), scratch.GetCount());
        } else if (encoding == kSelectionRemoved) {
            readIds(scratch);
            stored.RemoveValues(scratch.GetData(), scratch.GetCount());
        }
        // The ids stay in the stored list even when their objects are gone; tempObjects gets the
        // ones found.
        FillObjectsFromIds(stored);
        ExecuteReceivedOrder(player, order, *tempObjects, slot);
        tempObjects->SetSize(0, -1, false);
        if (player == currentPlayer)
            if (const COrderDescriptor* descriptor = FindOrderDescriptor(code))
                if (descriptor->argumentKind == OrderArgumentFlag)
                    commandRefreshCountdown = 1;
    } else {
        // A target list is used once and leaves the stored selection alone, so the sender's next
        // difference still has its base.
        readIds(scratch);
        FillObjectsFromIds(scratch);
        CObjectArray none;
        for (CRefPersistentObject* object : *tempObjects) {
            auto* target = dynamic_cast<CGameObject*>(object);
            if (!IsLive(object) || !target)
                continue;
            // The targets differ, so each live one needs an order of its own; the object list
            // queued with it is empty.
            COrder* copy = new COrder(*order);
            copy->SetTarget(target);
            player->QueueOrder(copy, none);
            copy->Release();
        }
        tempObjects->SetSize(0, -1, false);
    }
    order->Release();
}

void CGameView::ExecuteReceivedOrder(CWorldPlayer* player, COrder* order, CObjectArray& objects, int32_t slot)
{
    // Read before the change, so that the speed messages below appear just when the old rate left
    // room: below 50 for faster, above 5 for slower, other than 20 for a reset.
    const uint32_t rate = GameRate.load();
    switch (order->code) {
    case 154:
        CGameInterface::NetPause(order->args[0]);
        if (order->args[0])
            PrintSideMessage("translateNetMessagePauseOn", slot);
        // The pause line of the interface follows the network flags when it is drawn; an open full-screen
        // dialog's caption is told.
        RefreshPauseDisplay(0);
        break;
    case 155:
        NetIncreaseGameSpeed();
        if (rate < 50)
            PrintSideMessage("translateNetMessageSpeedUp", slot);
        break;
    case 156:
        NetDecreaseGameSpeed();
        if (rate > 5)
            PrintSideMessage("translateNetMessageSpeedDown", slot);
        break;
    case 157:
        NetResetGameSpeed();
        if (rate != 20)
            PrintSideMessage("translateNetMessageSpeedDefault", slot);
        break;
    case 158:
        NetSetTicksPerTurn(order->value);
        break;
    case 159:
        NetWaitSetting = order->value;
        break;
    case 160: {
        // The leaving slot is named in the order and differs from slot, which is the host's. It
        // indexes two tables of slots, so values above 15 stop here.
        const int32_t left = order->args[0];
        if (left > 15)
            break;
        if (GetSessionTables().players[left])
            PrintSideMessage("translateNetworkPlayerXHasLeft", left);
        // A side that left must no longer be waited for: if its info was the last one missing, the
        // call below makes the others ready and sends their held changes.
        playerInfo[left].takingPart = 0;
        if (!allPlayersReady)
            ReadyStateChanged();
        KillPlayerObjectsOnWorld(left);
        break;
    }
    default:
        player->QueueOrder(order, objects);
        break;
    }
}

// Reads the layout EncodeUnitDesign writes; offsets have to change in both together.
void CGameView::ExecuteDesign(const uint8_t* m, int32_t, int32_t slot)
{
    CWorldPlayer* player = SlotWorldPlayer(slot);
    if (!player)
        return;
    CUnitDesign design;
    design.number = int32_t(GetU32(m, 12));
    design.chassis = int32_t(GetU32(m, 16));
    for (int i = 0; i < 3; ++i)
        design.further[i] = int32_t(GetU32(m, 20 + size_t(i) * 4));
    design.shieldGenerator = int32_t(GetU32(m, 32));
    std::memcpy(design.scriptIdentity, m + 36, 16);
    bool valid = IsTypeIdInRange(design.chassis);
    // Four pairs of equipment and sub-equipment start at 52, 60, 68 and 76, and the last ends at
    // 84, where the name length stands. One bad id refuses the whole design.
    for (int i = 0; i < 4; ++i) {
        design.places[i].equipment = int32_t(GetU32(m, 52 + size_t(i) * 8));
        design.places[i].subEquipment = int32_t(GetU32(m, 56 + size_t(i) * 8));
        valid = valid && IsTypeIdInRange(design.places[i].equipment) && IsTypeIdInRange(design.places[i].subEquipment);
    }
    if (!valid) {
        ++droppedCommands;
        return;
    }
    const uint32_t nameLength = GetU32(m, 84);
    // The name is taken by its length, which the check has bounded; the format doesn't promise a
    // closing zero.
    design.name = CString(reinterpret_cast<const char*>(m + 88), int32_t(nameLength));
    if (m[0] == kNetAddDesign)
        player->QueueDesignAdded(design);
    else
        player->QueueDesignEdited(design);
}

// Builds the own slot's info in the message buffer and returns its length: banner GUID at 12, stat
// banner GUID at 28, script count at 44, scripts from 48.
int32_t CGameView::EncodePlayerInfo()
{
    const NetPlayerInfo& info = playerInfo[OwnSlot()];
    const int32_t n = int32_t(info.scriptGuids.size());
    const int32_t length = 48 + 16 * n;
    MakeMessageRoom(length);
    uint8_t* m = message.data();
    std::memset(m, 0, size_t(length));
    m[0] = kNetPlayerInfo;
    PutU32(m, 4, uint32_t(length) & 0xFFFF);
    m[8] = OwnSlot();
    std::memcpy(m + 12, info.bannerGuid, 16);
    std::memcpy(m + 28, info.statBannerGuid, 16);
    PutU32(m, 44, uint32_t(n));
    for (int32_t i = 0; i < n; ++i)
        std::memcpy(m + 48 + size_t(i) * 16, info.scriptGuids[size_t(i)].data(), 16);
    return length;
}

void CGameView::SendPlayerInfo()
{
    if (!currentPlayer)
        return;
    // Fills the own entry but doesn't mark it received. That happens in ReceivePlayerInfo when the
    // command comes back at its turn, as for the other slots.
    NetPlayerInfo& info = playerInfo[OwnSlot()];
    info.scriptGuids.clear();
    CString name;
    GuidBytes guid{};
    if (GetUserBannerPath(name))
        guid = GetFileGuid(name.c_str());
    std::memcpy(info.bannerGuid, guid.data(), 16);
    // Cleared again, or a player without a stat banner would announce the first banner's GUID in
    // its place.
    guid = GuidBytes{};
    if (GetUserStatBannerPath(name))
        guid = GetFileGuid(name.c_str());
    std::memcpy(info.statBannerGuid, guid.data(), 16);
    for (const GuidBytes& script : ListUnitScriptFiles())
        info.scriptGuids.push_back(script);
    QueueCommand(EncodePlayerInfo());
}

namespace {

// A banner GUID is taken only when it names a texture file that this machine has as a banner: one the network
// layer received as a banner, or this machine's own.
bool FindBannerFile(const uint8_t guid[16], int32_t slot, int32_t ownSlot, std::string& name)
{
    if (IsNullGuid(guid))
        return false;
    CFileSystem& files = CFileSystem::Global();
    const plat::Guid id = plat::Guid::FromBytes(guid);
    if (!files.LookupGuid(id, name) || files.GetEntryInfo(name) == 0)
        return false;
    // The length test comes first because the comparison starts four characters before the end.
    // Case doesn't matter, so ".TEX" passes.
    if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".tex") != 0)
        return false;
    if (NetIsReceivedBanner(guid))
        return true;
    // For another player's slot, a file that wasn't received as a banner is refused even if this
    // machine has it.
    if (slot != ownSlot)
        return false;
    CString own;
    return (GetUserBannerPath(own) && std::memcmp(GetFileGuid(own.c_str()).data(), guid, 16) == 0) ||
           (GetUserStatBannerPath(own) && std::memcmp(GetFileGuid(own.c_str()).data(), guid, 16) == 0);
}

} // namespace

void CGameView::ReceivePlayerInfo(const uint8_t* m, int32_t, int32_t slot)
{
    NetPlayerInfo& info = playerInfo[slot];
    info.infoReceived = 1;
    std::memcpy(info.bannerGuid, m + 12, 16);
    std::memcpy(info.statBannerGuid, m + 28, 16);
    const uint32_t n = GetU32(m, 44);
    info.scriptGuids.resize(n);
    for (uint32_t i = 0; i < n; ++i)
        std::memcpy(info.scriptGuids[i].data(), m + 48 + size_t(i) * 16, 16);
    CPlayer* player = GetSessionTables().players[slot];
    std::string name;
    // The banner colours the slot's texture, and stands in as the player's banner GUID when no
    // stat banner was announced.
    if (player && FindBannerFile(info.bannerGuid, slot, OwnSlot(), name)) {
        ColourBannerTexture(name.c_str(), slot);
        if (IsNullGuid(info.statBannerGuid))
            player->SetBannerGuid(info.bannerGuid);
    }
    if (player && FindBannerFile(info.statBannerGuid, slot, OwnSlot(), name))
        player->SetBannerGuid(info.statBannerGuid);
    // Has to stay last: it can send held changes, which are built in the buffer m points into.
    ReadyStateChanged();
}

void CGameView::ReadyStateChanged()
{
    const bool wasReady = allPlayersReady != 0;
    bool ready = true;
    // Slots that take no part don't hold up the others.
    for (const NetPlayerInfo& info : playerInfo)
        ready = ready && (!info.takingPart || info.infoReceived);
    allPlayersReady = ready ? 1 : 0;
    // Sends on the change from not ready to ready, not on later calls. The flag is stored before,
    // so changes made from then on go out directly.
    if (ready && !wasReady)
        SendWaitingChanges();
}

// The single-player counterpart of ReceivePlayerInfo: no command is sent, and a missing file or
// null GUID leaves the side's banner as it is.
void CGameView::ApplyUserBanners()
{
    if (!IsNetworkGame() && currentPlayer) {
        CPlayer* side = currentPlayer->GetOwner();
        CString name;
        if (side && GetUserBannerPath(name)) {
            const GuidBytes guid = GetFileGuid(name.c_str());
            if (!IsNullGuid(guid.data()))
                ColourBannerTexture(name.c_str(), side->colourIndex);
        }
        if (side && GetUserStatBannerPath(name)) {
            const GuidBytes guid = GetFileGuid(name.c_str());
            if (!IsNullGuid(guid.data()))
                side->SetBannerGuid(guid.data());
        }
    }
}
