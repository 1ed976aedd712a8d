// The geometry of a mesh that game logic reads (frame counts, attachment points, height), kept apart from
// anything that draws so the simulation runs without a renderer. Meshes are shared through a cache by
// name and counted; the scene code installs the loader that reads mesh files.
#pragma once
#include "scene/mesh/mesh_file.h"
#include "world/point3.h"

#include <cstdint>
#include <string>
#include <vector>

extern int32_t MeshCacheKeep; // "Graph.Mesh.Cache"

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
    // Reads "Meshes\<name>.msh", falling back to "XXDEFAULT"; the default loader.
    static CMesh* LoadMeshFile(const char* name);

    explicit CMesh(const char* name);
    CMesh(const CMesh&) = delete;
    CMesh& operator=(const CMesh&) = delete;

    void AddRef() { ++m_refCount; }
    // Drops one reference; at zero the mesh leaves the cache and is destroyed. Returns the count left.
    int32_t Release();

    // Frames of the idle animation (the top byte of word 5); 0 counts as 1.
    int IdleFrameCount() const;
    // The point in model space; x = 0x8000 when the mesh has no such point.
    bool GetSlot(int index, CPoint3& out) const;
    // The point turned by a direction byte; x = 0x8000 (and false) when the mesh has no such point.
    static bool GetSlotTransformed(const CMesh* mesh, int index, uint8_t direction, CPoint3& out);

    const std::string& Name() const { return m_name; }
    // The cache entry stays under the requested name; the entry is found by pointer when the mesh goes.
    void SetName(const char* name) { m_name = name ? name : ""; }
    int32_t RefCount() const { return m_refCount; }

    // Fills the block and geometry from a mesh file image and derives the fields game logic reads.
    void Assign(MeshFileData data);

    MeshBlock block;
    uint32_t pendingCloses = 0;
    std::vector<MeshPartRecord> parts;

    uint32_t word5 = 0;       // top byte: frames of the idle animation
    uint8_t actionFrames = 0; // byte 21
    uint8_t secondFrames = 0; // byte 22
    int32_t height = 0;
    int16_t extents[4] = {};    // the box ground alignment samples
    uint32_t footprint[4] = {}; // words 107 to 110
    uint64_t edgeMasks[4] = {}; // words 112 to 119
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

private:
    ~CMesh();

    std::string m_name;
    int32_t m_refCount = 1;
};
