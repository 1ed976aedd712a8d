// The player's design lists or buildings changed: the open unit designer refills its pages or its building row
// and keeps its selection.
#pragma once
#include <cstdint>

class CDialog;
class CGameObject;

// `active` is the game view's open dialog; nothing happens unless it is the designer.
void DesignerTechnologyChanged(CDialog* active, int32_t id, int32_t a, int32_t state);
void DesignerDesignAdded(CDialog* active, int32_t number);
// A building joined (added 1) or left (0) the player; an object's equipment changed.
void DesignerBuildingsChanged(CDialog* active, CGameObject* building, int32_t added);
void DesignerObjectChanged(CDialog* active, CGameObject* object, int32_t kind);
