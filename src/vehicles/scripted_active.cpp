// The scripted object's life cycle, saved form, order execution, pending command and command list.
#include "vehicles/scripted_active.h"

#include "foundation/archive.h"
#include "foundation/class_registry.h"
#include "objects/command_list.h"
#include "objects/object_creation.h"
#include "objects/stream_values.h"
#include "objects/unit_design.h"
#include "players/player.h"
#include "players/player_technology.h"
#include "players/world_player.h"
#include "script/script_module.h"
#include "shell/session_services.h"
#include "vehicles/order.h"
#include "vehicles/order_descriptor.h"
#include "vehicles/unit_script.h"

#include <cstring>
#include <utility>

// Runs one unit's script and carries out what that script asks for. ExecuteOrder holds an order,
// unpacks its bytes into words and calls the handler numbered by the order's code. Commands land
// in the single pending slot, ProcessCommand takes them when the state allows, and Tick advances
// them through Update before the script's own state runs. The script is owned outright, while the
// current order and the pending object are counted references that must be released before they
// are replaced. Save and Load walk the same fields in the same sequence, so a change to one needs
// the same change in the other.
REGISTER_CLASS(CScriptedActive, kScriptedActiveClassId);

namespace {

// Area-effect bit 0 of this sight period and of the previous one: orders are blocked.
constexpr uint8_t kOrdersBlocked = 0x11;

} // namespace

CScriptedActive::CScriptedActive() = default;

CScriptedActive::~CScriptedActive()
{
    // No stop event is sent from here; Uninit, Detach and ForgetObject send it while the object is
    // still whole.
    DestroyScript();
    ClearPendingCommand();
    DropCurrentOrder();
}

void CScriptedActive::DestroyScript()
{
    // The field is cleared before the delete runs, so anything the script's destructor reaches
    // through this object already finds no script.
    delete std::exchange(script, nullptr);
}

void CScriptedActive::DropCurrentOrder()
{
    ReleaseRef(std::exchange(currentOrder, nullptr));
}

void CScriptedActive::ClearPendingCommand()
{
    pending.code = 0;
    ReleaseRef(std::exchange(pending.object, nullptr));
}

int32_t CScriptedActive::CallEventWords(uint32_t event, const uint32_t* args, uint32_t count)
{
    // The 0 given without a script reads as "not handled" in ExecuteOrder, which then finishes the
    // order at once.
    return script ? int32_t(script->CallEvent(event, args, count)) : 0;
}

int32_t CScriptedActive::CallScriptFunction(uint32_t number)
{
    return script ? int32_t(script->CallFunction(number, nullptr, 0)) : 0;
}

void CScriptedActive::PostScriptEvent(uint32_t number, int32_t value)
{
    const uint32_t word = uint32_t(value);
    if (script)
        script->CallFunction(number, &word, 1);
}

int32_t CScriptedActive::CallScriptFunction2(uint32_t number, int32_t a, int32_t b)
{
    const uint32_t words[2] = {uint32_t(a), uint32_t(b)};
    return script ? int32_t(script->CallFunction(number, words, 2)) : 0;
}

// Life cycle.

void CScriptedActive::Uninit()
{
    // The script hears the stop before the base is taken down; OnCreate mirrors this by sending
    // the start only after the base is set up.
    CallScriptEvent(kScriptEventStop);
    CActive::Uninit();
}

void CScriptedActive::OnCreate()
{
    CActive::OnCreate();
    CallScriptEvent(kScriptEventStart);
}

void CScriptedActive::SetScript(CScriptModule* module)
{
    // The old script goes without a stop event, and a null module simply leaves the object without
    // a script.
    DestroyScript();
    if (module)
        script = UnitScriptHost().Create(module, this);
}

void CScriptedActive::Detach()
{
    // Order and command go first, so the stop handler finds neither of them. The order is dropped
    // without a call to OnOrderDone.
    DropCurrentOrder();
    ClearPendingCommand();
    CallScriptEvent(kScriptEventStop);
    CActive::Detach();
}

namespace {

bool ScriptedActiveOwnedOn(CGameObject* object, CWorld* world)
{
    // A null object, or one without a player, belongs to no world and never matches.
    CWorldPlayer* owner = object ? object->GetPlayer() : nullptr;
    return owner && owner->GetWorld() == world;
}

} // namespace

