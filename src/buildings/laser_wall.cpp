// Laser wall towers: two link slots a tower, a beam between two linked towers while the link is on, the
// line of cells between them that a beam strikes and walls off, and the tower's routine that breaks a link
// whose line has become obstructed.
#include "buildings/building.h"
#include "buildings/building_world_clip.h"

#include "objectclasses/link_1100401.h"
#include "objects/cell_lines.h"
#include "objects/map_cells.h"
#include "objects/object_creation.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "players/object_list.h"
#include "players/world_player.h"
#include "scene/mesh.h"
#include "vehicles/vehicle.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// Measured in position units, 256 to a cell, so the reach is five cells in a straight line. A
// tower 4 cells across and 2 down measures 1024 + 512 / 2 = 1280 and is still accepted, because
// only a greater distance fails.
constexpr int32_t kMaxLinkDistance = 1280;
constexpr int kBeamTypeWord = 80;
constexpr int kSceneryBarrierWord = 21;
constexpr uint32_t kKindScenery = 0x201;
constexpr uint32_t kKindPlainScenery = 0x20201;
constexpr uint32_t kKindVehicleClass = 0xC00101;

// Reads 0 when the object has no type record, so its callers then see no flag bits.
int32_t LaserWallWord(const CGameObject& object, int n)
{
    return object.GetTypeRecord() ? object.GetTypeRecord()->Word(n) : 0;
}

// Takes null and gives null for it. No reference is added: the result is the same object, and
// whoever holds the reference on the argument still has to release it.
CBuilding* AsTower(CGameObject* object)
{
    auto* building = dynamic_cast<CBuilding*>(object);
    return building && building->buildingType == kLaserWallTower ? building : nullptr;
}

// A cell is 256 position units wide, so x = 1300 lies in cell 5.
int32_t CellX(const CGameObject& object)
{
    return object.position.x >> 8;
}
int32_t CellY(const CGameObject& object)
{
    return object.position.y >> 8;
}
// A layer is 8192 units of height: z = 8191 is still layer 0 and z = 8192 is layer 1.
int32_t Layer(const CGameObject& object)
{
    return object.position.z >> 13;
}

bool OnMap(const CGameObject* object)
{
    return object && (object->flags & kGameObjectInPlay);
}

// Half the shorter difference added to the longer: the octagonal distance the towers' reach is measured in.
int32_t TowerDistance(const CGameObject& a, const CGameObject& b)
{
    const int32_t dx = std::abs(int32_t(a.position.x) - int32_t(b.position.x));
    const int32_t dy = std::abs(int32_t(a.position.y) - int32_t(b.position.y));
    return dx < dy ? dy + dx / 2 : dx + dy / 2;
}

// The test runs one way: it asks whether the owner of self counts the other building's side among
// its friends, not the reverse. Anything that is not a building, or either side without an owner,
// is not friendly.
bool Friendly(const CBuilding& self, const CGameObject* other)
{
    const auto* building = dynamic_cast<const CBuilding*>(other);
    return building && building->player && self.player && (building->player->sideMask & self.player->friends) != 0;
}

// The cells of the line between two towers, both ends included. It is always traced from the tower whose
// packed position is the smaller, so that both towers see the same cells.
void TraceLinkLine(const CGameObject& a, const CGameObject& b, CPoint3Array& cells)
{
    // The row goes in the upper 16 bits, so the smaller value is the tower with the smaller y, and
    // on the same row the one with the smaller x. Cells (10, 5) and (3, 7) pack to 0x5000A and
    // 0x70003, and the trace starts at (10, 5) whichever tower asks.
    const int32_t packedA = (CellY(a) << 16) | CellX(a);
    const int32_t packedB = (CellY(b) << 16) | CellX(b);
    const CGameObject& from = packedA <= packedB ? a : b;
    const CGameObject& to = packedA <= packedB ? b : a;
    TraceGridLine(cells, PackCell(CellX(from), CellY(from)), Layer(from), PackCell(CellX(to), CellY(to)));
}

