// What the interface panels offer: the icon-list page base of the side panel's and the list window's tabs, the
// list window with its production and construction pages, and the text and model helpers every panel and dialog
// shares.
#pragma once

#include "panels/build_tab.h"          // CBuildTab: the building types of race 3 with prices and planned counts
#include "panels/construction_tab.h"   // CConstructionTab: a construction vehicle's buildings and terrain works
#include "panels/format_text.h"        // FormatTranslatedPrintf over a checked printf formatter
#include "panels/icon_list_panel.h"    // CIconListPanel: pages of item buttons with labels, bars and scrolling
#include "panels/interface_panel.h"    // CInterfacePanel: the units page of the side panel
#include "panels/interface_settings.h" // the "animbutton." and "interface." console values, the panel options
#include "panels/list_window.h"        // CListWindow: the production or construction pages of the selection
#include "panels/model_meshes.h"       // the nine models and view record of a model button
#include "panels/panel_services.h"     // what the game view asks of the side panel and the unit list
#include "panels/panel_static_lists.h" // the panels' lists saved with the game view
#include "panels/panel_view.h"         // PanelView: what the panels ask of the game view
#include "panels/production_tab.h"     // CProductionTab: what a factory makes, its queue counts and progress
#include "panels/side_panel.h"         // the side panel window, its tab control and pages by kind
#include "panels/wrap_text.h"          // WrapText: texts broken to a pixel width
