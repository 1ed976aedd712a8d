/*
 * Gives a world its bounds and its mission script, which the constructor creates, Tick drives and
 * the destructor releases.
 */
#include "world/world.h"

#include "foundation/class_registry.h"
#include "shell/mission_script_services.h"
#include "world/world_map_services.h"

REGISTER_CLASS(CWorld, 0x4004);

CWorld::CWorld() : missionScript(new CMissionScript(this)) {}

CWorld::~CWorld()
{
    if (missionScript)
        missionScript->Release();
}

bool CWorld::CreateGrids(int32_t width, int32_t height, int32_t x, int32_t y)
{
    // Sides must be multiples of 16 and end within 256 cells: x 192 with width 64 just fits. A
    // refusal leaves the old bounds.
    if (width <= 0 || height <= 0 || width % 16 != 0 || height % 16 != 0 || x < 0 || y < 0 || x + width > 256 ||
        y + height > 256)
        return false;
    left = x;
    top = y;
    right = x + width;
    bottom = y + height;
    return true;
}

bool CWorld::ComputeCellFlags(int32_t)
{
    return true;
}

void CWorld::Tick(uint32_t)
{
    if (missionScript)
        missionScript->Tick();
}

void CWorld::AddPlayer(CPlayer*) {}

void CWorld::RemovePlayer(CPlayer*) {}
