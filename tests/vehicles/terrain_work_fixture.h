// A session with a construction vehicle type "Digger" (tunnel looks from 16, 10 ticks a converted cell,
// levelling factor 64, 20 ticks a trench cell, 12 ticks a tunnel cell, bridges of the "Deck" kind: seven
// shapes costing 5 each) on the 64 by 64 world of the active suites, and a driver that runs the terrain and
// bridge work of a vehicle piece by piece as the work cycle does, standing the vehicle on its work cell.
#pragma once
#include "fixtures/active_fixture.h"
#include "vehicles/builder_vehicle.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TerrainWorkTest : public ActiveTest
{
protected:
    std::string ExtraTypes() const override;
    void SetUp() override;
    void TearDown() override;

    // A builder of the first side on a cell and layer (not placed on the map).
    CBuilderVehicle* Builder(int32_t x, int32_t y, int32_t layer = 0);
    // Heights of every grid point from a function of (x, y); liquid at `liquid` (0 none) on points below it.
    void ShapeGround(const std::function<int32_t(int32_t, int32_t)>& height, int32_t liquid = 0);
    // Derives the cells of the whole world from its grids.
    void Derive();
    // Runs the vehicle's work until no piece remains: per piece the check, the start (paying the wait for
    // money) and the work steps, then the next piece. Answers the pieces done. The vehicle is moved to its
    // work cell before each piece.
    int32_t RunWork(CBuilderVehicle& builder, int32_t maxPieces = 100);
    // Runs one piece's cycle; the work step is left after `stopAfter` steps when that is not negative.
    // Answers the last start result (0 failed, 2 started), or -1 when the check failed.
    int32_t RunPiece(CBuilderVehicle& builder, int32_t stopAfter = -1);
    void StandOnWorkCell(CBuilderVehicle& builder);

    // The grids a construction changes over a rectangle (right and bottom exclusive), as text: per point its
    // height, standing heights, cell kind, layer bit, join bits, surface code and tunnel byte.
    static std::string GridText(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // The bridge pieces on the row or column of cells, as text: per piece its cell, shape, facing, deck and
    // end code.
    static std::string PieceText(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

    std::vector<CBuilderVehicle*> builders;
};
