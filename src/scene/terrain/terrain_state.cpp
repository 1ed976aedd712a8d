/*
 * Owns the terrain renderer's shared record and arrays, and the functions that change its
 * settings. Settings arrive by two ways, console entries bound to the record's fields and display
 * switches chosen by number, and the ground passes read the results from TerrainState.
 * Registration runs while this unit's globals are initialised. Loading a level's textures also
 * checks the lighting mode against the renderer, and releasing them clears the visible rectangle
 * as well.
 */
#include "scene/terrain/terrain_state.h"

#include "foundation/console.h"
#include "foundation/console_entry.h"
#include "foundation/vfs_file.h"
#include "render/colour.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_view.h"
#include "scene/mesh/mesh_settings.h"
#include "scene/texture/texture.h"
#include "world/placement_marks.h"
#include "world/world_grids.h"

#include <cstring>
#include <vector>

// The console entries keep addresses of its fields. It stands above s_terrainStateRegistered
// because globals of one unit are initialised in the order of their definition.
TerrainRenderState TerrainState;
// Indexed by map position, column by column and wrapped at 256, unlike the arrays below, which go
// row by row through VisibleIndex; an index for one does not fit the other.
uint8_t VertexMarks[256 * 256];
CVertexColourArray VertexColours;
CWaterColourArray WaterColours;
CTerrainVertexArray TerrainVertices;
CProjectedVertexArray ProjectedVertices;
int32_t (*ReloadTunnelsHook)() = nullptr;

namespace {

// Indexed by TerrainTextureSlot, so the order must follow the enum up to kSymbolTexture. The
// overlay slots after it have no entry here.
constexpr const char* kFixedTextureNames[] = {
    nullptr, // the level's own, by the name the level gives
    "Terrains\\Water.tex",          "Terrains\\Lava.tex",          "Textures\\TunnelWall.tex",
    "Textures\\TunnelFloor.tex",    "Textures\\TunnelForbidden.tex", "Textures\\TunnelAllowed.tex",
    "Textures\\Symbolic.tex",
};

int32_t SetWaterColour(const char* text)
{
    return ParseColour3(TerrainState.waterColour, text);
}

int32_t SetTunnelAmbient(const char* text)
{
    return ParseColour3(TerrainState.tunnelAmbient, text);
}

int32_t ReloadTunnels()
{
    return ReloadTunnelsHook ? ReloadTunnelsHook() : 0;
}

// The slot takes over the caller's reference without adding one. A texture fetched in the call's
// argument is fetched before the old one is released.
void SetTexture(int32_t slot, CTexture* texture)
{
    CTexture::ReleaseRef(TerrainState.textures[slot]);
    TerrainState.textures[slot] = texture;
}

// Numbers 3 and 4 have no variable and end in nullptr like unknown ones. Number 13 is missing
// because the mip-map level needs more than a plain store.
int32_t* SwitchOf(int32_t index)
{
    TerrainRenderState& s = TerrainState;
    switch (index) {
    case 0: return &s.rain;
    case 1: return &s.snow;
    case 2: return &s.terrainOverlay;
    case 5: return &s.tunnels;
    case 6: return &s.tunnelCeiling;
    case 7: return &s.tunnelWalls;
    case 8: return &s.tunnelWallsTransparent;
    case 9: return &s.distanceFog;
    case 10: return &s.sunShadows;
    case 11: return &s.web;
    case 12: return &s.resources;
    default: return nullptr;
    }
}

void SetMipMapSwitch(uint32_t level)
{
    // An unchanged level returns early, since evicting makes every registered texture upload
    // again.
    if (TerrainState.mipMapLevel == level)
        return;
    // Images on the card keep the level they were uploaded with; the next selection uploads them again.
    for (CTexture* texture : TextureRegistry())
        texture->EvictAll();
    TerrainState.mipMapLevel = level;
}

void SetSwitch(int32_t index, int32_t value)
{
    if (index == 13) {
        SetMipMapSwitch(uint32_t(value));
        return;
    }
    int32_t* target = SwitchOf(index);
    if (!target)
        return;
    *target = value;
    // The mesh code has its own snow flag, which must follow switch 1.
    if (index == 1)
        MeshSnow = value;
}

// The initialiser is there for its side effect: it registers the entries without anyone having to
// call for it.
const int32_t s_terrainStateRegistered = RegisterTerrainConsoleEntries(TheConsole());

} // namespace

