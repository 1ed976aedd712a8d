// Our stand-in for a 3D board's Glide 3 driver library: the calls the Glide back end makes, as a C interface under
// their plain names (the library layer hands them out as "glide3x.dll"). The board it answers for is a text
// description (boards, texture units and their memory, pass-through, fog-table size, resolutions, extension and
// hardware strings); texture memory is a bounds-checked byte array per unit. Drawing goes to OpenGL in a context
// on the window given to grSstWinOpen; without a window the calls only keep state. A recorder (off by default)
// logs every call with its arguments and the vertices as the declared layout reads them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

extern "C" {

typedef uint32_t GrContext_t;
typedef uint32_t GrColor_t; // red, green, blue, alpha from the high byte down (colour format 2)
typedef uint8_t GrFog_t;

struct GrResolution
{
    int32_t resolution;
    int32_t refresh;
    int32_t numColorBuffers;
    int32_t numAuxBuffers;
};

struct GrTexInfo
{
    int32_t smallLodLog2;
    int32_t largeLodLog2;
    int32_t aspectRatioLog2;
    int32_t format;
    void* data;
};

void grGlideInit(void);
void grGlideShutdown(void);
uint32_t grGet(uint32_t pname, uint32_t plength, int32_t* params);
const char* grGetString(uint32_t pname);
int32_t grQueryResolutions(const GrResolution* resTemplate, GrResolution* output);
void grSstSelect(int32_t which);
GrContext_t grSstWinOpen(void* window, int32_t resolution, int32_t refresh, int32_t colourFormat, int32_t origin,
                         int32_t colourBuffers, int32_t auxBuffers);
int32_t grSstWinClose(GrContext_t context);
int32_t grSelectContext(GrContext_t context);
void grVertexLayout(uint32_t param, int32_t offset, uint32_t mode);
void grDrawTriangle(const void* a, const void* b, const void* c);
void grDrawVertexArray(uint32_t mode, uint32_t count, void* pointers);
void grBufferClear(GrColor_t colour, uint8_t alpha, uint32_t depth);
void grBufferSwap(uint32_t swapInterval);
void grFinish(void);
void grColorMask(int32_t rgb, int32_t alpha);
void grDepthBufferMode(uint32_t mode);
void grDepthBufferFunction(uint32_t function);
void grDepthMask(int32_t mask);
void grCoordinateSpace(uint32_t mode);
void grCullMode(uint32_t mode);
void grAlphaBlendFunction(uint32_t rgbSource, uint32_t rgbDest, uint32_t alphaSource, uint32_t alphaDest);
void grAlphaCombine(uint32_t function, uint32_t factor, uint32_t local, uint32_t other, int32_t invert);
void grColorCombine(uint32_t function, uint32_t factor, uint32_t local, uint32_t other, int32_t invert);
void grTexCombine(int32_t tmu, uint32_t rgbFunction, uint32_t rgbFactor, uint32_t alphaFunction, uint32_t alphaFactor,
                  int32_t rgbInvert, int32_t alphaInvert);
void grConstantColorValue(GrColor_t value);
void grTexClampMode(int32_t tmu, uint32_t s, uint32_t t);
void grTexFilterMode(int32_t tmu, uint32_t minify, uint32_t magnify);
void grTexMipMapMode(int32_t tmu, uint32_t mode, int32_t lodBlend);
uint32_t grTexMinAddress(int32_t tmu);
uint32_t grTexMaxAddress(int32_t tmu);
uint32_t grTexTextureMemRequired(uint32_t evenOdd, const GrTexInfo* info);
void grTexDownloadMipMap(int32_t tmu, uint32_t startAddress, uint32_t evenOdd, const GrTexInfo* info);
void grTexSource(int32_t tmu, uint32_t startAddress, uint32_t evenOdd, const GrTexInfo* info);
void grFogMode(uint32_t mode);
void grFogTable(const GrFog_t* table);
void grFogColorValue(GrColor_t colour);
void grChromakeyMode(uint32_t mode);
int32_t grLfbReadRegion(uint32_t sourceBuffer, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                        uint32_t stride, void* destination);
void grEnable(uint32_t mode);
void grDisable(uint32_t mode);
void guGammaCorrectionRGB(float red, float green, float blue);

} // extern "C"

