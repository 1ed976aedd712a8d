// The records that let the interface's model buttons show the sample models: the view records (where the camera
// stands for a type's turning model) and the construction vehicle's terrain works (their models and views). The
// special section names them (special values 3 and 4 the view section, 8 the terrain works). A section of its
// own, compiled after every other, so that no type id of the earlier sections moves.
#include "datakit.h"

#include <bit>
#include <cstdio>
#include <string>

namespace {

// A float as the word the database stores, written in hex for the source.
std::string ViewRecordWord(float value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", std::bit_cast<uint32_t>(value));
    return text;
}

// x and y place the model, z is the camera's distance, alpha its heading and beta its tilt.
std::string ViewRecordLine(float x, float y, float z, float alpha, float beta)
{
    return "word " + ViewRecordWord(x) + " " + ViewRecordWord(y) + " " + ViewRecordWord(z) + " " +
           ViewRecordWord(alpha) + " " + ViewRecordWord(beta) + "\n";
}

} // namespace

namespace datakit {

std::string ModelViewParSource()
{
    // Entry 0 is the view of every type (word 3 of the sample types is 0); entry 1 the terrain works' smaller
    // pieces, seen closer.
    std::string s = "class 0 10\n";
    s += "record \"ModelView\"\n" + ViewRecordLine(0.0f, 0.0f, 4.0f, 0.5f, 0.9f);
    s += "record \"ModelViewPiece\"\n" + ViewRecordLine(0.0f, 0.0f, 2.5f, 0.5f, 0.9f);
    // Words 0-7 the models of wall, narrow bridge, wide bridge, narrow tunnel, wide tunnel, flatten, ditch and the
    // eighth work; words 8-15 their view entries in the section above.
    s += "record \"TerrainWorkModels\"\nword \"WallPiece\" \"DeckPiece\" \"DeckPiece\" \"Wedge\" \"Wedge\" \"Base\" "
         "\"Wedge\" \"Box\" 1 1 1 1 1 1 1 1\n";
    return s;
}

} // namespace datakit
