// The buildings: the building object with its saved form, and the services the other subsystems ask of
// buildings (kind, links, passages, readiness).
#pragma once
#include "buildings/building.h"
#include "buildings/building_dock_cells.h"
#include "buildings/building_exit_cells.h"
#include "buildings/building_free_place.h"
#include "buildings/building_owner_services.h"
#include "buildings/building_passages.h"
#include "buildings/building_placement.h"
#include "buildings/building_ready.h"
#include "buildings/building_services.h"
#include "buildings/building_type_ids.h"
