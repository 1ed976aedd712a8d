/*
 * Keeps waiting editor commands in a fixed array, where a null order marks a free slot. The
 * queueing functions share one helper that fills the first free slot, and taking a command shifts
 * the rest down, so commands leave in the order they came. Nothing here locks; callers have to.
 */
#include "editor/editor_command_queue.h"

#include "vehicles/order.h"

#include <cstring>
#include <utility>

std::array<EditorCommandSlot, kEditorQueueSlots> EditorCommandQueue;

namespace {

bool Queue(uint16_t code, int32_t value, std::vector<uint8_t> block)
{
    for (EditorCommandSlot& slot : EditorCommandQueue) {
        if (slot.order)
            continue;
        slot.order = new COrder(code);
        slot.order->value = value;
        slot.block = std::move(block);
        return true;
    }
    return false;
}

} // namespace

bool EditorQueueCommand(uint16_t code, int32_t value)
{
    return Queue(code, value, {});
}

bool EditorQueueNewMap(const NewMapRequest& request)
{
    std::vector<uint8_t> block(sizeof(NewMapRequest));
    std::memcpy(block.data(), &request, sizeof request);
    return Queue(kEditorNewMap, 0, std::move(block));
}

bool EditorQueueOpenMap(const char* name)
{
    if (!name)
        return false;
    const size_t length = strnlen(name, kOpenMapNameBlock);
    // A 63-character name still fits with its zero; at 64 none would be left.
    if (length >= kOpenMapNameBlock)
        return false;
    std::vector<uint8_t> block(kOpenMapNameBlock, 0);
    std::memcpy(block.data(), name, length);
    return Queue(kEditorOpenMap, 0, std::move(block));
}

int32_t EditorQueuedCommands()
{
    int32_t n = 0;
    for (const EditorCommandSlot& slot : EditorCommandQueue)
        n += slot.order ? 1 : 0;
    return n;
}

void EditorClearCommandQueue()
{
    for (EditorCommandSlot& slot : EditorCommandQueue) {
        ReleaseRef(std::exchange(slot.order, nullptr));
        slot.block.clear();
    }
}

EditorCommandSlot EditorTakeFirstCommand()
{
    // The move only copies the raw order pointer, so the last slot must be emptied below or two
    // slots would hold one order. The caller now owns the returned order.
    EditorCommandSlot first = std::move(EditorCommandQueue[0]);
    for (int32_t i = 0; i + 1 < kEditorQueueSlots; ++i)
        EditorCommandQueue[size_t(i)] = std::move(EditorCommandQueue[size_t(i + 1)]);
    EditorCommandQueue[kEditorQueueSlots - 1] = EditorCommandSlot{};
    return first;
}
