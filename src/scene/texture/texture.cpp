/*
 * Shares textures through a registry sorted by name, counts their references and turns selection
 * codes into bound images. Get looks a name up and loads the file when there is no entry, while
 * Create builds blank images; both insert the result, and the last Release takes it out. SetLayout
 * turns the three counts into the masks and shifts that ImageIndex reads, so it has to follow a
 * load. A second list holds one reference per kept texture until it is purged or released.
 */
#include "scene/texture/texture.h"

#include "foundation/console.h"
#include "foundation/console_entry.h"
#include "render/renderer_interface.h"
#include "scene/texture/texture_file.h"

#include <algorithm>
#include <cstdio>

int32_t TextureSelectionLock = 0;
int32_t CreatedTextureCounter = 0;

namespace {

std::vector<CTexture*>& Registry()
{
    // Never destroyed: textures held by static buffers leave it during exit.
    static auto* registry = new std::vector<CTexture*>;
    return *registry;
}

std::vector<CTexture*>& Kept()
{
    static auto* kept = new std::vector<CTexture*>;
    return *kept;
}

int LowerAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

int CompareNames(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int d = LowerAscii(static_cast<unsigned char>(a[i])) - LowerAscii(static_cast<unsigned char>(b[i]));
        if (d != 0)
            return d;
    }
    // When the common part is equal the shorter name comes first: "Tree" sorts before "tree2".
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Binary search for the first entry not less than name, which is also the place to insert it. It
// relies on names not changing while a texture is registered.
size_t LowerBound(const std::string& name)
{
    const auto& registry = Registry();
    size_t low = 0, high = registry.size();
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (TextureNameLess(registry[middle]->name, name))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void Insert(CTexture* texture)
{
    // A texture whose name is already present goes in front of its equals, so FindTextureIndex
    // then finds the newest.
    auto& registry = Registry();
    registry.insert(registry.begin() + static_cast<std::ptrdiff_t>(LowerBound(texture->name)), texture);
}

// By pointer: two textures made under one name must each take out their own entry.
void RemoveFromRegistry(CTexture* texture)
{
    auto& registry = Registry();
    for (size_t i = LowerBound(texture->name);
         i < registry.size() && CompareNames(registry[i]->name, texture->name) == 0; ++i) {
        if (registry[i] == texture) {
            registry.erase(registry.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
    // The sorted search misses an entry whose public name changed after it was inserted, so the
    // whole list is searched before giving up.
    auto it = std::find(registry.begin(), registry.end(), texture);
    if (it != registry.end())
        registry.erase(it);
}

bool StartsWithIgnoringCase(const std::string& text, const char* prefix)
{
    for (size_t i = 0; prefix[i] != 0; ++i)
        if (i >= text.size() ||
            LowerAscii(static_cast<unsigned char>(text[i])) != LowerAscii(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

int32_t Reload(bool objectsOnly)
{
    // A copy: a reload never changes the registry, but the walk must not depend on that.
    const std::vector<CTexture*> entries = Registry();
    for (CTexture* texture : entries) {
        // The card copy goes before the names are tested, so even textures skipped below are
        // uploaded again at their next use.
        texture->EvictAll();
        const std::string& name = texture->name;
        if (name.size() >= 2 && name.front() == '#' && name.back() == '#')
            continue;
        if (CompareNames(name, "Textures\\Banner.tex") == 0)
            continue;
        if (objectsOnly && StartsWithIgnoringCase(name, "Teren"))
            continue;
        int32_t counts[3];
        if (!LoadTextureFile(texture->images, name.c_str(), counts))
            return 0;
        // The new file may hold other counts and flags, so layout and draw flags are worked out
        // again. A failed load returns before this and leaves the rest of the list untouched.
        texture->SetLayout(counts[0], counts[1], counts[2]);
        texture->UpdateDrawFlags();
    }
    return 1;
}

const bool s_textureRegistered =
    CConsoleEntry::InitCommandInt("Graph.Texture.Reload.All", ReloadAllTextures).Register() &&
    CConsoleEntry::InitCommandInt("Graph.Texture.Reload.Objects", ReloadObjectTextures).Register();

} // namespace

bool TextureNameLess(const std::string& a, const std::string& b)
{
    return CompareNames(a, b) < 0;
}

const std::vector<CTexture*>& TextureRegistry()
{
    return Registry();
}

int32_t FindTextureIndex(const char* name)
{
    if (name == nullptr)
        return -1;
    const std::string key = name;
    const size_t index = LowerBound(key);
    const auto& registry = Registry();
    if (index < registry.size() && CompareNames(registry[index]->name, key) == 0)
        return static_cast<int32_t>(index);
    return -1;
}

CTexture* CTexture::Get(const char* name)
{
    const int32_t index = FindTextureIndex(name);
    if (index >= 0) {
        CTexture* found = Registry()[static_cast<size_t>(index)];
        found->AddRef();
        return found;
    }
    auto* texture = new CTexture;
    int32_t counts[3] = {1, 1, 1};
    const bool isDefault = name != nullptr && CompareNames(name, kDefaultTextureName) == 0;
    if (name == nullptr || !LoadTextureFile(texture->images, name, counts)) {
        if (!isDefault) {
            // Not registered yet, so it is deleted directly rather than through Release. The
            // nested call goes no deeper, because isDefault is true there. The failed name gets no
            // entry, so asking for it again tries the file again.
            delete texture;
            return Get(kDefaultTextureName);
        }
        // Without the default file the search ends here: an imageless default draws untextured.
        ResizeImageArray(texture->images, 0);
        counts[0] = counts[1] = counts[2] = 1;
    }
    texture->SetLayout(counts[0], counts[1], counts[2]);
    // A null name has already returned through the default above. The name must be set before
    // Insert, which sorts by it.
    texture->name = name;
    texture->UpdateDrawFlags();
    Insert(texture);
    return texture;
}

CTexture* CTexture::Create(int32_t width, int32_t height, int32_t imageCount, uint32_t format, const char* name)
{
    auto* texture = new CTexture;
    if (imageCount < 1)
        imageCount = 1;
    CreateBlankImages(texture->images, imageCount, width, height, format == 128 ? 0x20u : 0u);
    texture->SetLayout(imageCount, 1, 1);
    texture->drawFlags = format | 1;
    if (name != nullptr) {
        texture->name = name;
    } else {
        char made[32];
        std::snprintf(made, sizeof made, "#%d#", CreatedTextureCounter++);
        texture->name = made;
    }
    Insert(texture);
    return texture;
}

int32_t CTexture::Release()
{
    if (--refCount > 0)
        return refCount;
    RemoveFromRegistry(this);
    delete this;
    return 0;
}

// Lays the images out so that damage varies fastest, then frame, then colour. With 8 frames, 2
// colours and 4 damage variants, frameShift and damageDrop become 2, frameMask 7, colourShift 5
// and colourMask 1.
void CTexture::SetLayout(int32_t frames, int32_t colours, int32_t damageVariants)
{
    int32_t k = 0;
    for (int32_t c = damageVariants; c > 1; c >>= 1)
        ++k;
    frameShift = k;
    damageDrop = 4 - k;
    int32_t m = 0;
    uint32_t bit = 1;
    frameMask = 0;
    for (int32_t a = frames; a > 1;) {
        frameMask |= bit;
        // An odd count is rounded up before halving, so 5 frames take three mask bits, as 8 do: 5
        // goes to 3, 2 and 1.
        if (a > 2 && (a & 1))
            a += 1;
        a >>= 1;
        bit <<= 1;
        ++m;
    }
    colourShift = k + m;
    colourMask = 0;
    bit = 1;
    for (int32_t b = colours; b > 1; b >>= 1) {
        colourMask |= bit;
        bit <<= 1;
    }
}

void CTexture::UpdateDrawFlags()
{
    if (images.empty()) {
        drawFlags = 2;
        return;
    }
    const uint32_t f = images[0]->flags;
    drawFlags = 1;
    // Later tests overwrite earlier ones, so their order is a priority: flags 0x10 and 0x200
    // together give 8.
    if (f & 0x10)
        drawFlags = 0x81;
    if (f & (0x20 | 0x40))
        drawFlags = 0x80;
    if (f & 0x400)
        drawFlags = 0x40;
    if (f & 0x200)
        drawFlags = 8;
    if (f & 0x100)
        drawFlags = 0x20;
}

int32_t CTexture::ImageIndex(uint32_t code) const
{
    // With 8 frames, 2 colours and 4 damage variants, code 0x09001005 has damage 9, colour 1 and
    // frame 5: 9 >> 2 is 2, 5 << 2 is 20 and 1 << 5 is 32, giving image 54 of 64.
    const uint32_t damage = (code >> 24) & 0xF;
    // From 32 damage variants on damageDrop is negative, and shifting by a negative amount is
    // undefined, so the damage level is then used whole.
    const uint32_t drop = damageDrop < 0 ? 0 : static_cast<uint32_t>(damageDrop);
    const uint32_t index = (drop >= 32 ? 0 : damage >> drop) + ((code & frameMask) << frameShift) +
                           (((code >> 12) & colourMask) << colourShift);
    // Codes come from objects, cursors and effects; one past the images must not reach memory.
    return index < images.size() ? static_cast<int32_t>(index) : -1;
}

void CTexture::Select(uint32_t code, int32_t detail)
{
    if (TextureSelectionLock)
        return;
    if (images.empty()) {
        if (Renderer.SetTexturing)
            Renderer.SetTexturing(0);
        return;
    }
    const int32_t index = ImageIndex(code);
    CTextureImage::Bind(*images[static_cast<size_t>(index < 0 ? 0 : index)], detail);
}

void CTexture::EvictAll()
{
    for (auto& image : images)
        image->Evict();
}

void KeepTexture(CTexture* texture)
{
    if (texture == nullptr)
        return;
    auto& kept = Kept();
    if (std::find(kept.begin(), kept.end(), texture) != kept.end())
        return;
    texture->AddRef();
    kept.push_back(texture);
}

const std::vector<CTexture*>& KeptTextures()
{
    return Kept();
}

void PurgeKeptTextures()
{
    auto& kept = Kept();
    size_t i = 0;
    while (i < kept.size()) {
        // A count of 1 is the list's own reference, so releasing it destroys the texture; the last
        // entry then takes over the slot.
        if (kept[i]->refCount == 1) {
            kept[i]->Release();
            kept[i] = kept.back();
            kept.pop_back();
            continue; // the moved entry is examined in this slot
        }
        ++i;
    }
}

void ReleaseKeptTextures()
{
    auto& kept = Kept();
    for (CTexture* texture : kept)
        texture->Release();
    kept.clear();
}

int32_t ReloadAllTextures()
{
    return Reload(false);
}

int32_t ReloadObjectTextures()
{
    return Reload(true);
}
