// What the vehicles code offers: orders and their codes, move targets, byte angles and distances, the unit
// classes, and what other code asks of them.
#pragma once

#include "vehicles/angles.h"                  // byte headings and pitches, octagonal distances
#include "vehicles/builder_vehicle.h"         // CBuilderVehicle: the construction vehicle and its line work
#include "vehicles/container_carrier.h"       // CVehicle10C00101: carries containers between buildings
#include "vehicles/harvester_vehicle.h"       // CVehicle4C00101: digs resources and delivers the loads
#include "vehicles/line_plans.h"              // bridge, tunnel and wall planners and start tests
#include "vehicles/move_target.h"             // CMoveTarget: an order's or a placement's target object or point
#include "vehicles/order.h"                   // COrder: the pooled order record and its saved form
#include "vehicles/order_descriptor.h"        // the order code table, button order and shortcut rows
#include "vehicles/path_budget.h"             // the game-wide limits on route searches a tick and per 20 ticks
#include "vehicles/platoon.h"                 // CPlatoon: a group of vehicles under one platoon script
#include "vehicles/route_state.h"             // the vehicles' routes that a saved game keeps after everything else
#include "vehicles/scripted_active.h"         // CScriptedActive: the unit driven by its own script
#include "vehicles/scripted_object_queries.h" // what unit scripts ask of any object, and Distance
#include "vehicles/step_tables.h"             // directions, cell points, curves and step times of ground steps
#include "vehicles/trail_emitter_services.h"  // the emitters that trail a moving vehicle
#include "vehicles/unit_script.h"             // the unit's script as the unit sees it, and its host
#include "vehicles/vehicle.h"                 // CVehicle: the moving unit, its commands, states, steps and placing
#include "vehicles/vehicle_kind_operations.h" // what the scripts of the working vehicle kinds ask of them
#include "vehicles/vehicle_services.h"        // vehicle fields the map objects read
#include "vehicles/vehicle_work_queries.h"    // working vehicles' sites, cells, task points, loads
