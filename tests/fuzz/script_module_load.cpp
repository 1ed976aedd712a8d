// Script modules from saved games: reading one must never crash, over-allocate or leave anything behind; a
// module that reads is linked into the script processor and answers every command query safely.
#include "foundation/archive.h"
#include "foundation/memory_stream.h"
#include "script/script_module.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x100000)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    void* block = bytes.data();
    int32_t blockSize = static_cast<int32_t>(size);
    CArchive archive(new CMemoryStream(&block, &blockSize, kStreamRead));
    CScriptModule* module = nullptr;
    archive.ReadObjectAs(module, CScriptModule::kClassId);
    if (module != nullptr) {
        module->AddRef(); // the holder a saved instance would be
        const uint32_t rows = static_cast<uint32_t>(module->eventRows.size()) + 2;
        for (uint32_t row = 0; row < rows && row < 256; ++row) {
            module->GetCommandStateText(row, 0);
            module->GetCommandState(row, 0);
            for (uint32_t state = 0; state < 4; ++state)
                module->GetCommandStateTextAt(row, state);
            module->GetCommandText(row);
            module->GetCommandLabel(row);
            module->GetCommandValue(row);
            module->GetCommandFlags(row);
        }
        module->Release();
    }
    archive.Close();
    return 0;
}
