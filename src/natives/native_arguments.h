// Reading a native's argument words. Objects come as script handles and are looked up at every use: a saved
// game can carry any script code, so a handle that names nothing, a dead object or an object of another kind
// reads as none.
#pragma once

#include "objects/active.h"
#include "objects/record_types.h"
#include "script/native_table.h"
#include "script/script_handles.h"

#include <cstdint>

class CScriptedActive;

struct SNativeArgs
{
    const SScriptNativeCall& call;

    uint32_t Word(uint32_t k) const { return k < call.argCount ? call.args[k] : 0; }
    int32_t Int(uint32_t k) const { return static_cast<int32_t>(Word(k)); }
    CGameObject* Object(uint32_t k) const { return ScriptHandles().ToGameObject(Word(k)); }
    // The object of argument k when its class id holds every bit of the kind; else none.
    CGameObject* ObjectOfKind(uint32_t k, uint32_t kind) const
    {
        CGameObject* object = Object(k);
        return object && IsKindOf(object->GetClassId(), kind) ? object : nullptr;
    }
    template <class T> T* As(uint32_t k) const { return ScriptHandles().ToObjectAs<T>(Word(k)); }
};

inline uint32_t HandleOf(const CGameObject* object)
{
    return object ? ScriptHandles().FromObject(object) : 0;
}

inline uint32_t Answer(int32_t value)
{
    return static_cast<uint32_t>(value);
}

// Whether the cell lies on the playable map of the object's world (an object without a world has no cells).
bool IsCellOnMap(CGameObject* object, int32_t x, int32_t y, int32_t layer);
