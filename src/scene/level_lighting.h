// The lighting file of a level: "X.lgh" beside the terrain's texture file "X.tex", a small text of light keys
// for the day cycle. A "terrain" section in braces holds "FogType", "SunLightAngle" and blocks of exactly six
// keys each ("ambients 6 { ambient0=r,g,b ... }"); lines beginning with "//" are comments. Anything the file
// lacks or spoils keeps its start value.
#pragma once
#include <cstdint>

class CStream;

constexpr int32_t kLightingLineSize = 260;

// 0: fog of any colour, 1: black fog (the terrain draws it as plain fog without colour).
extern int32_t LevelFogType;

// The level reset: fog type 0, every colour key and fog parameter to its start value, sun-light angle 35 and
// the current fog colour black.
void ResetLevelLightKeys();
// The graphics start's reset: the level reset (fog type aside) plus the bed keys (0) and the underground light
// direction.
void ResetSceneLightTables();

// Loads the terrain textures of the texture file ("Terrains\X.tex"), resets the keys and reads "Terrains\X.lgh"
// when there is one. 0 only when the textures cannot be loaded (then nothing else changes).
int32_t LoadLevelLighting(const char* textureFileName);
// The file's text after the reset, from an open stream; 1 when the header was "terrain" and "{".
int32_t ReadLevelLighting(CStream& file);

// The block readers, at a line that names the block ("<blockKeyword> 6"). The six key lines begin with
// lineKeyword; the colour and fog readers take three numbers a line, the alpha reader four (the fourth stored
// times 255). 1 when the block was read whole; keys read before a failure stay.
int32_t ReadColourKeyBlock(CStream& file, char (&line)[kLightingLineSize], const char* blockKeyword,
                           const char* lineKeyword, float (&keys)[6][3]);
int32_t ReadFogParameterBlock(CStream& file, char (&line)[kLightingLineSize], const char* blockKeyword,
                              const char* lineKeyword, float (&a)[6], float (&b)[6], float (&c)[6]);
int32_t ReadColourAlphaKeyBlock(CStream& file, char (&line)[kLightingLineSize], const char* blockKeyword,
                                const char* lineKeyword, float (&keys)[6][4]);
