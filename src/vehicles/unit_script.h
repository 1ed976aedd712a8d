// The script that drives a unit, as the unit sees it: numbered events and functions, the state tick, its
// command descriptions and its saved form. The script runtime is the host of these scripts; tests replace the
// host with one whose scripts are plain functions, so unit behaviour can be checked without compiled modules.
#pragma once
#include <cstdint>
#include <string>

class CArchive;
class CCommandList;
class CGameObject;
class CScriptModule;
class CString;

// The event rows that are player orders and command buttons.
constexpr int32_t kFirstOrderCode = 5;
constexpr int32_t kLastOrderCode = 124;

class CUnitScript
{
public:
    // The runtime's destroy: event 0, then the module reference goes.
    virtual ~CUnitScript() = default;

    virtual CScriptModule* GetModule() const = 0;
    // Handler n with the words as arguments; 0 when the script has no handler n.
    virtual uint32_t CallEvent(uint32_t event, const uint32_t* args, uint32_t count) = 0;
    virtual uint32_t CallFunction(uint32_t function, const uint32_t* args, uint32_t count) = 0;
    virtual void RunState() = 0;

    // The command description of event row `row` in the script's current state.
    virtual std::string GetCommandStateText(uint32_t row) const = 0;
    virtual std::string GetCommandText(uint32_t row) const = 0;
    virtual std::string GetCommandLabel(uint32_t row) const = 0;
    virtual uint32_t GetCommandValue(uint32_t row) const = 0;
    virtual uint32_t GetCommandFlags(uint32_t row) const = 0;
};

class CUnitScriptHost
{
public:
    virtual ~CUnitScriptHost() = default;

    // A new script of the module for the owner; none when it cannot be made.
    virtual CUnitScript* Create(CScriptModule* module, CGameObject* owner);
    // The script's saved form (none allowed); Load reads it back into `out` (none for a saved none) and answers
    // false, with the archive's state set, when it cannot.
    virtual bool Save(CArchive& archive, CUnitScript* script);
    virtual bool Load(CArchive& archive, CUnitScript*& out, CGameObject* owner);
    // How an object travels as an argument word: its script handle (0 for none).
    virtual uint32_t ObjectValue(CGameObject* object);
};

// The host in use: the runtime's unless another was installed (none puts the runtime's back).
CUnitScriptHost& UnitScriptHost();
void SetUnitScriptHost(CUnitScriptHost* host);

// What a unit or platoon shows of its script; each answers as for no script when `script` is none.
// One button a row whose text in the script's current state is not empty.
void BuildScriptCommandList(const CUnitScript* script, CCommandList& list);
// The text of command `code` in the current state; 0 when empty.
int32_t GetScriptCommandText(const CUnitScript* script, int32_t code, CString& out);
// The running module's file GUID, zeros without a script.
void GetScriptModuleGuid(const CUnitScript* script, uint8_t out[16]);