// The null test keeps an empty slot from matching a null argument, so -1 covers both "no object"
// and "not linked".
int32_t SlotOf(const CBuilding& tower, const CGameObject* other)
{
    for (int32_t i = 0; i < 2; ++i)
        if (other && tower.linkObjects[i] == other)
            return i;
    return -1;
}

// Prefers slot 0 and gives -1 when both are taken.
int32_t FreeSlot(const CBuilding& tower)
{
    return !tower.linkObjects[0] ? 0 : !tower.linkObjects[1] ? 1 : -1;
}

// Setting a slot also resets its state to 0 but leaves linkCells alone. A link that is on
// therefore has to go through SwitchLink before its slots are emptied, or its beams would stay up.
void SetSlot(CBuilding& tower, int32_t slot, CGameObject* other)
{
    // The new object gains its reference before the old one loses its own, so storing the object a
    // slot already holds cannot destroy it in between.
    if (other)
        other->AddRef();
    ReleaseRef(std::exchange(tower.linkObjects[slot], other));
    tower.linkStates[slot] = 0;
}

// Scenery that stops a beam: its type says it is high or solid enough.
bool SceneryBlocks(CGameObject& object)
{
    if (!IsKindOf(object.GetClassId(), kKindScenery))
        return false;
    // Either of the bits in 6 blocks for every kind of scenery. Bit 0x80 blocks too, except for
    // the exact class kKindPlainScenery: a word of 0x80 stops the beam on another scenery class
    // and lets it through on that one.
    const int32_t bits = LaserWallWord(object, kSceneryBarrierWord);
    return (bits & 6) || ((bits & 0x80) && object.GetClassId() != kKindPlainScenery);
}

// A building other than a carried one or a friendly tower, or blocking scenery.
bool BlocksLine(const CBuilding& self, CGameObject& object)
{
    // Buildings are decided here and never reach the scenery test. Among laser wall towers only
    // those not friendly to self block.
    if (auto* building = dynamic_cast<CBuilding*>(&object)) {
        if (building->buildingType == kCarriedBuilding)
            return false;
        return !(building->buildingType == kLaserWallTower && Friendly(self, building));
    }
    return SceneryBlocks(object);
}

// The vehicle of the 3 by 3 block around a cell that is moving into it; counted, or none.
CGameObject* FindVehicleEntering(int32_t x, int32_t y, int32_t layer)
{
    // The search goes row by row and stops at the first match. The vehicle comes back with the
    // reference the lookup gave, so the caller must release it; vehicles that do not match are
    // released on the way.
    for (int32_t cy = y - 1; cy <= y + 1; ++cy)
        for (int32_t cx = x - 1; cx <= x + 1; ++cx) {
            CMapObject* object = nullptr;
            GetVehicleAtCell(cx, cy, layer, object);
            auto* vehicle = dynamic_cast<CVehicle*>(object);
            if (vehicle && IsKindOf(vehicle->GetClassId(), kKindVehicleClass) && vehicle->IsOnCell(x, y, layer))
                return vehicle;
            ReleaseRef(object);
        }
    return nullptr;
}

void ClearBit(int32_t x, int32_t y, int bit)
{
    // ClearLinkCells also clears bits in cells beside the line, which can lie beyond the grid's
    // edge; those are ignored here.
    if (CCellWordGrid::Contains(x, y))
        CellGrid.At(x, y) &= ~(1u << bit);
}

// Takes the beam objects of a slot down.
void RemoveBeams(CBuilding& tower, int32_t slot)
{
    // The array is detached from the slot before the beams are let go, so code reached from LetGo
    // that looks at the slot finds it already empty. A slot without beams has a null array, which
    // the loop condition allows for.
    CObjectArray* beams = std::exchange(tower.linkCells[slot], nullptr);
    for (int32_t i = 0; beams && i < beams->GetSize(); ++i)
        if (auto* beam = dynamic_cast<CLink1100401*>((*beams)[i]); beam && IsLive(beam))
            beam->LetGo();
    FreeOptional(beams);
}

