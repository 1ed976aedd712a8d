/*
 * Keeps the list of a world's weather items: rain and snow clouds, storms, meteor rains and winds.
 * The Add methods bring script values into range, turn durations into end times, append an item
 * and raise the counter of its kind. Rain and snow store position and radius divided by four,
 * storms and meteor rains in full units, so code that compares an item with a map point must scale
 * by kind. Adding a cloud also refreshes the overlap state, and a shared id ties the rain and
 * storm of one rainstorm together.
 */
#include "world/weather.h"

#include "foundation/archive.h"
#include "foundation/saturate.h"
#include "objects/active.h"
#include "objects/par_database.h"
#include "platform/log.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t AtLeastOne(int32_t ticks)
{
    return ticks < 1 ? 1 : ticks;
}

// Radii of 128 and more (after rounding down to a multiple of 4) stay below the tables' reach.
int32_t CapRadius(int32_t radius)
{
    // A radius of 130 becomes 127, while 127 rounds down to 124 and stays as it is.
    return (radius & ~3) >= 128 ? 127 : radius;
}

// Positions from scripts may lie anywhere in the 32-bit range; the differences are taken in 64 bits.
int64_t Distance(int64_t dx, int64_t dy)
{
    // The squares are summed as doubles because differences of up to 32 bits would overflow 64-bit
    // integers when squared. The result is cut to a whole number, so 5.9 passes a test against
    // radius 5.
    return int64_t(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)));
}

int64_t Distance(int32_t ax, int32_t ay, int32_t bx, int32_t by)
{
    return Distance(int64_t(ax) - bx, int64_t(ay) - by);
}

// Each added cloud reruns the all-pairs overlap check; beyond this many a script could stall the tick.
constexpr int32_t kMaxClouds = 256;

// Far positions keep their meaning (off the world: nothing to paint or strike) but leave room for the drift
// and strike offsets added to them.
int32_t FarPosition(int32_t value)
{
    return std::clamp(value, -(1 << 24), 1 << 24);
}

// Turns three lengths into end times on the item's age scale: 100, 200 and 50 give holdEnd 300 and
// total 350. The additions saturate because scripts may pass lengths whose plain sum would
// overflow.
void SetDurations(WeatherItem& item, int32_t rise, int32_t hold, int32_t fall)
{
    item.rise = AtLeastOne(rise);
    item.hold = AtLeastOne(hold);
    item.fall = AtLeastOne(fall);
    item.holdEnd = SaturatingAdd(item.rise, item.hold);
    item.total = SaturatingAdd(item.holdEnd, item.fall);
}

} // namespace

// The field order is the stored layout, so a change here needs the same change in ReadItem.
void WeatherItemKind::WriteItem(CStream& stream, const Item& item)
{
    stream.WriteU8(item.kind);
    for (int32_t v : {item.id, item.x, item.y, item.radius, item.rise, item.hold, item.fall, item.strength,
                      item.strikeLevel, item.direction, item.angle, item.holdEnd, item.total})
        stream.WriteI32(v);
    stream.WriteU8(item.phase);
    for (int32_t v :
         {item.lastUpdate, item.age, item.nextUpdate, item.currentStrength, item.overlap, item.driftX, item.driftY})
        stream.WriteI32(v);
}

// The range check runs only on a stream that is still good, so an earlier error keeps its own
// state.
void WeatherItemKind::ReadItem(CStream& stream, Item& item)
{
    stream.ReadU8(item.kind);
    for (int32_t* v : {&item.id, &item.x, &item.y, &item.radius, &item.rise, &item.hold, &item.fall, &item.strength,
                       &item.strikeLevel, &item.direction, &item.angle, &item.holdEnd, &item.total})
        stream.ReadI32(*v);
    stream.ReadU8(item.phase);
    for (int32_t* v : {&item.lastUpdate, &item.age, &item.nextUpdate, &item.currentStrength, &item.overlap,
                       &item.driftX, &item.driftY})
        stream.ReadI32(*v);
    // Kinds index the weather's tables and phases its steps.
    if (stream.GetState() == kStreamOk && (item.kind > 4 || item.phase > 2))
        stream.SetState(kStreamMisuse);
}

CWeather::CWeather()
{
    FindStrikeTypes();
}

// Looks up the record sections for lightning and meteors. The low 16 bits of the linked value are
// cleared to get the section's first id, so 0x00030005 becomes 0x00030000, and the count is the
// number of records there. A missing or empty section leaves -1 and 0.
void CWeather::FindStrikeTypes()
{
    const CParDatabase& database = ParDatabase();
    auto section = [&](int link, int32_t& first, int32_t& count) {
        first = -1;
        count = 0;
        const int32_t value = database.GetSpecialValue(link);
        const CRecordClass* records = value >= 0 ? database.GetRecordClass(value) : nullptr;
        if (records && !records->records.empty()) {
            first = int32_t(uint32_t(value) & 0xFFFF0000u);
            count = int32_t(records->records.size());
        }
    };
    section(17, lightningType, lightningCount);
    section(18, meteorType, meteorCount);
}

