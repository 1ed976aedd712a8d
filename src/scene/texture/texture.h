// A named, counted set of texture images that differ by animation frame, side colour and damage state, and
// the registry that keeps one texture per file name so that everything naming a file shares one copy on the
// card. A selection code (bits 0-11 frame, 12-23 side colour, 24-27 damage level) picks one image.
#pragma once
#include "scene/texture/texture_image.h"

#include <cstdint>
#include <string>
#include <vector>

// drawFlags bits the renderer reads.
constexpr uint32_t kTextureTranslucent = 0x80;

constexpr const char* kDefaultTextureName = "Textures\\Default.tex";

class CTexture
{
public:
    // The texture of that file with one more reference; a file that cannot be read gives the default texture.
    static CTexture* Get(const char* name);
    // A texture of imageCount blank images of width x height, laid out as that many frames; drawFlags are
    // format | 1. A null name is made from a counter ("#0#", "#1#", ...).
    static CTexture* Create(int32_t width, int32_t height, int32_t imageCount, uint32_t format, const char* name);

    CTexture() = default;
    CTexture(const CTexture&) = delete;
    CTexture& operator=(const CTexture&) = delete;

    void AddRef() { ++refCount; }
    // The last release takes the texture out of the registry and destroys it; returns the count left.
    int32_t Release();
    static int32_t ReleaseRef(CTexture* texture) { return texture ? texture->Release() : 0; }

    // Index of the image a selection code picks; -1 when it lies past the images.
    int32_t ImageIndex(uint32_t code) const;
    // Makes the selected image resident at that detail and current; without images switches texturing off.
    // A code past the images selects image 0.
    void Select(uint32_t code, int32_t detail);
    void EvictAll();
    void SetLayout(int32_t frames, int32_t colours, int32_t damageVariants);
    void UpdateDrawFlags();

    int32_t refCount = 1;
    int32_t holdCount = 0;
    uint32_t frameMask = 0;
    uint32_t colourMask = 0;
    int32_t frameShift = 0;
    int32_t colourShift = 0;
    int32_t damageDrop = 4;
    TextureImageArray images;
    uint32_t drawFlags = 0;
    std::string name;

private:
    ~CTexture() = default;
};

// While non-zero, CTexture::Select does nothing.
extern int32_t TextureSelectionLock;
extern int32_t CreatedTextureCounter;

// The registry, sorted by name ignoring ASCII case; it holds no references.
const std::vector<CTexture*>& TextureRegistry();
// Case-insensitive ASCII order of two names.
bool TextureNameLess(const std::string& a, const std::string& b);
// Index of the entry of that name, or -1.
int32_t FindTextureIndex(const char* name);

// Textures the interface keeps alive: each entry holds one reference, entries are distinct.
void KeepTexture(CTexture* texture);
const std::vector<CTexture*>& KeptTextures();
// Releases the kept textures nobody else holds.
void PurgeKeptTextures();
// Releases every kept texture (shut-down).
void ReleaseKeptTextures();

// The reload commands: 1 when every reload succeeded, 0 at the first failure.
int32_t ReloadAllTextures();
int32_t ReloadObjectTextures();
