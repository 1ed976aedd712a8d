// The weather's tick: clouds painting the cover, storms and meteor rains throwing strikes, winds and gusts,
// settling snow and the temperature following the time of day.
#include "foundation/math_tables.h"
#include "foundation/saturate.h"
#include "objectclasses/missile_launch.h"
#include "objectclasses/point_collision.h"
#include "objects/active.h"
#include "objects/map_cells.h"
#include "objects/map_object.h"
#include "objects/record_types.h"
#include "shell/session_services.h"
#include "vehicles/angles.h"
#include "world/weather.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>

// The drawn value times (entries in the section - 1) / 10 picks the strike's entry: 0 gives the
// first, 10 the last, and with six entries a 5 gives 5 * 5 / 10 = 2. The strike level indexes the
// rows directly, so it must stay within 0 to 10.
const uint8_t StrikeTable[11][20] = {
    {},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 3, 3},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 3, 3, 4, 4},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 3, 3, 4, 5},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 3, 3, 4, 5, 6},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 6, 7},
    {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 4, 5, 6, 7, 8},
    {0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 4, 5, 6, 7, 8, 9},
    {0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 6, 7, 8, 9, 10},
};

namespace {

// Whichever surface is higher at the cell; the mask keeps the low 13 bits of the liquid word, so
// the bits above them cannot pass as height.
int32_t GroundOrLiquid(int32_t x, int32_t y)
{
    return std::max(int32_t(HeightGrid.Get(x, y)), int32_t(LiquidGrid.Get(x, y) & 0x1FFF));
}

// Nearest integer, halves to even, of a single-precision product.
int32_t Nearest(float value)
{
    return int32_t(std::lrintf(value));
}

// A cell is 256 position units wide, so cell 3 has its centre at 896.
int32_t CellCentre(int32_t cell)
{
    return cell * 256 + 128;
}

// Each coordinate is cut to 16 bits without a check: callers keep them within 0 to 65535, or they
// wrap.
CPoint3 Point(int32_t x, int32_t y, int32_t z)
{
    return CPoint3{uint16_t(x), uint16_t(y), uint16_t(z)};
}

} // namespace

// Relies on the phase that Tick set and does not work it out from the age. With strength 8, rise
// 100, fall 100 and total 300, age 25 gives 8 * 25 / 100 = 2 on the way up, and age 275 gives 25 *
// 8 / 100 = 2 on the way down.
int32_t CWeather::StrengthAt(const WeatherItem& item)
{
    // Durations run to the end of the 32-bit range: the products are taken in 64 bits.
    const int64_t a = item.age;
    switch (item.phase) {
    case 0:
        return a <= item.rise ? int32_t(item.strength * a / item.rise) : item.strength;
    case 1:
        return item.strength;
    default:
        return int32_t((item.total - a) * item.strength / item.fall);
    }
}

// Coordinates and radius are in sectors of four by four cells, and the parts of the disc outside
// the world are skipped. With add the value joins what is there, otherwise it replaces it.
void CWeather::PaintCover(int32_t sx, int32_t sy, int32_t r, int32_t v, bool add)
{
    if (!world || r < 0)
        return;
    v = std::min(v, 255);
    const int32_t left = world->left >> 2, top = world->top >> 2;
    const int32_t right = (world->right - 1) >> 2, bottom = (world->bottom - 1) >> 2;
    for (int32_t j = -r; j <= r; ++j) {
        const int32_t row = sy + j;
        if (row < top || row > bottom)
            continue;
        // The span's ends are stored 32 too high, hence the subtraction.
        const CircleSpan& span = CircleSpans(r, j);
        for (int32_t dx = span.first - 32; dx <= span.last - 32; ++dx) {
            const int32_t column = sx + dx;
            if (column < left || column > right)
                continue;
            const int32_t ax = std::abs(dx), ay = std::abs(j);
            // Distance without a root: the longer leg plus half the shorter. The two outer rings
            // are weaker: with r 3 and v 100, distance 1 gets 100, distance 2 gets 75 and distance
            // 3 gets 50.
            const int32_t d = std::max(ax, ay) + std::min(ax, ay) / 2;
            const int32_t value = d < r - 1 ? v : d == r - 1 ? v * 75 / 100 : v * 50 / 100;
            // Division truncates towards zero, so adding -v takes away exactly what adding v put
            // there, unless the clamp cut in: 200 + 100 is kept as 255, and removing 100 leaves
            // 155. That is why overlapping clouds are repainted from a cleared grid.
            const int32_t result = add ? SectorByteGrid.Get(column, row) + value : value;
            SectorByteGrid.Set(column, row, uint8_t(std::clamp(result, 0, 255)));
        }
    }
}

