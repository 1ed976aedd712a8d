// The model view of interface controls: models drawn turning inside a screen rectangle, in front of whatever lies
// behind the control. A control sets the light and camera, draws its main model and any further placed models,
// then finishes the view. The drawing itself belongs to the mesh renderer; until it draws interface models the
// view's operations draw nothing (further models answer 0), and tests put recorders in their place.
#pragma once
#include <cstdint>

class CMesh;

struct ModelViewRect
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// The main model's view values: an integer (the panels' side colour of the model) and five angles or distances
// (the panels' view records give z, x, y, alpha and beta in that order).
struct ModelViewValues
{
    int32_t value = 0;
    float a = 0, b = 0;
    float c = 0, d = 0, e = 0;
    bool operator==(const ModelViewValues&) const = default;
};

struct ModelViewOps
{
    void (*SetLightAndCamera)(int32_t a, int32_t b, float c, float d, float e);
    void (*DrawModel)(CMesh* model, const ModelViewRect& rect, const ModelViewValues& values, float angleX,
                      float angleY, float angleZ);
    // A further model placed by six values (position and angles in the view); answers what it drew.
    int32_t (*DrawPlacedModel)(CMesh* model, const float values[6]);
    void (*Finish)(const ModelViewRect& rect);
};

extern ModelViewOps ModelView;
// Puts the operations that draw nothing back.
void ResetModelView();
