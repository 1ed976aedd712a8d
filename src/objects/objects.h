// What the game object model offers: the parameter database of every game type, unit designs, the root of all
// game objects and the ways objects are created and named in saved games.
#pragma once

#include "objects/game_object.h"     // CGameObject: the root of every game object
#include "objects/object_creation.h" // objects from types, designs and class ids
#include "objects/par_database.h"    // CParDatabase: types by name and id
#include "objects/par_source.h"      // the text source our tools compile into a database
#include "objects/record_field.h"    // CRecordField: one type record
#include "objects/record_types.h"    // the record types and class layouts of database records
#include "objects/tech_record.h"     // CTechRecord: one research
#include "objects/type_names.h"      // type names, player references and positions in saves
#include "objects/unit_design.h"     // CUnitDesign: chassis, equipment, shield generator and script
