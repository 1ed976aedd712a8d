/*
 * Holds the variables behind the renderer's console entries and the handlers of its text commands,
 * and registers them all while the program's statics are initialised. Number entries are bound to
 * the variables' addresses, so the console works on the very values the renderer reads. The colour
 * and gamma handlers share one parser and change state only after a complete text.
 */
#include "render/render_console.h"

#include "foundation/console.h"
#include "foundation/console_entry.h"
#include "render/render_statistics.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"

#include <cstdio>

QuadCorrectionValues QuadCorrections;
int32_t GraphLights = 1;
float MeshLightScale = 0.5f;
int32_t GraphVSync = 1;
int32_t GraphAvi = 0;
int32_t AdditiveBlendAvailable = 1;

namespace {

bool ReadThree(const char* text, float (&out)[3])
{
    // Parsed into locals first, so a text such as "1,0.5" fails without touching the caller's
    // array, which may be live render state. Anything after the third number is ignored.
    float a = 0, b = 0, c = 0;
    if (text == nullptr || std::sscanf(text, "%f,%f,%f", &a, &b, &c) != 3)
        return false;
    out[0] = a;
    out[1] = b;
    out[2] = c;
    return true;
}

// The constant exists for its initialiser, which registers the entries without a call from
// elsewhere.
const int32_t s_registered = RegisterRendererConsoleEntries(TheConsole());

} // namespace

int32_t GraphAmbient(const char* text)
{
    return ReadThree(text, RenderState.AmbientColour) ? 1 : 0;
}

int32_t GraphDiffuse(const char* text)
{
    float colour[3];
    if (!ReadThree(text, colour))
        return 0;
    // The colour and its copy are set together so that they agree after the command.
    for (int i = 0; i < 3; ++i)
        RenderState.DiffuseColour[i] = RenderState.DiffuseColourCopy[i] = colour[i];
    return 1;
}

// Three factors or nothing: a short text would leave a channel at whatever the last call gave it.
void GraphSetGamma(const char* text)
{
    float factors[3];
    if (!ReadThree(text, factors))
        return;
    for (int i = 0; i < 3; ++i)
        RenderState.GammaFactors[i] = factors[i];
    // The factors above are kept even when no open back end can apply them. The slot is tested
    // too, because an unfilled one would be a call through null.
    if (RenderState.GammaAvailable == 1 && Renderer.SetGamma)
        Renderer.SetGamma(factors[0], factors[1], factors[2]);
}

int32_t RegisterRendererConsoleEntries(CConsole& console)
{
    // The order matters to the result, since registration stops at the first refusal.
    const CConsoleEntry entries[] = {
        CConsoleEntry::InitIntVar("Graph.Katmai", &GraphKatmai),
        CConsoleEntry::InitFloatVar("Graph.X1", &QuadCorrections.X1),
        CConsoleEntry::InitFloatVar("Graph.X2", &QuadCorrections.X2),
        CConsoleEntry::InitFloatVar("Graph.S1", &QuadCorrections.S1),
        CConsoleEntry::InitFloatVar("Graph.S2", &QuadCorrections.S2),
        CConsoleEntry::InitFloatVar("Graph.X1B", &QuadCorrections.X1B),
        CConsoleEntry::InitFloatVar("Graph.X2B", &QuadCorrections.X2B),
        CConsoleEntry::InitFloatVar("Graph.S1B", &QuadCorrections.S1B),
        CConsoleEntry::InitFloatVar("Graph.S2B", &QuadCorrections.S2B),
        CConsoleEntry::InitIntVar("Graph.Lights", &GraphLights).SetRange(0, 1),
        CConsoleEntry::InitIntVar("Graph.Smooth.Shades", &GraphSmoothShades).SetRange(0, 1),
        CConsoleEntry::InitIntVar("Graph.Smooth.Textures", &GraphSmoothTextures).SetRange(0, 1),
        CConsoleEntry::InitCommandInt("Graph.ScreenShot", TakeScreenshot),
        CConsoleEntry::InitCommandIntString("Graph.Ambient", GraphAmbient),
        CConsoleEntry::InitCommandIntString("Graph.Diffuse", GraphDiffuse),
        CConsoleEntry::InitFloatVar("Graph.Mesh.Light", &MeshLightScale).SetRange(0.0, 1.0),
        CConsoleEntry::InitIntVar("Graph.VSync", &GraphVSync).SetRange(0, 1),
        CConsoleEntry::InitCommandVoidString("Graph.SetGamma", GraphSetGamma),
        CConsoleEntry::InitIntVar("Graph.Avi", &GraphAvi),
    };
    int32_t count = 0;
    for (const CConsoleEntry& entry : entries) {
        // The count is also the index of the refused entry: an answer of 4 means that "Graph.S2"
        // was refused and nothing after it was tried.
        if (!console.Register(entry))
            break;
        ++count;
    }
    return count;
}
