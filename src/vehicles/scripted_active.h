// CScriptedActive: the active object driven by a script of its own, the base of every vehicle. Player orders
// reach the script's numbered event handlers with the arguments their code names; the script answers through
// natives that set a pending command, which a small per-tick state machine starts once the unit is idle
// (subclasses extend the machine with their own commands and states). It also builds the unit's command
// buttons from the script's descriptions and keeps the unit's display name.
#pragma once
#include "foundation/string.h"
#include "objects/active.h"

#include <cstdint>

class CCommandList;
class COrder;
class CUnitScript;

// A command as the state machine takes it: code (0 none), seven words (0 x, 1 y, 2 z, 6 a count), an object.
struct ScriptCommand
{
    uint16_t code = 0;
    uint16_t args[7] = {};
    CGameObject* object = nullptr; // counted while it stands in a pending command
};

constexpr uint32_t kScriptedActiveClassId = 0x400101;
constexpr uint32_t kObjectHolding = 0x800000; // a command is in progress

// Command states of the base: idle and waiting.
enum : int32_t {
    kCommandStateIdle = 0,
    kCommandStateWaiting = 1,
};
// The one command the base knows.
constexpr uint16_t kCommandWait = 1;

// Script events and functions that units send.
enum : uint32_t {
    kScriptEventStart = 3,
    kScriptEventStop = 4,
    kScriptFunctionOwnerChanged = 7,
};

// The handler arguments of an order by its descriptor's argument kind (0 to 6); answers how many were written.
uint32_t OrderEventWords(const COrder& order, int32_t kind, uint32_t words[6]);

// The longest unit name a saved game may carry.
constexpr uint32_t kMaxUnitNameLength = 255;

class CScriptedActive : public CActive
{
public:
    CScriptedActive();
    ~CScriptedActive() override;

    uint32_t GetClassId() const override { return kScriptedActiveClassId; }
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;
    void Uninit() override;
    void OnCreate() override;
    // AttachScript: a new instance of the module for this object; no event runs.
    void SetScript(CScriptModule* module) override;
    void Detach() override;
    void ForgetObject(CWorld* world) override;
    int32_t Tick(int32_t tickFlags) override;

    // The script interface (what natives reach on any scripted object).
    void Wait(int32_t count) override { SetCommandWithCount(kCommandWait, count); }
    int32_t IsWaiting() override { return commandState == kCommandStateWaiting ? 1 : 0; }
    void EndCurrentOrder(int32_t keep) override;
    int32_t IsCommandFree() override { return pending.code == 0 ? 1 : 0; }
    int32_t GetPlayerColor() override;
    int32_t IsPointHidden(int32_t x, int32_t y, int32_t z) override;
    int32_t HasResourceAt(int32_t x, int32_t y, int32_t z) override;
    int32_t GetResourceAt(int32_t x, int32_t y, int32_t z) override;
    int32_t IsFlaggedPassiveAt(int32_t x, int32_t y, int32_t z) override;
    int32_t IsEnemy(CGameObject* object) override;
    int32_t IsNeutral(CGameObject* object) override;
    int32_t IsFriendly(CGameObject* object) override;
    int32_t IsVisible(CGameObject* object) override;
    int32_t GetLevelLeft() override;
    int32_t GetLevelTop() override;
    int32_t GetLevelRight() override;
    int32_t GetLevelBottom() override;
    int32_t GetDistanceTo(int32_t x, int32_t y) override;

    void RegisterObjectId() override;
    // Always 1; a blocked order or a code outside 5 to 124 is dropped.
    int32_t ExecuteOrder(COrder* order) override;
    // HasCurrentOrder.
    int32_t IsBusy() override { return currentOrder ? 1 : 0; }
    void ChangePlayer(CWorldPlayer* newOwner) override;
    void SetScriptByGuid(const uint8_t guid[16]) override { ChangeScript(guid); }

    // The unit's command buttons: one entry a script command row 5 to 124 whose text in its current state is
    // not empty.
    virtual void BuildCommandList(CCommandList& list);
    // The script's text of a command in its current state; 0 when empty.
    virtual int32_t GetCommandText(int32_t code, CString& out);
    virtual void PreUpdate() {}
    // The command step of one tick: 1 when the base handled it (states 0 and 1).
    virtual int32_t Update();
    // Starts the pending command when the state allows; answers the state.
    virtual int32_t ProcessCommand();
    virtual void StopCommand();
    // release 0 marks the unit as holding (a command in progress); any other value clears the mark.
    virtual void SetHold(int32_t release);

    // Command setters: each replaces the pending command (other words stay) and starts it when idle.
    void SetCommand(uint16_t code);
    void SetCommandWithCount(uint16_t code, int32_t count);
    void SetCommandWithObject(uint16_t code, CGameObject* object);
    void SetCommandWithObjectAndCount(uint16_t code, CGameObject* object, int32_t count);
    void SetCommandAt(uint16_t code, int32_t x, int32_t y, int32_t z);
    void SetCommandAtWithCount(uint16_t code, int32_t x, int32_t y, int32_t z, int32_t count);

    void SetState(int32_t state) { commandState = state; }
    int32_t SetStateAndRun(int32_t state);
    int32_t GetState() const { return commandState; }
    bool IsCommandPending() const { return pending.code != 0; }
    // Moves the pending command into `out` (its object reference goes with it; the caller releases it).
    void TakeCommand(ScriptCommand& out);
    const ScriptCommand& GetPendingCommand() const { return pending; }

    // 1 when the script changed (or already ran the module of that file); 0 for a zero GUID or a file that is
    // not a script of this object's kind.
    int32_t ChangeScript(const uint8_t guid[16]);
    // The running module's file GUID, zeros without a script.
    void GetScriptGuid(uint8_t out[16]) const;

    // Numbered script calls for subclasses; 0 without a script.
    int32_t CallScriptFunction(uint32_t number);
    void PostScriptEvent(uint32_t number, int32_t value);
    int32_t CallScriptFunction2(uint32_t number, int32_t a, int32_t b);
    int32_t CallScriptEvent(uint32_t number) { return CallEventWords(number, nullptr, 0); }

    CUnitScript* GetScript() const { return script; }
    COrder* GetCurrentOrder() const { return currentOrder; }
    const CString& GetName() const { return name; }
    void SetName(const CString& text) { name = text; }

    // Fields, in order after those of the active object.
    CUnitScript* script = nullptr; // owned
    int32_t commandState = kCommandStateIdle;
    COrder* currentOrder = nullptr; // counted
    ScriptCommand pending;
    int32_t waitTicks = 0;
    CString name;

protected:
    int32_t CallEventWords(uint32_t event, const uint32_t* args, uint32_t count);
    void DestroyScript();
    void DropCurrentOrder();
    // Pending code 0 and its object released.
    void ClearPendingCommand();
    // Runs ProcessCommand now when idle; else the command waits for the state machine.
    void CommandSet();
    void SetPendingObject(CGameObject* object);
    // Fills the name from the production entry or the unit's type.
    void FillName();
};
