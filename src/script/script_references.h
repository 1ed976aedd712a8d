// References that scripts take on counted game objects, counted per object handle. A script may drop only the
// references it took (through AddRef or by loading an object variable with the counted serializer); a Release
// beyond them would free an object that the game still holds, so it is refused and reported.
#pragma once

#include "script/native_table.h"

#include <cstdint>

// The native functions that registration binds for every counted script type. Each takes one argument word.
uint32_t NativeScriptAddRefTracked(const SScriptNativeCall& call);          // object -> the same object
uint32_t NativeScriptReleaseTracked(const SScriptNativeCall& call);         // object -> 0
uint32_t NativeSerializeScriptTrackedObject(const SScriptNativeCall& call); // address of a variable -> 0

// References scripts hold on the object of a handle (0 for none or a retired handle).
uint32_t GetScriptTakenReferences(uint32_t handle);
// Forgets every count (a new game; tests).
void ClearScriptTakenReferences();