void CWeather::AddCover(int32_t sx, int32_t sy, int32_t r, int32_t v)
{
    PaintCover(sx, sy, r, v, true);
}

void CWeather::SetCover(int32_t sx, int32_t sy, int32_t r, int32_t v)
{
    PaintCover(sx, sy, r, v, false);
}

// Drifts a cloud by the wind since its last update and brings its painted disc up to date. Its
// position and radius are in sectors, while storms and meteor rains keep theirs in cells. With
// repaint the caller must have cleared the cover first, since the disc is then added and nothing
// old is removed.
void CWeather::ApplyCloud(WeatherItem& item, bool repaint)
{
    const int32_t m = item.age - item.lastUpdate;
    item.driftX += world->wind[0] * m / 4;
    item.driftY += world->wind[1] * m / 4;
    const int32_t oldX = item.x, oldY = item.y;
    bool moved = false;
    auto drift = [&](int32_t& position, int32_t& amount) {
        // 1024 units of drift make one sector. A wind of 10 adds 100 in 40 ticks, so the eleventh
        // such update reaches 1100, moves the cloud by 1 and keeps 76. The shift rounds down: -100
        // steps back by 1 and leaves 924.
        const int32_t step = amount >> 10;
        if (step == 0)
            return;
        position += step;
        amount += amount > 0 ? -1024 : 1024;
        moved = true;
    };
    drift(item.x, item.driftX);
    drift(item.y, item.driftY);
    if (moved && !repaint && item.currentStrength > 0)
        AddCover(oldX, oldY, item.radius, -item.currentStrength);
    // The old disc has to go before this point, because it was painted with the old
    // currentStrength. Replacing the cover, as SetCover does, would wipe out a neighbour's share,
    // so overlapping clouds go through the repaint branch.
    const int32_t s = StrengthAt(item);
    if (repaint)
        AddCover(item.x, item.y, item.radius, s);
    else if (moved || s != item.currentStrength)
        SetCover(item.x, item.y, item.radius, s);
    item.currentStrength = s;
}

// Takes the item by reference after it has left the array, so the caller passes a copy.
void CWeather::EndItem(const WeatherItem& item)
{
    switch (item.kind) {
    case kWeatherRain:
    case kWeatherSnow:
        AddCover(item.x, item.y, item.radius, -item.currentStrength);
        --(item.kind == kWeatherRain ? rainCount : snowCount);
        // With the last cloud gone nothing should be covered; clearing the grid also removes
        // remainders that the clamping in PaintCover can leave.
        if (rainCount <= 0 && snowCount <= 0)
            world->ClearCover();
        break;
    case kWeatherStorm:
        --stormCount;
        break;
    case kWeatherMeteorRain:
        --meteorRainCount;
        break;
    default:
        --windCount;
        break;
    }
}

