// The vehicles' routes as a saved game keeps them after everything else: each vehicle's route regions and its
// path queues whole. A vehicle's own saved form has neither the regions nor, once loading has registered it,
// more than the first step of its queues; planned anew, it could take another way than in the game saved. The
// block comes last, so a save without it still loads, its vehicles planning their routes anew.
#pragma once

class CArchive;

// Writes the block for every vehicle on the map.
void WriteVehicleRoutes(CArchive& archive);
// Reads the block of a save being loaded, after the worlds were rebuilt, and gives the vehicles their routes
// back. False, the archive failed, for a block that does not hold together.
bool ReadVehicleRoutes(CArchive& archive);