bool CWeather::Save(CStream& stream)
{
    if (!CPersistentObject::Save(stream))
        return false;
    // The world is written as an object reference, which needs an archive; a plain stream is
    // refused.
    auto* archive = stream.AsArchive();
    if (!archive) {
        stream.SetState(kStreamMisuse);
        return false;
    }
    archive->WriteObject(world);
    if (!items.Save(stream)) {
        stream.SetState(kStreamMisuse);
        return false;
    }
    for (int32_t v :
         {nextId, rainCount, snowCount, stormCount, meteorRainCount, windCount, cloudsOverlap, repaintRequest,
          repaintCountdown, snowCoverActive, snowCountdown, windCountdown, gustX, gustY, gustCountdown, lastTimeOfDay})
        stream.WriteI32(v);
    return stream.GetState() == kStreamOk;
}

bool CWeather::Load(CStream& stream)
{
    if (!CPersistentObject::Load(stream))
        return false;
    auto* archive = stream.AsArchive();
    if (!archive) {
        stream.SetState(kStreamMisuse);
        return false;
    }
    CWorld* owner = nullptr;
    archive->ReadObjectAs<CWorld>(owner, 0x4004);
    // Without a world in the archive, the present one is kept.
    if (owner)
        world = owner;
    if (!items.Load(stream)) {
        stream.SetState(kStreamMisuse);
        return false;
    }
    // The counters come from the stream and are not recounted from the items. The order must match
    // Save.
    for (int32_t* v : {&nextId, &rainCount, &snowCount, &stormCount, &meteorRainCount, &windCount, &cloudsOverlap,
                       &repaintRequest, &repaintCountdown, &snowCoverActive, &snowCountdown, &windCountdown, &gustX,
                       &gustY, &gustCountdown, &lastTimeOfDay})
        stream.ReadI32(*v);
    // Save does not write the strike types, so they are looked up again in the current database.
    FindStrikeTypes();
    return stream.GetState() == kStreamOk;
}

void CWeather::AddCloud(uint8_t kind, int32_t x, int32_t y, int32_t radius, int32_t rise, int32_t hold, int32_t fall,
                        int32_t level, int32_t id, int32_t nextUpdate)
{
    // The refusal comes before an id is drawn, so a refused cloud uses up no number.
    if (rainCount + snowCount >= kMaxClouds) {
        plat::Log("weather: a %s cloud at (%d, %d) refused; %d clouds are the most a world carries",
                  kind == kWeatherRain ? "rain" : "snow", x, y, kMaxClouds);
        return;
    }
    // At least 4, so that the division by four below leaves a radius of 1 or more.
    radius = CapRadius(std::max(radius, 4));
    WeatherItem item;
    item.kind = kind;
    item.id = id == -1 ? nextId++ : id;
    item.x = FarPosition(x) >> 2;
    item.y = FarPosition(y) >> 2;
    item.radius = radius >> 2;
    SetDurations(item, rise, hold, fall);
    // Maps levels 1..10 to strengths 25..255; level 5 gives 127.
    item.strength = std::clamp(level, 1, 10) * 255 / 10;
    item.nextUpdate = nextUpdate;
    items.Add(item);
    ++(kind == kWeatherRain ? rainCount : snowCount);
    CheckOverlap();
}

void CWeather::AddRain(int32_t x, int32_t y, int32_t radius, int32_t rise, int32_t hold, int32_t fall, int32_t level,
                       int32_t id)
{
    AddCloud(kWeatherRain, x, y, radius, rise, hold, fall, level, id, 40);
}

void CWeather::AddSnow(int32_t x, int32_t y, int32_t radius, int32_t rise, int32_t hold, int32_t fall, int32_t level)
{
    AddCloud(kWeatherSnow, x, y, radius, rise, hold, fall, level, -1, 60);
}

void CWeather::AddStorm(int32_t x, int32_t y, int32_t radius, int32_t rise, int32_t hold, int32_t fall, int32_t level,
                        int32_t strikeLevel, int32_t id)
{
    WeatherItem item;
    item.kind = kWeatherStorm;
    item.id = id == -1 ? nextId++ : id;
    item.x = FarPosition(x);
    item.y = FarPosition(y);
    item.radius = CapRadius(std::max(radius, 1));
    SetDurations(item, rise, hold, fall);
    item.strength = std::clamp(level, 1, 10);
    item.strikeLevel = std::clamp(strikeLevel, 1, 10);
    item.nextUpdate = 20;
    items.Add(item);
    ++stormCount;
}

void CWeather::AddRainStorm(int32_t x, int32_t y, int32_t radius, int32_t rise, int32_t hold, int32_t fall,
                            int32_t rainLevel, int32_t stormLevel, int32_t strikeLevel)
{
    // One id is drawn for both halves, which lets RemoveCloud find the partner. If the cloud limit
    // refuses the rain, the storm is still added.
    const int32_t id = nextId++;
    AddRain(x, y, radius, rise, hold, fall, rainLevel, id);
    AddStorm(x, y, radius, rise, hold, fall, stormLevel, strikeLevel, id);
}

