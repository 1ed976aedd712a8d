/*
 * Turns a text description of a 3D board into a BoardDescription and hands out the interface's
 * entry points by name. GlideBoardLine understands one line at a time, and ParseBoardDescription
 * gathers the lines in a fresh description before it replaces the caller's. One board is current
 * for the whole program: it starts as the built-in text, SetBoard and ResetBoard exchange it, and
 * the gr calls read it through Board. FindEntryPoint asks the same board which names to withhold.
 */
#include "platform/glide/glide3.h"

#include "platform/description_reader.h"

#include <algorithm>
#include <cstring>

namespace plat::glide {
namespace {

// The board a program sees when nobody describes one: two texture units of 4 MB, pass-through, the fog
// coordinate, and the five common sizes with two colour buffers and a depth buffer.
const char* const kGlideBoardBuiltIn = R"(
boards 1
units 2
memory 4194304
passthrough 1
fogtable 64
resolution 7 0 2 1
resolution 8 0 2 1
resolution 12 0 2 1
resolution 13 0 2 1
resolution 14 0 2 1
extensions "CHROMARANGE TEXCHROMA TEXMIRROR FOGCOORD GETGAMMA"
hardware "Vantrel 3D"
)";

// Bounds of a description: nothing a board could have needs more.
constexpr uint32_t kGlideBoardMaxBoards = 16;
// Two matches the fixed array of unit states in GlideMachine, so a higher bound needs that array
// and its index checks widened too.
constexpr uint32_t kGlideBoardMaxUnits = 2;
constexpr uint32_t kGlideBoardMaxMemory = 64u << 20;
constexpr uint32_t kGlideBoardMaxFogTable = 256;
constexpr size_t kGlideBoardMaxResolutions = 256;
constexpr size_t kGlideBoardMaxText = 1024;

// Longer quoted texts than any board's names are refused rather than kept.
constexpr DescriptionReader kGlideBoardReader({kGlideBoardMaxText, false, "unclosed or overlong quote"});

// Applies one line, already split into words, to b; a refusal puts the reason in why and returns
// false. The first word picks the case, and w must hold at least one because w[0] is read
// unchecked.
bool GlideBoardLine(const std::vector<std::string>& w, BoardDescription& b, std::string& why)
{
    const std::string& what = w[0];
    struct Single
    {
        const char* name;
        uint32_t* field;
        uint32_t low, high;
    };
    // Settings that take one number share this table with their inclusive bounds, so a new one
    // needs a field and a row here.
    const Single singles[] = {{"boards", &b.boards, 0, kGlideBoardMaxBoards},
                              {"units", &b.textureUnits, 1, kGlideBoardMaxUnits},
                              {"memory", &b.textureMemory, 0, kGlideBoardMaxMemory},
                              {"passthrough", &b.passThrough, 0, 1},
                              {"fogtable", &b.fogTableSize, 1, kGlideBoardMaxFogTable},
                              {"swapdelay", &b.swapDelay, 0, 1000}};
    for (const Single& s : singles) {
        if (what != s.name)
            continue;
        uint32_t v = 0;
        // The upper bound goes to the reader and the lower one is tested here: "units 0" is
        // refused because 0 < 1, "units 3" because it exceeds 2.
        if (w.size() != 2 || !kGlideBoardReader.Number(w[1], v, s.high) || v < s.low)
            return why = what + " needs one number from " + std::to_string(s.low) + " to " + std::to_string(s.high),
                   false;
        *s.field = v;
        return true;
    }
    if (what == "resolution") {
        uint32_t v[4];
        if (w.size() != 5)
            return why = "resolution needs code, refresh, colour buffers and auxiliary buffers", false;
        // All four numbers are read before anything is appended, so a bad one leaves the list as
        // it was.
        for (int i = 0; i < 4; ++i) {
            if (!kGlideBoardReader.Number(w[size_t(i) + 1], v[i], 255))
                return why = "bad number " + w[size_t(i) + 1], false;
        }
        if (b.resolutions.size() >= kGlideBoardMaxResolutions)
            return why = "too many resolutions", false;
        // Lines add up in the order given, repeats included, and grQueryResolutions lists them in
        // that order.
        b.resolutions.push_back({int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3])});
        return true;
    }
    if (what == "extensions" || what == "hardware") {
        if (w.size() != 2)
            return why = what + " needs one quoted text", false;
        (what == "extensions" ? b.extensions : b.hardware) = w[1];
        return true;
    }
    if (what == "silent") {
        uint32_t v = 0;
        if (w.size() != 2 || !kGlideBoardReader.Number(w[1], v, 0xFFFFFFFFu))
            return why = "silent needs a query number", false;
        b.silentQueries.push_back(v);
        return true;
    }
    if (what == "missing") {
        if (w.size() != 2 || w[1].empty() || w[1].size() > 64)
            return why = "missing needs an entry point name", false;
        b.missing.push_back(w[1]);
        return true;
    }
    return why = "unknown line " + what, false;
}

