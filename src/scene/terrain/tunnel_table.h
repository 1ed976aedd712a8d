// The look of the 64 tunnel pieces: each piece's wall cross-section of six profile points and its two lights,
// read from the text file "Terrains\Tunnels.atd". A cell's tunnel byte below 64 names its piece; other bytes
// are no piece and never index the table.
#pragma once
#include <cstddef>
#include <cstdint>

struct ProfilePoint
{
    float across;     // away from the cell, cells
    float height;     // above the floor, cells
    float v;          // texture row, 0..1
    float brightness; // colour factor
    float unused;     // the file does not set it
    float alpha;      // colour-maximum units
};

struct TunnelLight
{
    int32_t on;
    float first, second; // kept, not drawn with
    float red, green, blue;
};

struct TunnelPiece
{
    ProfilePoint points[6];
    TunnelLight light1, light2;
};

constexpr int32_t kTunnelPieces = 64;
constexpr uint8_t kTunnelForbiddenByte = 65;

extern TunnelPiece TunnelTable[kTunnelPieces];

// The piece of a tunnel byte; none for bytes of 64 and above.
inline const TunnelPiece* TunnelPieceOf(uint8_t tunnelByte)
{
    return tunnelByte < kTunnelPieces ? &TunnelTable[tunnelByte] : nullptr;
}

// Reads the file's text into the table (colourMax scales the alpha factors). 1 when the file's closing "}" was
// read; 0 otherwise, keeping what was read of the pieces so far. The table is not cleared first.
int32_t ParseTunnels(const char* text, size_t size, TunnelPiece (&table)[kTunnelPieces], float colourMax);
// "Terrains\Tunnels.atd" into TunnelTable through the file system, with the renderer's colour maximum.
int32_t LoadTunnels();
// Whether the tunnel ground has loaded the file once; "Graph.Tunnels.Reload" loads it again at any time.
extern int32_t TunnelsLoaded;
// Puts LoadTunnels behind "Graph.Tunnels.Reload".
void InstallTunnelReload();