// Does nothing for a tower without an owner or a world, since the update goes through them.
void RefreshLineArea(CBuilding& tower, const CGameObject& other)
{
    CWorld* world = tower.player ? tower.player->GetWorld() : nullptr;
    if (!world)
        return;
    const WorldClip clip(tower);
    // One cell of margin is kept on each side, because a link also alters bits in the cells next
    // to its line.
    int32_t x0 = std::min(CellX(tower), CellX(other)) - 1, x1 = std::max(CellX(tower), CellX(other)) + 1;
    int32_t y0 = std::min(CellY(tower), CellY(other)) - 1, y1 = std::max(CellY(tower), CellY(other)) + 1;
    // The bounds are inclusive, so a difference of 4 makes the area at least five cells wide. Two
    // towers in column 10 give 9 to 11, which is widened to 9 to 13.
    if (x1 - x0 < 4)
        x1 = x0 + 4;
    if (y1 - y0 < 4)
        y1 = y0 + 4;
    // Clipping comes after the widening, so the area never runs past the clip rectangle, though
    // near an edge it may end up narrower than five cells. The rectangle's right and bottom are
    // exclusive, hence the - 1.
    x0 = std::max(x0, clip.left), y0 = std::max(y0, clip.top);
    x1 = std::min(x1, clip.right - 1), y1 = std::min(y1, clip.bottom - 1);
    world->UpdateArea(x0, y0, x1, y1, Layer(tower));
}

} // namespace

// Returns 1 only when both towers have recorded each other. A failure leaves both as they were. A
// nonzero force skips the distance test and nothing else.
int32_t CBuilding::Link(CBuilding* tower, int32_t force)
{
    if (!OnMap(this) || !OnMap(tower))
        return 0;
    if (!force && TowerDistance(*this, *tower) > kMaxLinkDistance)
        return 0;
    if (IsLinkLineObstructed(tower))
        return 0;
    const int32_t theirs = FreeSlot(*tower);
    if (theirs < 0)
        return 0;
    SetSlot(*tower, theirs, this);
    const int32_t mine = FreeSlot(*this);
    // This tower has no room, so the slot just filled on the other one is emptied again; otherwise
    // that tower would hold a link this one knows nothing of.
    if (mine < 0) {
        SetSlot(*tower, theirs, nullptr);
        return 0;
    }
    SetSlot(*this, mine, tower);
    // The pair stays linked but off when either tower is inactive; SetLinksOn can switch it on
    // later.
    if (active && tower->active)
        SwitchLink(tower, 1, 0);
    return 1;
}

// Breaks an existing link or tries to make a new one. The conditions for a new link are tested
// only in that second case, so a link can always be taken off again.
void CBuilding::ToggleLink(CBuilding* tower)
{
    if (!tower)
        return;
    if (SlotOf(*this, tower) >= 0) {
        Unlink(tower);
        return;
    }
    // Both towers are held across the call, so neither can vanish while their slots change.
    AddRef();
    tower->AddRef();
    // The distance is tested here already, which is why Link is called with force set.
    if (FreeSlot(*this) >= 0 && FreeSlot(*tower) >= 0 && TowerDistance(*this, *tower) <= kMaxLinkDistance &&
        !IsLinkLineOnDockCell(tower))
        Link(tower, 1);
    tower->Release();
    Release();
}

