/*
 * Turns a level's lighting text into the light keys, the fog type and the sun-light angle.
 * LoadLevelLighting loads the terrain textures, resets the keys and then passes the opened file to
 * ReadLevelLighting, which walks the section line by line and hands each block to a reader. The
 * three block readers share ReadKeyBlock and differ only in how they store a key's numbers. One
 * line buffer is passed through all of them: a reader finds the block's opening line in it and
 * leaves its last line read there.
 */
#include "scene/level_lighting.h"

#include "foundation/stream.h"
#include "foundation/vfs_file.h"
#include "scene/day_lighting.h"
#include "scene/graph_settings.h"
#include "scene/light_keys.h"
#include "scene/terrain_shading.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

int32_t LevelFogType = 0;

namespace {

// In 256ths of a turn, about 49 degrees. It differs from the 43 (about 60 degrees) that
// GraphSettings holds before the first reset.
constexpr int32_t kSunLightAngleAfterReset = 35;

using Line = char[kLightingLineSize];

// Cuts blanks and control characters (codes up to 32) from both ends, in place. The cast to
// unsigned keeps bytes above 127 from counting as negative and being trimmed. The move takes n -
// start + 1 bytes to bring the terminator along, and uses memmove because the ranges can overlap.
void Trim(char* text)
{
    size_t n = std::strlen(text);
    while (n > 0 && uint8_t(text[n - 1]) <= 32)
        --n;
    text[n] = 0;
    size_t start = 0;
    while (start < n && uint8_t(text[start]) <= 32)
        ++start;
    if (start > 0)
        std::memmove(text, text + start, n - start + 1);
}

// The next line that is not blank, trimmed; false at the end of the file.
bool NextLine(CStream& file, Line& line)
{
    for (;;) {
        line[0] = 0;
        file.ReadLine(line, kLightingLineSize - 1, kLineComments, nullptr);
        Trim(line);
        if (line[0] != 0)
            return true;
        // Checked only after the text, so a last line without a line break is still delivered.
        // When the answer is false, the line is empty.
        if (file.GetState() != kStreamOk)
            return false;
    }
}

bool Equals(const char* line, const char* word)
{
    return strcasecmp(line, word) == 0;
}

bool StartsWith(const char* line, const char* word)
{
    return strncasecmp(line, word, std::strlen(word)) == 0;
}

// The text after a keyword and one separator character; empty when the line is not longer than that.
const char* AfterKeyword(const char* line, const char* keyword)
{
    // For "ambients 6" the skip is 8 + 1 = 9 and the rest is "6"; a bare "ambients" is shorter
    // than 9 and gives "".
    const size_t skip = std::strlen(keyword) + 1;
    return std::strlen(line) >= skip ? line + skip : "";
}

// The opening line of a block and its "{": the count must be 6.
bool OpenBlock(CStream& file, Line& line, const char* blockKeyword)
{
    const char* count = AfterKeyword(line, blockKeyword);
    char* end = nullptr;
    const long n = std::strtol(count, &end, 10);
    // No digits leaves end at the start of the text, which tells a missing count from a real
    // number.
    if (end == count || n != 6)
        return false;
    return NextLine(file, line) && Equals(line, "{");
}

// One key line: the numbers after the keyword and one character. -1 when the line is not a key line, else
// the count of numbers read.
int KeyNumbers(const char* line, const char* lineKeyword, float* values, int wanted)
{
    // Seven characters are the whole of "ambient" and "diffuse" but only the beginning of the
    // longer keywords.
    if (strncasecmp(line, lineKeyword, 7) != 0)
        return -1;
    const char* text = AfterKeyword(line, lineKeyword);
    const int read = wanted == 4 ? std::sscanf(text, "%f,%f,%f,%f", &values[0], &values[1], &values[2], &values[3])
                                 : std::sscanf(text, "%f,%f,%f", &values[0], &values[1], &values[2]);
    // On empty text sscanf returns EOF, which is negative; raising it to 0 keeps it apart from the
    // -1 for a line that is not a key line.
    return std::max(read, 0);
}

// Six key lines and the closing brace; `store` takes key k and its numbers.
template <typename Store>
int32_t ReadKeyBlock(CStream& file, Line& line, const char* blockKeyword, const char* lineKeyword, int wanted,
                     Store store)
{
    if (!OpenBlock(file, line, blockKeyword))
        return 0;
    for (int k = 0; k < 6; ++k) {
        // The result can be ignored: at the end of the file the line is empty, counts as no key
        // line, and the check for the closing brace then fails.
        NextLine(file, line);
        float values[4] = {};
        const int read = KeyNumbers(line, lineKeyword, values, wanted);
        // A line that is not a key line still uses up its place, so key k keeps its former value
        // and the next line is taken for k + 1.
        if (read < 0)
            continue;
        if (read < wanted)
            return 0;
        store(k, values);
    }
    return NextLine(file, line) && Equals(line, "}") ? 1 : 0;
}

} // namespace

