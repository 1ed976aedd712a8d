// The "Dynamic" description text: a skipped header block, then one "Object" block of keyword lines and child
// blocks. Keywords are matched as case-blind prefixes in a fixed order (several are prefixes of others), and the
// value starts one character after the keyword, whatever that character is.
#include "foundation/stream.h"
#include "foundation/vfs_file.h"
#include "scene/effects/effect_object.h"
#include "scene/mesh/mesh_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

bool Begins(const char* line, const char* keyword)
{
    return strncasecmp(line, keyword, std::strlen(keyword)) == 0;
}

bool IsLine(const char* line, const char* text)
{
    return strcasecmp(line, text) == 0;
}

// The value after the keyword and one separator; a line that is just the keyword has an empty value.
const char* Value(const char* line, const char* keyword)
{
    const size_t n = std::strlen(keyword);
    return line[n] == '\0' ? line + n : line + n + 1;
}

// Reads a line; false when the stream ended before it (the reader then yields empty lines forever).
bool NextLine(CStream& stream)
{
    ReadMeshLine(stream);
    return *MeshLineStart != '\0' || stream.GetState() == kStreamOk;
}

int32_t KindOf(const char* name)
{
    for (int32_t k = 1; k <= 14; ++k)
        if (IsLine(name, EffectKindName(k)))
            return k;
    return 0;
}

EffectRect Square(float w)
{
    return EffectRect{-w / 2, w / 2, w / 2, -w / 2};
}

} // namespace

int32_t CEffectObject::ReadEffectFile(CStream& stream)
{
    if (!IsLine(MeshLineStart, "Dynamic"))
        return 0;
    ReadMeshLine(stream);
    if (!IsLine(MeshLineStart, "{"))
        return 0;
    // The header block's lines are skipped; a file that ends inside it is refused rather than read forever.
    do {
        if (!NextLine(stream))
            return 0;
    } while (!IsLine(MeshLineStart, "}"));
    ReadMeshLine(stream);
    if (Begins(MeshLineStart, "Materials"))
        return 0;
    // Without an object the effect keeps the zeroes it was made with: kind 0, nothing drawn.
    if (!Begins(MeshLineStart, "Object"))
        return 1;
    return ReadEffectObject(stream);
}

