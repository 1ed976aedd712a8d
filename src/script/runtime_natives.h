// The natives that belong to the script runtime itself: console prints, references of counted game objects,
// the serializers that a script's event 1 uses to save and load its variables, and random numbers. Each is a
// native function of the native table taking one argument word; registration binds them at their indexes
// (several once per script type).
#pragma once

#include "script/native_table.h"

#include <cstdint>

class CArchive;

// The archive whose instance is being saved or loaded (none between those). The serializers work on it.
void SetScriptArchive(CArchive* archive);
CArchive* GetScriptArchive();

// The game's common random state, 1 at program start.
uint32_t& GameRandomSeed();
// A number from 0 to n - 1 drawn from GameRandomSeed; 0 (nothing drawn) when n is below 1.
int32_t ScriptRand(int32_t n);

// Native functions, each taking one argument word.
uint32_t NativeScriptPrintText(const SScriptNativeCall& call);     // text -> console print's result
uint32_t NativeScriptPrintInt(const SScriptNativeCall& call);      // i32 -> console print's result
uint32_t NativeScriptReleaseObject(const SScriptNativeCall& call); // object -> 0
uint32_t NativeScriptAddRefObject(const SScriptNativeCall& call);  // object -> the same object
uint32_t NativeSerializeScriptInt(const SScriptNativeCall& call);  // address of a variable -> 0
uint32_t NativeSerializeScriptObject(const SScriptNativeCall& call);
uint32_t NativeSerializeScriptCountedObject(const SScriptNativeCall& call);
uint32_t NativeScriptRand(const SScriptNativeCall& call); // n -> 0 to n - 1
