// Registration of the script interface: the 23 script types with their bases and type numbers, every native in
// its fixed index order (which fills the native table), the events, functions and enumeration constants. Run once
// at program start by the session start-up, before any module loads; the session tear-down undoes it with
// UnregisterScriptNatives (script_type.h). The native table itself stays until the program ends.
#pragma once

#include "script/native_list.h"
#include "script/native_table.h"

#include <cstdint>
#include <vector>

class CScriptNative;
class CScriptType;

// False (nothing registered, a log line) while an earlier registration stands (until UnregisterScriptNatives).
// The native table is built anew, so whatever it held before is gone.
bool RegisterScriptNatives();

// A game function for a native index, taken when registration reaches that index: the subsystems that own the
// natives bind them from their static initialisers. The last binding of an index wins; false for an index
// beyond the table.
bool BindScriptNative(uint32_t index, ScriptNativeFunction function);
#define SCRIPT_NATIVE_CONCAT2(a, b) a##b
#define SCRIPT_NATIVE_CONCAT(a, b) SCRIPT_NATIVE_CONCAT2(a, b)
#define SCRIPT_NATIVE_BINDING(index, function)                                                                         \
    static const bool SCRIPT_NATIVE_CONCAT(scriptNativeBinding_, __COUNTER__) = BindScriptNative(index, function)

// What a native that no subsystem has bound answers: it says (once per index, in the log) that the native is
// not built, and returns 0.
uint32_t NativeNotBuilt(const SScriptNativeCall& call);

// The registered type, found through the type list and base links; none before registration or after teardown.
CScriptType* GetScriptType(EScriptTypeId id);

// A type's handlers by number: its base types' events (or methods) first, root first, then its own.
std::vector<CScriptNative*> GetScriptEvents(const CScriptType* type);
std::vector<CScriptNative*> GetScriptFunctions(const CScriptType* type);
