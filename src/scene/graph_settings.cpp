/*
 * Fills the console with the scene renderer's entries and holds values they change. Plain switches
 * and numbers are bound by address to fields of GraphSettings, the fog parameters to LightKeys,
 * and the other entries call handlers, such as those that parse a colour, stamp a time or store a
 * text. RegisterGraphConsoleEntries builds the whole list first and then hands it over in order. A
 * static initialiser makes that call for TheConsole(), so its entries do not wait for the graphics
 * start.
 */
#include "scene/graph_settings.h"

#include "foundation/console.h"
#include "foundation/console_entry.h"
#include "render/colour.h"
#include "scene/light_keys.h"
#include "scene/status_meshes.h"
#include "shell/game_clock.h"
#include "sound/video_overlay.h"

#include <utility>
#include <vector>

GraphSettingValues GraphSettings;
int32_t LogoCounter = 0;
uint64_t StatisticsStartTime = 0;

namespace {

// The string is built at the first call, so a caller running during static initialisation cannot
// meet it unconstructed.
CString& OutroText()
{
    static CString text;
    return text;
}

int32_t Logo()
{
    LogoCounter = 255;
    return 1;
}

int32_t StatsOn()
{
    // Serves both "Stats.On" and "Stats.Clear": each run replaces the stamp, so repeating either
    // command moves the start forward to now.
    StatisticsStartTime = GameClock().Now();
    return 1;
}

int32_t StatsOff()
{
    StatisticsStartTime = 0;
    return 1;
}

void ShowTexture(const char* name)
{
    ShownTextureName() = name ? name : "";
}

// The seven key families of the colour commands, in their registration order.
enum Family { kDiffuse, kAmbient, kRainDrop, kRainDropEnd, kSnowflake, kSnowflakeEnd, kFog };

// A plain function pointer carries no data, so the family and the key are template arguments and
// each instance writes one fixed row of LightKeys. ColourCommand<kFog, 2>, for example, parses its
// text into fogColour[2]. Diffuse, ambient and fog rows hold three components, the rain and snow
// rows four.
template <int F, int K> int32_t ColourCommand(const char* text)
{
    LightKeyTables& t = LightKeys;
    if constexpr (F == kDiffuse)
        return ParseColour3(t.diffuse[K], text);
    else if constexpr (F == kAmbient)
        return ParseColour3(t.ambient[K], text);
    else if constexpr (F == kFog)
        return ParseColour3(t.fogColour[K], text);
    else if constexpr (F == kRainDrop)
        return ParseColour4(t.rainDrop[K], text);
    else if constexpr (F == kRainDropEnd)
        return ParseColour4(t.rainDropEnd[K], text);
    else if constexpr (F == kSnowflake)
        return ParseColour4(t.snowflake[K], text);
    else
        return ParseColour4(t.snowflakeEnd[K], text);
}

template <int F> void AddColourFamily(std::vector<CConsoleEntry>& entries, const char* format)
{
    // The key must be a compile-time constant, so the six instances are spelled out here. The loop
    // then pairs handler k with the number k in the name: "Graph.Diffuse%d" with k = 3 gets
    // ColourCommand<kDiffuse, 3>.
    const CConsoleEntry::CommandIntString handlers[6] = {ColourCommand<F, 0>, ColourCommand<F, 1>,
                                                         ColourCommand<F, 2>, ColourCommand<F, 3>,
                                                         ColourCommand<F, 4>, ColourCommand<F, 5>};
    for (int k = 0; k < 6; ++k)
        entries.push_back(CConsoleEntry::InitCommandIntString(format, handlers[k], k));
}

// A fog parameter is a single float, so its entry is bound straight to the array element and needs
// no parsing handler. The array has to outlive the console entries.
void AddFogFamily(std::vector<CConsoleEntry>& entries, const char* format, float (&values)[6])
{
    for (int k = 0; k < 6; ++k)
        entries.push_back(CConsoleEntry::InitFloatVar(format, &values[k], k));
}

CConsoleEntry Switch(const char* name, int32_t* value)
{
    // The name is passed as the argument of "%s" and not as the format itself. The range limits
    // the variable to 0 and 1.
    return CConsoleEntry::InitIntVar("%s", value, name).SetRange(0, 1);
}

// The initialiser is there for its side effect: it registers the entries while static variables
// are being set up. LightKeys is defined elsewhere, but registration only takes addresses inside
// it and reads no value.
const int32_t s_graphSettingsRegistered = RegisterGraphConsoleEntries(TheConsole());

} // namespace

CString& ShownTextureName()
{
    static CString name;
    return name;
}

void SetOutroText(const char* text)
{
    OutroText() = text ? text : "";
}

const CString& GetOutroText()
{
    return OutroText();
}