void CScriptedActive::ForgetObject(CWorld* world)
{
    CActive::ForgetObject(world);
    // References to objects whose owner lives on this world must not outlast it, so an order aimed
    // at one and a pending command naming one are both dropped. The stop event below follows even
    // if neither was.
    if (currentOrder && ScriptedActiveOwnedOn(currentOrder->GetTarget(), world))
        DropCurrentOrder();
    if (ScriptedActiveOwnedOn(pending.object, world))
        ClearPendingCommand();
    CallScriptEvent(kScriptEventStop);
}

int32_t CScriptedActive::Tick(int32_t tickFlags)
{
    PreUpdate();
    // When the base answers 0 the tick ends here: neither the command step nor the script's state
    // runs, though PreUpdate already has.
    if (!CActive::Tick(tickFlags))
        return 0;
    // The command step comes before the script's state, so a script whose wait ends in this tick
    // can already act on it in the same tick.
    Update();
    if (script)
        script->RunState();
    return 1;
}

// Orders.

uint32_t OrderEventWords(const COrder& order, int32_t kind, uint32_t words[6])
{
    uint32_t count = 0;
    const uint8_t* a = order.args;
    switch (kind) {
    case 1:
        // Kind 1 is signed and kind 2 is not: byte 0xFF reaches the handler as -1 here but as 255
        // in the next case.
        words[count++] = uint32_t(int32_t(int8_t(a[0])));
        break;
    case 2:
        words[count++] = a[0];
        break;
    case 3:
        // The script gets a script value standing for the target object, not a raw pointer.
        words[count++] = UnitScriptHost().ObjectValue(order.GetTarget());
        break;
    case 4:
        words[0] = a[0], words[1] = a[1], words[2] = a[2];
        count = 3;
        break;
    case 5:
        words[0] = a[0], words[1] = a[1], words[2] = a[2], words[3] = a[3];
        words[4] = uint32_t(order.typeId);
        count = 5;
        break;
    case 6:
        for (; count < 6; ++count)
            words[count] = a[count];
        break;
    // Kind 0 and the out-of-range 7 both end here with no words, but ExecuteOrder still calls the
    // handler for kind 0.
    default:
        break;
    }
    return count;
}

int32_t CScriptedActive::ExecuteOrder(COrder* order)
{
    if ((boostFlags & kOrdersBlocked) || !order)
        return 1;
    const int32_t code = order->code;
    if (code < kFirstOrderCode || code > kLastOrderCode)
        return 1;
    // The new reference is taken before the old one is released, so executing the order that is
    // already current cannot free it. A different earlier order is released without OnOrderDone.
    order->AddRef();
    ReleaseRef(std::exchange(currentOrder, order));
    const COrderDescriptor* descriptor = FindOrderDescriptor(code);
    // A code without a descriptor gets kind 7, just above the valid 0 to 6. The handler is then
    // skipped, the result stays 0 and the order is finished below.
    const int32_t kind = descriptor ? descriptor->argumentKind : 7;
    uint32_t words[6] = {};
    const uint32_t count = OrderEventWords(*order, kind, words);
    // Hold the unit while its script runs: the handler may end the order or the unit itself.
    AddRef();
    const int32_t handled = kind <= 6 ? CallEventWords(uint32_t(code), words, count) : 0;
    if (kind == 1 || kind == 2)
        flags |= kGameObjectChanged;
    // A nonzero result keeps the order current until something ends or replaces it. The comparison
    // covers a handler that already called EndCurrentOrder or started another order; finishing it
    // here as well would report it twice or drop the newer one.
    if (handled == 0 && currentOrder == order) {
        OnOrderDone(order, 0);
        DropCurrentOrder();
    }
    // This may be the last reference to the unit, so no member may be touched after it.
    Release();
    return 1;
}

void CScriptedActive::EndCurrentOrder(int32_t keep)
{
    // The field is emptied before OnOrderDone runs, so IsBusy already answers 0 inside that call;
    // the local pointer keeps the reference until the release below.
    COrder* order = std::exchange(currentOrder, nullptr);
    if (!order)
        return;
    OnOrderDone(order, keep);
    order->Release();
}

void CScriptedActive::ChangePlayer(CWorldPlayer* newOwner)
{
    CActive::ChangePlayer(newOwner);
    CallScriptFunction(kScriptFunctionOwnerChanged);
}

// Pending command and state machine.

void CScriptedActive::SetPendingObject(CGameObject* object)
{
    // Adding before releasing lets the object that is already pending be passed again without
    // being freed in between.
    if (object)
        object->AddRef();
    ReleaseRef(std::exchange(pending.object, object));
}

