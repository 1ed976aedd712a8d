// A back end without a device: it fills all 50 slots, keeps the conventions of the back end it imitates
// (OpenGL, Glide or Direct3D: screen y direction, colour and texture-coordinate scales, guard band, depth
// mapping), applies the shared drawing rules, and logs every slot call with its arguments and every triangle
// that the rules let through. Callers of the table are tested on it, and it measures what the rules cost.
//
// Mesh records use the OpenGL record layout (GLVertex) whichever back end it imitates.
#pragma once
#include "render/renderer_interface.h"
#include "render/renderer_state.h"

#include <cstdint>
#include <vector>

struct RecordedCall
{
    int slot = 0; // RendererSlot number
    std::vector<double> args;
};

struct RecordedTriangle
{
    int slot = 0;         // the slot that drew it
    float pos[3][3] = {}; // x, y and the mapped depth
    float colour[3][4] = {};
    float uv[3][2] = {};
};

struct RecordingConfig
{
    int32_t imitate = kRendererOpenGL;
    int32_t width = 640;
    int32_t height = 480;
    int32_t beginFrameResult = 1;
    int32_t cardCapacity = 0;    // images the card holds; 0 for no limit
    int32_t transformResult = 0; // 1: the lit transforms answer a cursor hit whatever the cursor
    bool logCalls = true;        // off: only triangles and counters (for measuring)
};

class RecordingBackEnd
{
public:
    // Fills every slot and sets the imitated back end's conventions, RendererOpen last.
    static void Open(const RecordingConfig& config);
    // Clears every slot and RendererOpen.
    static void Close();
    static const RecordingConfig& Config();

    static std::vector<RecordedCall>& Calls();
    static std::vector<RecordedTriangle>& Triangles();
    static void ClearLog();
    static int CountCalls(int slot);
    // Images on the simulated card.
    static int32_t ResidentImages();
};