int32_t RegisterTerrainConsoleEntries(CConsole& console)
{
    TerrainRenderState& s = TerrainState;
    auto flag = [](const char* name, int32_t* v) { return CConsoleEntry::InitIntVar("%s", v, name).SetRange(0, 1); };
    const std::vector<CConsoleEntry> entries = {
        flag("Graph.Quake", &s.quake),
        flag("Graph.Rain", &s.rain),
        flag("Graph.Snow", &s.snow),
        flag("Graph.Terrain", &s.terrainOverlay),
        flag("Graph.Tunnels", &s.tunnels),
        flag("Graph.Tunnels.Wall", &s.tunnelWalls),
        flag("Graph.Tunnels.Wall.Transparent", &s.tunnelWallsTransparent),
        flag("Graph.Tunnels.Ceiling", &s.tunnelCeiling),
        flag("Graph.Tunnels.Forbidden", &s.tunnelForbidden),
        CConsoleEntry::InitCommandIntString("Graph.WaterColor", SetWaterColour),
        CConsoleEntry::InitCommandIntString("Graph.Tunnels.Ambient", SetTunnelAmbient),
        flag("Graph.Shadows", &s.sunShadows),
        flag("Graph.Resources", &s.resources),
        CConsoleEntry::InitFloatVar("Graph.Rain.Length", &s.rainLength).SetRange(0.0, 10.0),
        CConsoleEntry::InitFloatVar("Graph.Fog.a", &s.fogA),
        CConsoleEntry::InitFloatVar("Graph.Fog.b", &s.fogB),
        CConsoleEntry::InitFloatVar("Graph.Fog.c", &s.fogC),
        CConsoleEntry::InitDwordVar("Graph.MipMap.Level", &s.mipMapLevel).SetRange(0u, 2u),
        CConsoleEntry::InitFloatVar("Graph.MipMap.Factor", &s.mipMapFactor).SetRange(0.0, 1000.0),
        CConsoleEntry::InitCommandInt("Graph.Tunnels.Test", TunnelsTestPattern),
        CConsoleEntry::InitCommandInt("Graph.Tunnels.Reload", ReloadTunnels),
        CConsoleEntry::InitFloatVar("Graph.DrawDistance", &s.drawDistance).SetRange(0.0, 1000.0),
        CConsoleEntry::InitIntVar("Graph.Fog.Smooth", &s.fogSmoothPasses).SetRange(0, 10),
        flag("Graph.Web", &s.web),
        flag("Graph.Cloud.Shadows", &s.cloudShadows),
    };
    int32_t count = 0;
    // The first refusal ends the loop, so the answer is also the index of the refused entry: 3
    // means that "Graph.Terrain" failed and nothing after it was tried. A full run answers 25.
    for (const CConsoleEntry& entry : entries) {
        if (!console.Register(entry))
            break;
        ++count;
    }
    return count;
}

// For number 13 this selects mip-map level 1 and the clearing call level 0; level 2 can't be
// reached through the switches.
void SetTerrainDisplayFlag(int32_t index)
{
    SetSwitch(index, 1);
}

void ClearTerrainDisplayFlag(int32_t index)
{
    SetSwitch(index, 0);
}

int32_t GetTerrainDisplayFlag(int32_t index)
{
    // Can answer 2 as well, because the console entry's range goes up to 2.
    if (index == 13)
        return int32_t(TerrainState.mipMapLevel);
    const int32_t* target = SwitchOf(index);
    return target ? *target : 0;
}

// Mode 2 needs a renderer that reports fog; without the query or with an answer of 0 it is stored
// as 1, and other modes pass unchanged. The request for 2 is not remembered, so it has to be made
// again once fog is available.
void SetTerrainLightingMode(int32_t mode)
{
    const bool fog = Renderer.GetFogCapability && Renderer.GetFogCapability() != 0;
    TerrainState.lightingMode = fog ? mode : (mode == 2 ? 1 : mode);
}

