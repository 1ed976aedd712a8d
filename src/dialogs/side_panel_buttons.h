// The 3D buttons of the side panel's pages and of the list window's pages while a full-screen dialog covers the
// screen: hidden when it opens, back when it closes (only those that were shown before, on every page);
// the tab tool-tips of both are made anew.
#pragma once

void SetSidePanelButtonsActive(bool active);
