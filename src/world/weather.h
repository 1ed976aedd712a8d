// The weather of one world: rain and snow clouds that drift with the wind and paint the sectors' cover,
// thunderstorms and meteor rains that throw strikes, and winds that sum up to the world's wind, which gusts.
// It also follows the time of day with the world's temperature. Every draw is from GameRandom, in a fixed
// order, so that all machines of a game see the same weather.
#pragma once
#include "foundation/array.h"
#include "foundation/object_base.h"

#include <cstdint>

class CWorld;

struct WeatherItem
{
    uint8_t kind = 0; // 0 rain, 1 snow, 2 thunderstorm, 3 meteor rain, 4 wind
    int32_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t radius = 0;
    int32_t rise = 0;
    int32_t hold = 0;
    int32_t fall = 0;
    int32_t strength = 0;
    int32_t strikeLevel = 0;
    int32_t direction = 0;
    int32_t angle = 0;
    int32_t holdEnd = 0;
    int32_t total = 0;
    uint8_t phase = 0;
    int32_t lastUpdate = 0;
    int32_t age = 0;
    int32_t nextUpdate = 0;
    int32_t currentStrength = 0;
    int32_t overlap = 0;
    int32_t driftX = 0;
    int32_t driftY = 0;
};

// 82 bytes an item.
struct WeatherItemKind : RecordKind<WeatherItem>
{
    static constexpr bool kHasStreamForm = true;
    static constexpr uint32_t kMinStreamSize = 82;
    static void WriteItem(CStream& stream, const Item& item);
    static void ReadItem(CStream& stream, Item& item);
};

enum : uint8_t {
    kWeatherRain = 0,
    kWeatherSnow = 1,
    kWeatherStorm = 2,
    kWeatherMeteorRain = 3,
    kWeatherWind = 4,
};

// 20 values a strike level (rows 1 to 10); a strike draws one column.
extern const uint8_t StrikeTable[11][20];

class CWeather : public CPersistentObject
{
public:
    CWeather();

    // The base's form, the world as an object reference (the stream must be an archive), the items, then the
    // sixteen counters. A failed item sets the stream's state 2.
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;

    void SetWorld(CWorld* owner) { world = owner; }
    void Tick();
    // After a load: the cover is rebuilt from nothing.
    void AfterLoad();

    // Positions in cells. An id of -1 takes a new one.
    void AddRain(int32_t x, int32_t y, int32_t radius, int32_t rise, int32_t hold, int32_t fall, int32_t level,
                 int32_t id);
    void AddSnow(int32_t x, int32_t y, int32_t radius, int32_t rise, int32_t hold, int32_t fall, int32_t level);
    void AddStorm(int32_t x, int32_t y, int32_t radius, int32_t rise, int32_t hold, int32_t fall, int32_t level,
                  int32_t strikeLevel, int32_t id);
    void AddRainStorm(int32_t x, int32_t y, int32_t radius, int32_t rise, int32_t hold, int32_t fall, int32_t rainLevel,
                      int32_t stormLevel, int32_t strikeLevel);
    // Direction and angle -1 are drawn.
    void AddMeteorRain(int32_t x, int32_t y, int32_t radius, int32_t rise, int32_t hold, int32_t fall, int32_t level,
                       int32_t strikeLevel, int32_t direction, int32_t angle);
    void AddWind(int32_t rise, int32_t hold, int32_t fall, int32_t level, int32_t direction);
    // Hastens the cloud or storm over the cell with the most time left, and the first other item of its id.
    void RemoveCloud(int32_t x, int32_t y);
    void Lightning(int32_t x, int32_t y, int32_t strength);
    void Meteor(int32_t x, int32_t y, int32_t strength);

    bool IsRaining() const { return rainCount > 0; }
    bool IsSnowing() const { return snowCount > 0; }
    bool IsUnderCloud(int32_t x, int32_t y) const;

    // The strength of an item at its age.
    static int32_t StrengthAt(const WeatherItem& item);
    // Cover painting over the disc of sectors; v at most 255 (AddCover: negative removes).
    void AddCover(int32_t sx, int32_t sy, int32_t r, int32_t v);
    void SetCover(int32_t sx, int32_t sy, int32_t r, int32_t v);
    void ApplyCloud(WeatherItem& item, bool repaint);
    void CheckOverlap();
    void Gust();
    int32_t SettleSnow();
    void LightningStep(const WeatherItem& item);
    void MeteorStep(const WeatherItem& item);
    void StrikeLightning(int32_t x, int32_t y, int32_t z, int32_t entry);
    void LaunchMeteor(int32_t sx, int32_t sy, int32_t sz, int32_t tx, int32_t ty, int32_t tz, int32_t entry);
    // Reads the lightning and meteor sections of the database again.
    void FindStrikeTypes();

    CWorld* world = nullptr;
    CArray<WeatherItemKind> items;
    int32_t nextId = 0;
    int32_t rainCount = 0, snowCount = 0, stormCount = 0, meteorRainCount = 0, windCount = 0;
    int32_t cloudsOverlap = 0;
    int32_t repaintRequest = 0;
    int32_t repaintCountdown = 0;
    int32_t snowCoverActive = 0;
    int32_t snowCountdown = 60;
    int32_t windCountdown = 90;
    int32_t gustX = 0, gustY = 0;
    int32_t gustCountdown = 20;
    int32_t lastTimeOfDay = -1;
    // Not saved: the sections of special links 17 and 18.
    int32_t lightningType = -1, lightningCount = 0;
    int32_t meteorType = -1, meteorCount = 0;

private:
    void AddCloud(uint8_t kind, int32_t x, int32_t y, int32_t radius, int32_t rise, int32_t hold, int32_t fall,
                  int32_t level, int32_t id, int32_t nextUpdate);
    void EndItem(const WeatherItem& item);
    void PaintCover(int32_t sx, int32_t sy, int32_t r, int32_t v, bool add);
};