// The built-in board is parsed on first use, so there is a current board even when nobody has
// called SetBoard.
BoardDescription& GlideBoardCurrent()
{
    static BoardDescription board = [] {
        BoardDescription b;
        ParseBoardDescription(kGlideBoardBuiltIn, b);
        return b;
    }();
    return board;
}

} // namespace

// Settings the text leaves out keep the defaults of BoardDescription, not those of the built-in
// board: a text without a units line gives one unit, not two. On failure out is left as it was.
bool ParseBoardDescription(const std::string& text, BoardDescription& out, std::string* error)
{
    BoardDescription b;
    b.resolutions.clear();
    const auto line = [&b](const std::vector<std::string>& words, std::string& why) {
        GlideBoardLine(words, b, why);
    };
    if (!kGlideBoardReader.Read(text, line, error))
        return false;
    out = std::move(b);
    return true;
}

const BoardDescription& Board()
{
    return GlideBoardCurrent();
}

// Queries see the new board at once, but texture memory was sized by grGlideInit and keeps that
// size until a shutdown and another init.
void SetBoard(const BoardDescription& board)
{
    GlideBoardCurrent() = board;
}

void ResetBoard()
{
    BoardDescription b;
    ParseBoardDescription(kGlideBoardBuiltIn, b);
    GlideBoardCurrent() = std::move(b);
}

// Gives null for a null name, a name the board lists as missing, or one not in the table; the
// match is exact, case included.
void* FindEntryPoint(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const BoardDescription& board = Board();
    if (std::find(board.missing.begin(), board.missing.end(), name) != board.missing.end())
        return nullptr;
    struct Entry
    {
        const char* name;
        void* address;
    };
// Name and address come from the same token, so a row cannot pair a name with another function.
#define GLIDE_ENTRY(fn) {#fn, reinterpret_cast<void*>(&fn)}
    static const Entry entries[] = {
        GLIDE_ENTRY(grGlideInit),          GLIDE_ENTRY(grGlideShutdown),      GLIDE_ENTRY(grGet),
        GLIDE_ENTRY(grGetString),          GLIDE_ENTRY(grQueryResolutions),   GLIDE_ENTRY(grSstSelect),
        GLIDE_ENTRY(grSstWinOpen),         GLIDE_ENTRY(grSstWinClose),        GLIDE_ENTRY(grSelectContext),
        GLIDE_ENTRY(grVertexLayout),       GLIDE_ENTRY(grDrawTriangle),       GLIDE_ENTRY(grDrawVertexArray),
        GLIDE_ENTRY(grBufferClear),        GLIDE_ENTRY(grBufferSwap),         GLIDE_ENTRY(grFinish),
        GLIDE_ENTRY(grColorMask),          GLIDE_ENTRY(grDepthBufferMode),    GLIDE_ENTRY(grDepthBufferFunction),
        GLIDE_ENTRY(grDepthMask),          GLIDE_ENTRY(grCoordinateSpace),    GLIDE_ENTRY(grCullMode),
        GLIDE_ENTRY(grAlphaBlendFunction), GLIDE_ENTRY(grAlphaCombine),       GLIDE_ENTRY(grColorCombine),
        GLIDE_ENTRY(grTexCombine),         GLIDE_ENTRY(grConstantColorValue), GLIDE_ENTRY(grTexClampMode),
        GLIDE_ENTRY(grTexFilterMode),      GLIDE_ENTRY(grTexMipMapMode),      GLIDE_ENTRY(grTexMinAddress),
        GLIDE_ENTRY(grTexMaxAddress),      GLIDE_ENTRY(grTexTextureMemRequired), GLIDE_ENTRY(grTexDownloadMipMap),
        GLIDE_ENTRY(grTexSource),          GLIDE_ENTRY(grFogMode),            GLIDE_ENTRY(grFogTable),
        GLIDE_ENTRY(grFogColorValue),      GLIDE_ENTRY(grChromakeyMode),      GLIDE_ENTRY(grLfbReadRegion),
        GLIDE_ENTRY(grEnable),             GLIDE_ENTRY(grDisable),            GLIDE_ENTRY(guGammaCorrectionRGB),
    };
#undef GLIDE_ENTRY
    for (const Entry& e : entries) {
        if (std::strcmp(e.name, name) == 0)
            return e.address;
    }
    return nullptr;
}


} // namespace plat::glide
