// The editor's catalogue file "Parameters\objdef.txt" comes from the data folders. Every name is a type here,
// its class, race and kind bits made from its bytes, so that every list and group is reached.
#include "editor/object_catalogue.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool Lookup(const std::string& name, CatalogueTypeInfo& info)
{
    if (name.empty())
        return false;
    static const uint32_t kClasses[] = {0x10101, 0x201, 0x80101, 0xC00101, 0xFFFFFFFFu};
    const auto a = static_cast<unsigned char>(name[0]);
    const auto b = static_cast<unsigned char>(name.back());
    info.classId = kClasses[a % 5];
    info.race = int32_t(b % 7) - 1;
    info.kindBits = 1 << (b % 13);
    info.markerKind = int32_t(a % 3);
    info.typeId = int32_t(name.size());
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CObjectCatalogue catalogue;
    ReadObjectCatalogue(catalogue, data, size, Lookup);
    auto checkGroups = [](const auto& groups) {
        for (const CatalogueGroup& group : groups) {
            if (group.count < 0 || group.count > kNamesPerGroup)
                std::abort();
            for (int32_t i = 0; i < group.count; ++i)
                if (group.names[size_t(i)].size() > kGroupNameChars || group.names[size_t(i)].empty())
                    std::abort();
        }
    };
    checkGroups(catalogue.trees);
    checkGroups(catalogue.stones);
    checkGroups(catalogue.wrecks);
    for (const std::string& bridge : catalogue.bridges)
        if (bridge.size() > kBridgeNameChars)
            std::abort();
    for (const auto& list : catalogue.lists)
        for (const std::string& line : list)
            if (line.empty() || line.size() >= kCatalogueLineBytes)
                std::abort();
    return 0;
}