void CScriptedActive::CommandSet()
{
    // In any other state the command stays in the slot until SetStateAndRun looks at it. There is
    // only one slot, so a further command set before then replaces it.
    if (commandState == kCommandStateIdle)
        ProcessCommand();
}

void CScriptedActive::SetCommand(uint16_t code)
{
    pending.code = code;
    SetPendingObject(nullptr);
    CommandSet();
}

void CScriptedActive::SetCommandWithCount(uint16_t code, int32_t count)
{
    pending.code = code;
    SetPendingObject(nullptr);
    // The count must be stored before CommandSet, which may consume the command at once. It is cut
    // to 16 unsigned bits, so -1 becomes 65535.
    pending.args[6] = uint16_t(count);
    CommandSet();
}

void CScriptedActive::SetCommandWithObject(uint16_t code, CGameObject* object)
{
    pending.code = code;
    SetPendingObject(object);
    CommandSet();
}

void CScriptedActive::SetCommandWithObjectAndCount(uint16_t code, CGameObject* object, int32_t count)
{
    pending.code = code;
    SetPendingObject(object);
    pending.args[6] = uint16_t(count);
    CommandSet();
}

void CScriptedActive::SetCommandAt(uint16_t code, int32_t x, int32_t y, int32_t z)
{
    pending.code = code;
    SetPendingObject(nullptr);
    pending.args[0] = uint16_t(x);
    pending.args[1] = uint16_t(y);
    pending.args[2] = uint16_t(z);
    CommandSet();
}

void CScriptedActive::SetCommandAtWithCount(uint16_t code, int32_t x, int32_t y, int32_t z, int32_t count)
{
    pending.code = code;
    SetPendingObject(nullptr);
    pending.args[0] = uint16_t(x);
    pending.args[1] = uint16_t(y);
    pending.args[2] = uint16_t(z);
    pending.args[6] = uint16_t(count);
    CommandSet();
}

int32_t CScriptedActive::SetStateAndRun(int32_t state)
{
    commandState = state;
    // A command that arrived during the previous state starts within this same call, so the answer
    // may differ from the state passed in.
    return pending.code != 0 ? ProcessCommand() : commandState;
}

void CScriptedActive::TakeCommand(ScriptCommand& out)
{
    // Whatever `out` held is released before the copy overwrites its pointer. The copy then
    // carries the pending reference over uncounted, which is why the pending pointer is nulled
    // below rather than released.
    ReleaseRef(std::exchange(out.object, nullptr));
    out = pending;
    pending.code = 0;
    pending.object = nullptr;
}

int32_t CScriptedActive::ProcessCommand()
{
    // Waiting is accepted as well as idle, so a new wait restarts the count. Any other code is
    // left pending for an override to take.
    if (pending.code == kCommandWait && (commandState == kCommandStateIdle || commandState == kCommandStateWaiting)) {
        ScriptCommand command;
        TakeCommand(command);
        // A wait uses no object, but TakeCommand handed its reference over and ScriptCommand does
        // not release it by itself.
        ReleaseRef(std::exchange(command.object, nullptr));
        waitTicks = int32_t(command.args[6]);
        SetHold(0);
        commandState = kCommandStateWaiting;
    }
    return commandState;
}

int32_t CScriptedActive::Update()
{
    switch (commandState) {
    case kCommandStateIdle:
        return 1;
    case kCommandStateWaiting:
        // The zero is tested before counting down, so a wait of 2 goes 2, 1, 0 over two updates
        // and ends on the third.
        if (waitTicks < 1) {
            // The mark is cleared before the next command can start. In the other order, a queued
            // wait would set the mark and lose it again at once.
            SetHold(1);
            SetStateAndRun(kCommandStateIdle);
        } else {
            --waitTicks;
        }
        return 1;
    default:
        return 0;
    }
}

void CScriptedActive::StopCommand()
{
    // The qualified call bypasses the Detach override, which would send the script a stop event;
    // ChangeScript relies on this, having just started the new script.
    CActive::Detach();
    DropCurrentOrder();
    ClearPendingCommand();
    flags |= kGameObjectChanged;
}

void CScriptedActive::SetHold(int32_t release)
{
    if (release == 0)
        flags |= kObjectHolding;
    else
        flags &= ~kObjectHolding;
}

// Script and name.

