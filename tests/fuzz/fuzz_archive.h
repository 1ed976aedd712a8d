// What the archive fuzz targets share: saving through an archive into bytes, and letting go of what they load.
#pragma once
#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "foundation/object_base.h"
#include "objects/game_object.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

// Lets go of one reference the harness holds, taking the object down first as the game does: a game object
// lets go of what it points to, then what it holds is released, so a cycle the input built (two vehicles
// assigned to each other) does not keep it (the archive gave every slot its own reference).
inline void FuzzDrop(CRefPersistentObject* object)
{
    if (object) {
        object->AddRef();
        if (CGameObject* game = object->AsGameObject())
            game->Detach();
        object->Uninit();
        object->Release();
        object->Release();
    }
}

// The bytes of a block the memory stream allocated; the block is freed.
inline std::vector<uint8_t> FuzzTakeBytes(void*& block, int32_t size)
{
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    std::free(block);
    block = nullptr;
    return bytes;
}

// What `save(archive)` writes.
template <class Save> std::vector<uint8_t> FuzzSaveWith(Save save)
{
    void* block = nullptr;
    int32_t size = 0;
    {
        CArchive archive(new CMemoryStream(&block, &size, kStreamWrite));
        save(archive);
        archive.Close();
    }
    return FuzzTakeBytes(block, size);
}

inline std::vector<uint8_t> FuzzSaveObject(CStreamable* object)
{
    return FuzzSaveWith([&](CArchive& archive) { archive.WriteObject(object); });
}
