#include "players/player_technology.h"

#include "foundation/stream.h"
#include "objects/stream_values.h"
#include "objects/type_names.h"
#include "players/player.h"
#include "players/player_records.h"

void CPlayerTechnology::Init(CPlayer* player, int32_t playerRace)
{
    owner = player;
    race = playerRace;
}

namespace {

void MarkIfFailed(CStream& stream, bool ok)
{
    if (!ok)
        stream.SetState(kStreamMisuse);
}

} // namespace

bool CPlayerTechnology::Save(CStream& stream)
{
    WriteObjectRef(stream, owner);
    stream.WriteI32(race);
    for (CDwordArray* list : {&researched, &researchAvailable, &researchBlocked, &researchDisabled})
        list->Save(stream);
    WriteTypeIdArray(stream, buildingsAvailable);
    for (int32_t active : worldActive)
        stream.WriteI32(active);
    for (CDwordArray* group : {worldBuildings, worldBuildingsBlocked, worldBuildingsDisabled})
        for (int w = 0; w < 4; ++w)
            WriteTypeIdArray(stream, group[w]);
    for (CDwordArray& list : typeLists)
        WriteTypeIdArray(stream, list);
    stream.WriteI32(nextDesignNumber);
    for (DesignList& list : designLists) {
        stream.WriteU32(uint32_t(list.designs.size())).WriteI32(list.growBy);
        for (CUnitDesign& design : list.designs)
            design.Save(stream);
    }
    return true;
}

bool CPlayerTechnology::Load(CStream& stream)
{
    CStreamable* object = nullptr;
    ReadObjectRef(stream, object, 0x404);
    owner = dynamic_cast<CPlayer*>(object);
    stream.ReadI32(race);
    for (CDwordArray* list : {&researched, &researchAvailable, &researchBlocked, &researchDisabled})
        MarkIfFailed(stream, list->Load(stream));
    MarkIfFailed(stream, ReadTypeIdArray(stream, buildingsAvailable));
    for (int32_t& active : worldActive)
        stream.ReadI32(active);
    for (CDwordArray* group : {worldBuildings, worldBuildingsBlocked, worldBuildingsDisabled})
        for (int w = 0; w < 4; ++w)
            MarkIfFailed(stream, ReadTypeIdArray(stream, group[w]));
    for (CDwordArray& list : typeLists)
        MarkIfFailed(stream, ReadTypeIdArray(stream, list));
    stream.ReadI32(nextDesignNumber);
    for (DesignList& list : designLists) {
        list.designs.clear();
        uint32_t count = 0;
        if (!ReadListHeader(stream, count, list.growBy, 8))
            break;
        for (uint32_t i = 0; i < count && stream.GetState() == kStreamOk; ++i)
            MarkIfFailed(stream, list.designs.emplace_back().Load(stream));
    }
    return true;
}