// Runs the items first, then sums up the wind, settles snow, gusts and checks the temperature. The
// order fixes the sequence of GameRandom draws, so moving a step or adding a draw makes the
// machines of a game diverge.
void CWeather::Tick()
{
    if (!world)
        return;
    const bool repaintMode = cloudsOverlap || repaintRequest;
    bool repaintTick = false;
    // The countdown is tested before it is lowered, so a value of 40 fires on the 41st tick after
    // it was set. The grid is cleared here, ahead of the loop, and the clouds then add themselves
    // to it.
    if (repaintMode && repaintCountdown-- <= 0) {
        repaintRequest = 0;
        repaintTick = true;
        repaintCountdown = rainCount >= 1 ? 40 : 60;
        world->ClearCover();
    }
    bool windTick = false;
    int32_t sumX = 0, sumY = 0;
    // All winds act on the same tick, so their sum is complete when it is taken below. The old
    // wind is zeroed first: when the last wind item ends on such a tick, the air is left still.
    if (windCount > 0 && windCountdown-- <= 0) {
        windTick = true;
        windCountdown = 90;
        std::fill(std::begin(world->wind), std::end(world->wind), 0);
    }

    for (int32_t i = 0; i < items.GetSize();) {
        WeatherItem& item = items[i];
        item.age = SaturatingAdd(item.age, 1);
        bool acts;
        if (item.kind <= kWeatherSnow && repaintMode)
            acts = repaintTick;
        else if (item.kind == kWeatherWind)
            acts = windTick;
        else
            acts = item.age == item.nextUpdate;
        if (!acts) {
            ++i;
            continue;
        }
        // Must be set before StrengthAt, which reads it.
        item.phase = uint8_t(item.age < item.rise ? 0 : item.age < item.holdEnd ? 1 : 2);
        // Tested only when the item acts, so an item can outlast its total by part of an interval.
        // The index stays where it is after a removal, because the next item has moved into this
        // place.
        if (item.age >= item.total) {
            const WeatherItem ended = item;
            for (int32_t j = i; j + 1 < items.GetSize(); ++j)
                items[j] = items[j + 1];
            items.SetSize(items.GetSize() - 1);
            EndItem(ended);
            CheckOverlap();
            continue;
        }
        int32_t interval = 0;
        switch (item.kind) {
        case kWeatherRain:
        case kWeatherSnow:
            ApplyCloud(item, repaintTick);
            interval = item.kind == kWeatherRain ? 40 : 60;
            break;
        case kWeatherStorm:
        case kWeatherMeteorRain: {
            const int32_t s = StrengthAt(item);
            item.currentStrength = s;
            // No strike at zero strength, and the divisions by it below are avoided; the item
            // looks again in 20 ticks.
            if (s == 0) {
                interval = 20;
                break;
            }
            int32_t n;
            if (item.kind == kWeatherStorm) {
                LightningStep(item);
                n = 400 / (item.radius * s);
            } else {
                MeteorStep(item);
                n = 500 / (item.radius * s);
            }
            // Larger and stronger storms strike more often. Radius 10 and strength 5 give n = 400
            // / 50 = 8, so the next strike follows in 4 to 11 ticks.
            interval = n < 2 ? 1 : GameRandom() % n + n / 2;
            break;
        }
        default: {
            const int32_t s = StrengthAt(item);
            item.currentStrength = s;
            // A full turn is 256 steps. The sine is subtracted because y grows downwards on the
            // map.
            sumX += int32_t(CosTable[size_t(item.direction & 255)] * float(s));
            sumY -= int32_t(SinTable[size_t(item.direction & 255)] * float(s));
            interval = 90;
            break;
        }
        }
        item.lastUpdate = item.age;
        item.nextUpdate = SaturatingAdd(item.age, interval);
        ++i;
    }

    if (windTick) {
        // The products are taken in double so that large sums cannot overflow.
        const int32_t length = int32_t(std::sqrt(double(sumX) * sumX + double(sumY) * sumY));
        if (length >= 1) {
            // The sum keeps its direction and is scaled to one and a half times its length, at
            // most 15: a sum of (6, -8) has length 10 and gives the wind (9, -12). Places 0 to 2
            // hold the steady wind and its speed, 3 to 5 the gusting one, which starts equal to
            // it.
            const int32_t m = std::min(length * 15 / 10, 15);
            world->wind[0] = world->wind[3] = m * sumX / length;
            world->wind[1] = world->wind[4] = m * sumY / length;
            world->wind[2] = world->wind[5] = m;
        }
    }
    if (snowCountdown-- <= 0) {
        snowCountdown = 60;
        // Goes on after the last snow cloud has ended, until SettleSnow finds nothing left to
        // melt.
        if (snowCount > 0 || snowCoverActive)
            snowCoverActive = SettleSnow();
    }
    if (gustCountdown-- <= 0) {
        gustCountdown = 20;
        Gust();
    }
    // The temperature follows the time of day in steps of four.
    const int32_t timeOfDay = int32_t((GetSessionTables().tickCounter >> 6) & 255);
    // The time moves on every 64 ticks, so this passes every 256. The initial -1 differs in the
    // high bits from any time of day, so the first tick passes too.
    if (((timeOfDay ^ lastTimeOfDay) & ~3) != 0) {
        lastTimeOfDay = timeOfDay;
        const int32_t t = world->ClimateTemperature();
        // Setting the temperature visits the world's objects, so an unchanged value is not sent
        // out.
        if (t != world->temperature)
            world->SetTemperature(t);
    }
}

