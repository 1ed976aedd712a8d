#include "world/weather.h"

#include "foundation/archive.h"
#include "shell/session_services.h"
#include "world/world.h"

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

bool CWeather::Save(CStream& stream)
{
    if (!CPersistentObject::Save(stream))
        return false;
    auto* archive = dynamic_cast<CArchive*>(&stream);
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
    auto* archive = dynamic_cast<CArchive*>(&stream);
    if (!archive) {
        stream.SetState(kStreamMisuse);
        return false;
    }
    CWorld* owner = nullptr;
    archive->ReadObjectAs<CWorld>(owner, 0x4004);
    if (owner)
        world = owner;
    if (!items.Load(stream)) {
        stream.SetState(kStreamMisuse);
        return false;
    }
    for (int32_t* v : {&nextId, &rainCount, &snowCount, &stormCount, &meteorRainCount, &windCount, &cloudsOverlap,
                       &repaintRequest, &repaintCountdown, &snowCoverActive, &snowCountdown, &windCountdown, &gustX,
                       &gustY, &gustCountdown, &lastTimeOfDay})
        stream.ReadI32(*v);
    return stream.GetState() == kStreamOk;
}

void CWeather::Tick()
{
    if (!world)
        return;
    // The temperature follows the time of day in steps of four.
    int32_t timeOfDay = int32_t((GetSessionTables().tickCounter >> 6) & 255);
    if (((timeOfDay ^ lastTimeOfDay) & ~3) != 0) {
        lastTimeOfDay = timeOfDay;
        int32_t t = world->ClimateTemperature();
        if (t != world->temperature)
            world->SetTemperature(t);
    }
}

void CWeather::AfterLoad()
{
    if (world)
        world->ClearCover();
}
