// The banner images the service hands out at login: files of "Banners" that the client already holds are
// offered by GUID; a banner sent as data becomes a new file there, registered with the data file system.
#include "online/online_services.h"

#include "foundation/file_system.h"
#include "foundation/vfs_file.h"
#include "scene/texture/texture.h"

namespace {

constexpr const char* kBannerPattern = "Banners\\????????.tex";

CTexture*& BannerSlot(int32_t slot)
{
    static CTexture* banners[2] = {};
    return banners[slot & 1];
}

// The name of a new banner file holding the bytes; empty when it could not be written.
std::string StoreBanner(const std::vector<uint8_t>& bytes)
{
    const std::string name = CFileSystem::Global().MakeUniqueName(kBannerPattern);
    if (name.empty())
        return {};
    CVfsFile file;
    if (!file.Open(name.c_str(), kStreamWrite))
        return {};
    file.Write(bytes.data(), int32_t(bytes.size()));
    return file.Close() ? name : std::string();
}

} // namespace

std::vector<plat::Guid> OnlineBannerGuids()
{
    std::vector<plat::Guid> guids;
    CFileSystem& files = CFileSystem::Global();
    std::string name;
    const int handle = files.FindFirst(kBannerPattern, name);
    if (handle < 0)
        return guids;
    do {
        CFileEntry entry;
        if (files.FindFile(name, entry) && entry.guid && !entry.guid->IsZero())
            guids.push_back(*entry.guid);
    } while (files.FindNext(handle, name) == 0 && guids.size() < kOnlineMaxIndexEntries);
    files.FindClose(handle);
    return guids;
}

void OnlineSetBanner(int32_t slot, const OnlineBannerField& field)
{
    std::string name;
    if (field.bytes.empty()) {
        if (!field.guid.IsZero())
            CFileSystem::Global().LookupGuid(field.guid, name);
    } else {
        name = StoreBanner(field.bytes);
    }
    CTexture* texture = name.empty() ? nullptr : CTexture::Get(name.c_str());
    CTexture::ReleaseRef(BannerSlot(slot));
    BannerSlot(slot) = texture;
}

void OnlineReleaseBanners()
{
    for (int32_t slot = 0; slot < 2; ++slot) {
        CTexture::ReleaseRef(BannerSlot(slot));
        BannerSlot(slot) = nullptr;
    }
}

CTexture* OnlineBanner(int32_t slot)
{
    return slot == 0 || slot == 1 ? BannerSlot(slot) : nullptr;
}
