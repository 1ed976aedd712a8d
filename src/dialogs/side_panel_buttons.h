// The side panel's 3D buttons while a full-screen dialog covers the screen: hidden when it opens, back when it
// closes (only those that were shown before).
#pragma once

void SetSidePanelButtonsActive(bool active);
