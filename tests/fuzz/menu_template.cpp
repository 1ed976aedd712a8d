// The MENU template reader and the menu tree built from it.
#include "platform/menu.h"
#include "ui/menu.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    plat::MenuHandle handle = plat::ParseMenuTemplate(data, size);
    if (handle != nullptr) {
        auto* menu = new CMenuBar(handle);
        menu->Destroy();
        menu->Release();
        plat::DestroyMenu(handle);
    }
    return 0;
}
