#include "scene/mesh.h"

#include "foundation/console_entry.h"
#include "foundation/math_tables.h"
#include "foundation/vfs_file.h"

#include <cmath>
#include <map>

int32_t MeshCacheKeep = 1;

namespace {

const bool s_registered = CConsoleEntry::InitIntVar("Graph.Mesh.Cache", &MeshCacheKeep).SetRange(0, 1).Register();

std::vector<CMesh*>& KeepList()
{
    static std::vector<CMesh*> list;
    return list;
}

bool ReadWholeFile(CVfsFile& file, std::vector<uint8_t>& bytes)
{
    uint8_t chunk[4096];
    for (;;) {
        int32_t got = file.ReadAvailable(chunk, int32_t(sizeof(chunk)));
        if (got <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return file.GetState() == kStreamOk || !bytes.empty();
}

bool OpenMesh(CVfsFile& file, const char* name)
{
    return file.OpenFormatted("Meshes", "%s.msh", name) && file.IsUsable();
}

std::string Key(const char* name)
{
    std::string key(name ? name : "");
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}

std::map<std::string, CMesh*>& Cache()
{
    static std::map<std::string, CMesh*> cache;
    return cache;
}

CMesh::Loader& CurrentLoader()
{
    static CMesh::Loader loader = &CMesh::LoadMeshFile;
    return loader;
}

int Round(float value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

CMesh* CMesh::Get(const char* name)
{
    if (!name || !*name)
        return nullptr;
    std::string key = Key(name);
    auto it = Cache().find(key);
    if (it != Cache().end()) {
        it->second->AddRef();
        return it->second;
    }
    CMesh* mesh = CurrentLoader() ? CurrentLoader()(name) : nullptr;
    if (mesh)
        Cache()[key] = mesh;
    return mesh;
}

void CMesh::SetLoader(Loader loader)
{
    CurrentLoader() = loader;
}

size_t CMesh::CachedCount()
{
    return Cache().size();
}

void CMesh::ClearMeshCache()
{
    std::vector<CMesh*> kept;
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

CMesh* CMesh::LoadMeshFile(const char* name)
{
    CVfsFile file;
    if (!OpenMesh(file, name)) {
        file.Close();
        if (!OpenMesh(file, "XXDEFAULT"))
            return nullptr;
    }
    std::vector<uint8_t> bytes;
    ReadWholeFile(file, bytes);
    file.Close();
    CByteReader in(bytes.data(), bytes.size());
    MeshFileData data;
    if (!ReadMeshFile(in, 1.0f, data))
        return nullptr;
    CMesh* mesh = new CMesh(name);
    mesh->Assign(std::move(data));
    KeepLoaded(mesh);
    return mesh;
}

void CMesh::Assign(MeshFileData data)
{
    block = data.block;
    pendingCloses = data.pendingCloses;
    parts = std::move(data.parts);
    word5 = block.frameCounts;
    for (int k = 0; k < 4; ++k) {
        footprint[k] = block.rotatedFootprint[size_t(k)];
        edgeMasks[k] = block.rotatedCellMasks[size_t(k)];
    }
    height = block.cellHeights[0];
    points.assign(block.slots.size(), CPoint3{kNoMeshPoint, kNoMeshPoint, kNoMeshPoint});
    for (size_t i = 0; i < block.slots.size(); ++i)
        if (block.slots[i].x != -32768)
            points[i] = CPoint3{uint16_t(block.slots[i].x), uint16_t(block.slots[i].y), uint16_t(block.slots[i].z)};
}

CMesh::CMesh(const char* name) : m_name(name ? name : "") {}

CMesh::~CMesh()
{
    // By pointer: a renamed mesh would otherwise leave its entry behind, dangling.
    for (auto it = Cache().begin(); it != Cache().end(); ++it)
        if (it->second == this) {
            Cache().erase(it);
            break;
        }
}

int32_t CMesh::Release()
{
    int32_t left = --m_refCount;
    if (left == 0)
        delete this;
    return left;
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
    out.x = uint16_t(Round(s * float(a)) + Round(c * float(b)));
    out.y = uint16_t(Round(s * float(b)) - Round(c * float(a)));
    out.z = point.z;
    return true;
}
