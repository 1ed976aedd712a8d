// The surface sight scan passes over rows with nothing to do and remembers, per sector, the sides that saw
// everything in it. Both must leave the game exactly as the plain scan did: the same games are played twice from
// the same start, once through the scan the tick calls and once through the plain scan written out here (the
// scan as it was), with units moving, dying, going dark, periods ending and alliances changing between the scans;
// after every step the fog, every unit's marks and call-outs and the sector lists must agree.
#include "fixtures/active_fixture.h"
#include "objects/record_types.h"
#include "players/active_player_services.h"
#include "players/player.h"
#include "players/world_player.h"
#include "shell/session_tables.h"
#include "vehicles/angles.h"
#include "world/world.h"
#include "world/world_climate.h"
#include "world/world_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace sight_scan_memo_test {

int32_t LayerOf(const CGameObject& object)
{
    return (object.position.z & 0xE000) >> 13;
}

// The surface scan as it was before the rows and the sectors seen were looked at: every sector of the disc, in
// order, explored and walked.
void PlainScan(CActive& self)
{
    CWorldPlayer* part = self.GetPlayer();
    if (!part || !part->owner)
        return;
    const uint16_t side = part->sideMask, hostile = uint16_t(~part->owner->sideMask),
                   shared = part->owner->friends, enemies = part->owner->enemies;
    const int32_t eye = self.GetBaseHeight() & 0x1FFF;
    const int32_t sx = self.position.x >> kSectorShift, sy = self.position.y >> kSectorShift;
    int32_t range = self.GetSightRange();
    const int32_t t = TimeOfDay();
    const bool dark = t < 81 || t > 194;
    if (dark && range > 1)
        --range;
    if (IsWorldSightReduced(part->GetWorld(), sx, sy, 0) && range > 1)
        --range;
    int left = 0, top = 0, right = kSectorGridSize - 1, bottom = kSectorGridSize - 1;
    if (const CWorld* world = part->GetWorld(); world && world->right > world->left && world->bottom > world->top) {
        left = world->left >> 2;
        top = world->top >> 2;
        right = (world->right - 1) >> 2;
        bottom = (world->bottom - 1) >> 2;
    }
    for (int32_t j = -range; j <= range; ++j) {
        const int32_t row = sy + j;
        if (row < top || row > bottom)
            continue;
        const CircleSpan& span = CircleSpans(range, j);
        for (int32_t column = sx - 32 + span.first; column <= sx - 32 + span.last; ++column) {
            if (column < left || column > right)
                continue;
            uint16_t& unexplored = UnexploredSectorMask(0, column, row);
            const uint16_t cleared = uint16_t(unexplored & shared);
            if (cleared) {
                unexplored = uint16_t(unexplored & ~shared);
                if (cleared & WorldMapPlayerMask)
                    MarkSector(*part->owner, column, row, 0);
                self.CheckNewDetailField(column, row, 0);
            }
            if (!(SectorMaskGrid.Get(column, row) & hostile))
                continue;
            CObjectArray* list = SectorGrid.Get(column, row);
            for (int32_t i = 0; list && i < list->GetSize();) {
                CRefPersistentObject* raw = (*list)[i];
                CGameObject* entry = LiveSectorEntry(raw);
                if (!entry) {
                    RemoveSectorListEntry(*list, i);
                    continue;
                }
                CGameObject* carrier = entry->GetCarrier();
                CMapObject* seen = carrier ? carrier->AsMapObject() : nullptr;
                auto* active = dynamic_cast<CActive*>(seen);
                const bool skip =
                    !seen || seen->IsVisibleToAll(side) || seen->IsSeenBy(side) || LayerOf(*seen) != 0 ||
                    !HasLineOfSight(self.position.x, self.position.y, eye, seen->position.x, seen->position.y,
                                    seen->GetBaseHeight() & 0x1FFF) ||
                    (dark && active && active->lightMode == 2 &&
                     ApproxDistance2(seen->position.x - self.position.x, seen->position.y - self.position.y) >
                         range * 1024 / 2);
                if (skip) {
                    ++i;
                    continue;
                }
                AddRefEntry(entry);
                CWorldPlayer* seenOwner = seen->GetPlayer();
                if (!seen->IsVisibleTo(side) && seenOwner && seenOwner->owner &&
                    (seenOwner->owner->sideMask & enemies) && !IsKindOf(seen->GetClassId(), kKindBuilding) &&
                    (!dark || active))
                    self.PlayVoiceAt(4, seen->position);
                seen->AddVisibleTo(side);
                list = SectorGrid.Get(column, row);
                const bool stayed = list && i < list->GetSize() && (*list)[i] == raw;
                ReleaseEntry(entry);
                if (stayed)
                    ++i;
            }
        }
    }
}

// A small generator of our own, so that both plays draw the same steps.
struct Steps
{
    uint32_t seed;
    int32_t Next(int32_t below)
    {
        seed = seed * 1664525u + 1013904223u;
        return int32_t((seed >> 8) % uint32_t(below));
    }
};

