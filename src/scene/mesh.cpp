/*
 * Finds, loads and counts the shared models and answers geometry queries on them. Get looks in the
 * cache by name and, on a miss, calls the installed loader; the default one opens a binary or text
 * file, builds a plain or an effect mesh, derives the game fields and may put the mesh on the keep
 * list. The cache holds pointers without a reference, so the destructor has to take the entry out.
 * Some queries read the raw slots of the block, others the points that SyncGameFields derives from
 * them, so that call must follow a load.
 */
#include "scene/mesh.h"

#include "foundation/file_system.h"
#include "foundation/hash_map.h"
#include "foundation/math_tables.h"
#include "foundation/vfs_file.h"
#include "platform/copy_arena.h"
#include "platform/log.h"
#include "render/renderer_state.h"
#include "scene/effects/effect_object.h"
#include "scene/mesh/mesh_object.h"
#include "scene/mesh/mesh_text.h"

#include <cmath>
#include <cstring>
#include <strings.h>

int32_t MeshCacheKeep = 1;

namespace {

std::vector<CMesh*>& KeepList()
{
    static std::vector<CMesh*> list;
    return list;
}

// Keys are copies of the requested names, compared ignoring case; the map holds no reference.
CNamePointerMap<CMesh>& Cache()
{
    static CNamePointerMap<CMesh> cache;
    return cache;
}

// Returned by reference so that SetLoader can assign to it; until then it is LoadMeshFile.
CMesh::Loader& CurrentLoader()
{
    static CMesh::Loader loader = &CMesh::LoadMeshFile;
    return loader;
}

int Round(float value)
{
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(std::lround(value));
}

// A read of zero or fewer bytes ends the loop for both a finished file and a failed one; the
// stream state afterwards tells them apart.
bool ReadWholeFile(CVfsFile& file, const char* name, std::vector<uint8_t>& bytes)
{
    uint8_t chunk[4096];
    for (;;) {
        int32_t got = file.ReadAvailable(chunk, int32_t(sizeof(chunk)));
        if (got <= 0)
            break;
        // Tested before the chunk is appended, so the buffer never grows past the limit.
        if (bytes.size() + size_t(got) > CMesh::kMaxFileBytes) {
            plat::Log("mesh \"%s\" refused: its file is longer than %zu bytes", name, CMesh::kMaxFileBytes);
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return file.GetState() == kStreamOk || file.GetState() == kStreamEnd;
}

bool OpenForm(CVfsFile& file, const char* name, bool text)
{
    // The same file object is used for one attempt after another, so the previous one is closed
    // first.
    file.Close();
    CString path = MakeFileName("Meshes", text ? "%s.aod" : "%s.msh", name);
    return file.Open(path.c_str(), kStreamRead | (text ? kStreamText : 0)) && file.IsUsable();
}

// The cached binary file of an effect description carries a non-zero tag in its file-system entry.
bool IsEffectCache(const char* name)
{
    CString path = MakeFileName("Meshes", "%s.msh", name);
    CFileEntry entry;
    return CFileSystem::Global().FindFile(path.c_str(), entry) && entry.tag != 0;
}

CMesh* ReadBinary(CVfsFile& file, const char* name, const char* opened)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, opened, bytes))
        return nullptr;
    CByteReader in(bytes.data(), bytes.size());
    CMesh* mesh = IsEffectCache(opened) ? static_cast<CMesh*>(new CEffectObject(name)) : new CMeshObject(name);
    if (!mesh->Load(in)) {
        // Release destroys the half-read mesh, as its count is still 1. It is not in the cache
        // yet, so the destructor finds no entry to remove.
        mesh->Release();
        return nullptr;
    }
    return mesh;
}

CMesh* ReadText(CVfsFile& file, const char* name)
{
    // The first line decides the kind of mesh and is already consumed when either reader below
    // takes over.
    ReadMeshLine(file);
    if (strcasecmp(MeshLineStart, "Dynamic") == 0) {
        auto* effect = new CEffectObject(name);
        if (!effect->ReadEffectFile(file)) {
            effect->Release();
            return nullptr;
        }
        return effect;
    }
    return ReadTextMesh(file, name);
}

} // namespace

void* CMesh::operator new(std::size_t size)
{
    return plat::NewArenaObject(size);
}

void CMesh::operator delete(void* block, std::size_t size) noexcept
{
    plat::DeleteArenaObject(block, size);
}

