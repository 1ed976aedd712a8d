/*
 * Connects the Glide back end to the loaded library and to the console. Calls are looked up by
 * plain name in the bound entry table and stored as typed pointers in Glide, either the few that
 * listing needs or the full set for an open. The library's entries must therefore be bound before
 * either Bind function runs. The console commands act by changing or calling slots of the shared
 * Renderer table.
 */
#include "render/glide/glide.h"

#include "foundation/console.h"
#include "foundation/console_entry.h"
#include "platform/library.h"
#include "render/library_binding.h"
#include "render/renderer_interface.h"
#include "render/transform/mesh_transform.h"

#include <cstring>

GlideFunctions Glide;
GlideStateValues GlideState;
int32_t GlideFlipWait = 0;

namespace {

void* GlideBoundAddress(const char* plainName)
{
    for (int i = 0; i < kGlideEntryCount; ++i) {
        // Table names may carry calling-convention decoration, so they are compared without it. A
        // name that is not found gives null, which the callers treat as a missing call.
        if (plat::UndecorateSymbol(GlideEntryNames[i]) == plainName)
            return GlideEntryPoints[i];
    }
    return nullptr;
}

void GlideLightsOn()
{
    Renderer.TransformMesh = MeshTransforms(TransformRecord::Glide).lit;
}

void GlideLightsOff()
{
    Renderer.TransformMesh = MeshTransforms(TransformRecord::Glide).shortForm;
}

void GlideWakeUp(int32_t on)
{
    if (GlideState.context != 0 && Renderer.SetPassThrough != nullptr)
        Renderer.SetPassThrough(on);
}

int32_t RegisterGlideConsoleEntries(CConsole& console)
{
    const CConsoleEntry entries[] = {
        CConsoleEntry::InitCommand("Glide.Lights.On", GlideLightsOn),
        CConsoleEntry::InitCommand("Glide.Lights.Off", GlideLightsOff),
        CConsoleEntry::InitCommandVoidInt("Glide.WakeUp", GlideWakeUp),
        CConsoleEntry::InitIntVar("Glide.FlipWait", &GlideFlipWait),
    };
    int32_t count = 0;
    for (const CConsoleEntry& entry : entries)
        count += console.Register(entry) ? 1 : 0;
    return count;
}

// Initialising this constant is what registers the entries, so no start-up code has to call for
// it.
const int32_t s_glideConsoleEntries = RegisterGlideConsoleEntries(TheConsole());

} // namespace

bool BindGlideFunctions()
{
    // Bound into a local table first: one missing call then clears Glide whole instead of leaving
    // it half filled.
    GlideFunctions bound;
    bool complete = true;
#define VANTREL_GLIDE_BIND(name)                                                                                       \
    bound.name = reinterpret_cast<decltype(&::name)>(GlideBoundAddress(#name));                                       \
    complete = complete && bound.name != nullptr;
    VANTREL_GLIDE_CALLS(VANTREL_GLIDE_BIND)
#undef VANTREL_GLIDE_BIND
    Glide = complete ? bound : GlideFunctions{};
    return complete;
}

bool BindGlideListingFunctions()
{
    // Writes straight into Glide and leaves its other pointers untouched; on failure, the calls
    // that were found stay set.
    Glide.grGet = reinterpret_cast<decltype(&::grGet)>(GlideBoundAddress("grGet"));
    Glide.grGlideInit = reinterpret_cast<decltype(&::grGlideInit)>(GlideBoundAddress("grGlideInit"));
    Glide.grGlideShutdown = reinterpret_cast<decltype(&::grGlideShutdown)>(GlideBoundAddress("grGlideShutdown"));
    Glide.grQueryResolutions =
        reinterpret_cast<decltype(&::grQueryResolutions)>(GlideBoundAddress("grQueryResolutions"));
    return Glide.grGet && Glide.grGlideInit && Glide.grGlideShutdown && Glide.grQueryResolutions;
}
