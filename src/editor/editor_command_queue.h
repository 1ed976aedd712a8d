// The editor's command queue: five slots of map commands that keys, dialogs and the map start put in on the main
// thread and the editor view's tick runs, one a tick, on the tick thread (both under the frame semaphore).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class COrder;

// The codes the tick runs; any other code is only removed.
enum EditorCommandCode : uint16_t {
    kEditorTrashOnOff = 301,
    kEditorSetToolMode = 305,
    kEditorSelectAltitudeBrush = 306,
    kEditorNextTexture = 313,
    kEditorPrevTexture = 314,
    kEditorRangeUp = 315,
    kEditorRangeDown = 316,
    kEditorMapReady = 4096,
    kEditorNewMap = 4097,
    kEditorOpenMap = 4098,
    kEditorSetSurface = 4100,
    kEditorDeletePlayers = 4101,
};

constexpr int32_t kEditorQueueSlots = 5;
// The argument block of the open-map command: a file name of at most 63 characters and its terminating zero.
constexpr size_t kOpenMapNameBlock = 64;

// The argument of the new-map command (28 bytes).
struct NewMapRequest
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t seaLevel = 0;
    int32_t landKind = 0;
    char terrainName[12] = {};
};

// One slot: the order (counted; its code and value are the command) and the argument block the command owns.
struct EditorCommandSlot
{
    COrder* order = nullptr;
    std::vector<uint8_t> block;
};
extern std::array<EditorCommandSlot, kEditorQueueSlots> EditorCommandQueue;

// Queues a command in the first empty slot; false (dropped) when all five are taken.
bool EditorQueueCommand(uint16_t code, int32_t value);
bool EditorQueueNewMap(const NewMapRequest& request);
// False, and nothing queued, for a name that does not fit its 64-byte block.
bool EditorQueueOpenMap(const char* name);
// The number of queued commands.
int32_t EditorQueuedCommands();
// Releases every queued command.
void EditorClearCommandQueue();
// Takes the first slot off the queue (the others move down).
EditorCommandSlot EditorTakeFirstCommand();