class SightScanMemo : public ActiveTest
{
protected:
    // Plays `steps` steps of a crowded game on a 64 by 64 map from `seed`; each step's state is one line.
    std::vector<std::string> Play(uint32_t seed, int steps, bool plain)
    {
        TearDown();
        SetUp();
        GetSessionTables().tickCounter = 100 * 64; // day
        CPlayer* third = CreatePlayer(2, 1, 0, 0, 0, "Third");
        third->CoverWorld(world);
        third->AddEnemies(first->sideMask | second->sideMask);
        first->AddEnemies(third->sideMask);
        second->AddEnemies(third->sideMask);
        CWorldPlayer* parts[3] = {firstPart, secondPart, third->GetWorldPlayer(0)};
        Steps draw{seed};
        // Hills that block some lines, and three sides crowded into the middle of the map.
        for (int i = 0; i < 12; ++i)
            HeightGrid.Set(20 + draw.Next(24), 20 + draw.Next(24), uint16_t(2400 + draw.Next(2000)));
        std::vector<CTestActive*> units;
        for (int i = 0; i < 90; ++i)
            units.push_back(Place(i % 7 == 0 ? "Runner" : "Scout", parts[i % 3], 16 + draw.Next(32),
                                  16 + draw.Next(32)));
        std::vector<std::string> states;
        markedAtStart = MarkedSectorCount();
        for (int step = 0; step < steps; ++step) {
            const int what = draw.Next(100);
            CTestActive* unit = units[size_t(draw.Next(int32_t(units.size())))];
            const bool live = unit->IsInitialized() && (unit->flags & kGameObjectOnMap);
            if (what < 70) {
                // Scans, most of the time several in a row, as on a scan tick.
                for (int n = draw.Next(6); n >= 0; --n) {
                    CTestActive* scanner = units[size_t(draw.Next(int32_t(units.size())))];
                    if (!scanner->IsInitialized() || !(scanner->flags & kGameObjectOnMap))
                        continue;
                    if (plain)
                        PlainScan(*scanner);
                    else
                        scanner->UpdateByLayer();
                }
            } else if (what < 80) {
                if (live)
                    unit->MoveToCell(8 + draw.Next(48), 8 + draw.Next(48), 0, 0, 1);
            } else if (what < 84) {
                // Ended where it stands: its entries stay in the lists, dead, until a walk takes them out.
                if (live)
                    unit->Uninit();
            } else if (what < 88) {
                if (live)
                    unit->SetLightMode(1 + draw.Next(2));
            } else if (what < 92) {
                for (CTestActive* each : units)
                    if (each->IsInitialized())
                        each->UpdateVisibility(0);
            } else if (what < 95) {
                GetSessionTables().tickCounter = uint32_t(draw.Next(2) ? 100 : 10) * 64; // day or night
            } else if (what < 97) {
                // The first and third sides make peace, or war again.
                if (draw.Next(2)) {
                    first->AddAllies(third->sideMask);
                    third->AddAllies(first->sideMask);
                } else {
                    first->AddEnemies(third->sideMask);
                    third->AddEnemies(first->sideMask);
                }
            } else if (live) {
                unit->SetVisibilityMask(unit->GetPlayer() ? unit->GetPlayer()->sideMask : 0);
            }
            states.push_back(State(units));
        }
        return states;
    }

    // The fog of the three sides, every unit's marks and call-outs, and every sector list by unit number.
    std::string State(const std::vector<CTestActive*>& units) const
    {
        std::string text;
        for (int sy = 0; sy < 16; ++sy)
            for (int sx = 0; sx < 16; ++sx)
                text += std::to_string(UnexploredSectorMask(0, sx, sy)) + ",";
        text += "|marked " + std::to_string(MarkedSectorCount() - markedAtStart) + "|";
        for (CTestActive* unit : units)
            text += std::to_string(unit->visibilityMask) + "/" + std::to_string(unit->previousVisibilityMask) + "/" +
                    std::to_string(unit->voices.size()) + (unit->IsInitialized() ? "" : "x") + " ";
        for (int sy = 0; sy < 16; ++sy)
            for (int sx = 0; sx < 16; ++sx)
                if (const CObjectArray* list = SectorGrid.Get(sx, sy); list && list->GetSize()) {
                    text += "[" + std::to_string(sx) + "," + std::to_string(sy) + ":";
                    for (int32_t i = 0; i < list->GetSize(); ++i) {
                        const auto found = std::find(units.begin(), units.end(), (*list)[i]);
                        text += std::to_string(found - units.begin()) + " ";
                    }
                    text += "]";
                }
        return text;
    }

    int32_t markedAtStart = 0;
};

} // namespace sight_scan_memo_test

using sight_scan_memo_test::SightScanMemo;

TEST_F(SightScanMemo, GamesPlayTheSameAsWithThePlainScan)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        const std::vector<std::string> plain = Play(seed, 400, true);
        const std::vector<std::string> scanned = Play(seed, 400, false);
        ASSERT_EQ(plain.size(), scanned.size());
        for (size_t step = 0; step < plain.size(); ++step)
            ASSERT_EQ(plain[step], scanned[step]) << "seed " << seed << ", step " << step;
    }
}