int32_t RegisterGraphConsoleEntries(CConsole& console)
{
    GraphSettingValues& g = GraphSettings;
    LightKeyTables& keys = LightKeys;
    std::vector<CConsoleEntry> e;
    // 43 single entries, 42 colour keys (7 families of 6) and 18 fog parameters (3 of 6). Change
    // it along with the list; a wrong number would only cost a reallocation or some spare room.
    e.reserve(103);
    e.push_back(CConsoleEntry::InitCommandInt("Graph.Logo", Logo));
    e.push_back(Switch("Graph.SpeedyClock", &g.speedyClock));
    e.push_back(Switch("Graph.ObjectShadows", &g.objectShadows));
    AddColourFamily<kDiffuse>(e, "Graph.Diffuse%d");
    AddColourFamily<kAmbient>(e, "Graph.Ambient%d");
    AddColourFamily<kRainDrop>(e, "Graph.RainDrop.Color%d");
    AddColourFamily<kRainDropEnd>(e, "Graph.RainDrop.EndColor%d");
    AddColourFamily<kSnowflake>(e, "Graph.Snowflake.Color%d");
    AddColourFamily<kSnowflakeEnd>(e, "Graph.Snowflake.EndColor%d");
    // In 256ths of a turn, 64 is a quarter turn, so the angle runs from 0 to 90 degrees.
    // ReadLevelLighting clamps the file's angle to the same limits; keep the two equal.
    e.push_back(CConsoleEntry::InitIntVar("Graph.SunLightAngle", &g.sunLightAngle).SetRange(0, 64));
    e.push_back(Switch("Graph.Selection.Show.HP", &g.showHitPoints));
    e.push_back(Switch("Graph.Selection.Show.Shield", &g.showShield));
    e.push_back(Switch("Graph.Selection.Show.Electronics", &g.showElectronics));
    e.push_back(Switch("Graph.Selection.Show.Ammo", &g.showAmmo));
    e.push_back(Switch("Graph.Selection.Show.Experience", &g.showExperience));
    e.push_back(Switch("Graph.Selection.Show.Temperature", &g.showTemperature));
    e.push_back(Switch("Graph.Selection", &g.selection));
    e.push_back(CConsoleEntry::InitCommandIntString("Graph.Video.Show", VideoShowCommand));
    e.push_back(CConsoleEntry::InitCommandIntString("Graph.Video.SetRect", VideoSetRectCommand));
    e.push_back(CConsoleEntry::InitCommandIntString("Graph.Video.Play", VideoPlayCommand));
    e.push_back(CConsoleEntry::InitCommandIntString("Graph.Video.Seek", VideoSeekCommand));
    e.push_back(Switch("Graph.OldMap", &g.oldMap));
    e.push_back(CConsoleEntry::InitIntVar("Graph.Extra.Reload", &g.extraReload).SetRange(0, 100));
    e.push_back(Switch("Graph.Extra.Pinwel", &g.extraPinwel));
    AddColourFamily<kFog>(e, "Graph.Fog.Color%d");
    AddFogFamily(e, "Graph.Fog.A%d", keys.fogA);
    AddFogFamily(e, "Graph.Fog.B%d", keys.fogB);
    AddFogFamily(e, "Graph.Fog.C%d", keys.fogC);
    e.push_back(CConsoleEntry::InitCommandInt("Stats.Clear", StatsOn));
    e.push_back(CConsoleEntry::InitCommandInt("Stats.On", StatsOn));
    e.push_back(CConsoleEntry::InitCommandInt("Stats.Off", StatsOff));
    e.push_back(CConsoleEntry::InitIntVar("Stats.mem", &g.statsMem));
    e.push_back(Switch("Stats.Auto", &g.statsAuto));
    e.push_back(Switch("Graph.Selection.Leader", &g.selectionLeader));
    e.push_back(Switch("Graph.Mesh", &g.mesh));
    e.push_back(Switch("Graph.Bed.Bright", &g.bedBright));
    e.push_back(Switch("Graph.Mouse.Pointer", &g.mousePointer));
    e.push_back(CConsoleEntry::InitFloatVar("Graph.Mesh.Perspective", &g.meshPerspective).SetRange(0.01, 20.0));
    e.push_back(CConsoleEntry::InitIntVar("Graph.Zoomin", &g.zoomIn).SetRange(0, 4));
    e.push_back(CConsoleEntry::InitFloatVar("Graph.Shadow.Ship", &g.shadowShip).SetRange(0.0, 1.0));
    e.push_back(Switch("Graph.Mesh.Spots", &g.meshSpots));
    // The lower limit is -1 so that the start value itself can be set again; "Graph.Angle" does
    // the same.
    e.push_back(CConsoleEntry::InitIntVar("Graph.Cursor.Force", &g.cursorForce).SetRange(-1, 100));
    e.push_back(Switch("Graph.View.Covers", &g.viewCovers));
    e.push_back(CConsoleEntry::InitCommand("Graph.Mesh.Cache.Clear", ReloadStatusMeshes));
    e.push_back(CConsoleEntry::InitIntVar("Graph.Angle", &g.angle).SetRange(-1, 255));
    e.push_back(CConsoleEntry::InitCommandVoidString("Graph.Outro", SetOutroText));
    e.push_back(Switch("Graph.Freeze", &g.freeze));
    e.push_back(Switch("Graph.StrangeShadow", &g.strangeShadow));
    e.push_back(Switch("Graph.Banners", &g.banners));
    e.push_back(Switch("Graph.PlacementTest", &g.placementTest));
    e.push_back(Switch("Graph.ShowSidecolor", &g.showSidecolor));
    e.push_back(CConsoleEntry::InitIntVar("Graph.Cursor.Size", &g.cursorSize).SetRange(0, 256));
    e.push_back(CConsoleEntry::InitCommandVoidString("Graph.Texture.Show", ShowTexture));
    int32_t registered = 0;
    // Entries go in one at a time and the first refusal ends the loop. Those already entered stay,
    // so the result is also the index of the refused entry. A second run on the same console finds
    // "Graph.Logo" taken and returns 0.
    for (const CConsoleEntry& entry : e) {
        if (!console.Register(entry))
            break;
        ++registered;
    }
    return registered;
}
