// Object-list lines: one-line texts that describe one object on the map (position, direction, owner,
// condition, type and mounted equipment). Levels store their objects as such lines, the map editor builds them
// to place objects and the cheat console's "Create" takes one. Three generations of the grammar are read; the
// newest is also written:
//
//   1  "x, y, direction type # equipment..."  or  "x, y type # equipment..."
//   2  "x, y, direction, player, hp, kills, electronics, shield type # equipment..."
//      "bridge typeId, x, y, direction, height, variation"
//   3  "x, y, layer, direction, player, hp, kills, electronics, shield[, link1x, link1y, link2x, link2y] type
//       # equipment..."   "bridge typeName x, y, direction, height, variation"
//
// An equipment name is a type name, or a type name, "@" and the name of the equipment mounted on it. Numbers
// are bounded to 32 bits and names to kMaxLineName characters: anything longer ends the parse there.
#pragma once
#include "foundation/string.h"

#include <cstdint>
#include <string>

class CMapObject;

constexpr int kMaxLineName = 255;

// The fields of a parsed line. Unset numbers keep these defaults.
struct ObjectLine
{
    bool bridge = false;
    int32_t x = 0;
    int32_t y = 0;
    int32_t layer = 0;
    int32_t direction = 0;
    int32_t player = 0;
    int32_t hp = 100;
    int32_t kills = 0;
    int32_t electronics = 0;
    int32_t shield = -1;
    int32_t links[4] = {-1, -1, -1, -1}; // link 1 x, y, link 2 x, y
    int32_t bridgeTypeId = -1;           // generation-2 bridges name their type by number
    int32_t height = 0;
    int32_t variation = 0;
    std::string type;
    std::string equipment[4];
};

// The parsers alone: true when the line has the fields its generation needs (the numbers as written, before
// any clamping).
bool ParseObjectLineV1(const char* line, ObjectLine& out);
bool ParseObjectLineV2(const char* line, ObjectLine& out);
bool ParseObjectLineV3(const char* line, ObjectLine& out);
// The console's form with a player slot: "x, y, player, direction type # equipment..." or, without the
// direction (then 0), "x, y, player type # equipment...".
bool ParseObjectLineWithPlayer(const char* line, ObjectLine& out);
// The design of a line's object: the type as chassis with its default shield, and the line's equipment names
// as far as they are known types the chassis has no built-in piece for.
class CUnitDesign;
void FillLineDesign(const ObjectLine& line, int32_t typeId, CUnitDesign& design);

// Parse a line and create the object; the object (kept alive by its map registration, no reference for the
// caller) or none. Generation 1: the console's "Create" and the editor's pasting; generation 2: the editor's
// placement; generation 3: levels, with the first link cell of teleports and add-ons reported through the out
// arguments (-1 when none) so that the caller links them once all objects exist.
CMapObject* CreateObjectFromLineV1(const char* line);
CMapObject* CreateObjectFromLineV2(const char* line);
CMapObject* CreateObjectFromLineV3(const char* line, bool refuseActive, int32_t& linkX, int32_t& linkY,
                                   int32_t& linkLayer);

// The generation-3 line of an object, positions relative to the origin; 0 (and an empty text) for flying
// objects and class 0x80101, which are not written.
int32_t WriteObjectLine(CMapObject& object, int32_t originX, int32_t originY, CString& out);
