// The tables everything the interface draws and plays comes from: one interface data file at a time fills
// them ("Interface\%s.dat": design size, scale, textures, sounds, fonts, schemes). Windows refer to schemes by
// plain pointer and to fonts and textures by number, so a load first removes every top-level window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CTexture;
class CSoundSample;
class CScheme;
struct CBitmapFont;
class CStream;

constexpr uint32_t kInterfaceDataTag = 0x01004449; // 'I', 'D', 0, version 1

struct InterfaceTablesData
{
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Set by the in-game interface before it loads interface data.
    int32_t screenWidth = 640;
    int32_t screenHeight = 480;
    std::vector<CTexture*> textures;   // counted
    std::vector<CSoundSample*> sounds; // counted, or none for a sound that could not be had
    std::vector<CBitmapFont*> fonts;   // owned unless fontsShared
    bool fontsShared = false;          // the fonts belong to the font caches
    std::vector<CTexture*> glyphPages; // counted
    std::vector<CScheme*> schemes;     // owned; index = scheme id 0-254
};

extern InterfaceTablesData InterfaceTables;

// A length of the design in interface pixels, truncated toward zero as every layout rounds it, so T(-8) = -T(8).
inline int32_t InterfaceScaledX(float length)
{
    return int32_t(length * InterfaceTables.scaleX);
}
inline int32_t InterfaceScaledY(float length)
{
    return int32_t(length * InterfaceTables.scaleY);
}

// Numbers from the tables; none for a number out of range.
CTexture* GetInterfaceTexture(int32_t number);
CSoundSample* GetInterfaceSound(int32_t number);
CBitmapFont* GetInterfaceFont(int32_t number);
CTexture* GetGlyphPage(int32_t number);
CScheme* GetInterfaceScheme(int32_t id);

// Checks the file's type word, clears the interface and reads the file; 0 leaves the interface as it was when
// the file is unknown or not an interface data file.
int32_t LoadInterfaceData(const char* name);
// Reads a file into the (empty) tables; 0 on a missing texture, a failed font, a bad stream or a scheme without
// its state 0. Scheme numbers that name no texture or font of the file are logged and answer none.
int32_t ReadInterfaceData(const char* name);
// The same from an open stream positioned after the type word; name is the file's, for the caches and reports.
int32_t ReadInterfaceStream(CStream& stream, const char* name);
// Removes every top-level window and empties the tables.
void ReleaseInterfaceData();

// The file header: design size and scales, which set the interface scale; answers whether the stream is good.
bool ReadInterfaceHeader(CStream& stream);
// Reads past one name list (length byte, characters; a 0 length ends it), appending the names when asked.
bool ReadNameList(CStream& stream, std::vector<std::string>* names);
