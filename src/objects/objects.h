// What the game object model offers: the parameter database of every game type, unit designs, the root of all
// game objects and the ways objects are created and named in saved games, the objects that stand on the map with
// their footprints and cell queries, object-list lines, the command list and cell lines.
#pragma once

#include "objects/active.h"          // CActive: owned objects with damage, sight, the tick, orders and searches
#include "objects/cell_lines.h"      // TraceLine, TraceGridLine: the cells a straight line crosses
#include "objects/command_list.h"    // CCommandList: the merged commands of the selected objects
#include "objects/footprint.h"       // footprint words, grown footprints and their bounds
#include "objects/game_object.h"     // CGameObject: the root of every game object
#include "objects/map_cells.h"       // occupancy, cell heights and the cell queries
#include "objects/map_object.h"      // CMapObject: objects on the map, their sectors, footprints and ground
#include "objects/mode_table.h"      // CModeTable: what a click on each target does for the selected objects
#include "objects/object_creation.h" // objects from types, designs and class ids
#include "objects/object_id_table.h" // the objects-by-id table of network games
#include "objects/object_lines.h"    // object-list lines of three generations
#include "objects/par_database.h"    // CParDatabase: types by name and id
#include "objects/par_source.h"      // the text source our tools compile into a database
#include "objects/record_field.h"    // CRecordField: one type record
#include "objects/record_types.h"    // the record types and class layouts of database records
#include "objects/tech_record.h"     // CTechRecord: one research
#include "objects/type_names.h"      // type names, player references and positions in saves
#include "objects/unit_design.h"     // CUnitDesign: chassis, equipment, shield generator and script

// What the simulation asks of the interface, which the game view answers.
#include "objects/interface_services.h" // the part the view shows, its cells and selection, the profile's name
