// Subtitles of the cut-scene videos, from "Language\subtitles.txt": per video a section
//
//     cutscene <video name>
//     {
//     // comment
//     PosY 0.8
//     text 0.25 "Words shown from a quarter of the video on"
//     }
//
// where a text's number is the moment, as a fraction of the whole video, from which it shows, and PosY the
// height of the texts after it as a fraction of the video area from its top (0.95 until one is given). Any
// other line in the section, a number that cannot be read, or a section without its "}" gives the video no
// subtitles at all.
#pragma once
#include "foundation/string.h"

#include <cstdint>
#include <vector>

class CStream;

struct SubtitleEntry
{
    CString text;
    float time = 0;
    float posY = 0;
};

constexpr float kDefaultSubtitlePosY = 0.95f;
// Longest line read at once; the rest of a longer line is read as the next line.
constexpr int32_t kSubtitleLineMax = 512;
// The file's name text (its folder is the text of the group's base).
constexpr uint32_t kSubtitlesFileString = 6657;

// Reads the section of that video from the stream's lines. True with its entries (possibly none) when the
// section was found whole; false, with no entries, when it is missing or malformed.
bool ReadSubtitles(CStream& stream, const char* videoName, std::vector<SubtitleEntry>& entries);
// The same from the subtitles file of the data folders.
bool LoadSubtitles(const char* videoName, std::vector<SubtitleEntry>& entries);
