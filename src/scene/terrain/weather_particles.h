// Rain and snow: while the current world rains or snows, every visible cell carries up to 15 falling particles
// in world space, as many as the cloud over its sector allows. A camera keeps its cells' particles while they
// stay visible; cells that come into view take over the records of cells that left it.
#pragma once
#include "foundation/array.h"

#include <cstdint>

constexpr int32_t kWeatherParticles = 40; // a record's room
constexpr int32_t kWeatherParticlesUsed = 15;
constexpr uint16_t kWeatherCellUnused = 0xFFFF;

struct WeatherCell
{
    float particles[kWeatherParticles][3]; // x, y in cells, z in cells of height
    uint16_t x, y;                         // kWeatherCellUnused when the record serves no cell
    int32_t count;
    uint32_t stamp; // the update that last placed the record
};

struct WeatherCache
{
    CArray<PlainKind<WeatherCell>> cells;
    // Cell of the visible rectangle -> record; two, so that the previous rectangle's map is at hand while the
    // next is made.
    CArray<PlainKind<uint32_t>> maps[2];
    int32_t current = 0;
    const uint32_t* Map() const { return maps[current].GetData(); }
    int32_t minX = -1, maxX = -1, minY = -1, maxY = -1;
    uint32_t stamp = 0;
};

// One for each of the three cameras.
extern WeatherCache WeatherCaches[3];

// Brings the current camera's cache to the visible rectangle.
void UpdateWeatherCells();
void DrawRain();
void DrawSnow();
// Empties the three caches and frees their records.
void ReleaseWeatherCaches();
// The current camera's cache.
WeatherCache& CurrentWeatherCache();
