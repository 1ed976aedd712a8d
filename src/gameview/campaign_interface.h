// What campaigns and their scripts ask of the interface's views: which world a view shows and on which layer.
// Without the interface object (tools and tests that run a session alone) the panes only remember what they
// were told (interface_session.cpp).
#pragma once
#include <cstdint>

class CWorld;

// Makes view pane `view` (-1 the active one) show the world when its index is available ("AI.AvailableWorlds"),
// switching the local side's part when the view is the current one: 1, else 0.
int32_t ShowWorldInView(CWorld* world, int32_t view, int32_t flag);
// The view shows the surface (flag 1) or the tunnels (flag 0).
void SetViewLayer(int32_t surfaceFlag, int32_t view);
// 0 surface, 1 tunnels; -1 for a view outside -1..2.
int32_t GetViewLayer(int32_t view);
