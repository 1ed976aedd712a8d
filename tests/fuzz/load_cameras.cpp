// The camera states of a saved game, read through the object archive into two worlds' views. A load either
// refuses and leaves every camera as it was, or gives each view a place inside its world. A followed object
// is held by every camera that follows it, each with a reference of its own.
#include "fuzz/fuzz_archive.h"
#include "objects/game_object.h"
#include "scene/camera/camera_view.h"
#include "scene/camera/saved_cameras.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

CWorld* MakeWorld(int32_t left, int32_t right)
{
    auto* world = new CWorld;
    world->left = left;
    world->top = 0;
    world->right = right;
    world->bottom = 64;
    world->border = 4;
    return world;
}

// Where each view starts: the middle of its world.
const float kStartX[4] = {32, 96, 32, 32};

void MakeViews()
{
    static CWorld* worlds[2] = {MakeWorld(0, 64), MakeWorld(64, 128)};
    GetSessionTables().worlds[0] = worlds[0];
    GetSessionTables().worlds[1] = worlds[1];
    ResetCameras();
    const int32_t shown[4] = {0, 1, 0, -1};
    CameraStateTable.SetSize(4);
    CameraEntryTable.SetSize(4);
    for (int32_t i = 0; i < 4; ++i) {
        CameraStateTable[i].worldIndex = shown[i];
        CameraStateTable[i].x = kStartX[i];
        CameraEntryTable[i].stateIndex = i;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MakeViews();
    void* block = std::malloc(size + 1);
    if (size)
        std::memcpy(block, data, size);
    int32_t length = int32_t(size);
    int32_t loaded;
    {
        CArchive in(new CMemoryStream(&block, &length, kStreamRead));
        loaded = LoadCameras(in);
        in.Close();
    }
    std::free(block);
    // Cameras may follow the same object, each with a reference of its own: the extra ones go first, then the
    // object is taken down with the last.
    std::map<CGameObject*, int32_t> followed;
    for (int32_t i = 0; i < CameraStateTable.GetSize(); ++i) {
        CameraState& s = CameraStateTable[i];
        if (!loaded && s.x != kStartX[i])
            std::abort(); // a refused load changed a camera
        if (loaded && s.worldIndex >= 0) {
            const CWorld* world = GetSessionTables().worlds[s.worldIndex];
            if (!(s.x >= float(world->left) && s.x <= float(world->right)) || !std::isfinite(s.heading) ||
                s.heading < 0 || s.heading > 6.3f)
                std::abort();
        }
        if (s.follow)
            ++followed[std::exchange(s.follow, nullptr)];
    }
    for (auto [object, references] : followed) {
        for (int32_t extra = 1; extra < references; ++extra)
            object->Release();
        FuzzDrop(object);
    }
    ResetCameras();
    return 0;
}