void ResetLevelLightKeys()
{
    LevelFogType = 0;
    // Copies the whole table, so colours and fog parameters set from the console are lost at the
    // next reset too.
    LightKeys = kLightKeyStartValues;
    GraphSettings.sunLightAngle = kSunLightAngleAfterReset;
    std::fill(DayLighting.fogColour, DayLighting.fogColour + 3, 0.0f);
}

void ResetSceneLightTables()
{
    // Saved around the call because ResetLevelLightKeys sets it to 0; a level's black fog thus
    // survives a graphics start.
    const int32_t fogType = LevelFogType;
    ResetLevelLightKeys();
    LevelFogType = fogType;
    for (int k = 0; k < 6; ++k)
        for (int c = 0; c < 3; ++c)
            BedDiffuseKeys[k][c] = BedAmbientKeys[k][c] = 0.0f;
    // This vector is not of unit length; it measures about 1.97.
    UndergroundLightDirection[0] = 0.707f;
    UndergroundLightDirection[1] = 0.707f;
    UndergroundLightDirection[2] = 1.7f;
}

int32_t ReadColourKeyBlock(CStream& file, Line& line, const char* blockKeyword, const char* lineKeyword,
                           float (&keys)[6][3])
{
    return ReadKeyBlock(file, line, blockKeyword, lineKeyword, 3, [&](int k, const float* v) {
        std::copy(v, v + 3, keys[k]);
    });
}

int32_t ReadFogParameterBlock(CStream& file, Line& line, const char* blockKeyword, const char* lineKeyword,
                              float (&a)[6], float (&b)[6], float (&c)[6])
{
    return ReadKeyBlock(file, line, blockKeyword, lineKeyword, 3, [&](int k, const float* v) {
        // Each line holds one key's three parameters, while the tables are kept per parameter, so
        // the numbers are spread over a, b and c at the same index.
        a[k] = v[0];
        b[k] = v[1];
        c[k] = v[2];
    });
}

int32_t ReadColourAlphaKeyBlock(CStream& file, Line& line, const char* blockKeyword, const char* lineKeyword,
                                float (&keys)[6][4])
{
    return ReadKeyBlock(file, line, blockKeyword, lineKeyword, 4, [&](int k, const float* v) {
        std::copy(v, v + 3, keys[k]);
        // Only the fourth number is scaled, so 0.5 is stored as 127.5; the colour components stay
        // as read.
        keys[k][3] = v[3] * 255.0f;
    });
}

