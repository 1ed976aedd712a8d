/*
 * Reads the text form of a mesh, line by line, into a CMeshObject. ReadTextMesh creates the object
 * and runs a MeshTextReader, which takes the optional globals, the material list and then one root
 * object with its nested children. Each object gathers its points and faces in local lists; at its
 * closing brace CloseObject splits them by material into parts with shared vertices. All steps
 * work on the one current line in MeshLineBuffer, and the first failure ends the whole read.
 */
#include "scene/mesh/mesh_text.h"

#include "foundation/stream.h"
#include "render/renderer_state.h"
#include "scene/matrix.h"
#include "scene/mesh/mesh_object.h"
#include "scene/texture/texture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>
#include <tuple>
#include <vector>

// The one current line, shared by all that read mesh text. ReadUntil is given 256 bytes and the
// last byte stays zero as a terminator.
char MeshLineBuffer[257];
const char* MeshLineStart = MeshLineBuffer;

// Each entry gives the code, how many numbers it allows and the first slot index, so "TR" number 3
// is slot 20 + 3 - 1 = 22. "BC" and "SC" share slots 0 to 3. Slots 12 to 19 have no code here
// because ReadLights fills them.
const MeshSlotKind MeshSlotKinds[kMeshSlotKindCount] = {
    {"PR", 1, 46, false, false}, {"MV", 1, 47, false, false}, {"LN", 1, 48, false, false}, {"BC", 4, 0, true, false},
    {"SC", 4, 0, true, false},   {"MI", 4, 4, false, true},   {"TR", 4, 20, false, false}, {"WT", 4, 32, false, false},
    {"SS", 4, 8, false, false},  {"HT", 4, 24, false, false}, {"SM", 4, 28, false, false}, {"CH", 2, 36, false, false},
    {"IN", 1, 44, false, false}, {"CE", 1, 45, false, false}, {"ST", 2, 38, false, false}, {"SE", 2, 40, false, false},
    {"SK", 2, 42, false, false},
};

// Makes the next line current, with MeshLineStart past its leading blanks. The result is 1 even at
// the end of the stream; the cleared buffer then holds an empty line, which matches no keyword and
// so stops the parser.
int ReadMeshLine(CStream& stream)
{
    std::memset(MeshLineBuffer, 0, sizeof(MeshLineBuffer));
    stream.ReadUntil(MeshLineBuffer, 256, '\n');
    const char* start = MeshLineBuffer;
    while (*start == ' ' || *start == '\t')
        ++start;
    MeshLineStart = start;
    // Strips trailing control characters such as the carriage return of a "\r\n" ending. A space
    // is 32 and stays, and bytes from 0x80 up are negative as signed char, so they stay too.
    for (size_t n = std::strlen(MeshLineBuffer); n > 0; --n) {
        const signed char c = static_cast<signed char>(MeshLineBuffer[n - 1]);
        if (c < 1 || c > 31)
            break;
        MeshLineBuffer[n - 1] = 0;
    }
    return 1;
}