int32_t CScriptedActive::ChangeScript(const uint8_t guid[16])
{
    static const uint8_t kZero[16] = {};
    if (std::memcmp(guid, kZero, 16) == 0)
        return 0;
    // Asking for the module already running succeeds without a restart, so its state, order and
    // command carry on.
    if (script && script->GetModule() && std::memcmp(script->GetModule()->GetGuid(), guid, 16) == 0)
        return 1;
    // This test comes before the old script is stopped, so a refused GUID leaves it running.
    if (!IsUnitScriptFor(this, guid))
        return 0;
    if (script) {
        CallScriptEvent(kScriptEventStop);
        DestroyScript();
    }
    CScriptModule* module = CScriptModule::LoadByGuid(guid);
    SetLightMode(0);
    if (module) {
        script = UnitScriptHost().Create(module, this);
        // Gives back the reference obtained by loading, once the new script has been created from
        // the module.
        module->Release();
        CallScriptEvent(kScriptEventStart);
    }
    // Coming after the start event, this also discards a command which that handler left pending.
    StopCommand();
    return 1;
}

void CScriptedActive::GetScriptGuid(uint8_t out[16]) const
{
    GetScriptModuleGuid(script, out);
}

void CScriptedActive::RegisterObjectId()
{
    CActive::RegisterObjectId();
    // Only an empty name is filled, so one that was loaded or set earlier survives.
    if (name.IsEmpty())
        FillName();
}

void CScriptedActive::FillName()
{
    // A design number of -1 means there is no production entry to look up, so a design is built
    // from the object itself and its type's display name is used. Otherwise the name comes from
    // the owner's technology and stays as it was when the entry is not found.
    if (designNumber == -1) {
        CUnitDesign design;
        design.InitFromObject(this);
        name = CString(GetObjectTypeDisplayName(design).c_str());
        return;
    }
    CPlayer* owner = player ? player->owner : nullptr;
    if (!owner || !owner->technology)
        return;
    if (const CUnitDesign* entry = owner->technology->FindEntry(designNumber))
        name = entry->name;
}

void CScriptedActive::BuildCommandList(CCommandList& list)
{
    BuildScriptCommandList(script, list);
}

int32_t CScriptedActive::GetCommandText(int32_t code, CString& out)
{
    return GetScriptCommandText(script, code, out);
}

// Saved form.

bool CScriptedActive::Save(CStream& stream)
{
    if (!CActive::Save(stream))
        return false;
    auto* archive = stream.AsArchive();
    // The script and the object references can only be written through an archive, so any other
    // stream is marked as failed.
    if (!archive) {
        FailStream(stream);
        return false;
    }
    UnitScriptHost().Save(*archive, script);
    WriteInt32(stream, commandState);
    WriteObjectRef(stream, currentOrder);
    stream.WriteU16(pending.code);
    for (uint16_t word : pending.args)
        stream.WriteU16(word);
    WriteObjectRef(stream, pending.object);
    WriteInt32(stream, waitTicks);
    // The name goes out as its length and then its bytes without a terminator; an empty name is
    // just the length 0.
    const uint32_t length = uint32_t(name.GetLength());
    stream.WriteU32(length);
    if (length)
        stream.Write(name.c_str(), int32_t(length));
    return StreamOk(stream);
}

bool CScriptedActive::Load(CStream& stream)
{
    if (!CActive::Load(stream))
        return false;
    auto* archive = stream.AsArchive();
    if (!archive) {
        FailStream(stream);
        return false;
    }
    DestroyScript();
    if (!UnitScriptHost().Load(*archive, script, this))
        return false;
    ReadInt32(stream, commandState);
    // The old reference is released before the read stores a new one in the field; the pending
    // object below is treated the same way.
    DropCurrentOrder();
    archive->ReadObjectAs(currentOrder, COrder::kClassId);
    stream.ReadU16(pending.code);
    for (uint16_t& word : pending.args)
        stream.ReadU16(word);
    ReleaseRef(std::exchange(pending.object, nullptr));
    archive->ReadObjectAs(pending.object);
    ReadInt32(stream, waitTicks);
    // Saves older than 0.13 hold no name, so it stays empty here and RegisterObjectId can fill it.
    name = CString();
    if (IsSaveVersionAtLeast(0, 13)) {
        uint32_t length = 0;
        stream.ReadU32(length);
        // A name is a short label; anything longer is not a saved unit.
        if (length > kMaxUnitNameLength) {
            FailStream(stream);
            return true;
        }
        // The longest accepted name, 255 bytes, still leaves the last of the 256 bytes zero.
        char text[kMaxUnitNameLength + 1] = {};
        if (length)
            stream.Read(text, int32_t(length));
        if (StreamOk(stream))
            name = CString(text, int32_t(length));
    }
    return true;
}
