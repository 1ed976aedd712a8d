// The hive parser: any input either fails cleanly or parses into a tree that writes back to text which
// parses into the same tree and writes the same text again.
#include "platform/registry.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    plat::RegNode tree;
    std::string error;
    if (!plat::Registry::Parse(text, tree, &error)) {
        if (error.empty() || !tree.children.empty() || !tree.values.empty())
            std::abort();
        return 0;
    }
    std::string written = plat::Registry::Serialize(tree);
    plat::RegNode again;
    if (!plat::Registry::Parse(written, again, &error) || !plat::Registry::TreesEqual(tree, again) ||
        plat::Registry::Serialize(again) != written)
        std::abort();
    return 0;
}
