// The weather of one world: the list of rain, snow, storm, meteor-rain and wind items and its counters, in the
// form saved games keep. The items' effects (cloud cover, strikes, gusts) come with the weather code; until
// then the weather keeps and saves its items, follows the time of day with the world's temperature and
// clears the cover after a load.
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

class CWeather : public CPersistentObject
{
public:
    // The base's form, the world as an object reference (the stream must be an archive), the items, then the
    // sixteen counters. A failed item sets the stream's state 2.
    bool Load(CStream& stream) override;
    bool Save(CStream& stream) override;

    void SetWorld(CWorld* owner) { world = owner; }
    void Tick();
    // After a load: the cover is rebuilt from nothing.
    void AfterLoad();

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
};