void CBuilding::Unlink(CBuilding* tower)
{
    if (!tower)
        return;
    // The two slots may hold the last references on the towers, so both get one of their own until
    // the work is done.
    AddRef();
    tower->AddRef();
    if (const int32_t slot = SlotOf(*this, tower); slot >= 0) {
        // SwitchLink finds the link through both towers' slots, so the beam must be switched off
        // before either slot is emptied.
        if (linkStates[slot])
            SwitchLink(tower, 0, 0);
        SetSlot(*this, slot, nullptr);
    }
    // The other side is looked up separately, so its slot is emptied even if this tower had none
    // for it.
    if (const int32_t theirs = SlotOf(*tower, this); theirs >= 0)
        SetSlot(*tower, theirs, nullptr);
    tower->Release();
    Release();
}

void CBuilding::DropLinks()
{
    AddRef();
    for (int32_t slot = 0; slot < 2; ++slot) {
        CBuilding* tower = dynamic_cast<CBuilding*>(linkObjects[slot]);
        if (!tower)
            continue;
        // The tower is still needed after this slot gives up its reference. As in Unlink,
        // switching off comes before both slots are emptied.
        tower->AddRef();
        if (linkStates[slot])
            SwitchLink(tower, 0, 0);
        if (const int32_t theirs = SlotOf(*tower, this); theirs >= 0)
            SetSlot(*tower, theirs, nullptr);
        SetSlot(*this, slot, nullptr);
        tower->Release();
    }
    Release();
}

void CBuilding::UndoLinks()
{
    DropLinks();
}

// Calls SwitchLink only where the state really changes, so a link already on does not get a second
// beam. Switching on needs the partner to be active; switching off does not. Whether this tower is
// active is left to the caller.
void CBuilding::SetLinksOn(int32_t on)
{
    for (int32_t slot = 0; slot < 2; ++slot) {
        CBuilding* tower = dynamic_cast<CBuilding*>(linkObjects[slot]);
        if (!tower)
            continue;
        if (on && tower->active && !linkStates[slot])
            SwitchLink(tower, 1, 0);
        else if (!on && linkStates[slot])
            SwitchLink(tower, 0, 0);
    }
}

void CBuilding::SwitchLink(CBuilding* tower, int32_t on, int32_t statesOnly)
{
    const int32_t mine = SlotOf(*this, tower);
    const int32_t theirs = tower ? SlotOf(*tower, this) : -1;
    // Both towers must hold each other. A one-sided or null partner changes nothing.
    if (mine < 0 || theirs < 0)
        return;
    AddRef();
    tower->AddRef();
    // Both ends always carry the same state. With statesOnly set the work ends here: no line is
    // traced, and no beam is made or removed.
    linkStates[mine] = uint32_t(on);
    tower->linkStates[theirs] = uint32_t(on);
    if (!statesOnly) {
        CPoint3Array cells;
        TraceLinkLine(*this, *tower, cells);
        const int32_t layer = Layer(*this);
        // Two cells or fewer means the towers touch, so there is nothing between them to fill and
        // no beam is made.
        if (on == 1 && cells.GetSize() > 2) {
            bool blocked = false, occupied = false;
            // The first and last cells hold the towers themselves and are skipped. The walk ends
            // at the first blocking object.
            for (int32_t i = 1; i + 1 < cells.GetSize() && !blocked; ++i) {
                const int32_t x = cells[i].x, y = cells[i].y;
                CMapObject* object = nullptr;
                GetFirstObjectInCell(x, y, layer, object);
                // With nothing found on the tower's own layer, a structure marked on layer 0 still
                // counts against the beam.
                if (!object && CellOccupancy(CellGrid.Get(x, y), 0) == kOccupancyStructure)
                    GetObjectAtCell(x, y, 0, object);
                if (object) {
                    if (BlocksLine(*this, *object))
                        blocked = true;
                    else
                        occupied = true;
                    object->Release();
                } else if (CellOccupancy(CellGrid.Get(x, y), layer) == 1) {
                    // The cell is marked as occupied but holds no object, so the neighbouring
                    // cells are searched for a vehicle on its way in.
                    if (CGameObject* vehicle = FindVehicleEntering(x, y, layer)) {
                        occupied = true;
                        vehicle->Release();
                    }
                }
            }
            if (!blocked) {
                // Something that does not block stands in the line. The bit for this slot together
                // with state 14 makes LaserWallTowerRoutine strike the line on its following runs;
                // slot 1 sets bit 2.
                if (occupied) {
                    linkMode = uint8_t(linkMode | (1 << mine));
                    workState = 14;
                }
                // The type of the beam comes from the tower's own type record. The reference that
                // creation gave is dropped after Link, so from then on the beam lives by the
                // references others hold.
                if (CGameObject* made = CreateObjectOfType(LaserWallWord(*this, kBeamTypeWord), nullptr, false)) {
                    if (auto* beam = dynamic_cast<CLink1100401*>(made))
                        beam->Link(this, tower, 0);
                    made->Release();
                }
            }
        } else if (!on) {
            // Only this slot's bit goes: a linkMode of 3 with slot 0 switched off becomes 2, and
            // slot 1 goes on striking.
            linkMode = uint8_t(linkMode & ~(1 << mine));
            if (!linkMode)
                workState = 0;
            tower->linkMode = uint8_t(tower->linkMode & ~(1 << theirs));
            // The other tower's state is reset only if it was 14, so any other work it is doing is
            // left alone.
            if (!tower->linkMode && tower->workState == 14)
                tower->workState = 0;
            // The beams stand with the tower that made them; either side may switch the link off.
            RemoveBeams(*this, mine);
            RemoveBeams(*tower, theirs);
        }
        // Runs last, after the beam has been made or removed, so that the update works from the
        // new state.
        RefreshLineArea(*this, *tower);
    }
    tower->Release();
    Release();
}