namespace plat::glide {

// Numbers of the interface that callers and the stand-in share.
enum : uint32_t {
    GR_FOG_TABLE_ENTRIES = 4,
    GR_NUM_BOARDS = 15,
    GR_NUM_TMU = 19,
    GR_PENDING_BUFFERSWAPS = 20,
    GR_SUPPORTS_PASSTHRU = 35,
    GR_EXTENSION = 160,
    GR_HARDWARE = 161,
    GR_PASSTHRU = 3,
    GR_PARAM_XY = 1,
    GR_PARAM_Z = 2,
    GR_PARAM_W = 3,
    GR_PARAM_Q = 4,
    GR_PARAM_FOG_EXT = 5,
    GR_PARAM_A = 16,
    GR_PARAM_RGB = 32,
    GR_PARAM_PARGB = 48,
    GR_PARAM_ST0 = 64,
    GR_PARAM_ST1 = 65,
    GR_PARAM_Q0 = 80,
    GR_PARAM_Q1 = 81,
    GR_TRIANGLES = 6,
    GR_TEXFMT_INTENSITY_8 = 3,
    GR_TEXFMT_RGB_565 = 10,
    GR_TEXFMT_ARGB_1555 = 11,
    GR_TEXFMT_ARGB_4444 = 12,
    GR_RESOLUTION_NONE = 255,
};

// The board a program sees. Every board of `boards` answers alike.
struct BoardDescription
{
    uint32_t boards = 1;
    uint32_t textureUnits = 1;
    uint32_t textureMemory = 0x400000; // bytes per unit
    uint32_t passThrough = 1;
    uint32_t fogTableSize = 64;
    uint32_t swapDelay = 0;                // pending swaps reported after each grBufferSwap
    std::vector<GrResolution> resolutions; // what grQueryResolutions lists
    std::string extensions;
    std::string hardware;
    std::vector<uint32_t> silentQueries; // grGet queries that give no answer
    std::vector<std::string> missing;    // entry points the library lacks
};

// Reads a description; false (with the line and reason in `error`) on anything it does not understand.
//   boards N | units N | memory BYTES | passthrough 0|1 | fogtable N | swapdelay N
//   resolution CODE REFRESH COLOURBUFFERS AUXBUFFERS | extensions "TEXT" | hardware "TEXT"
//   silent QUERY | missing NAME          ('#' starts a comment)
bool ParseBoardDescription(const std::string& text, BoardDescription& out, std::string* error = nullptr);
// The board in use: the built-in one until SetBoard.
const BoardDescription& Board();
void SetBoard(const BoardDescription& board);
void ResetBoard();

// The entry point of that plain name, none when the board's library lacks it. The library layer hands these
// out as "glide3x.dll"; there is no "glide2x.dll".
void* FindEntryPoint(const char* name);

// ---- Inspection (tests) ----------------------------------------------------------------------------------

struct RecordedVertex
{
    float x = 0, y = 0;
    uint32_t colour = 0;
    float depth = 0, w = 0, s = 0, t = 0;
    float fog = 1.0f;
    bool hasFog = false;
};

struct RecordedCall
{
    std::string call;
    std::vector<uint32_t> args; // floats by their bits
    std::vector<RecordedVertex> vertices;
};

struct Recorder
{
    bool on = false;
    std::vector<RecordedCall> calls;
    void Clear() { calls.clear(); }
    // Calls of that name, in order.
    std::vector<const RecordedCall*> Find(const std::string& call) const;
};
Recorder& Recording();

// Texture memory of a unit (empty while Glide is not initialised).
const std::vector<uint8_t>& TextureMemoryOf(int32_t tmu);
bool IsInitialised();
// The colour buffer kept when nothing draws to OpenGL: every pixel is the last clear colour (5-6-5).
uint16_t ClearedPixel();
bool DrawsToOpenGL();
float BitsToFloat(uint32_t bits);

} // namespace plat::glide
