// A side's computer player comes back from saved games made on other machines: its point lists, deferred orders,
// lists and script. The input is read as the controller's saved form; whatever loads is saved again, loaded from
// that and saved once more, and both saves must be the same bytes.
#include "ai/ai_player.h"
#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "fuzz/fuzz_archive.h"
#include "vehicles/order.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

std::vector<uint8_t> Save(CAIPlayer* ai)
{
    void* block = nullptr;
    int32_t size = 0;
    {
        CArchive out(new CMemoryStream(&block, &size, kStreamWrite));
        ai->Save(out);
        out.Close();
    }
    return FuzzTakeBytes(block, size);
}

CAIPlayer* Load(const uint8_t* data, size_t size, bool& ok)
{
    void* block = std::malloc(size + 1);
    for (size_t i = 0; i < size; ++i)
        static_cast<uint8_t*>(block)[i] = data[i];
    int32_t length = int32_t(size);
    auto* ai = new CAIPlayer;
    {
        CArchive reader(new CMemoryStream(&block, &length, kStreamRead));
        ok = ai->Load(reader) && reader.IsUsable();
        // The controller is the only holder of what it read, whatever counts the input claims.
        for (auto& [object, order] : ai->pendingOrders)
            if (order)
                order->refCount = 1;
    }
    std::free(block);
    ai->refCount = 1;
    return ai;
}

// Orders read twice share one object; each is held once before the controller lets go of its list.
void Drop(CAIPlayer* ai)
{
    std::set<COrder*> orders;
    for (auto& [object, order] : ai->pendingOrders)
        if (order && !orders.insert(order).second)
            order->AddRef();
    ai->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    bool ok = false;
    CAIPlayer* ai = Load(data, size, ok);
    if (ok) {
        const std::vector<uint8_t> first = Save(ai);
        bool again = false;
        CAIPlayer* copy = Load(first.data(), first.size(), again);
        if (!again || Save(copy) != first)
            std::abort();
        Drop(copy);
    }
    Drop(ai);
    return 0;
}