// Only structures count here, so a vehicle in the line neither prevents a link nor breaks one. A
// null tower gives 0.
int32_t CBuilding::IsLinkLineObstructed(CBuilding* tower)
{
    if (!tower)
        return 0;
    CPoint3Array cells;
    TraceLinkLine(*this, *tower, cells);
    for (int32_t i = 1; i + 1 < cells.GetSize(); ++i) {
        const int32_t x = cells[i].x, y = cells[i].y;
        if (CellOccupancy(CellGrid.Get(x, y), 0) != kOccupancyStructure)
            continue;
        CMapObject* object = nullptr;
        GetObjectAtCell(x, y, 0, object);
        if (!object)
            continue;
        // The scenery answer is replaced when the object turns out to be a building. Carried
        // buildings and friendly towers let the line pass.
        bool obstructs = SceneryBlocks(*object);
        if (auto* building = dynamic_cast<CBuilding*>(object))
            obstructs = building->buildingType != kCarriedBuilding &&
                        !(building->buildingType == kLaserWallTower && Friendly(*this, building));
        object->Release();
        if (obstructs)
            return 1;
    }
    return 0;
}

// Tests only the cells between the towers; the cells they stand on do not count.
int32_t CBuilding::IsLinkLineOnDockCell(CBuilding* tower)
{
    if (!tower)
        return 0;
    CPoint3Array cells;
    TraceLinkLine(*this, *tower, cells);
    const WorldClip clip(*this);
    const int32_t rect[4] = {clip.left, clip.top, clip.right, clip.bottom};
    for (int32_t i = 1; i + 1 < cells.GetSize(); ++i)
        if (IsDockCellOfBuilding(cells[i].x, cells[i].y, Layer(*this), rect))
            return 1;
    return 0;
}

