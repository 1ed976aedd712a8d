/*
 * Pins shared libraries that are already mapped: a walk over the loader's list collects matching
 * names, and each is then opened again with flags that load nothing new and forbid unmapping.
 */
#include "platform/loaded_libraries.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>
#include <vector>

namespace plat {

void KeepLoadedLibraries(std::initializer_list<const char*> nameParts)
{
    struct Search
    {
        std::initializer_list<const char*> parts;
        std::vector<std::string> names;
    } search{nameParts, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            const char* name = info->dlpi_name;
            if (name != nullptr && name[0] != 0)
                for (const char* part : s->parts)
                    if (std::strstr(name, part) != nullptr) {
                        s->names.push_back(name);
                        // One matching text is enough, so a library is listed once for each entry.
                        break;
                    }
            // Zero continues the walk; another value would end it.
            return 0;
        },
        &search);
    // Opened again outside the walk, which holds the loader's lock.
    for (const std::string& name : search.names)
        dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace plat