CMesh* CMesh::Get(const char* name)
{
    if (!name || !*name)
        return nullptr;
    // A hit adds a reference for the caller. A new mesh needs none, as its count starts at 1 and
    // that one is the caller's; the keep list adds its own.
    if (CMesh** found = Cache().Find(name)) {
        (*found)->AddRef();
        return *found;
    }
    CMesh* mesh = CurrentLoader() ? CurrentLoader()(name) : nullptr;
    // A failed load is not remembered, so the next Get of that name tries the loader again.
    if (mesh)
        Cache().SetAt(name, mesh);
    return mesh;
}

void CMesh::SetLoader(Loader loader)
{
    CurrentLoader() = loader;
}

size_t CMesh::CachedCount()
{
    return size_t(Cache().GetCount());
}

void CMesh::ClearMeshCache()
{
    std::vector<CMesh*> kept;
    // The list is emptied before the first release, so a destructor run by the loop cannot disturb
    // the list being walked.
    kept.swap(KeepList());
    for (CMesh* mesh : kept)
        mesh->Release();
}

size_t CMesh::KeptCount()
{
    return KeepList().size();
}

void CMesh::KeepLoaded(CMesh* mesh)
{
    if (mesh && MeshCacheKeep == 1) {
        mesh->AddRef();
        KeepList().push_back(mesh);
    }
}

// When the fallback supplies the model, Get still files it under the requested name, so later
// requests find it without searching the files again while it lives.
CMesh* CMesh::LoadMeshFile(const char* name)
{
    if (!name)
        return nullptr;
    CVfsFile file;
    const char* opened = name;
    bool text = false;
    if (!OpenForm(file, opened, false))
        text = OpenForm(file, opened, true);
    if (!file.IsUsable()) {
        opened = "XXDEFAULT";
        text = false;
        if (!OpenForm(file, opened, false))
            text = OpenForm(file, opened, true);
        if (!file.IsUsable()) {
            file.Close();
            return nullptr;
        }
    }
    // The reader follows the form actually opened, also when the fallback found the other form.
    CMesh* mesh = text ? ReadText(file, name) : ReadBinary(file, name, opened);
    file.Close();
    if (!mesh)
        return nullptr;
    // Game logic reads the derived fields, not the block, so they are filled before anyone else
    // gets the mesh.
    mesh->SyncGameFields();
    KeepLoaded(mesh);
    return mesh;
}

CMesh::CMesh(const char* name) : m_name(name ? name : "") {}

CMesh::~CMesh()
{
    // By pointer: a mesh renamed by its reader would otherwise leave its entry behind, dangling.
    std::string key;
    bool found = false;
    // The walk only copies the key; removal waits until it is over, because it would change the
    // map under ForEach.
    Cache().ForEach([&](const CString& nodeKey, CMesh* const& value) {
        if (value == this && !found) {
            key = nodeKey.c_str();
            found = true;
        }
    });
    if (found)
        Cache().RemoveKey(key.c_str());
}

int32_t CMesh::Release()
{
    int32_t left = --m_refCount;
    if (left == 0)
        delete this;
    return left;
}

bool CMesh::Load(CByteReader& in)
{
    return ReadMeshBlock(in, block);
}

void CMesh::Save(CByteWriter& out) const
{
    WriteMeshBlock(out, block);
}

int CMesh::GetSlot(int index, int direction, int16_t out[3]) const
{
    if (index < 0 || index >= kMeshSlotCount) {
        out[0] = -32768, out[1] = 0, out[2] = 0;
        return 0;
    }
    const MeshSlot& slot = block.slots[size_t(index)];
    const int16_t x = slot.x, y = slot.y, z = slot.z;
    out[2] = z;
    if (x == -32768) {
        out[0] = x, out[1] = y;
        return 0;
    }
    // A slot at (10, 3) becomes (3, -10) for direction 0, (10, 3) for 64 and (-3, 10) for 128. Any
    // other value, not just 192, gives the half turn of 64, here (-10, -3).
    switch (direction) {
    case 0:
        out[0] = y, out[1] = int16_t(-x);
        break;
    case 64:
        out[0] = x, out[1] = y;
        break;
    case 128:
        out[0] = int16_t(-y), out[1] = x;
        break;
    default:
        out[0] = int16_t(-x), out[1] = int16_t(-y);
        break;
    }
    return 1;
}

int CMesh::GetSlotTransformed(int index, int angle, int16_t out[3]) const
{
    if (index < 0 || index >= kMeshSlotCount) {
        out[0] = -32768, out[1] = 0, out[2] = 0;
        return 0;
    }
    const MeshSlot& slot = block.slots[size_t(index)];
    out[2] = slot.z;
    if (slot.x == -32768) {
        out[0] = slot.x, out[1] = slot.y;
        return 0;
    }
    // The mask wraps the angle into the table: 320 reads entry 64 and -64 reads entry 192.
    const float s = SinTable[size_t(angle & 255)];
    const float c = CosTable[size_t(angle & 255)];
    out[0] = int16_t(int32_t(s * float(slot.x) + c * float(slot.y)));
    out[1] = int16_t(int32_t(s * float(slot.y) - c * float(slot.x)));
    return 1;
}