int32_t CEffectObject::ReadEffectObject(CStream& stream, int32_t depth)
{
    ResetDescription();
    if (!Begins(MeshLineStart, "Object"))
        return 1;
    if (depth > kMaxNesting)
        return 0;
    const size_t length = std::strlen(MeshLineStart);
    SetName(length > 7 ? MeshLineStart + 7 : "");
    ReadMeshLine(stream);
    if (!IsLine(MeshLineStart, "{"))
        return 0;
    for (;;) {
        ReadMeshLine(stream);
        const char* line = MeshLineStart;
        if (Begins(line, "Type")) {
            const int32_t k = KindOf(Value(line, "Type"));
            if (k == 0)
                return 0;
            kind = k;
        } else if (Begins(line, "Mesh")) {
            meshName = Value(line, "Mesh");
        } else if (Begins(line, "Alpha")) {
            float a = 0, b = 0;
            int32_t follow = 0;
            const char* v = Value(line, "Alpha");
            if (std::sscanf(v, "%f,%f,%d", &a, &b, &follow) == 3)
                alphaFollowsLife = follow;
            else if (std::sscanf(v, "%f,%f", &a, &b) != 2)
                return 0;
            alphaStart = a;
            alphaEnd = b;
        } else if (Begins(line, "Scale")) {
            float a = 0, b = 0;
            if (std::sscanf(Value(line, "Scale"), "%f,%f", &a, &b) != 2)
                return 0;
            scaleStart = a;
            scaleEnd = b;
        } else if (Begins(line, "LightType")) {
            static const char* const kTypes[] = {"Const", "Pyramid", "Trapezium", "Random"};
            const char* v = Value(line, "LightType");
            for (int32_t t = 0; t < 4; ++t)
                if (IsLine(v, kTypes[t]))
                    lightType = t;
        } else if (Begins(line, "Frames")) {
            int32_t first = 0, last = 0, period = 0, columns = 0, rows = 0;
            if (std::sscanf(Value(line, "Frames"), "%d,%d,%d,%d,%d", &first, &last, &period, &columns, &rows) != 5)
                return 0;
            firstFrame = first;
            frameCount = int32_t(int64_t(last) - first + 1);
            framePeriod = period;
            frameColumns = columns;
            frameRows = rows;
            // A zero grid is kept as read; the drawing refuses it instead of dividing by it.
            columnStep = columns != 0 ? 1.0f / float(columns) : 0.0f;
            rowStep = rows != 0 ? 1.0f / float(rows) : 0.0f;
        } else if (Begins(line, "Width2")) {
            float w = 0;
            if (std::sscanf(Value(line, "Width2"), "%f", &w) != 1)
                return 0;
            endRect = Square(w);
        } else if (Begins(line, "Width")) {
            float w = 0;
            if (std::sscanf(Value(line, "Width"), "%f", &w) != 1)
                return 0;
            startRect = endRect = Square(w);
            depthOffset = halfWidth = w / 2;
        } else if (Begins(line, "Size2")) {
            EffectRect r{};
            if (std::sscanf(Value(line, "Size2"), "%f,%f,%f,%f", &r.left, &r.top, &r.right, &r.bottom) != 4)
                return 0;
            endRect = r;
        } else if (Begins(line, "Size")) {
            EffectRect r{};
            float offset = 0;
            if (std::sscanf(Value(line, "Size"), "%f,%f,%f,%f,%f", &r.left, &r.top, &r.right, &r.bottom, &offset) != 5)
                return 0;
            startRect = endRect = r;
            depthOffset = offset;
            halfWidth = (r.right - r.left) / 2;
        } else if (Begins(line, "Light")) {
            float r = 0, g = 0, b = 0, i = 0;
            if (std::sscanf(Value(line, "Light"), "%f,%f,%f,%f", &r, &g, &b, &i) != 4)
                return 0;
            lightColour[0] = r * i;
            lightColour[1] = g * i;
            lightColour[2] = b * i;
        } else if (Begins(line, "Color")) {
            float r = 0, g = 0, b = 0, s = 0;
            if (std::sscanf(Value(line, "Color"), "%f,%f,%f,%f", &r, &g, &b, &s) != 4)
                return 0;
            colour[0] = r;
            colour[1] = g;
            colour[2] = b;
            shade = s;
        } else if (Begins(line, "Additive")) {
            additive = int32_t(std::strtol(Value(line, "Additive"), nullptr, 10));
        } else if (Begins(line, "Position2")) {
            float x = 0, y = 0, z = 0; // missing numbers count as 0
            std::sscanf(Value(line, "Position2"), "%f,%f,%f", &x, &y, &z);
            endPosition[0] = x, endPosition[1] = -y, endPosition[2] = z;
        } else if (Begins(line, "Position")) {
            float x = 0, y = 0, z = 0;
            std::sscanf(Value(line, "Position"), "%f,%f,%f", &x, &y, &z);
            startPosition[0] = endPosition[0] = x;
            startPosition[1] = endPosition[1] = -y;
            startPosition[2] = endPosition[2] = z;
        } else if (Begins(line, "Object")) {
            // A child that fails does not fail its parent: reading goes on after the line where it stopped. One
            // nested deeper than the cached form allows is not made at all.
            if (depth + 1 > kMaxNesting)
                continue;
            auto* child = new CEffectObject("");
            children.push_back(child);
            child->ReadEffectObject(stream, depth + 1);
        } else if (Begins(line, "Texture")) {
            SetTexture(MakeFileName("Textures", "%s", Value(line, "Texture")).c_str());
        } else if (IsLine(line, "}")) {
            return 1;
        } else {
            return 0;
        }
    }
}