// Storms, meteor rains and winds paint nothing and are passed over. The clouds are added, so that
// overlapping ones sum up.
void CWeather::AfterLoad()
{
    if (!world)
        return;
    world->ClearCover();
    for (int32_t i = 0; i < items.GetSize(); ++i)
        if (items[i].kind <= kWeatherSnow)
            ApplyCloud(items[i], true);
}

// A random walk of -1, 0 or 1 on each axis, held within 4 either way and laid over the steady
// wind. The two draws come before the world test, so a weather without a world uses up the same
// random numbers.
void CWeather::Gust()
{
    const int32_t dx = GameRandom() % 3 - 1;
    const int32_t dy = GameRandom() % 3 - 1;
    gustX = std::clamp(gustX + dx, -4, 4);
    gustY = std::clamp(gustY + dy, -4, 4);
    if (!world)
        return;
    world->wind[3] = world->wind[0] + gustX;
    world->wind[4] = world->wind[1] + gustY;
    world->wind[5] =
        int32_t(std::sqrt(double(world->wind[3]) * world->wind[3] + double(world->wind[4]) * world->wind[4]));
}

// Answers 1 while there is snow to build up or melt, which keeps the passes going.
int32_t CWeather::SettleSnow()
{
    int32_t result = 0;
    for (int32_t sy = world->top >> 2; sy <= (world->bottom - 1) >> 2; ++sy)
        for (int32_t sx = world->left >> 2; sx <= (world->right - 1) >> 2; ++sx) {
            const int32_t cover = SectorByteGrid.Get(sx, sy);
            // Cover below 50 counts as bare, and 255 adds 5 a pass.
            const int32_t c = cover / 50;
            ForEachInSector(sx, sy, [&](CGameObject* entry) {
                CMapObject* object = entry->AsMapObject();
                if (!object || IsKindOf(object->GetClassId(), 0x401) || object->holder || object->GetLayer() != 0)
                    return true;
                if (c == 0) {
                    // Melting takes 3 a pass and drops a rest below 4 at once: 10 goes to 7, 4, 1
                    // and 0.
                    if (object->snow < 4) {
                        object->snow = 0;
                    } else {
                        object->snow = uint8_t(object->snow - 3);
                        result = 1;
                    }
                } else {
                    // Snow grows up to the cover but is never lowered to it: with cover 120, 119
                    // becomes 120 and 150 stays 150.
                    object->snow = uint8_t(std::min(object->snow + c, std::max(cover, int32_t(object->snow))));
                    result = 1;
                }
                return true;
            });
        }
    return result;
}

// Picks a random point in the storm's disc and strikes the highest cell near it. The distance is
// drawn evenly, so strikes gather towards the centre. A point off the world gives no strike.
void CWeather::LightningStep(const WeatherItem& item)
{
    const int32_t r = GameRandom() % (item.radius + 1);
    const size_t angle = size_t(GameRandom() & 255);
    const int32_t x = item.x + Nearest(CosTable[angle] * float(r));
    const int32_t y = item.y - Nearest(SinTable[angle] * float(r));
    if (!world->Contains(x, y))
        return;
    // One time in three the search reaches 4 to 6 cells, otherwise 6 to 8; both branches make two
    // draws.
    const int32_t k = GameRandom() % 3 == 0 ? 4 + GameRandom() % 3 : 6 + GameRandom() % 3;
    int32_t bestX = x, bestY = y, bestZ = -1;
    for (int32_t cy = std::max(y - k, world->top); cy <= std::min(y + k, world->bottom - 1); ++cy)
        for (int32_t cx = std::max(x - k, world->left); cx <= std::min(x + k, world->right - 1); ++cx) {
            const int32_t z = GetCellImpactHeight(cx, cy, 0);
            // The first of equally high cells wins, in row order. Starting from -1 lets a cell of
            // height 0 be chosen.
            if (z > bestZ) {
                bestX = cx;
                bestY = cy;
                bestZ = z;
            }
        }
    // With an empty section this comes to 0 or -1, and StrikeLightning turns both away.
    const int32_t entry = (lightningCount - 1) * StrikeTable[item.strikeLevel][GameRandom() % 20] / 10;
    StrikeLightning(CellCentre(bestX), CellCentre(bestY), bestZ, entry);
}

