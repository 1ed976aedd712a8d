// The world's weather operations: what scripts, the console and buildings call to make weather, and what
// sight, movement, the renderer and the sound read of it.
#include "world/terrain_file.h"
#include "world/world.h"

namespace {

// Above this a sector's cover counts as heavy.
constexpr uint8_t kHeavyCover = 203;

} // namespace

void CWorld::Rain(int32_t x, int32_t y, int32_t radius, int32_t rise, int32_t hold, int32_t fall, int32_t level)
{
    weather.AddRain(x, y, radius, rise, hold, fall, level, -1);
}

void CWorld::Snow(int32_t x, int32_t y, int32_t radius, int32_t rise, int32_t hold, int32_t fall, int32_t level)
{
    weather.AddSnow(x, y, radius, rise, hold, fall, level);
}

void CWorld::AddStorm(int32_t x, int32_t y, int32_t radius, int32_t rise, int32_t hold, int32_t fall, int32_t level,
                      int32_t strikeLevel)
{
    weather.AddStorm(x, y, radius, rise, hold, fall, level, strikeLevel, -1);
}

void CWorld::Storm(int32_t x, int32_t y, int32_t radius, int32_t rise, int32_t hold, int32_t fall, int32_t rainLevel,
                   int32_t stormLevel, int32_t strikeLevel)
{
    weather.AddRainStorm(x, y, radius, rise, hold, fall, rainLevel, stormLevel, strikeLevel);
}

void CWorld::MeteorRain(int32_t x, int32_t y, int32_t radius, int32_t rise, int32_t hold, int32_t fall, int32_t level,
                        int32_t strikeLevel, int32_t direction, int32_t angle)
{
    weather.AddMeteorRain(x, y, radius, rise, hold, fall, level, strikeLevel, direction, angle);
}

void CWorld::Wind(int32_t rise, int32_t hold, int32_t fall, int32_t level, int32_t direction)
{
    weather.AddWind(rise, hold, fall, level, direction);
}

void CWorld::RemoveCloud(int32_t x, int32_t y)
{
    weather.RemoveCloud(x, y);
}

void CWorld::Lightning(int32_t x, int32_t y, int32_t strength)
{
    weather.Lightning(x, y, strength);
}

void CWorld::Meteor(int32_t x, int32_t y, int32_t strength)
{
    weather.Meteor(x, y, strength);
}

bool CWorld::HasWeather() const
{
    return weather.rainCount > 0 || weather.snowCount > 0 || weather.stormCount > 0;
}

bool CWorld::IsSightReduced(int32_t sx, int32_t sy, int32_t layer) const
{
    return weather.IsSnowing() && layer == 0 && SectorByteGrid.Get(sx, sy) > kHeavyCover;
}

bool CWorld::IsRainingHeavily(int32_t x, int32_t y, int32_t layer) const
{
    // An arithmetic shift, so a cell left of the map reads the outside sector, not sector 0.
    return weather.IsRaining() && layer == 0 && SectorByteGrid.Get(x >> 2, y >> 2) > kHeavyCover;
}

bool IsClimate0()
{
    return TerrainClimate() == 0;
}

bool IsClimate1To3()
{
    const uint8_t climate = TerrainClimate();
    return climate >= 1 && climate <= 3;
}

bool IsClimate5To7()
{
    const uint8_t climate = TerrainClimate();
    return climate >= 5 && climate <= 7;
}

bool IsNotClimate7()
{
    return TerrainClimate() != 7;
}
