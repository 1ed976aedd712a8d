// The model view of interface controls: models drawn turning inside a screen rectangle, in front of whatever lies
// behind the control. A control sets the light, draws its main model with its equipment through a camera of the
// view's own, may draw further models relative to it, then ends the view, which puts the scene's camera back.
#pragma once
#include <cstdint>

class CMesh;

struct ModelViewRect
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The main model's view values: an integer (the panels' side colour of the model) and five angles or distances
// (the panels' view records give z, x, y, alpha and beta in that order: the camera's distance, the model's place
// and the camera's heading and tilt).
struct ModelViewValues
{
    int32_t value = 0;
    float a = 0, b = 0;
    float c = 0, d = 0, e = 0;
    bool operator==(const ModelViewValues&) const = default;
};

// The main mesh, the meshes of equipment slots 0 to 3, and the mesh carried in slot 0 of each of those.
struct ModelRecord
{
    CMesh* main = nullptr;
    CMesh* equipment[4] = {};
    CMesh* carried[4] = {};
};

// The interface's animation value: one frame number in all four bytes, the models' current frames.
extern uint32_t InterfaceAnimationValue;

// Both diffuse copies and the ambient colour from packed colours (byte 0 red, / 256), the sun direction as given.
void SetModelViewLight(uint32_t diffuse, uint32_t ambient, float dx, float dy, float dz);
// Angles in radians. 1 when no main mesh is given (nothing drawn, nothing changed), else whether a drawn mesh
// reported a cursor hit.
int32_t DrawModelView(const ModelRecord& model, const ModelViewRect& rect, float distance, float heading, float tilt,
                      float yaw, float pitch, float roll, float x, float y, int32_t colourCode);
// One more mesh relative to the model's placement; answers its cursor hit.
int32_t DrawMeshAt(CMesh* mesh, float yaw, float pitch, float roll, float dx, float dy, float dz);
// Flushes the view's translucent triangles and restores the scene camera, the view-angle switch and the automatic
// transform path. Does nothing unless a model view is open.
void EndModelView();
// Zeroes a record of four 32-bit values.
void ClearVector4(int32_t (&values)[4]);

// The operations the interface's controls call; tests put recorders in their place.
struct ModelViewOps
{
    void (*SetLightAndCamera)(int32_t a, int32_t b, float c, float d, float e);
    void (*DrawModel)(CMesh* model, const ModelViewRect& rect, const ModelViewValues& values, float angleX,
                      float angleY, float angleZ);
    // A further model placed by six values (offset x, y, z, then yaw, pitch, roll); answers its cursor hit.
    int32_t (*DrawPlacedModel)(CMesh* model, const float values[6]);
    void (*Finish)(const ModelViewRect& rect);
};

extern ModelViewOps ModelView;
// Puts the model view's own operations back.
void ResetModelView();
