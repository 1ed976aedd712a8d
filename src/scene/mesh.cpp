#include "scene/mesh.h"

#include "foundation/math_tables.h"

#include <cmath>
#include <map>

namespace {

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
    static CMesh::Loader loader = nullptr;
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

CMesh::CMesh(const char* name) : m_name(name ? name : "") {}

CMesh::~CMesh()
{
    auto it = Cache().find(Key(m_name.c_str()));
    if (it != Cache().end() && it->second == this)
        Cache().erase(it);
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
