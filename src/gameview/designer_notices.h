// The player's design lists changed: the open unit designer refills its pages and keeps its selection.
#pragma once
#include <cstdint>

class CDialog;

// `active` is the game view's open dialog; nothing happens unless it is the designer.
void DesignerTechnologyChanged(CDialog* active, int32_t id, int32_t a, int32_t state);
void DesignerDesignAdded(CDialog* active, int32_t number);
