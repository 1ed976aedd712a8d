// A named, counted model shared by every object of a type. The base record holds what game logic queries (the
// 4 x 4 cell footprint, attachment slots, light positions, animation channel counts) and works without a
// renderer; CMeshObject (scene/mesh/mesh_object.h) adds the drawable parts. The cache keeps one mesh per name;
// while "Graph.Mesh.Cache" is 1 every mesh read from a file also stays on the keep list until ClearMeshCache.
#pragma once
#include "scene/mesh/mesh_file.h"
#include "world/point3.h"

#include <cstdint>
#include <string>
#include <vector>

extern int32_t MeshCacheKeep; // "Graph.Mesh.Cache"

class CByteReader;
class CByteWriter;
class CGameObject;
struct MeshLightState;

class CMesh
{
public:
    using Loader = CMesh* (*)(const char* name);

    // The counted mesh of that name (a reference added), loaded on first use; none when it cannot be had.
    static CMesh* Get(const char* name);
    // Installs the loader Get uses for names not in the cache; none makes unknown names fail.
    static void SetLoader(Loader loader);
    static size_t CachedCount();
    // Releases every mesh the keep list holds and empties it.
    static void ClearMeshCache();
    static size_t KeptCount();
    // Appends a mesh just read from a file to the keep list, with one more reference, while "Graph.Mesh.Cache"
    // is 1.
    static void KeepLoaded(CMesh* mesh);
    // Reads "Meshes\<name>.msh", else "Meshes\<name>.aod", falling back to "XXDEFAULT" in the same order; the
    // default loader. The new mesh carries the requested name. A binary file longer than kMaxFileBytes is refused.
    static CMesh* LoadMeshFile(const char* name);
    // Far above what the vertex buffer lets a model draw (50,000 vertices a part, a few parts, their faces and
    // keys): a longer file is not a mesh and is not read into memory.
    static constexpr size_t kMaxFileBytes = size_t(64) << 20;

    explicit CMesh(const char* name);
    CMesh(const CMesh&) = delete;
    CMesh& operator=(const CMesh&) = delete;

    void AddRef() { ++m_refCount; }
    // Drops one reference; at zero the mesh leaves the cache and is destroyed. Returns the count left.
    int32_t Release();

    // The "MESH" block (872 bytes); Load fails on a short block, a wrong magic or version.
    virtual bool Load(CByteReader& in);
    virtual void Save(CByteWriter& out) const;
    // Draws the mesh for its owner (none for a bare model) at ModelMatrix; 1 when the cursor point hits it. The
    // base record has nothing to draw.
    virtual int32_t Draw(CGameObject* owner)
    {
        (void)owner;
        return 0;
    }

    // Adds what the mesh lights on the terrain for its owner, once a frame before drawing; effects override it.
    virtual void Light(CGameObject* owner) { (void)owner; }

    // The lights switched on in the state's mask on the ground of the visible area, and the spotlights' beams
    // (scene/mesh/mesh_lights.cpp). The base record has no lights to show.
    virtual void LightTerrainOmni(const MeshLightState&) {}
    virtual void LightTerrainSpots(const MeshLightState&) {}
    virtual void DrawLightBeams(const MeshLightState&) {}

    // The slot turned by a quarter-turn direction (64 is the model's own orientation); 0 for an empty slot,
    // which is copied out unchanged.
    int GetSlot(int index, int direction, int16_t out[3]) const;
    // The slot turned by any direction through the 256-step tables, truncated toward zero.
    int GetSlotTransformed(int index, int angle, int16_t out[3]) const;

    // Frames of the idle animation (the top byte of word 5); 0 counts as 1.
    int IdleFrameCount() const;
    // The point in model space; x = 0x8000 when the mesh has no such point.
    bool GetSlot(int index, CPoint3& out) const;
    // The point turned by a direction byte, each product rounded; x = 0x8000 (and false) when the mesh has no
    // such point. Game logic uses this form.
    static bool GetSlotTransformed(const CMesh* mesh, int index, uint8_t direction, CPoint3& out);
    // The elevation limit of the barrel part; 0 without a mesh or a barrel.
    static int32_t GetPitchLimit(const CMesh* mesh);
    // Barrel point `barrel` (mesh points 0 to 3, where the shots leave) raised by the pitch about the barrel's
    // pivot, each product rounded; all three -32768 (and false) when the mesh has no such point.
    static bool GetBarrelPoint(const CMesh* mesh, CPoint3& out, int32_t barrel, uint8_t pitch);

    const std::string& Name() const { return m_name; }
    // The cache entry stays under the requested name; the entry is found by pointer when the mesh goes.
    void SetName(const char* name) { m_name = name ? name : ""; }
    int32_t RefCount() const { return m_refCount; }

    // Derives the fields game logic reads from the block; called after every load.
    virtual void SyncGameFields();

    MeshBlock block;

    // What game logic reads, derived from the block (tests set them directly).
    uint32_t word5 = 0;       // the channel frame counts; top byte: frames of the idle animation
    uint8_t actionFrames = 0; // byte 21
    uint8_t secondFrames = 0; // byte 22
    int32_t height = 0;
    int16_t extents[4] = {};    // the bounds: |max y|, |min y|, |max x|, |min x| in 1/256 cell
    uint32_t footprint[4] = {}; // per quarter turn
    uint64_t edgeMasks[4] = {}; // per quarter turn
    struct MountSlot
    {
        uint8_t angles[2];       // the two angle bytes of the slot
        uint8_t sectorCentre;    // byte 486 + 8 x slot
        uint8_t sectorHalfWidth; // byte 487 + 8 x slot
    };
    MountSlot mountSlots[4] = {};
    std::vector<uint16_t> heightProfile; // a structure's heights over its footprint
    // Attachment points by index; an index beyond the list or holding x = 0x8000 is absent.
    std::vector<CPoint3> points;
    uint8_t pitchLimit = 0;      // the barrel part's elevation limit, 0 without a barrel
    int16_t barrelPivot[3] = {}; // where the barrel part turns, in model units x 256

    // Every object's birth and end counts a reference: meshes of up to the arena's largest block live in the copy
    // arena, whose pages an autosave's copy does not share, so that the count's write after an autosave is no
    // page fault.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

protected:
    virtual ~CMesh();

private:
    std::string m_name;
    int32_t m_refCount = 1;
};

// Does nothing; passed where a callback is required and nothing is to be done.
void IgnoreCallback(void* a, void* b);