void CMesh::SyncGameFields()
{
    // Frame counts of 0x08040201 give 2 action frames, 4 second frames and, through
    // IdleFrameCount, 8 idle frames.
    word5 = block.frameCounts;
    actionFrames = uint8_t(block.frameCounts >> 8);
    secondFrames = uint8_t(block.frameCounts >> 16);
    height = block.cellHeights[0];
    for (int k = 0; k < 4; ++k) {
        extents[k] = int16_t(block.shadowExtents[size_t(k)]);
        footprint[k] = block.rotatedFootprint[size_t(k)];
        edgeMasks[k] = block.rotatedCellMasks[size_t(k)];
        const MeshSlot& slot = block.slots[size_t(k)];
        mountSlots[k] = MountSlot{{slot.direction, slot.extra}, slot.direction, slot.extra};
    }
    heightProfile.assign(block.cellHeights.begin(), block.cellHeights.end());
    // All points start as absent, and only slots that are in use overwrite theirs. Coordinates are
    // stored unsigned, so -5 becomes 65531; readers that calculate with them cast back to int16_t
    // first.
    points.assign(block.slots.size(), CPoint3{kNoMeshPoint, kNoMeshPoint, kNoMeshPoint});
    for (size_t i = 0; i < block.slots.size(); ++i)
        if (block.slots[i].x != -32768)
            points[i] = CPoint3{uint16_t(block.slots[i].x), uint16_t(block.slots[i].y), uint16_t(block.slots[i].z)};
}

int CMesh::IdleFrameCount() const
{
    int frames = int(word5 >> 24);
    return frames == 0 ? 1 : frames;
}

bool CMesh::GetSlot(int index, CPoint3& out) const
{
    if (index < 0 || size_t(index) >= points.size() || points[size_t(index)].x == kNoMeshPoint) {
        out = CPoint3{kNoMeshPoint, kNoMeshPoint, kNoMeshPoint};
        return false;
    }
    out = points[size_t(index)];
    return true;
}

bool CMesh::GetSlotTransformed(const CMesh* mesh, int index, uint8_t direction, CPoint3& out)
{
    CPoint3 point;
    if (!mesh || !mesh->GetSlot(index, point)) {
        out = CPoint3{kNoMeshPoint, kNoMeshPoint, kNoMeshPoint};
        return false;
    }
    const float s = SinTable[direction];
    const float c = CosTable[direction];
    const int a = int16_t(point.x);
    const int b = int16_t(point.y);
    // Rounding each product separately can differ from rounding the sum: 0.6 and 0.6 give 2 here,
    // not 1. The int16_t overload truncates the sum instead, so the two are not interchangeable.
    out.x = uint16_t(Round(s * float(a)) + Round(c * float(b)));
    out.y = uint16_t(Round(s * float(b)) - Round(c * float(a)));
    out.z = point.z;
    return true;
}

int32_t CMesh::GetPitchLimit(const CMesh* mesh)
{
    return mesh ? mesh->pitchLimit : 0;
}

bool CMesh::GetBarrelPoint(const CMesh* mesh, CPoint3& out, int32_t barrel, uint8_t pitch)
{
    CPoint3 point;
    if (!mesh || barrel < 0 || barrel > 3 || !mesh->GetSlot(barrel, point)) {
        out = CPoint3{kNoMeshPoint, kNoMeshPoint, kNoMeshPoint};
        return false;
    }
    // The barrel points along +x of the model; pitching up turns x into z about the pivot.
    const float s = SinTable[pitch];
    const float c = CosTable[pitch];
    // The point is taken relative to the pivot, turned, and moved back. With the pivot at x 100
    // and the point at x 356 on the same height, a sine of 1 and cosine of 0 put it at x 100, 256
    // above the pivot.
    const int32_t px = mesh->barrelPivot[0];
    const int32_t pz = mesh->barrelPivot[2];
    const int32_t x = int16_t(point.x) - px;
    const int32_t z = int16_t(point.z) - pz;
    out.x = uint16_t(px + Round(c * float(x)) - Round(s * float(z)));
    out.y = point.y;
    out.z = uint16_t(pz + Round(s * float(x)) + Round(c * float(z)));
    return true;
}

void IgnoreCallback(void*, void*) {}
