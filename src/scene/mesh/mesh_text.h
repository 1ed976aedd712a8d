// The model text form ("Meshes\<name>.aod"): keyword lines and "{" "}" blocks describing a hierarchy of
// objects with vertex, texture-coordinate, normal and face lists, footprint boxes, attachment slots, lights
// and animation keys. The reader expands it into the parts of a CMeshObject. Every count, index, cell, light
// number, slot number and key frame is checked against what it indexes, parts are held to the transformed
// vertex buffer's size, nesting is bounded, and a file that ends inside a block fails instead of looping.
#pragma once
#include <cstdint>

class CStream;
class CMeshObject;

// The current line of a model text file (at most 256 bytes and a terminating zero) and its first character
// that is not a blank or a tab. One buffer for the program: model files are read one at a time.
extern char MeshLineBuffer[257];
extern const char* MeshLineStart;

// Reads one line up to a line feed (not stored) or 256 bytes, sets MeshLineStart and removes trailing control
// characters. At the end of the stream the line is empty. Returns 1.
int ReadMeshLine(CStream& stream);

// The slot kinds a model's "Slot" lines may name.
struct MeshSlotKind
{
    char code[3];
    int32_t count;
    int32_t first;   // slot index of number 1
    bool mountPoint; // also stored in mountPoints
    bool partFlag;   // marks the part (kPartMountFlag << (number - 1))
};
constexpr int kMeshSlotKindCount = 17;
extern const MeshSlotKind MeshSlotKinds[kMeshSlotKindCount];

// Deepest nesting of objects a model may have; the drawing's matrix stack holds as many levels.
constexpr int kMeshMaxNesting = 15;

// The text branch of the loader with the first line already current: reads a model into a new mesh object
// named `name` (the reader renames it after its root object), recentres it or computes its height, and
// computes its turned footprints and bounds. Null when the text is not a valid model.
CMeshObject* ReadTextMesh(CStream& stream, const char* name);
