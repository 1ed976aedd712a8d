/*
 * Loads one interface data file into the global InterfaceTables and hands out its entries by
 * number. LoadInterfaceData checks the file, releases the old set together with the windows, then
 * reads header, textures, sounds, fonts and schemes in stream order. The tables own their schemes
 * and hold references to textures, sounds and glyph pages; fonts are owned only when they were not
 * borrowed from the cache. A failed read leaves what it had already loaded in the tables until the
 * next release.
 */
#include "ui/interface_tables.h"

#include "foundation/file_system.h"
#include "foundation/stream.h"
#include "foundation/vfs_file.h"
#include "platform/log.h"
#include "scene/texture/texture.h"
#include "sound/sound_sample.h"
#include "ui/bitmap_font.h"
#include "ui/scheme.h"
#include "ui/window_manager.h"

#include <memory>

InterfaceTablesData InterfaceTables;

namespace {

template <typename T> T* At(const std::vector<T*>& table, int32_t number)
{
    // Null can also come from inside the range: a sound that was not found or a scheme id the file
    // skipped leaves an empty slot.
    return number >= 0 && size_t(number) < table.size() ? table[size_t(number)] : nullptr;
}

void EmptyTables()
{
    auto& t = InterfaceTables;
    for (CScheme* scheme : t.schemes)
        delete scheme;
    t.schemes.clear();
    // Shared fonts belong to the cache, so only the pointers to them are dropped.
    if (!t.fontsShared)
        for (CBitmapFont* font : t.fonts)
            delete font;
    t.fonts.clear();
    t.fontsShared = false;
    // Sounds can be null here but textures cannot, because ReadInterfaceStream gives up on a
    // missing texture and stores whatever it gets for a sound.
    for (CSoundSample* sound : t.sounds)
        if (sound != nullptr)
            sound->Release();
    t.sounds.clear();
    for (CTexture* texture : t.textures)
        texture->Release();
    t.textures.clear();
    for (CTexture* page : t.glyphPages)
        page->Release();
    t.glyphPages.clear();
}

// Every scheme needs its state 0: windows read it when they are made and measured. A texture or font number
// that names nothing the file brought is told but kept: the tables answer none for it, which draws that part
// without a texture and that state without text, as a part without a code does.
bool SchemesAreSound(const char* name)
{
    const auto& t = InterfaceTables;
    for (size_t id = 0; id < t.schemes.size(); ++id) {
        const CScheme* scheme = t.schemes[id];
        if (scheme == nullptr)
            continue;
        if (scheme->GetState(0) == nullptr) {
            plat::Log("%s: scheme %zu has no state 0", name, id);
            return false;
        }
        for (const auto& [key, state] : scheme->states) {
            // The low byte of a code is the texture number, so 0x0302 names texture 2. A negative
            // code names no texture and is passed over.
            for (int part = 0; part < 9; ++part)
                if (state->codes[part] >= 0 && size_t(state->codes[part] & 0xFF) >= t.textures.size())
                    plat::Log("%s: scheme %zu state %d part %d names texture %d of %zu; it is drawn without one",
                              name, id, key, part, state->codes[part] & 0xFF, t.textures.size());
            const int32_t font = state->FontNumber();
            if (font >= 0 && size_t(font) >= t.fonts.size())
                plat::Log("%s: scheme %zu state %d names font %d of %zu; it shows no text", name, id, key, font,
                          t.fonts.size());
        }
    }
    return true;
}

} // namespace

CTexture* GetInterfaceTexture(int32_t number)
{
    return At(InterfaceTables.textures, number);
}

CSoundSample* GetInterfaceSound(int32_t number)
{
    return At(InterfaceTables.sounds, number);
}

CBitmapFont* GetInterfaceFont(int32_t number)
{
    return At(InterfaceTables.fonts, number);
}

CTexture* GetGlyphPage(int32_t number)
{
    return At(InterfaceTables.glyphPages, number);
}

CScheme* GetInterfaceScheme(int32_t id)
{
    return At(InterfaceTables.schemes, id);
}

bool ReadInterfaceHeader(CStream& stream)
{
    uint16_t width = 0, height = 0;
    float fileX = 0, fileY = 0;
    stream.ReadU16(width).ReadU16(height).Read(&fileX, 4).Read(&fileY, 4);
    if (stream.GetState() != kStreamOk)
        return false;
    const int16_t designWidth = static_cast<int16_t>(width), designHeight = static_cast<int16_t>(height);
    // A design size of 0 would divide by zero: such a file keeps the screen's own scale.
    auto& t = InterfaceTables;
    // With a screen 1280 wide, a design width of 640 and a file scale of 1.0 the result is 2.0.
    // The screen size must be set before this runs. Sizes from 32768 up turn negative in the cast
    // and are handled like 0.
    t.scaleX = designWidth > 0 ? float(t.screenWidth) / float(designWidth) * fileX : fileX;
    t.scaleY = designHeight > 0 ? float(t.screenHeight) / float(designHeight) * fileY : fileY;
    return true;
}

