#include "scene/terrain/tunnel_table.h"

#include "foundation/stream.h"
#include "foundation/vfs_file.h"
#include "platform/log.h"
#include "render/renderer_state.h"
#include "scene/terrain/terrain_state.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

TunnelPiece TunnelTable[kTunnelPieces];
int32_t TunnelsLoaded = 0;

namespace {

constexpr size_t kLineBuffer = 260;
// A tunnels file is a few kilobytes; anything far larger is not one.
constexpr size_t kMaxFileBytes = size_t(1) << 20;

// Lines as the file's reader sees them: at most 259 characters a line (a longer one goes on as the next),
// blanks and tabs skipped in front, control characters cut at the end, comment lines passed over.
class LineReader
{
public:
    LineReader(const char* text, size_t size) : text_(text), size_(size) {}

    // False at the end of the text.
    bool Next(char (&line)[kLineBuffer])
    {
        for (;;) {
            if (pos_ >= size_)
                return false;
            size_t n = 0;
            while (pos_ < size_ && n < kLineBuffer - 1) {
                const char c = text_[pos_++];
                line[n++] = c;
                if (c == '\n')
                    break;
            }
            line[n] = 0;
            // A zero byte ends the line's text as it would for the C library's reader.
            n = std::strlen(line);
            while (n > 0 && uint8_t(line[n - 1]) >= 1 && uint8_t(line[n - 1]) <= 31)
                line[--n] = 0;
            size_t start = 0;
            while (line[start] == ' ' || line[start] == '\t')
                ++start;
            if (start > 0)
                std::memmove(line, line + start, n - start + 1);
            if (line[0] == '/' && line[1] == '/')
                continue;
            return true;
        }
    }

private:
    const char* text_;
    size_t size_;
    size_t pos_ = 0;
};

// A whole number as the C library reads one, or -1 when there is none or it is out of int's range.
long LeadingNumber(const char* text, const char** rest)
{
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    *rest = end;
    if (end == text || n < INT32_MIN || n > INT32_MAX)
        return -1;
    return n;
}

bool Is(const char* line, const char* word)
{
    return strcasecmp(line, word) == 0;
}

bool TunnelTableBegins(const char* line, const char* word)
{
    return strncasecmp(line, word, std::strlen(word)) == 0;
}

void ReadLight(const char* line, TunnelLight& light)
{
    // The keyword, one character, then the five numbers.
    if (std::strlen(line) < 7)
        return;
    float v[5];
    if (std::sscanf(line + 7, "%f,%f,%f,%f,%f", &v[0], &v[1], &v[2], &v[3], &v[4]) != 5)
        return;
    light = TunnelLight{1, v[0], v[1], v[2], v[3], v[4]};
}

// The lines of one piece up to its "}"; false when the text ends first.
bool ReadPiece(LineReader& lines, char (&line)[kLineBuffer], TunnelPiece& piece, float colourMax)
{
    piece.light1.on = 0;
    piece.light2.on = 0;
    uint32_t given = 0;
    while (lines.Next(line)) {
        if (Is(line, "}")) {
            if (!(given & 1))
                piece.points[0] = ProfilePoint{0, 0, 0, 1, piece.points[0].unused, 0.5f * colourMax};
            for (int i = 1; i < 6; ++i)
                if (!(given & (1u << i)))
                    piece.points[i] = piece.points[i - 1];
            return true;
        }
        if (TunnelTableBegins(line, "Point")) {
            const char* rest = nullptr;
            const long d = LeadingNumber(line + 5, &rest);
            float f[5];
            if (d < 0 || d > 5 || std::sscanf(rest, ",%f,%f,%f,%f,%f", &f[0], &f[1], &f[2], &f[3], &f[4]) != 5)
                continue;
            ProfilePoint& p = piece.points[d];
            p.across = f[0];
            p.height = f[1];
            p.v = f[2];
            p.brightness = f[3];
            p.alpha = f[4] * colourMax;
            given |= 1u << d;
        } else if (TunnelTableBegins(line, "Light1")) {
            ReadLight(line, piece.light1);
        } else if (TunnelTableBegins(line, "Light2")) {
            ReadLight(line, piece.light2);
        }
    }
    return false;
}

int32_t ReloadTunnelFile()
{
    TunnelsLoaded = 1;
    return LoadTunnels();
}

} // namespace

int32_t ParseTunnels(const char* text, size_t size, TunnelPiece (&table)[kTunnelPieces], float colourMax)
{
    LineReader lines(text, size);
    char line[kLineBuffer];
    if (!lines.Next(line) || !Is(line, "Tunnels") || !lines.Next(line) || !Is(line, "{"))
        return 0;
    uint64_t defined = 0;
    while (lines.Next(line)) {
        if (Is(line, "}")) {
            for (int k = 1; k < kTunnelPieces; ++k)
                if (!(defined & (uint64_t(1) << k)))
                    table[k] = table[k - 1];
            return 1;
        }
        if (!TunnelTableBegins(line, "Tunnel"))
            continue;
        const char* rest = nullptr;
        const long n = LeadingNumber(line + 6, &rest);
        // A number outside the table is read through and dropped.
        TunnelPiece scratch{};
        TunnelPiece& piece = n >= 0 && n < kTunnelPieces ? table[n] : scratch;
        if (&piece != &scratch)
            defined |= uint64_t(1) << n;
        if (!lines.Next(line) || !Is(line, "{"))
            return 0;
        if (!ReadPiece(lines, line, piece, colourMax))
            return 0;
    }
    return 0;
}

int32_t LoadTunnels()
{
    CVfsFile file;
    if (!file.Open("Terrains\\Tunnels.atd", kStreamRead) || !file.IsUsable())
        return 0;
    std::vector<char> text;
    char chunk[4096];
    for (;;) {
        const int32_t got = file.ReadAvailable(chunk, int32_t(sizeof chunk));
        if (got <= 0)
            break;
        if (text.size() + size_t(got) > kMaxFileBytes) {
            plat::Log("\"Terrains\\Tunnels.atd\" refused: longer than %zu bytes", kMaxFileBytes);
            return 0;
        }
        text.insert(text.end(), chunk, chunk + got);
    }
    return ParseTunnels(text.data(), text.size(), TunnelTable, RenderState.ColourMaximum);
}

void InstallTunnelReload()
{
    ReloadTunnelsHook = &ReloadTunnelFile;
}
