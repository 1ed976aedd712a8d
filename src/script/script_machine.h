// The one script processor of the run: its natives bound to the native table, guest memory freed only when no
// script call can still be using it, and one entry for every call from the game into script code.
#pragma once

#include "script/script_cpu.h"

#include <cstdint>

class CRefPersistentObject;

// The processor, created on first use. Its traps follow the native table: when natives were added since the
// last binding and no call runs, they are bound again (their addresses never move).
CScriptCpu& ScriptCpu();

// Frees a guest block from ScriptCpu now, or, while a script call runs, once the outermost call has returned:
// the code or data of an instance destroyed from inside its own handler is still in use up the guest stack.
void FreeScriptMemory(uint32_t address);

// Drops one reference to the object now, or, while a script call runs, once the outermost call has returned: a
// native that holds an object over a nested call must not be the one to destroy it while script frames up the
// guest stack may still belong to it. Deferred objects go last held, first released.
void ReleaseAfterScriptCall(CRefPersistentObject* object);

// Calls guest code at address with the argument words. Faults end only this call: they come back in the
// result for the caller to report, and the game goes on.
SScriptCallResult CallScriptCode(uint32_t address, const uint32_t* args, uint32_t argCount);

// A native that must not answer (say, one that no subsystem registered yet) ends the running script call
// with a native failure; the message goes to the log.
[[noreturn]] void AbortScriptCall(const char* why);