bool ReadNameList(CStream& stream, std::vector<std::string>* names)
{
    for (;;) {
        uint8_t length = 0;
        stream.ReadU8(length);
        if (stream.GetState() != kStreamOk)
            return false;
        if (length == 0)
            return true;
        char text[256];
        // A length of at most 255 fits the buffer. No terminating zero is added, so the string
        // below is built from the explicit length.
        stream.Read(text, length);
        if (stream.GetState() != kStreamOk)
            return false;
        // With a null list the names are read past and dropped.
        if (names != nullptr)
            names->emplace_back(text, length);
    }
}

int32_t LoadInterfaceData(const char* name)
{
    CFileEntry entry;
    // These checks come before the release, so a missing file or one with another tag leaves the
    // current set in place. After the release a failed read does not bring the old set back.
    if (name == nullptr || CFileSystem::Global().FindFile(name, entry) == nullptr || entry.tag != kInterfaceDataTag)
        return 0;
    ReleaseInterfaceData();
    return ReadInterfaceData(name);
}

void ReleaseInterfaceData()
{
    // Windows go first, since they read the schemes and states that EmptyTables deletes.
    RemoveAllTopLevelWindows();
    EmptyTables();
    ClearFocusWindow();
}

int32_t ReadInterfaceData(const char* name)
{
    std::unique_ptr<CVfsFile> file(CVfsFile::CreateOpenByName(name, kStreamRead));
    if (!file)
        return 0;
    return ReadInterfaceStream(*file, name);
}

// Answers 1 when the whole set was read and accepted, otherwise 0. The tables must be empty on
// entry: textures and sounds are appended, while the numbers used by the schemes count from 0.
int32_t ReadInterfaceStream(CStream& stream, const char* name)
{
    auto& t = InterfaceTables;
    if (!ReadInterfaceHeader(stream))
        return 0;

    std::vector<std::string> names;
    if (!ReadNameList(stream, &names))
        return 0;
    for (const std::string& textureName : names) {
        const CString fileName = MakeFileName("Interface", "%s.tex", textureName.c_str());
        CTexture* texture = CTexture::Get(fileName.c_str());
        // Without the file and without the default texture there is nothing to cut frames from.
        if (texture == nullptr || texture->images.empty()) {
            // This texture is not in the table yet, so EmptyTables would not release it.
            CTexture::ReleaseRef(texture);
            plat::Log("%s: texture %s is missing", name, fileName.c_str());
            return 0;
        }
        KeepTexture(texture);
        t.textures.push_back(texture);
    }

    names.clear();
    if (!ReadNameList(stream, &names))
        return 0;
    for (const std::string& soundName : names) {
        const CString fileName = MakeFileName("Interface", "%s.wav", soundName.c_str());
        // A null result is stored too, so that the sounds after it keep their numbers.
        t.sounds.push_back(CSoundSample::Get(fileName.c_str()));
    }

    std::vector<CBitmapFont*>* cachedFonts = nullptr;
    std::vector<CTexture*>* cachedPages = nullptr;
    if (AllFontsAtStart > 0 && FindCachedFonts(name, cachedFonts, cachedPages)) {
        t.fonts = *cachedFonts;
        // Set before the first possible return below, so that a failed read cannot lead
        // EmptyTables to delete the cache's fonts.
        t.fontsShared = true;
        for (CTexture* page : *cachedPages) {
            // EmptyTables releases each page, so the shared pages need a reference for this table.
            page->AddRef();
            t.glyphPages.push_back(page);
        }
        // The font records must still be read past, because the schemes follow them in the stream.
        for (;;) {
            uint8_t length = 0;
            stream.ReadU8(length);
            if (stream.GetState() != kStreamOk)
                return 0;
            if (length == 255)
                break;
            if (!SkipFontRecord(stream, length))
                return 0;
        }
    } else {
        for (;;) {
            uint8_t length = 0;
            stream.ReadU8(length);
            if (stream.GetState() != kStreamOk)
                return 0;
            if (length == 255)
                break;
            auto font = std::make_unique<CBitmapFont>();
            // The length byte is already consumed, so it is handed to Create. If that fails, the
            // unique_ptr deletes the font.
            if (!font->Create(stream, length)) {
                plat::Log("%s: font %zu cannot be built", name, t.fonts.size());
                return 0;
            }
            t.fonts.push_back(font.release());
        }
    }

    for (;;) {
        uint8_t id = 0;
        stream.ReadU8(id);
        if (stream.GetState() != kStreamOk || id == 255)
            break;
        // Ids may come in any order and with gaps: id 5 read first grows the table to six slots, 0
        // to 4 null. A repeated id replaces the earlier scheme.
        if (t.schemes.size() < size_t(id) + 1)
            t.schemes.resize(size_t(id) + 1, nullptr);
        delete t.schemes[id];
        t.schemes[id] = new CScheme;
        t.schemes[id]->Read(stream);
    }
    // The loop above ends both on the 255 marker and on a stream failure; this tells them apart.
    if (stream.GetState() != kStreamOk)
        return 0;
    return SchemesAreSound(name) ? 1 : 0;
}
