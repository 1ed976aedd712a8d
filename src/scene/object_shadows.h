// Shadows of the ground objects, laid after the objects are drawn: pre-rendered tree images by quarter turn and
// time of day, sprite shadows from the shared tree-shadow texture, and each mesh's own shadow image, either
// projected on the terrain as a decal or stretched away from the sun as a flat hull. All follow the day's sun.
#pragma once
#include <cstdint>

class CMesh;
class CMeshObject;

// The options' object-shadow switch: off hides every object shadow. "Graph.ObjectShadows" hides only the
// shadows made from a mesh's shadow image.
extern int32_t ObjectShadowsOption;

// Shadow kinds of a database type (word 2 of its record).
enum ObjectShadowKind : int32_t {
    kShadowNone = 0,
    kShadowTree = 1,
    kShadowSpriteFirst = 2,
    kShadowSpriteLast = 5,
    kShadowHull = 6,
    kShadowDecal = 7,
    kShadowTreeToo = 9,
    kShadowHullOverWater = 11,
    kShadowShip = 12,
    kShadowDecalToo = 13,
};

// Every shadow of the ground list, in list order; nothing while the options' switch is off.
void DrawObjectShadows();
// The mesh's shadow image at ModelMatrix: mode 1 a hull stretched away from the sun, 2 and 3 a decal on the
// terrain; heightOffset in 256ths of a cell; nothing while "Graph.ObjectShadows" is off.
void DrawMeshShadow(int32_t mode, float heightOffset, uint8_t heading, CMesh* mesh);
// The quarter-turn image of a tree at ModelMatrix; only the four exact quarter headings draw.
void DrawTreeShadow(uint8_t heading, CMesh* mesh);
// A frame of the tree-shadow texture (frame in the low bits, damage level from bit 24) at ModelMatrix.
void DrawSpriteShadow(uint32_t frameSelector);