// Returns 1 if anything was in the line, whatever the hit did to it, and 0 if the line was empty
// or the link is off. The routine uses the 0 to end striking for that slot.
int32_t CBuilding::StrikeLinkLine(int32_t slot)
{
    if (slot < 0 || slot > 1)
        return 0;
    CBuilding* tower = dynamic_cast<CBuilding*>(linkObjects[slot]);
    if (!tower || !linkStates[slot])
        return 0;
    CPoint3Array cells;
    TraceLinkLine(*this, *tower, cells);
    const int32_t layer = Layer(*this);
    int32_t struck = 0;
    auto strike = [&](CGameObject& object) {
        // A nonzero result from the hit makes the tower clear the cell bits of its links, which
        // also requests a new obstruction check.
        if (OnMap(&object))
            if (auto* target = dynamic_cast<CMapObject*>(&object); target && target->HitByLaserWall(1))
                ClearLinkCells();
        struck = 1;
    };
    for (int32_t i = 1; i + 1 < cells.GetSize(); ++i) {
        const int32_t x = cells[i].x, y = cells[i].y;
        CMapObject* object = nullptr;
        GetFirstObjectInCell(x, y, layer, object);
        if (object) {
            // Only friendly towers are spared. Friendly vehicles and other buildings in the line
            // are struck like anything else.
            if (!(AsTower(object) && Friendly(*this, object)))
                strike(*object);
            object->Release();
        } else if (CellOccupancy(CellGrid.Get(x, y), layer) == 1) {
            if (CGameObject* vehicle = FindVehicleEntering(x, y, layer)) {
                strike(*vehicle);
                vehicle->Release();
            }
        }
    }
    return struck;
}

void CBuilding::ClearLinkCells()
{
    // Requests a single check: on its next run the tower routine resets this and tests both links
    // for obstruction.
    linkCounter = 1;
    for (int32_t slot = 0; slot < 2; ++slot) {
        CBuilding* tower = dynamic_cast<CBuilding*>(linkObjects[slot]);
        // Links that are off, and links whose beam objects are not filed with this tower, keep
        // their bits.
        if (!tower || !linkStates[slot] || !linkCells[slot] || linkCells[slot]->GetSize() == 0)
            continue;
        CPoint3Array cells;
        TraceLinkLine(*this, *tower, cells);
        const int32_t layer = Layer(*this);
        // The four bits of a layer start at 2 * w, which is 4 * layer + 4: bits 4 to 7 on layer 0
        // and 8 to 11 on layer 1.
        const int w = 2 * layer + 2;
        for (int32_t i = 1; i + 1 < cells.GetSize(); ++i) {
            const int32_t x = cells[i].x, y = cells[i].y;
            for (int bit = 2 * w; bit <= 2 * w + 3; ++bit)
                ClearBit(x, y, bit);
            // Besides the cell's own four bits, one bit goes in each of four neighbours to the
            // right and below. On layer 0 the right neighbour loses bit 5, the one below 4, the
            // one below left 7 and the one below right 6.
            ClearBit(x + 1, y, 2 * w + 1);
            ClearBit(x, y + 1, 2 * w);
            ClearBit(x - 1, y + 1, 2 * w + 3);
            ClearBit(x + 1, y + 1, 2 * w + 2);
        }
        // A diagonal step crosses the corner of the cell up and to the left of the crossing point.
        for (int32_t i = 0; i + 1 < cells.GetSize(); ++i) {
            const int32_t dx = int32_t(cells[i + 1].x) - cells[i].x, dy = int32_t(cells[i + 1].y) - cells[i].y;
            if (dx == 0 || dy == 0)
                continue;
            // The step from (4, 4) to (5, 3) gives cell (4, 3). Its dx and dy differ in sign, so
            // bit 7 is cleared on layer 0; a step with equal signs clears bit 6.
            const int32_t cx = std::min<int32_t>(cells[i].x, cells[i + 1].x);
            const int32_t cy = std::min<int32_t>(cells[i].y, cells[i + 1].y);
            ClearBit(cx, cy, 4 * layer + ((dx > 0) == (dy > 0) ? 6 : 7));
        }
    }
}