void CWeather::AddMeteorRain(int32_t x, int32_t y, int32_t radius, int32_t rise, int32_t hold, int32_t fall,
                             int32_t level, int32_t strikeLevel, int32_t direction, int32_t angle)
{
    WeatherItem item;
    item.kind = kWeatherMeteorRain;
    item.id = nextId++;
    item.x = FarPosition(x);
    item.y = FarPosition(y);
    item.radius = CapRadius(std::max(radius, 1));
    SetDurations(item, rise, hold, fall);
    item.strength = std::clamp(level, 1, 10);
    item.strikeLevel = std::clamp(strikeLevel, 1, 10);
    // -1 asks for a random value, drawn for the direction first and then for the angle; other
    // directions wrap, so 256 becomes 0. A given angle is clamped to 48..64, the range the random
    // one is drawn from.
    item.direction = direction == -1 ? (GameRandom() & 255) : (direction & 255);
    item.angle = angle == -1 ? 48 + GameRandom() % 17 : std::clamp(angle, 48, 64);
    item.nextUpdate = 20;
    items.Add(item);
    ++meteorRainCount;
}

void CWeather::AddWind(int32_t rise, int32_t hold, int32_t fall, int32_t level, int32_t direction)
{
    WeatherItem item;
    item.kind = kWeatherWind;
    item.id = nextId++;
    SetDurations(item, rise, hold, fall);
    item.strength = std::clamp(level, 1, 10);
    // Here -1 is no request for a random direction; it wraps to 255.
    item.direction = direction & 255;
    item.nextUpdate = 90;
    items.Add(item);
    ++windCount;
}

// Marks each rain or snow cloud that overlaps another one and sums this up in cloudsOverlap.
// Clouds that just touch do not count: radii 10 and 10 at distance 20 are apart. When the last
// overlap ends, a repaint is requested; while one exists, a call restarts the countdown, at 40
// with rain present and at 60 with snow alone.
void CWeather::CheckOverlap()
{
    const int32_t before = cloudsOverlap;
    int32_t any = 0;
    for (int32_t i = 0; i < items.GetSize(); ++i) {
        WeatherItem& a = items[i];
        if (a.kind > kWeatherSnow)
            continue;
        a.overlap = 0;
        for (int32_t j = 0; j < items.GetSize() && !a.overlap; ++j) {
            const WeatherItem& b = items[j];
            if (j != i && b.kind <= kWeatherSnow && Distance(a.x, a.y, b.x, b.y) < a.radius + b.radius)
                a.overlap = 1;
        }
        any |= a.overlap;
    }
    cloudsOverlap = any;
    if (before && !any)
        repaintRequest = 1;
    if (any)
        repaintCountdown = rainCount >= 1 ? 40 : 60;
}

// Ends a cloud early instead of deleting it. Among the rain, snow and storm items over the point
// it picks the one with the most time left, the first in the list on a tie, and shortens it
// together with one partner of the same id.
void CWeather::RemoveCloud(int32_t x, int32_t y)
{
    int32_t best = -1;
    int32_t bestRemaining = 0;
    for (int32_t i = 0; i < items.GetSize(); ++i) {
        const WeatherItem& item = items[i];
        bool near = false;
        if (item.kind <= kWeatherSnow)
            near = Distance(item.x, item.y, x >> 2, y >> 2) <= item.radius;
        else if (item.kind == kWeatherStorm)
            near = Distance(item.x, item.y, x, y) <= item.radius;
        if (near && (best < 0 || item.total - item.age > bestRemaining)) {
            best = i;
            bestRemaining = item.total - item.age;
        }
    }
    if (best < 0)
        return;
    // An item still rising or holding jumps to the start of its fall; one already falling loses
    // half its remaining time, so age 310 of 350 becomes 330. The next update is set one tick
    // later so that the change soon takes effect. An item past its total is left alone.
    auto hasten = [](WeatherItem& item) {
        if (item.age < item.holdEnd)
            item.age = item.holdEnd;
        else if (item.age < item.total)
            item.age += (item.total - item.age) / 2;
        else
            return;
        item.nextUpdate = item.age + 1;
    };
    hasten(items[best]);
    const int32_t id = items[best].id;
    for (int32_t i = 0; i < items.GetSize(); ++i)
        if (i != best && items[i].id == id) {
            hasten(items[i]);
            break;
        }
}

// Meteor rain and wind do not count as clouds. The border is included, and the division by four
// makes it coarse: rain at x = 400 with radius 50 is stored as 100 and 12, so on the same row it
// covers x = 451 (112) but not 452 (113).
bool CWeather::IsUnderCloud(int32_t x, int32_t y) const
{
    for (int32_t i = 0; i < items.GetSize(); ++i) {
        const WeatherItem& item = items[i];
        if (item.kind <= kWeatherSnow && Distance(item.x, item.y, x >> 2, y >> 2) <= item.radius)
            return true;
        if (item.kind == kWeatherStorm && Distance(item.x, item.y, x, y) <= item.radius)
            return true;
    }
    return false;
}