int32_t ReadLevelLighting(CStream& file)
{
    Line line;
    if (!NextLine(file, line) || !Equals(line, "terrain"))
        return 0;
    if (!NextLine(file, line) || !Equals(line, "{"))
        return 0;
    LightKeyTables& k = LightKeys;
    // Ends at the closing brace or at the end of the file, and both count as success. No keyword
    // tested below is the beginning of another, so the order of the tests does not matter.
    while (NextLine(file, line) && !Equals(line, "}")) {
        // A failed block leaves the keys it set; its remaining lines are read as lines of the section.
        if (StartsWith(line, "FogType")) {
            // "FogType" and one separator take 8 characters, so only a longer line has a value. A
            // word other than the two known ones leaves the fog type unchanged.
            if (std::strlen(line) > 8) {
                const char* value = line + 8;
                while (*value == ' ' || *value == '\t')
                    ++value;
                if (Equals(value, "black"))
                    LevelFogType = 1;
                else if (Equals(value, "any"))
                    LevelFogType = 0;
            }
        } else if (StartsWith(line, "SunLightAngle")) {
            if (std::strlen(line) > 14) {
                // The angle indexes a sine table: keep it to the console's range.
                const long angle = std::strtol(line + 14, nullptr, 10);
                // 90 becomes 64 and -5 becomes 0; text without a number also gives 0.
                GraphSettings.sunLightAngle = int32_t(std::clamp(angle, 0L, 64L));
            }
        } else if (StartsWith(line, "ambients")) {
            ReadColourKeyBlock(file, line, "ambients", "ambient", k.ambient);
        } else if (StartsWith(line, "diffuses")) {
            ReadColourKeyBlock(file, line, "diffuses", "diffuse", k.diffuse);
        } else if (StartsWith(line, "FogColors")) {
            ReadColourKeyBlock(file, line, "FogColors", "FogColor", k.fogColour);
        } else if (StartsWith(line, "RainDropColors")) {
            ReadColourAlphaKeyBlock(file, line, "RainDropColors", "RainDropColor", k.rainDrop);
        } else if (StartsWith(line, "RainDropEndColors")) {
            ReadColourAlphaKeyBlock(file, line, "RainDropEndColors", "RainDropEndColor", k.rainDropEnd);
        } else if (StartsWith(line, "SnowflakeColors")) {
            ReadColourAlphaKeyBlock(file, line, "SnowflakeColors", "SnowflakeColor", k.snowflake);
        } else if (StartsWith(line, "SnowflakeEndColors")) {
            ReadColourAlphaKeyBlock(file, line, "SnowflakeEndColors", "SnowflakeEndColor", k.snowflakeEnd);
        } else if (StartsWith(line, "FogParameters")) {
            ReadFogParameterBlock(file, line, "FogParameters", "FogParameter", k.fogA, k.fogB, k.fogC);
        }
    }
    return 1;
}

int32_t LoadLevelLighting(const char* textureFileName)
{
    const std::string fileName = textureFileName != nullptr ? textureFileName : "";
    // The terrain renderer loads by set name: "Terrains\X.tex" -> "X".
    const size_t slash = fileName.find_last_of("\\/");
    std::string setName = fileName.substr(slash == std::string::npos ? 0 : slash + 1);
    if (setName.size() >= 4 && strcasecmp(setName.c_str() + setName.size() - 4, ".tex") == 0)
        setName.resize(setName.size() - 4);
    // Comes before the reset, so a failed load leaves the present light keys untouched.
    if (!LoadTerrainTextures(setName.c_str()))
        return 0;
    ResetLevelLightKeys();
    // Guards the subtraction below: size() is unsigned, and size() - 3 would wrap round for a
    // shorter name.
    if (fileName.size() < 3)
        return 1;
    // Swaps the last three characters, whatever they are: "Terrains\X.tex" becomes
    // "Terrains\X.lgh". The folder is kept here, unlike in the set name.
    const std::string lightingName = fileName.substr(0, fileName.size() - 3) + "lgh";
    CVfsFile file;
    if (file.Open(lightingName.c_str(), kStreamRead)) {
        ReadLevelLighting(file);
        file.Close();
    }
    return 1;
}
