// Alliance masks, the side orders that change them, and the fog of war the sides share.
#include "ai/ai_player.h"
#include "foundation/stream.h"
#include "objects/map_object.h"
#include "players/player.h"
#include "players/player_notifications.h"
#include "shell/game_step.h"
#include "shell/session_services.h"
#include "world/world.h"
#include "world/world_grids.h"
#include "world/world_map_area.h"
#include "world/world_map_services.h"

#include <algorithm>

#include <cstring>

namespace {

// Type codes passed in from here: 0 an alliance is made, 1 neutrality is declared, 2 enmity is
// declared, 3 an offer waits for an answer, 4 an offer is turned down. Without a notifications
// object the message is dropped.
void ShowMessage(int32_t from, int32_t to, int32_t type)
{
    if (CPlayerNotifications* notifications = GetPlayerNotifications())
        notifications->ShowAllianceMessage(from, to, type);
}

// Closes the gap by shifting, so the remaining requests keep their order. Removing the first match
// is enough because SetAllianceRequest never queues a side twice.
void RemoveFromQueue(CDwordArray& queue, uint32_t value)
{
    for (int32_t i = 0; i < queue.GetSize(); ++i) {
        if (queue[i] != value)
            continue;
        for (int32_t j = i; j + 1 < queue.GetSize(); ++j)
            queue[j] = queue[j + 1];
        queue.SetSize(queue.GetSize() - 1);
        return;
    }
}

// Any declaration also withdraws an offer that `from` still has open with `to`, on both sides'
// records.
void Declare(int32_t from, int32_t to, bool enemy)
{
    CPlayer* a = FindPlayer(from);
    CPlayer* b = FindPlayer(to);
    if (!a || !b)
        return;
    a->allianceOffers = uint16_t(a->allianceOffers & ~(1u << to));
    CPlayer::SetAllianceRequest(b, from, false);
    if (to != from) {
        // Leaving an alliance is mutual: an allied `to` changes its stance as well, while
        // otherwise only `from` changes. The test must come before the calls on `a` below, which
        // clear the ally bit it reads.
        if ((a->allies & (1u << to)) != 0) {
            if (enemy)
                b->AddEnemies(a->sideMask);
            else
                b->AddNeutrals(a->sideMask);
        }
        if (enemy)
            a->AddEnemies(uint16_t(1u << to));
        else
            a->AddNeutrals(uint16_t(1u << to));
    }
    ShowMessage(from, to, enemy ? 2 : 1);
}

void Ally(CPlayer* a, CPlayer* b, int32_t from, int32_t to)
{
    if (to != from) {
        b->AddAllies(a->sideMask);
        a->AddAllies(uint16_t(1u << to));
    }
    RequestFullUpdate();
}

} // namespace

// `friends` and `nonFriends` are derived from `allies`, so each change of `allies` must end here.
// With sideMask 0x0004 and allies 0x0001, friends becomes 0x0005 and nonFriends 0xFFFA; the parts
// hold their own copy of friends.
void CPlayer::CopyFriendsToParts()
{
    friends = uint16_t(allies | sideMask);
    nonFriends = uint16_t(~friends);
    for (CWorldPlayer* part : worldPlayers)
        if (part)
            part->friends = friends;
}

// A bit set in one of the three stance masks is cleared in the other two. The change is one-sided,
// so callers that want a mutual alliance call it on both players. A mask that contains the own
// side is refused whole.
void CPlayer::AddAllies(uint16_t mask)
{
    if (mask & sideMask)
        return;
    allies |= mask;
    neutrals = uint16_t(neutrals & ~mask);
    enemies = uint16_t(enemies & ~mask);
    CopyFriendsToParts();
}

void CPlayer::AddNeutrals(uint16_t mask)
{
    if (mask & sideMask)
        return;
    neutrals |= mask;
    allies = uint16_t(allies & ~mask);
    enemies = uint16_t(enemies & ~mask);
    CopyFriendsToParts();
}

void CPlayer::AddEnemies(uint16_t mask)
{
    if (mask & sideMask)
        return;
    enemies |= mask;
    allies = uint16_t(allies & ~mask);
    neutrals = uint16_t(neutrals & ~mask);
    CopyFriendsToParts();
}

void CPlayer::DeclareEnemy(int32_t from, int32_t to)
{
    Declare(from, to, true);
}

void CPlayer::DeclareNeutral(int32_t from, int32_t to)
{
    Declare(from, to, false);
}

// A side whose kind is not 2 gets the offer recorded and answers later through AnswerAlliance. For
// kind 2 its analysis decides at once, and without an analysis the offer is turned down.
void CPlayer::OfferAlliance(int32_t from, int32_t to)
{
    CPlayer* a = FindPlayer(from);
    CPlayer* b = FindPlayer(to);
    if (!a || !b)
        return;
    if (b->kind != 2) {
        a->allianceOffers = uint16_t(a->allianceOffers | (1u << to));
        SetAllianceRequest(b, from, true);
        ShowMessage(from, to, 3);
        return;
    }
    if (b->analysis && b->analysis->AcceptsAlliance(from)) {
        Ally(a, b, from, to);
        ShowMessage(from, to, 0);
    } else {
        ShowMessage(from, to, 4);
    }
}

