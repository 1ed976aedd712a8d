// Passive objects of the sample database: scenery with every placement variation, a ruin with a footprint, a
// container, rubble (a flat piece), a wall kind of six shapes and a bridge kind of seven (the shapes are the
// entries of their own record classes, as the joining expects), the editor's start and numbered point
// placeholders, the beam of a laser wall, and the sites the wall and bridge pieces are put up under.
#include "datakit.h"
#include "objects/par_source.h"

#include <string>

std::string datakit::PassiveParSource()
{
    std::string s = "class 0 6\n";
    // Random direction, scale (0xC0), offset (0x300) and sinking (0x30); kind 8: seen by all, shade 112; a tree's
    // shadow (word 2).
    s += "record \"Bush\"\n" + ParTypeWords(0x201, 24, "Tree", {{2, "1"}, {14, "20"}, {20, "0x3F4"}, {21, "8"}});
    s += "record \"Ruin\"\n" + ParTypeWords(0x201, 24, "Ruin", {{14, "200"}, {21, "16"}});
    s += "record \"Container\"\n" + ParTypeWords(0x201, 24, "Box", {{14, "50"}, {21, "0x20"}});
    s += "record \"Rubble\"\n" + ParTypeWords(0x201, 24, "DeckPiece", {{14, "50"}, {21, "0x200"}});
    s += "record \"StartPoint\"\n" + ParTypeWords(0x80101, 32, "PointMarker", {{14, "1"}, {31, "0"}});
    s += "record \"NumberedPoint\"\n" + ParTypeWords(0x80101, 32, "PointMarker", {{14, "1"}, {31, "1"}});
    s += "record \"LaserBeam\"\n" + ParTypeWords(0x1100401, 21, "Noise", {});

    // A construction vehicle puts each piece up under a site of its kind (word 22), which takes the piece's cost
    // (word 4) from its owner while it counts the building time (word 5) down.
    s += "class 0 6\n";
    for (const char* shape : {"Post", "End", "Straight", "Corner", "T", "Cross"})
        s += std::string("record \"Wall") + shape + "\"\n" +
             ParTypeWords(0x201, 24, "WallPiece", {{4, "20"}, {5, "40"}, {14, "300"}, {21, "2"}, {22, "\"WallSite\""}});

    s += "class 0 6\n";
    for (const char* shape : {"End", "Straight", "Corner", "T", "Cross", "EndTLeft", "EndTRight"})
        s += std::string("record \"Bridge") + shape + "\"\n" +
             ParTypeWords(
                 0x201, 24, "DeckPiece",
                 {{4, "30"}, {5, "60"}, {12, "\"Rubble\""}, {14, "400"}, {21, "0x100"}, {22, "\"BridgeSite\""}});
    return s;
}

std::string datakit::PieceSiteParSource()
{
    // The sites the wall and bridge pieces rise under: no effect as they rise (word 9); a bridge's stands at the
    // deck's height (word 21, 0x100). A wall's joins nothing (no bit 0x2): the piece joins its neighbours when the
    // site puts it down.
    std::string s = "class 0 6\n";
    s += "record \"WallSite\"\n" + ParTypeWords(0x10201, 24, "PieceSite", {{9, "-1"}, {14, "100"}});
    s += "record \"BridgeSite\"\n" + ParTypeWords(0x10201, 24, "PieceSite", {{9, "-1"}, {14, "100"}, {21, "0x100"}});
    return s;
}
