// The body of a level file, read aside into its own grids so that a bad file can be refused before the world's
// grids change.
#pragma once
#include "foundation/string.h"
#include "platform/guid.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CStream;

constexpr uint32_t kLevelChunk = 0x0400444C;   // 'L', 'D', 0, 4: the header's kind tag
constexpr uint32_t kLevelChunkV3 = 0x0300444C; // older files: the word after the header

struct LevelFileData
{
    bool version3 = false;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t border = 0;
    CString title;
    plat::Guid terrainGuid; // version 4
    CString terrainName;    // version 3
    std::vector<uint16_t> heights;
    std::vector<uint8_t> tunnels;
    std::vector<uint8_t> terrain;
    std::vector<uint8_t> resources;
    uint32_t waterLevel = 0;
    std::vector<uint16_t> liquid;
};

// A level's size is valid when both sides are positive multiples of 16 of at most 256 cells and the border is
// less than half of each.
// One plane of a level or mission grid: n cells of bytes or little-endian words, in rows. The reader fills the
// vector with n cells (zeros after a failed read); the writer pads a short vector with zeros.
void ReadCells(CStream& stream, std::vector<uint8_t>& cells, size_t n);
void ReadCells(CStream& stream, std::vector<uint16_t>& cells, size_t n);
void WriteCells(CStream& stream, const std::vector<uint8_t>& cells, size_t n);
void WriteCells(CStream& stream, const std::vector<uint16_t>& cells, size_t n);

bool IsValidLevelSize(uint32_t width, uint32_t height, uint32_t border);

// Reads everything after the header (with the older chunk word when `tag` is not kLevelChunk); false for a
// wrong chunk word, a size or border that is not valid, or a short stream.
bool ReadLevelBody(CStream& stream, uint32_t tag, LevelFileData& out);
// The same from the border on, for callers that have read the width and height themselves.
bool ReadLevelBodyAfterSize(CStream& stream, bool version3, uint32_t width, uint32_t height, LevelFileData& out);
// Writes the body in the form `data.version3` names (the older form with its chunk word first).
CStream& WriteLevelBody(CStream& stream, const LevelFileData& data);