namespace {

constexpr double kAngleToByte = 40.7437; // 256 / 2 pi, as the model format rounds it

// Float to int as the processor truncates, with values it cannot hold giving INT_MIN instead of undefined
// behaviour.
int32_t MeshTextTrunc(double value)
{
    // The bounds are open so that fractions which still truncate into range pass, such as
    // -2147483648.5. A NaN fails both comparisons and gives INT32_MIN.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT32_MIN;
    return int32_t(value);
}

int32_t Atoi(const char* text)
{
    // Text without digits gives 0 and a number too large is clamped, so "4000000000" becomes
    // 2147483647 and cannot turn into a negative count.
    const long value = std::strtol(text, nullptr, 10);
    return int32_t(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

float Atof(const char* text)
{
    return float(std::strtod(text, nullptr));
}

// One face as the file gives it: indices into the object's position, texture coordinate and normal
// lists, and the material's place in the material list. A t of -1 means the corner has no texture
// coordinate.
struct TextFace
{
    int32_t p[3] = {};
    int32_t t[3] = {-1, -1, -1};
    int32_t n[3] = {};
    int32_t material = 0;
};

// The lists one object's faces index.
struct ObjectLists
{
    std::vector<MeshKey3> positions;
    std::vector<std::array<float, 2>> uvs;
    std::vector<MeshKey3> normals;
    std::vector<TextFace> faces;
};

// The vertex combinations of one material: first vertex of each exact combination, of each position and
// normal pair (a corner without texture coordinates takes any), of each position and of each normal.
struct Combinations
{
    std::map<std::tuple<int32_t, int32_t, int32_t>, uint32_t> exact;
    std::map<std::pair<int32_t, int32_t>, uint32_t> positionNormal;
    std::map<int32_t, uint32_t> position;
    std::map<int32_t, uint32_t> normal;
};

// Rows and columns of the J . A . J form: the model's y axis is stored negated.
MeshKeyMatrix Mirrored(const Matrix4 a)
{
    MeshKeyMatrix out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float value = a[r][c];
            // Only elements with exactly one index equal to 1 change sign: [0][1] and [1][2] are
            // negated, while [1][1] and [0][2] keep theirs.
            if ((r == 1) != (c == 1))
                value = -value;
            out[size_t(r * 4 + c)] = value;
        }
    return out;
}

// The block readers share a convention: the keyword line is current on entry, and on success the
// line after the closing brace is current on return. ReadMaterials differs and stops on its brace,
// so ReadText steps over it. materials_ holds one reference for each entry until the reader is
// destroyed, whether the read succeeded or not; parts take their own through SetTexture.
class MeshTextReader
{
public:
    MeshTextReader(CStream& stream, CMeshObject& mesh) : stream_(stream), mesh_(mesh) {}
    ~MeshTextReader()
    {
        for (CTexture* texture : materials_)
            CTexture::ReleaseRef(texture);
    }

    bool ReadText();

private:
    void Next() { ReadMeshLine(stream_); }
    bool AtEnd() const { return stream_.GetState() != kStreamOk; }
    // Compares only the start of the line and ignores case, so "Vertex" also matches a
    // "VertexList" line. Braces are tested with IsExactly instead.
    bool Is(const char* keyword) const { return strncasecmp(MeshLineStart, keyword, std::strlen(keyword)) == 0; }
    bool IsExactly(const char* text) const { return strcasecmp(MeshLineStart, text) == 0; }
    // The values after the keyword and one separator; never past the end of the line.
    const char* Value(const char* keyword) const
    {
        // The keyword must have matched already, since its length is skipped unchecked. "Vertex
        // 1,2,3" yields "1,2,3", and a bare "Vertex" yields an empty string.
        const char* value = MeshLineStart + std::strlen(keyword);
        return *value ? value + 1 : value;
    }

    bool SkipGlobals();
    bool ReadMaterials();
    bool ReadObject(size_t partIndex, int depth);
    bool ReadPointList(std::vector<MeshKey3>& list, const char* listKeyword, const char* keyword);
    bool ReadUVVertexList(std::vector<std::array<float, 2>>& list);
    bool ReadFaceList(std::vector<TextFace>& list);
    bool ReadBoxes();
    bool ReadSlots(size_t partIndex);
    bool ReadLights();
    bool ReadAnimation(size_t partIndex);
    bool CloseObject(size_t partIndex, ObjectLists& lists);
    int32_t AddRenderVertex(CMeshPart& part, Combinations& combinations, const ObjectLists& lists, int32_t p, int32_t t,
                            int32_t n);
    // Reads the count of a list block and its "{"; a negative count fails.
    bool OpenList(const char* keyword, int32_t& count);

    CStream& stream_;
    CMeshObject& mesh_;
    std::vector<CTexture*> materials_;
    std::vector<std::string> materialNames_;
};

// Expects the first line to be current already, because it tests that line before reading another.
// The mesh's former parts are replaced by a single root part, which ReadObject fills and extends.
bool MeshTextReader::ReadText()
{
    if (IsExactly("Globals") || IsExactly("Static")) {
        if (!SkipGlobals())
            return false;
    }
    if (!ReadMaterials())
        return false;
    Next();
    mesh_.pendingPops = 0;
    mesh_.parts.assign(1, CMeshPart());
    if (!ReadObject(0, 0))
        return false;
    // Scaling waits until all parts exist, so each vertex is scaled once. V has already been
    // flipped to 1 - v by then, and it is the flipped value that is scaled.
    const float scale = RenderState.TextureCoordScale;
    for (CMeshPart& part : mesh_.parts)
        for (MeshVertexGroup& group : part.groups)
            for (int lane = 0; lane < 4; ++lane) {
                group.c[kMeshU][lane] *= scale;
                group.c[kMeshV][lane] *= scale;
            }
    return true;
}

// Drops everything up to the first closing brace, so the block cannot contain another one.
bool MeshTextReader::SkipGlobals()
{
    Next();
    if (!IsExactly("{"))
        return false;
    do {
        Next();
        // Both conditions are needed: a last line that reaches the end of the stream but still has
        // text may be the closing brace. Without this test an unclosed block would loop forever.
        if (AtEnd() && *MeshLineStart == 0)
            return false;
    } while (!IsExactly("}"));
    Next();
    return true;
}

// The order of the lines is the numbering that faces use for their material, and materials_ and
// materialNames_ stay parallel. A line "Texture Hull.tex" is looked up and remembered as
// "Textures\Hull.tex".
bool MeshTextReader::ReadMaterials()
{
    if (!Is("Materials"))
        return false;
    const int32_t count = Atoi(Value("Materials"));
    if (count < 0)
        return false;
    Next();
    if (!IsExactly("{"))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        Next();
        if (!Is("Texture"))
            return false;
        std::string name = std::string("Textures\\") + Value("Texture");
        materials_.push_back(CTexture::Get(name.c_str()));
        materialNames_.push_back(std::move(name));
    }
    Next();
    return IsExactly("}");
}

// Reads one object and, by recursion, its children. It works with an index because a child's
// emplace_back can move the parts array and leave a held reference dangling. The geometry blocks
// may come in any order, before or after children, since faces are resolved only at the closing
// brace.
bool MeshTextReader::ReadObject(size_t partIndex, int depth)
{
    if (!Is("Object"))
        return false;
    if (partIndex == 0)
        mesh_.SetName(Value("Object"));
    Next();
    if (!IsExactly("{"))
        return false;
    ObjectLists lists;
    Next();
    for (;;) {
        if (Is("Position")) {
            float x = 0, y = 0, z = 0;
            std::sscanf(Value("Position"), "%f,%f,%f", &x, &y, &z);
            CMeshPart& part = mesh_.parts[partIndex];
            part.position[0] = x, part.position[1] = -y, part.position[2] = z;
            Next();
        } else if (Is("Barrel")) {
            // Radians become 1/256 turns: 1.5708 gives 64, a quarter turn. Anything below about
            // 0.0245 truncates to 0 and leaves the part without the barrel flag.
            const int32_t angle = MeshTextTrunc(double(Atof(Value("Barrel"))) * kAngleToByte);
            if (angle != 0) {
                mesh_.parts[partIndex].barrelAngle = uint8_t(angle);
                mesh_.parts[partIndex].flags |= kPartBarrel;
            }
            Next();
        } else if (Is("ViewerFaced")) {
            if (Atoi(Value("ViewerFaced")) != 0)
                mesh_.parts[partIndex].flags |= kPartViewerFaced;
            Next();
        } else if (Is("Rotor")) {
            if (Atoi(Value("Rotor")) != 0)
                mesh_.parts[partIndex].flags |= kPartRotor;
            Next();
        } else if (Is("VertexList")) {
            if (!ReadPointList(lists.positions, "VertexList", "Vertex"))
                return false;
        } else if (Is("Lights")) {
            if (!ReadLights())
                return false;
        } else if (Is("UVVertexList")) {
            if (!ReadUVVertexList(lists.uvs))
                return false;
        } else if (Is("NormalList")) {
            if (!ReadPointList(lists.normals, "NormalList", "Normal"))
                return false;
        } else if (Is("FaceList")) {
            if (!ReadFaceList(lists.faces))
                return false;
        } else if (Is("Boxes")) {
            if (!ReadBoxes())
                return false;
        } else if (Is("Slots")) {
            if (!ReadSlots(partIndex))
                return false;
        } else if (Is("Object")) {
            // Limits the recursion, whose depth the file would otherwise decide.
            if (depth + 1 > kMeshMaxNesting)
                return false;
            mesh_.parts.emplace_back();
            const size_t child = mesh_.parts.size() - 1;
            // A child opens its own level and first closes those left by objects that ended since
            // the last part was added. After a sibling with one nested child of its own,
            // pendingPops is 2: one for the grandchild and one for the sibling.
            mesh_.parts[child].flags = kPartOwnTransform | (mesh_.pendingPops & kPartPopMask);
            mesh_.pendingPops = 0;
            if (!ReadObject(child, depth + 1))
                return false;
        } else if (Is("Animation")) {
            if (!ReadAnimation(partIndex))
                return false;
        } else if (IsExactly("}")) {
            break;
        } else {
            return false;
        }
    }
    // This must come before pendingPops is raised, because the extra material parts made here
    // still belong inside this object's level. The pop for the object itself goes to whichever
    // part is added next.
    if (!CloseObject(partIndex, lists))
        return false;
    Next();
    mesh_.pendingPops += 1;
    return true;
}

// Leaves the "{" line current, so the callers' loops begin with Next. A keyword with no number
// counts as an empty list, which still needs both braces.
bool MeshTextReader::OpenList(const char* keyword, int32_t& count)
{
    count = Atoi(Value(keyword));
    if (count < 0)
        return false;
    Next();
    return IsExactly("{");
}

// Serves positions and normals alike, as both need y negated: "Vertex 1,2,3" is stored as (1, -2,
// 3). There must be exactly as many lines as the count says, and values that cannot be read stay
// 0.
bool MeshTextReader::ReadPointList(std::vector<MeshKey3>& list, const char* listKeyword, const char* keyword)
{
    int32_t count = 0;
    if (!OpenList(listKeyword, count))
        return false;
    // Grown line by line: a count from the file sizes nothing before its lines are there.
    list.clear();
    for (int32_t i = 0; i < count; ++i) {
        Next();
        if (!Is(keyword))
            return false;
        float x = 0, y = 0, z = 0;
        std::sscanf(Value(keyword), "%f,%f,%f", &x, &y, &z);
        list.push_back({x, -y, z});
    }
    Next();
    if (!IsExactly("}"))
        return false;
    Next();
    return true;
}

bool MeshTextReader::ReadUVVertexList(std::vector<std::array<float, 2>>& list)
{
    int32_t count = 0;
    if (!OpenList("UVVertexList", count))
        return false;
    list.clear();
    for (int32_t i = 0; i < count; ++i) {
        Next();
        if (!Is("UVVertex"))
            return false;
        float u = 0, v = 0;
        std::sscanf(Value("UVVertex"), "%f,%f", &u, &v);
        // V is kept as the file has it; AddRenderVertex flips it.
        list.push_back({u, v});
    }
    Next();
    if (!IsExactly("}"))
        return false;
    Next();
    return true;
}

bool MeshTextReader::ReadFaceList(std::vector<TextFace>& list)
{
    int32_t count = 0;
    if (!OpenList("FaceList", count))
        return false;
    list.clear();
    for (int32_t i = 0; i < count; ++i) {
        Next();
        if (!Is("Face"))
            return false;
        const char* value = Value("Face");
        TextFace face;
        int v[10] = {};
        const int got = std::sscanf(value, "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                                    &v[6], &v[7], &v[8], &v[9]);
        // The number of values read tells the two forms apart. "Face 0,1,2,5,5,5,3" has seven:
        // positions 0, 1, 2, normal 5 at each corner and material 3, with t left at -1. Any other
        // count is taken as the ten-number form, with 0 for values not read.
        if (got == 7) {
            // Positions, normals and the material: no texture coordinates.
            for (int c = 0; c < 3; ++c)
                face.p[c] = v[c], face.n[c] = v[3 + c];
            face.material = v[6];
        } else {
            for (int c = 0; c < 3; ++c)
                face.p[c] = v[c], face.t[c] = v[3 + c], face.n[c] = v[6 + c];
            face.material = v[9];
        }
        list.push_back(face);
    }
    Next();
    if (!IsExactly("}"))
        return false;
    Next();
    return true;
}

bool MeshTextReader::ReadBoxes()
{
    int32_t count = 0;
    if (!OpenList("Boxes", count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        Next();
        if (!Is("Box"))
            return false;
        float x = 0, y = 0, h = 0;
        int s[4] = {};
        std::sscanf(Value("Box"), "%f,%f,%f,%d,%d,%d,%d", &x, &y, &h, &s[0], &s[1], &s[2], &s[3]);
        const int32_t column = MeshTextTrunc(x);
        const int32_t row = MeshTextTrunc(y);
        // Columns run from 0 to 3 and rows from 0 down to -3; anything else would index outside
        // the 16 cells.
        if (column < 0 || column > 3 || row > 0 || row < -3)
            return false;
        // Cells count along the columns, then down the rows, and the footprint has cell 0 in bit
        // 15. A box at 2,-1 is cell 6 and bit 9; a height of 1.5 is stored as 384, and switches
        // 1,0,1,0 give flags 5.
        const int cell = 4 * -row + column;
        mesh_.block.footprint |= 1u << (15 - cell);
        mesh_.block.cellHeights[size_t(cell)] = int16_t(MeshTextTrunc(double(h) * 256.0));
        mesh_.block.cellFlags[size_t(cell)] =
            uint8_t((s[0] != 0) + 2 * (s[1] != 0) + 4 * (s[2] != 0) + 8 * (s[3] != 0));
    }
    Next();
    if (!IsExactly("}"))
        return false;
    Next();
    return true;
}

// Stores each slot in the mesh's block by its two-letter code and number. The codes are
// case-sensitive, unlike the keywords, and an unknown code or a number out of range fails the
// read.
bool MeshTextReader::ReadSlots(size_t partIndex)
{
    int32_t count = 0;
    if (!OpenList("Slots", count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        Next();
        if (!Is("Slot"))
            return false;
        // The third byte stays 0 and ends the two characters that sscanf stores, so strcmp can
        // compare them.
        char code[3] = {};
        int number = 0;
        float x = 0, y = 0, z = 0, tx = 0, ty = 0, tz = 0, a = 0;
        const int got = std::sscanf(Value("Slot"), "%c%c,%d,%f,%f,%f,%f,%f,%f,%f", &code[0], &code[1], &number, &x, &y,
                                    &z, &tx, &ty, &tz, &a);
        const MeshSlotKind* kind = nullptr;
        for (const MeshSlotKind& candidate : MeshSlotKinds)
            if (std::strcmp(candidate.code, code) == 0)
                kind = &candidate;
        if (!kind)
            return false;
        // Kinds with a single slot may give their number as 0, which means 1.
        if (kind->count == 1 && number == 0)
            number = 1;
        if (number < 1 || number > kind->count)
            return false;
        MeshSlot& slot = mesh_.block.slots[size_t(kind->first + number - 1)];
        // Positions are kept in 1/256 units with y negated, so 1.5 becomes 384.
        slot.x = int16_t(MeshTextTrunc(double(x) * 256.0));
        slot.y = int16_t(MeshTextTrunc(-double(y) * 256.0));
        slot.z = int16_t(MeshTextTrunc(double(z) * 256.0));
        // The direction points from the slot to its target, and the minus sign matches the negated
        // y. A target straight along the file's +y gives -64, which wraps to 192 as a byte.
        slot.direction = uint8_t(MeshTextTrunc(std::atan2(double(ty - y), double(tx - x)) * -kAngleToByte));
        // sscanf counts the two code characters separately, so 10 means that the closing angle was
        // present; without it the value is 128.
        slot.extra = got >= 10 ? uint8_t(MeshTextTrunc(double(a) * kAngleToByte)) : 128;
        if (kind->mountPoint) {
            float* point = &mesh_.block.mountPoints[size_t(3 * (number - 1))];
            point[0] = x, point[1] = -y, point[2] = z;
        }
        // The flag ties the mount to the object that lists it: "MI" number 2 sets 0x1000 << 1 =
        // 0x2000 on this part.
        if (kind->partFlag)
            mesh_.parts[partIndex].flags |= kPartMountFlag << (number - 1);
    }
    Next();
    if (!IsExactly("}"))
        return false;
    Next();
    return true;
}

// Reads "Light" and "Omni" lines, numbered 1 to 4 each, in any mix. A line with too few values is
// passed over but still uses up one of the count, while a number out of range fails the read.
// Lights go to slots 12 to 15 and omnis to 16 to 19.
bool MeshTextReader::ReadLights()
{
    int32_t count = 0;
    if (!OpenList("Lights", count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        Next();
        if (Is("Light")) {
            int k = 0;
            float v[12] = {};
            if (std::sscanf(Value("Light"), "%d,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f", &k, &v[0], &v[1], &v[2], &v[3],
                            &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]) != 13)
                continue;
            if (k < 1 || k > 4)
                return false;
            const float x = v[0], y = v[1], z = v[2], tx = v[3], ty = v[4], tz = v[5];
            MeshSlot& slot = mesh_.block.slots[size_t(11 + k)];
            slot.x = int16_t(MeshTextTrunc(double(x) * 256.0));
            slot.y = int16_t(MeshTextTrunc(-double(y) * 256.0));
            slot.z = int16_t(MeshTextTrunc(double(z) * 256.0));
            float d[3] = {std::fabs(tx - x), std::fabs(ty - y), std::fabs(tz - z)};
            std::sort(d, d + 3);
            // Estimates the distance to the target without a square root: the largest offset, half
            // the middle one and a quarter of the smallest. Offsets of 4, 3 and 0 give 5.5, where
            // the exact length is 5.
            const float length = d[2] + d[1] / 2 + d[0] / 4;
            const float dx = std::fabs(tx - x), dy = std::fabs(ty - y);
            auto& record = mesh_.block.spotLights[size_t(k - 1)];
            // The record mixes floats and an integer in 32-bit words, so floats are stored by
            // their bits. Word 10 is the slope towards the target, with the horizontal distance
            // estimated as the larger offset plus half the smaller: 4, 2 and a drop of 5 give -5 /
            // 5 = -1.
            const float words[12] = {x,
                                     -y,
                                     z,
                                     v[9],
                                     v[10],
                                     v[11],
                                     length,
                                     0.0f,
                                     std::tan(v[6] / 2),
                                     v[7] * length * 0.5f,
                                     (tz - z) / (std::max(dx, dy) + std::min(dx, dy) / 2),
                                     v[8]};
            for (size_t w = 0; w < 12; ++w)
                record[w] = std::bit_cast<uint32_t>(words[w]);
            // Word 7 was only a placeholder among the floats and must be written after the loop.
            // The angle keeps the file's y direction: towards +y it is 64, where ReadSlots would
            // store 192.
            record[7] = uint32_t(MeshTextTrunc(std::atan2(double(ty - y), double(tx - x)) * kAngleToByte) & 0xff);
        } else if (Is("Omni")) {
            int k = 0;
            float v[7] = {};
            if (std::sscanf(Value("Omni"), "%d,%f,%f,%f,%f,%f,%f,%f", &k, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                            &v[6]) != 8)
                continue;
            if (k < 1 || k > 4)
                return false;
            MeshSlot& slot = mesh_.block.slots[size_t(15 + k)];
            slot.x = int16_t(MeshTextTrunc(double(v[0]) * 256.0));
            slot.y = int16_t(MeshTextTrunc(-double(v[1]) * 256.0));
            slot.z = int16_t(MeshTextTrunc(double(v[2]) * 256.0));
            // The fourth value of the line moves to the end of the record, behind the three that
            // follow it.
            mesh_.block.omniLights[size_t(k - 1)] = {v[0], -v[1], v[2], v[4], v[5], v[6], v[3]};
        } else {
            return false;
        }
    }
    Next();
    if (!IsExactly("}"))
        return false;
    Next();
    return true;
}

// Expands sparse keys into one key a frame for the part. Rotation keys give a turn relative to the
// key before, while translation and scale keys give the value itself. A frame number outside the
// channel's count fails the read.
bool MeshTextReader::ReadAnimation(size_t partIndex)
{
    int channel = 0, frames = 0;
    std::sscanf(Value("Animation"), "%d,%d", &channel, &frames);
    if (channel < 0 || channel > 3 || frames < 0 || frames > 255)
        return false;
    // The four counts share one word with channel 0 in the top byte, so 30 frames on channel 1
    // become 0x001E0000. The old byte is cleared first, and a count above 255 would spill into the
    // next channel.
    const int shift = 24 - 8 * channel;
    mesh_.block.frameCounts = (mesh_.block.frameCounts & ~(0xffu << shift)) | (uint32_t(frames) << shift);
    mesh_.parts[partIndex].channel = channel;
    Next();
    if (!IsExactly("{"))
        return false;

    // Each key type keeps its own last frame and previous value.
    int rotationLast = 0, translationLast = 0, scaleLast = 0;
    Matrix4 accumulated;
    MatrixIdentity(accumulated);
    MeshKey3 translationPrev{0, 0, 0};
    MeshKey3 scalePrev{1, 1, 1};
    for (;;) {
        Next();
        if (IsExactly("}"))
            break;
        CMeshPart& part = mesh_.parts[partIndex];
        if (Is("TcbRotation")) {
            int frame = 0;
            float ax = 0, ay = 0, az = 0, angle = 0;
            std::sscanf(Value("TcbRotation"), "%d,%f,%f,%f,%f", &frame, &ax, &ay, &az, &angle);
            if (frame < 0 || frame >= frames)
                return false;
            // Sized in full because rotations are written by frame index, whereas the other keys
            // are appended.
            part.rotationKeys.resize(size_t(frames));
            if (frame == 0) {
                part.rotationKeys[0] = Mirrored(accumulated);
            } else if (frame > rotationLast) {
                // The turn is shared evenly among the frames since the last key: 0.6 at frame 10
                // after a key at frame 4 makes six steps of 0.1, stored in frames 5 to 10.
                const int steps = frame - rotationLast;
                const float delta = angle / float(steps);
                // With an axis along z, ax and ay are only rounding noise and their angle means
                // nothing, so phi is set to 0.
                const float phi = std::fabs(ax) <= 1e-6f && std::fabs(ay) <= 1e-6f ? 0.0f : float(std::atan2(ay, ax));
                const float epsilon = float(std::atan2(-az, std::sqrt(ax * ax + ay * ay)));
                Matrix4 step;
                MatrixIdentity(step);
                // A turn about any axis is built from turns about the coordinate axes: phi and
                // epsilon line the axis up with x, -delta turns about it, and the last two calls
                // undo the first two.
                MatrixRotateZ(step, phi);
                MatrixRotateY(step, epsilon);
                MatrixRotateX(step, -delta);
                MatrixRotateY(step, -epsilon);
                MatrixRotateZ(step, -phi);
                for (int t = 1; t <= steps; ++t) {
                    Matrix4 next;
                    // Each frame multiplies a fresh copy, because step has to stay unchanged for
                    // the frames after it.
                    std::memcpy(next, step, sizeof(next));
                    MatrixPreMultiply(next, accumulated);
                    std::memcpy(accumulated, next, sizeof(accumulated));
                    part.rotationKeys[size_t(rotationLast + t)] = Mirrored(accumulated);
                }
            }
            rotationLast = frame;
        } else if (Is("Translation") || Is("TcbScale")) {
            const bool scale = Is("TcbScale");
            int frame = 0;
            float x = 0, y = 0, z = 0;
            std::sscanf(Value(scale ? "TcbScale" : "Translation"), "%d,%f,%f,%f", &frame, &x, &y, &z);
            if (frame < 0 || frame >= frames)
                return false;
            std::vector<MeshKey3>& keys = scale ? part.scaleKeys : part.translationKeys;
            MeshKey3& prev = scale ? scalePrev : translationPrev;
            int& last = scale ? scaleLast : translationLast;
            const MeshKey3 value = scale ? MeshKey3{x, y, z} : MeshKey3{x, -y, z};
            // Keys are appended, so an entry's index equals its frame only if the list starts with
            // a key for frame 0.
            if (frame == 0) {
                keys.push_back(value);
            } else if (frame > last) {
                const int steps = frame - last;
                for (int t = 1; t <= steps; ++t) {
                    MeshKey3 key;
                    for (size_t c = 0; c < 3; ++c) {
                        // Scale grows by equal ratios and translation by equal distances. From 1
                        // to 4 over two frames the scale passes through 2; from 0 to 8 over four
                        // frames the translation goes 2, 4, 6, 8.
                        if (scale)
                            key[c] = prev[c] * std::pow(value[c] / prev[c], float(t) / float(steps));
                        else
                            key[c] = prev[c] + float(t) * (value[c] - prev[c]) / float(steps);
                    }
                    keys.push_back(key);
                }
            }
            // The keys are one a frame: a list longer than the channel's frames means keys past its end.
            if (keys.size() > size_t(frames))
                return false;
            prev = value;
            last = frame;
        } else {
            return false;
        }
    }
    Next();
    return true;
}

// Returns the part's vertex for a corner, adding one only when no earlier vertex fits, or -1 when
// the part is full. The indices must be valid for the lists; CloseObject checks them beforehand.
int32_t MeshTextReader::AddRenderVertex(CMeshPart& part, Combinations& combinations, const ObjectLists& lists,
                                        int32_t p, int32_t t, int32_t n)
{
    if (t == -1) {
        auto found = combinations.positionNormal.find({p, n});
        if (found != combinations.positionNormal.end())
            return int32_t(found->second);
    } else {
        auto found = combinations.exact.find({p, t, n});
        if (found != combinations.exact.end())
            return int32_t(found->second);
    }
    const uint32_t k = part.vertexCount;
    if (k >= uint32_t(kMeshPartVertexLimit))
        return -1;
    part.vertexCount = k + 1;
    // Rounds up to whole groups of four: vertex 3 still needs one group and vertex 4 needs two.
    // Unused lanes keep zeros and -1.
    part.groups.resize((k + 4) / 4);
    const MeshKey3& position = lists.positions[size_t(p)];
    const MeshKey3& normal = lists.normals[size_t(n)];
    for (int c = 0; c < 3; ++c) {
        part.Component(k, kMeshX + c) = position[size_t(c)];
        part.Component(k, kMeshNX + c) = normal[size_t(c)];
    }
    part.Component(k, kMeshU) = t == -1 ? 0.0f : lists.uvs[size_t(t)][0];
    part.Component(k, kMeshV) = t == -1 ? 0.0f : 1.0f - lists.uvs[size_t(t)][1];
    part.Component(k, kMeshW) = 0.0f;
    MeshVertexGroup& group = part.groups[k / 4];
    // Both lookups must happen before k itself is entered below, or a vertex would name itself as
    // its own source. emplace leaves an existing entry alone, so the maps keep the first vertex of
    // each kind.
    auto samePosition = combinations.position.find(p);
    auto sameNormal = combinations.normal.find(n);
    group.firstSamePosition[k % 4] = samePosition == combinations.position.end() ? -1 : int16_t(samePosition->second);
    group.firstSameNormal[k % 4] = sameNormal == combinations.normal.end() ? -1 : int16_t(sameNormal->second);
    combinations.exact.emplace(std::make_tuple(p, t, n), k);
    combinations.positionNormal.emplace(std::make_pair(p, n), k);
    combinations.position.emplace(p, k);
    combinations.normal.emplace(n, k);
    return int32_t(k);
}

// Turns the object's faces into one part for each material in use. Faces whose material is outside
// the list are neither checked nor drawn. An object without drawn faces leaves its part with no
// texture, but the part still carries its transform and flags.
bool MeshTextReader::CloseObject(size_t partIndex, ObjectLists& lists)
{
    const int32_t materialCount = int32_t(materials_.size());
    // Every corner of a drawn face must name entries its lists have.
    for (const TextFace& face : lists.faces) {
        if (face.material < 0 || face.material >= materialCount)
            continue;
        for (int c = 0; c < 3; ++c) {
            if (face.p[c] < 0 || size_t(face.p[c]) >= lists.positions.size())
                return false;
            if (face.n[c] < 0 || size_t(face.n[c]) >= lists.normals.size())
                return false;
            if (face.t[c] < -1 || (face.t[c] >= 0 && size_t(face.t[c]) >= lists.uvs.size()))
                return false;
        }
    }
    // Faces of one material must be adjacent for the runs below; the stable sort also keeps them
    // in file order, which sets the vertex numbering.
    std::stable_sort(lists.faces.begin(), lists.faces.end(),
                     [](const TextFace& a, const TextFace& b) { return a.material < b.material; });
    bool first = true;
    auto face = lists.faces.begin();
    for (int32_t material = 0; material < materialCount; ++material) {
        // Only faces with a negative material are passed over here; those beyond the list sort
        // last and are never reached.
        while (face != lists.faces.end() && face->material < material)
            ++face;
        auto end = face;
        while (end != lists.faces.end() && end->material == material)
            ++end;
        if (end == face)
            continue;
        size_t target = partIndex;
        // The first material uses the object's own part. Later ones get parts without a level of
        // their own, so they are drawn with the object's transform, after popping levels its
        // closed children left open.
        if (!first) {
            mesh_.parts.emplace_back();
            target = mesh_.parts.size() - 1;
            mesh_.parts[target].flags = mesh_.pendingPops & kPartPopMask;
            mesh_.pendingPops = 0;
        }
        first = false;
        // Taken only after emplace_back, which may have moved the array.
        CMeshPart& part = mesh_.parts[target];
        part.SetTexture(materials_[size_t(material)]);
        part.textureName = materialNames_[size_t(material)];
        part.faces.SetSize(0);
        // Started afresh for each part, since vertex numbers begin at 0 again and must not refer
        // to another part.
        Combinations combinations;
        for (; face != end; ++face) {
            int32_t corner[3];
            for (int c = 0; c < 3; ++c) {
                corner[c] = AddRenderVertex(part, combinations, lists, face->p[c], face->t[c], face->n[c]);
                if (corner[c] < 0)
                    return false;
            }
            const MeshKey3& p0 = lists.positions[size_t(face->p[0])];
            const MeshKey3& p1 = lists.positions[size_t(face->p[1])];
            const MeshKey3& p2 = lists.positions[size_t(face->p[2])];
            const float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
            const float e2[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
            const float cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                    e1[0] * e2[1] - e1[1] * e2[0]};
            const float length = std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
            // A face counts as upward when its normal is within 60 degrees of vertical. The minus
            // sign makes up for the negated y: file points (0,0,0), (1,0,0), (1,1,0) give a cross
            // z of -1 and so 1 > 0.5. A face without area divides 0 by 0, and the NaN compares as
            // false.
            const bool up = -cross[2] / length > 0.5f;
            part.AddFace(MeshFace{uint16_t(corner[0]), uint16_t(corner[1]), uint16_t(corner[2]),
                                  uint16_t(kFaceAll | (up ? kFaceUp : 0))});
        }
    }
    mesh_.block.currentFrames = 0;
    return true;
}

} // namespace

bool CMeshObject::ReadText(CStream& stream)
{
    MeshTextReader reader(stream, *this);
    return reader.ReadText();
}

// Returns a new mesh that the caller owns, or null when the text does not parse. The first line
// has to be current before the call, as nothing here reads it.
CMeshObject* ReadTextMesh(CStream& stream, const char* name)
{
    auto* mesh = new CMeshObject(name);
    // Cleared so that a nonzero footprint after reading proves the file had at least one box.
    mesh->block.footprint = 0;
    mesh->block.cellHeights.fill(0);
    if (!mesh->ReadText(stream)) {
        mesh->Release();
        return nullptr;
    }
    if (mesh->block.footprint != 0) {
        mesh->Recentre();
    } else {
        // Without boxes the mesh stands on one cell: 0x8000 is the bit of cell 0, and a height of
        // 2.5 is stored as 640.
        mesh->block.footprint = 0x8000;
        mesh->block.cellHeights[0] = int16_t(MeshTextTrunc(double(mesh->ComputeHeight()) * 256.0));
        mesh->block.cellFlags[0] = 0;
    }
    mesh->ComputeFootprint();
    return mesh;
}
