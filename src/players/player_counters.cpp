/*
 * Writes and reads the record in one fixed order: the 71 counters, the name, seven more words,
 * then the banner GUID. Nothing in the stream marks the fields, so Save and Load must change
 * together.
 */
#include "players/player_counters.h"

#include "foundation/object_base.h"
#include "foundation/stream.h"

bool CPlayerCounters::Save(CStream& stream) const
{
    for (int32_t word : words)
        stream.WriteI32(word);
    WriteString(stream, playerName);
    for (int32_t word :
         {playerKind, playerIsLocal, playerSideMask, playerIndex, playerRace, playerColourIndex, moneyLeft})
        stream.WriteI32(word);
    WriteGuid(stream, bannerGuid);
    return stream.GetState() == kStreamOk;
}

bool CPlayerCounters::Load(CStream& stream)
{
    for (int32_t& word : words)
        stream.ReadI32(word);
    ReadString(stream, playerName);
    for (int32_t* word :
         {&playerKind, &playerIsLocal, &playerSideMask, &playerIndex, &playerRace, &playerColourIndex, &moneyLeft})
        stream.ReadI32(*word);
    ReadGuid(stream, bannerGuid);
    // False can leave the record partly overwritten.
    return stream.GetState() == kStreamOk;
}