void CBuilding::LinkTowersAt(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The tower is returned with the reference the lookup gave, so each use below ends with a
    // Release. This tower itself, unfriendly towers and other objects are released here and give
    // null.
    auto towerAt = [&](int32_t x, int32_t y) -> CBuilding* {
        CMapObject* object = nullptr;
        GetObjectAtCell(x, y, 0, object);
        CBuilding* tower = AsTower(object);
        if (!tower || tower == this || !Friendly(*this, tower)) {
            ReleaseRef(object);
            return nullptr;
        }
        return tower;
    };
    // An x of -1 means no point was given. The first point can only add a link: a tower already
    // linked stays so.
    if (x1 != -1)
        if (CBuilding* tower = towerAt(x1, y1)) {
            if (SlotOf(*this, tower) < 0)
                ToggleLink(tower);
            tower->Release();
        }
    if (x2 != -1)
        if (CBuilding* tower = towerAt(x2, y2)) {
            // The second point toggles instead, so a tower that is already linked loses its link
            // here.
            ToggleLink(tower);
            tower->Release();
        }
}

// The x and y of the point are cells, not position units. The answer is inverted: 0 when the cell
// lies on the line, 1 when it does not.
int32_t CBuilding::IsCellOffLineTo(const CPoint3& point, int32_t x, int32_t y)
{
    CPoint3Array cells;
    const int32_t packedA = (CellY(*this) << 16) | CellX(*this);
    const int32_t packedB = (int32_t(point.y) << 16) | point.x;
    const int32_t a = PackCell(CellX(*this), CellY(*this)), b = PackCell(point.x, point.y);
    // Uses the same ordering as TraceLinkLine, so the answer agrees with the line a real link to
    // that point would take.
    if (packedA <= packedB)
        TraceGridLine(cells, a, Layer(*this), b);
    else
        TraceGridLine(cells, b, Layer(*this), a);
    for (int32_t i = 0; i < cells.GetSize(); ++i)
        if (cells[i].x == x && cells[i].y == y)
            return 0;
    return 1;
}

void CBuilding::GetLinkPoint(CPoint3& out, int32_t index)
{
    CPoint3 offset;
    // Link points start at mesh slot 4, so index 1 reads slot 5, turned to the tower's direction.
    // Without such a slot the offset is zero and the tower's own position is the answer.
    if (!CMesh::GetSlotTransformed(mesh, 4 + index, orientation[kDirection], offset))
        offset = CPoint3{};
    out = CPoint3{uint16_t(position.x + offset.x), uint16_t(position.y + offset.y), uint16_t(position.z + offset.z)};
}

// Files a beam object under the slot linked to the given tower, where RemoveBeams looks for it.
// The slot must already be set, or the object is ignored.
void CBuilding::AddLinkObject(CGameObject* object, CBuilding* tower)
{
    const int32_t slot = SlotOf(*this, tower);
    if (object && slot >= 0)
        AppendToOptional(linkCells[slot], object);
}

void CBuilding::LaserWallTowerRoutine()
{
    // The request is reset before the links are tested, so one that arises meanwhile is kept for
    // the next run.
    if (linkCounter) {
        linkCounter = 0;
        for (int32_t slot = 0; slot < 2; ++slot) {
            CBuilding* tower = dynamic_cast<CBuilding*>(linkObjects[slot]);
            // The link is known to exist here, so ToggleLink can only break it.
            if (tower && linkStates[slot] && IsLinkLineObstructed(tower))
                ToggleLink(tower);
        }
    }
    if (workState != 14)
        return;
    for (int32_t slot = 0; slot < 2; ++slot) {
        if (!(linkMode & (1 << slot)))
            continue;
        // The link went away or was switched off, so there is no line left to strike.
        if (!linkObjects[slot] || !linkStates[slot]) {
            workState = 0;
        } else if (!StrikeLinkLine(slot)) {
            // Nothing was in the line, so this slot stops striking; state 14 ends once neither
            // slot has its bit. A slot that did strike something keeps its bit and is tried again
            // on the next run.
            linkMode = uint8_t(linkMode & ~(1 << slot));
            if (!linkMode)
                workState = 0;
        }
    }
}