// `from` is the side that made the offer and `to` the side that answers.
void CPlayer::AnswerAlliance(int32_t from, int32_t to, int32_t accept)
{
    CPlayer* a = FindPlayer(from);
    CPlayer* b = FindPlayer(to);
    if (!a || !b)
        return;
    // Both records must agree that the offer stands, and they are read before the next two
    // statements clear them. An acceptance without a standing offer makes no alliance.
    bool offered = (a->allianceOffers & (1u << to)) != 0 && (b->allianceRequests & (1u << from)) != 0;
    a->allianceOffers = uint16_t(a->allianceOffers & ~(1u << to));
    SetAllianceRequest(b, from, false);
    if (accept && offered) {
        Ally(a, b, from, to);
        ShowMessage(from, to, 0);
    } else if (!accept) {
        ShowMessage(from, to, 4);
    }
}

// Keeps the request bit and the queue in step: the bit says whether a side asks, the queue in
// which order the sides asked.
void CPlayer::SetAllianceRequest(CPlayer* player, int32_t from, bool on)
{
    if (!player || from < 0 || from >= 16)
        return;
    if (on) {
        player->allianceRequests = uint16_t(player->allianceRequests | (1u << from));
        // A repeated offer keeps its old place in the queue.
        for (uint32_t queued : player->requestQueue)
            if (queued == uint32_t(from))
                return;
        player->requestQueue.Add(uint32_t(from));
    } else {
        player->allianceRequests = uint16_t(player->allianceRequests & ~(1u << from));
        RemoveFromQueue(player->requestQueue, uint32_t(from));
    }
}

// The request that has waited longest, or -1 when there is none.
int32_t CPlayer::GetFirstAllianceRequest() const
{
    return requestQueue.IsEmpty() ? -1 : int32_t(requestQueue[0]);
}

// A set bit means the sector is covered for that side. The result is a reference into the shared
// grid, so assigning to it changes the fog at once. Row comes before column here, but not in the
// grid's own call.
uint16_t& SectorFogMask(int32_t layer, int32_t row, int32_t column)
{
    // The world's sector cover grid is the one fog table: sight, placement and the minimap read it too.
    return SectorCoverGrid.At(layer, column, row);
}

// Sets only this side's bit, on both layers, and redraws nothing.
void CPlayer::CoverWorld(const CWorld* covered)
{
    if (!covered)
        return;
    for (int layer = 0; layer < 2; ++layer)
        for (int row = std::max(covered->top / 4, 0); row < covered->bottom / 4 && row < 64; ++row)
            for (int column = std::max(covered->left / 4, 0); column < covered->right / 4 && column < 64; ++column)
                SectorFogMask(layer, row, column) |= sideMask;
}

// Clears the bits of all friends, not just the own side, on one layer. Right and bottom are
// exclusive: a bottom of 10 gives 9 / 4 = 2 as the last row.
void CPlayer::UncoverWorld(const CWorld* uncovered, int32_t layer)
{
    if (!uncovered || (layer != 0 && layer != 1))
        return;
    const uint16_t shown = GetFogViewMask();
    for (int row = std::max(uncovered->top / 4, 0); row <= (uncovered->bottom - 1) / 4 && row < 64; ++row)
        for (int column = std::max(uncovered->left / 4, 0); column <= (uncovered->right - 1) / 4 && column < 64;
             ++column) {
            uint16_t& mask = SectorFogMask(layer, row, column);
            // Only bits that are really set count, so sectors already open to the friends cost no
            // redraw.
            const uint16_t cleared = uint16_t(mask & friends);
            if (!cleared)
                continue;
            mask = uint16_t(mask & ~friends);
            if (cleared & shown)
                RedrawSector(column, row, layer);
        }
}

void CPlayer::RedrawSector(int32_t column, int32_t row, int32_t layer)
{
    if (column < 0 || column >= 64 || row < 0 || row >= 64)
        return;
    for (int y = row * 4; y < row * 4 + 4; ++y)
        for (int x = column * 4; x < column * 4 + 4; ++x)
            WorldMapUpdateArea(layer == 0 ? 15 : 3, x, y, layer);
    ForEachInSector(column, row, [](CGameObject* object) {
        if (auto* mapObject = dynamic_cast<CMapObject*>(object))
            mapObject->UpdateVisibility(1);
        return true;
    });
}

// Makes the alliance mutual with each side in the mask that exists, without messages and without
// touching open offers.
void CPlayer::ShareWith(uint16_t mask)
{
    if (mask & sideMask)
        return;
    for (int i = 0; i < 16; ++i)
        if (mask & (1u << i))
            if (CPlayer* other = FindPlayer(i))
                other->AddAllies(sideMask);
    AddAllies(mask);
    RequestFullUpdate();
}

void CPlayer::SaveFogBits(CStream& stream) const
{
    // One bit per sector on two layers: 8192 bits in 256 words. Layer 1, row 2, column 3 is index
    // 4096 + 128 + 3 = 4227, which is bit 3 of word 132.
    uint32_t words[256] = {};
    for (int i = 0; i < 2 * 64 * 64; ++i)
        if (SectorFogMask(i / 4096, i / 64 % 64, i % 64) & sideMask)
            words[i / 32] |= 1u << (i % 32);
    for (uint32_t word : words)
        stream.WriteU32(word);
}

void CPlayer::LoadFogBits(CStream& stream)
{
    uint32_t words[256] = {};
    // Everything is read before the grid is touched, so a failed read leaves the fog as it was.
    for (uint32_t& word : words)
        stream.ReadU32(word);
    if (stream.GetState() != kStreamOk)
        return;
    for (int i = 0; i < 2 * 64 * 64; ++i) {
        uint16_t& mask = SectorFogMask(i / 4096, i / 64 % 64, i % 64);
        // The grid is shared, so the bit is set or cleared singly and the other sides' fog
        // survives the load.
        if (words[i / 32] & (1u << (i % 32)))
            mask |= sideMask;
        else
            mask = uint16_t(mask & ~sideMask);
    }
}