// Aims at a random cell in the disc and sets the start so that the meteor comes in slanting. The
// draws are kept in separate statements, so their order is fixed.
void CWeather::MeteorStep(const WeatherItem& item)
{
    const int32_t r = GameRandom() % (item.radius + 1);
    const size_t angle = size_t(GameRandom() & 255);
    const int32_t x = item.x + Nearest(CosTable[angle] * float(r));
    const int32_t y = item.y - Nearest(SinTable[angle] * float(r));
    if (!world->Contains(x, y))
        return;
    const int32_t g = GroundOrLiquid(x, y);
    const int32_t d1 = GameRandom();
    const int32_t d2 = GameRandom();
    const int32_t q = item.angle + (d2 & 3) - 4;
    // The distance back along the heading for a fall of 4096 at that slope: q 32 is 45 degrees and
    // gives 4096, or 16 cells. At 0 and 128 the tangent is zero, so the meteor drops straight down
    // instead of dividing by it.
    const int32_t h = q == 0 || q == 128 ? 0 : Nearest(4096.0f / TanTable[size_t(q & 255)]);
    const size_t heading = size_t((item.direction + (d1 & 7) - 4) & 255);
    const int32_t tx = CellCentre(x), ty = CellCentre(y);
    const int32_t sx =
        std::clamp(tx + Nearest(CosTable[heading] * float(h)), world->left * 256, world->right * 256 - 256);
    const int32_t sy =
        std::clamp(ty - Nearest(SinTable[heading] * float(h)), world->top * 256, world->bottom * 256 - 256);
    const int32_t entry = (meteorCount - 1) * StrikeTable[item.strikeLevel][GameRandom() % 20] / 10;
    LaunchMeteor(sx, sy, std::min(g + 4096, 7936), tx, ty, g, entry);
}

// Takes positions in units, not cells. An entry outside the section launches nothing, which also
// covers a section that was not found.
void CWeather::StrikeLightning(int32_t x, int32_t y, int32_t z, int32_t entry)
{
    if (entry < 0 || entry >= lightningCount)
        return;
    MissileLaunch launch;
    CMapObject* found = nullptr;
    CMapObject* object = GetFirstObjectInCell(x >> 8, y >> 8, 0, found);
    // A shielded object is struck 128 higher, so z must be raised before the launch position is
    // built from it.
    if (object && object->GetShield() != 0) {
        z += 128;
        launch.hitsShield = 1;
    }
    launch.typeId = lightningType + entry;
    launch.visibilityMask = 0xFFFF;
    launch.launchValue = 16;
    launch.position = Point(x, y, z);
    launch.orientation[1] = 64;
    launch.target = object;
    // With no object in the cell the bolt is aimed at its own starting point.
    if (object)
        object->GetPointPositionA(0, launch.targetPoint);
    else
        launch.targetPoint = launch.position;
    LaunchMissile(launch);
    // The cell query counted the object for us; the missile takes its own reference when it keeps it.
    ReleaseRef(found);
}

// Entries follow one another from meteorType, so the index is simply added to it.
void CWeather::LaunchMeteor(int32_t sx, int32_t sy, int32_t sz, int32_t tx, int32_t ty, int32_t tz, int32_t entry)
{
    if (entry < 0 || entry >= meteorCount)
        return;
    MissileLaunch launch;
    launch.typeId = meteorType + entry;
    launch.visibilityMask = 0xFFFF;
    launch.launchValue = ApproxDistance3(tx - sx, ty - sy, tz - sz);
    launch.position = Point(sx, sy, sz);
    launch.targetPoint = Point(tx, ty, tz);
    LaunchMissile(launch);
}

// Draws nothing at random: the strength picks the entry directly, so with five entries a strength
// of 5 gives 4 * 5 / 10 = 2.
void CWeather::Lightning(int32_t x, int32_t y, int32_t strength)
{
    // Script and console positions: off the world there is no cell to read.
    if (!world || !world->Contains(x, y))
        return;
    strength = std::clamp(strength, 0, 10);
    StrikeLightning(CellCentre(x), CellCentre(y), GetCellImpactHeight(x, y, 0), (lightningCount - 1) * strength / 10);
}

// Start and target share x and y, so this meteor falls straight down, unlike those of MeteorStep.
void CWeather::Meteor(int32_t x, int32_t y, int32_t strength)
{
    if (!world || !world->Contains(x, y))
        return;
    strength = std::clamp(strength, 0, 10);
    const int32_t g = GroundOrLiquid(x, y);
    LaunchMeteor(CellCentre(x), CellCentre(y), std::min(g + 4096, 7936), CellCentre(x), CellCentre(y), g,
                 (meteorCount - 1) * strength / 10);
}