bool IsUndergroundView()
{
    return CurrentCamera.tunnelView != 0;
}

// The stored mode stays untouched, so mode 2 comes back by itself when the camera leaves the
// underground view, unless the fog is black.
int32_t GetEffectiveLightingMode()
{
    const TerrainRenderState& s = TerrainState;
    if (s.lightingMode == 2 && (s.blackFog || IsUndergroundView()))
        return 1;
    return s.lightingMode;
}

int32_t LoadTerrainTextures(const char* name)
{
    CString fileName = MakeFileName("Terrains", "%s.tex", name ? name : "");
    for (int32_t slot = kTerrainTexture; slot <= kSymbolTexture; ++slot)
        SetTexture(slot, CTexture::Get(slot == kTerrainTexture ? fileName.c_str() : kFixedTextureNames[slot]));
    // The frames of the placement marks in "Textures\\Symbolic.tex": the placement code fills them anew.
    std::memset(MarkFrameTable, 0, sizeof MarkFrameTable);
    TerrainState.terrainReady = 1;
    // Passes the stored mode through the fog check again, because the record starts with mode 2
    // unchecked.
    SetTerrainLightingMode(TerrainState.lightingMode);
    return 1;
}

CTexture* GetTerrainTextures()
{
    return TerrainState.textures[kTerrainTexture];
}

// The name counts only while the slot is empty; a later call with another name still gets the
// texture already held. If the fetch gave null, the next call tries again.
CTexture* GetOverlayTexture(int32_t slot, const char* name)
{
    if (!TerrainState.textures[slot])
        TerrainState.textures[slot] = CTexture::Get(name);
    return TerrainState.textures[slot];
}

// The -1 in visMinY makes AreaUsable fail, which stops light calls and empties the published grid.
// Width, vertex count and arrays keep their old values, so they alone don't show that an area is
// valid.
static void ClearVisibleRectangle()
{
    TerrainRenderState& s = TerrainState;
    s.visMinX = s.visMaxX = s.visMinY = s.visMaxY = -1;
}

// Resets only part of the record: display switches, fog, draw distance and textures stay as they
// are. The rain length is 0 in a fresh record and becomes 4 here.
int32_t ResetTerrainSettings()
{
    TerrainRenderState& s = TerrainState;
    const float white[3] = {1.0f, 1.0f, 1.0f};
    MakeColor4(s.waterColour, white);
    ClearVisibleRectangle();
    s.tunnelAmbient[0] = s.tunnelAmbient[1] = s.tunnelAmbient[2] = 0.3f;
    s.rainLength = 4.0f;
    const float start[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    std::memcpy(s.rainStartColour, start, sizeof start);
    std::memset(s.rainEndColour, 0, sizeof s.rainEndColour);
    for (auto& record : s.editorRecords) {
        record[0] = record[1] = record[2] = 0;
        record[3] = 1;
    }
    s.editorScale = 1.0f;
    return 1;
}

int32_t ReleaseTerrainTextures()
{
    ClearVisibleRectangle();
    // Covers the overlay slots too; a null slot is what lets GetOverlayTexture fetch again.
    for (int32_t slot = 0; slot < kTerrainTextureSlots; ++slot)
        SetTexture(slot, nullptr);
    return 1;
}

// Forgets the last hit; PickedCell reads a negative cell as nothing picked.
void BeginTerrainPick()
{
    TerrainState.pick = CursorPickState{1, 1000.0f, -1, -1, -1};
}

// Only the flag drops. The cell found stays readable through PickedCell until the next pick
// begins.
void EndTerrainPick()
{
    TerrainState.pick.picking = 0;
}

// Overwrites the world's tunnel grid itself and keeps no copy: columns 3, 7, 11 up to 127, each
// from row 2 to 127, which makes 32 * 126 = 4032 cells.
int32_t TunnelsTestPattern()
{
    for (int32_t x = 3; x <= 127; x += 4)
        for (int32_t y = 2; y <= 127; ++y)
            TunnelGrid.Set(x, y, 65);
    return 1;
}
