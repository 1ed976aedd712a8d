/*
 * Gives a passive object its state from its type record, puts it on the map and leaves remains
 * when it is wrecked. The kind bits of the record steer most choices. MoveToCell lets the base
 * class place the object, then sets its height, takes the cells, joins walls, applies the cell's
 * variation and last makes the attached object. PlaceOnCell is the separate way for bridge pieces:
 * no variation, the deck cell written directly, then the joins. Wall and bridge joining goes to
 * free functions with the members' names.
 */
#include "objectclasses/passive.h"

#include "foundation/class_registry.h"
#include "foundation/math_tables.h"
#include "objectclasses/object_80401.h"
#include "objectclasses/piece_joining.h"
#include "objectclasses/scatter_effect.h"
#include "objects/object_creation.h"
#include "objects/par_database.h"
#include "objects/record_field.h"
#include "objects/record_types.h"
#include "objects/stream_values.h"
#include "scene/mesh.h"
#include "shell/session_services.h"
#include "world/minimap.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <bit>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kAttachedWord = 9;
constexpr int kRemainsWord = 13;
constexpr int kVariationWord = 20;
constexpr int kKindWord = 21;

constexpr int32_t kRandomDirection = 0x04;
// This mask and the next two are two-bit fields of the variation word. Zero means no such
// variation; ApplyVariation picks the amount from the other three values.
constexpr int32_t kScaleBits = 0xC0;
constexpr int32_t kOffsetBits = 0x300;
constexpr int32_t kSinkBits = 0x30;
constexpr int32_t kFitToGround = 1;
constexpr int32_t kNeutralPresenceBits = 0x02 | 0x04 | 0x20 | 0x80 | 0x100 | 0x200 | 0x800;
constexpr int kAttachPoint = 28;

// Kind values whose objects nobody sees until they are seen.
bool StartsUnseen(int32_t kind)
{
    // Compares the whole kind value, not single bits: 0x402 contains bit 0x02 but does not start
    // unseen.
    return kind == 2 || kind == 4 || kind == 32 || kind == 128 || kind == 2048;
}

int32_t Random(int32_t index)
{
    // The mask wraps any index into 0 to 255, negative ones included: -1 reads entry 255.
    return RandomByteTable[size_t(index) & 0xFF];
}

// The distance the nearest-point searches compare: the larger axis difference plus half the smaller.
int32_t ApproxDistance(const CPoint3& a, const CPoint3& b)
{
    // The coordinates are widened to signed values first so that the difference may be negative.
    // Differences of 30 and 40 give 40 + 15 = 55, where the true distance is 50.
    const int32_t dx = std::abs(int32_t(a.x) - int32_t(b.x));
    const int32_t dy = std::abs(int32_t(a.y) - int32_t(b.y));
    return dx > dy ? dx + dy / 2 : dy + dx / 2;
}

} // namespace

int32_t CPassive::GetKindBits() const
{
    return typeRecord ? typeRecord->Word(kKindWord) : 0;
}

int32_t CPassive::GetKind() const
{
    // With bit 15 gone, 0x8002 and 0x02 are the same kind, so the equality tests on kinds need not
    // care whether the object occupies cells.
    return GetKindBits() & ~0x8000;
}

int32_t CPassive::GetMapShade() const
{
    switch (GetKind()) {
    case 2:
    case 4:
    case 0x402:
        return 128;
    case 8:
        return 112;
    case 16:
        return 96;
    default:
        return 80;
    }
}

bool CPassive::InitFromType(int32_t typeId)
{
    if (!CMapObject::InitFromType(typeId))
        return false;
    // The low 16 bits are the cells of the 4 by 4 footprint. No mesh or an empty footprint counts
    // as a single cell, like a footprint of one bit.
    const uint32_t footprint = mesh ? mesh->footprint[0] & 0xFFFF : 0;
    singleCell = std::popcount(footprint) > 1 ? 0 : 1;
    // A mask of 0 means no player sees the object until AddSeenBy adds bits; 0xFFFF sets the bits
    // of all of them from the start.
    visibilityMask = StartsUnseen(GetKind()) ? 0 : 0xFFFF;
    NoteSightChange();
    endDirection = -1;
    return true;
}

int32_t CPassive::MoveToCell(int32_t x, int32_t y, int32_t layer, uint8_t direction, int32_t moveFlags)
{
    // The random direction is drawn before the cells are taken, so that the cells freed later (with the
    // object's direction) are the ones it occupied.
    const int32_t variation = typeRecord ? typeRecord->Word(kVariationWord) : 0;
    // The draw replaces the caller's direction and depends on the cell alone: x 10, y 5 reads
    // index 6 * 10 + 5 = 65.
    if (variation & kRandomDirection)
        direction = uint8_t(Random(((y & 0xFF) + 1) * (x & 0xFF) + (y & 0xFF)));
    const int32_t result = CMapObject::MoveToCell(x, y, layer, direction, moveFlags);
    const int32_t ground = layer > 0 ? kGroundLevel : HeightGrid.Get(x & 0xFF, y & 0xFF);
    // Each layer spans 8192 height units. The height must be set before the cells are taken,
    // because the bridge and flat writers copy position.z into the floor grid.
    position.z = uint16_t(layer * 8192 + ground);
    if (moveFlags & 1)
        SetCellOccupancy(kOccupancyStructure, -1, -1, -1, -1);
    if (GetKind() & kWallPiece)
        UpdateAdjacentWalls();
    // Runs after the cells are taken, so the small shifts in x, y and z do not enter the
    // occupancy. The attached object comes later still and so starts from the final position and
    // direction.
    ApplyVariation(x & 0xFF, y & 0xFF);
    if ((GetKindBits() & kCarriesAttached) && typeRecord && typeRecord->Word(kAttachedWord) != -1)
        MakeAttachedObject();
    return result;
}

void CPassive::ApplyVariation(int32_t x, int32_t y)
{
    const int32_t variation = typeRecord ? typeRecord->Word(kVariationWord) : 0;
    // The hash mixes only the cell's coordinates; the draws below add the direction or an already
    // varied coordinate, so that they differ from one another yet repeat for the same cell and
    // direction.
    const int32_t h = (y + 1) * x + y;
    const int32_t p = h % 256;
    if (variation & kScaleBits) {
        const int32_t d = orientation[kDirection];
        const float s = float(Random((h + d + h * d) % 255)) / 255.0f;
        // With s between 0 and 1, 0x40 scales from 0.85 to 1, 0x80 from 0.66 to 1 and 0xC0 from
        // 0.5 to 1.
        switch (variation & kScaleBits) {
        case 0x40:
            scale = s * 0.15f + 0.85f;
            break;
        case 0x80:
            scale = s * 0.34f + 0.66f;
            break;
        default:
            scale = (s + 1.0f) * 0.5f;
            break;
        }
    }
    if (variation & kOffsetBits) {
        // The reach c is 16, 32 or 64 for 0x100, 0x200 and 0x300. A table value of 0 shifts by -c
        // and 255 by +c.
        const int32_t c = 16 << (((variation & kOffsetBits) >> 8) - 1);
        position.x = uint16_t(int32_t(position.x) + Random(p) * 2 * c / 255 - c);
        // Takes the low byte of the x just shifted, so x has to be done before y; swapping them
        // changes every placement.
        const int32_t n = position.x & 0xFF;
        position.y = uint16_t(int32_t(position.y) + Random((h + n + h * n) % 255) * 2 * c / 255 - c);
    }
    GetTerrainHeight(position);
    if (variation & kSinkBits) {
        const int32_t first = mesh && !mesh->heightProfile.empty() ? mesh->heightProfile[0] : 0;
        static constexpr int32_t kDivisor[4] = {1, 10, 3, 2};
        // The field values 1, 2 and 3 allow a tenth, a third or half of the mesh's first height. A
        // height of 300 with 0x20 gives m = 100, and a table value of 51 then sinks the object by
        // 51 * 100 / 255 = 20.
        const int32_t m = first / kDivisor[(variation & kSinkBits) >> 4];
        const int32_t n = position.z & 0xFF;
        const int32_t sunk = int32_t(position.z) - Random((h + n + h * n) % 255) * m / 255;
        // A result below zero is dropped, since it would wrap to a great height in the unsigned z.
        if (sunk >= 0)
            position.z = uint16_t(sunk);
    }
    // Tests for equality, so any other variation flag beside this one turns the alignment off.
    if (variation == kFitToGround)
        AlignToGround(position, orientation, true, false);
}

void CPassive::MakeAttachedObject()
{
    CGameObject* made = CreateObjectByType(typeRecord->Word(kAttachedWord));
    // Only a CObject80401 can be attached. An object of another class is released at once and
    // nothing is placed.
    auto* attached = dynamic_cast<CObject80401*>(made);
    if (!attached) {
        if (made)
            made->Release();
        return;
    }
    attached->SetVisibilityMask(visibilityMask);
    CPoint3 point;
    // GetPointPosition2 counts from mesh point 28, so the argument 0 names point 28 itself.
    GetPointPosition2(kAttachPoint - 28, point);
    const uint8_t angles[3] = {orientation[kDirection], 0, 0};
    attached->SetPosition(point, angles, 1);
    attached->Release();
}

int32_t CPassive::PlaceOnCell(int32_t x, int32_t y, uint8_t direction, int32_t deckHeight, int32_t endCode)
{
    // Lines from outside name these: a piece off the map, on no known side, beyond the ground layer's range or
    // of a type that is no bridge piece would write cells that the grids and the joins cannot mean.
    const CWorld* world = GetSessionTables().currentWorld;
    // All checks come before the first change, so an answer of 0 leaves the piece as it was.
    // Without a current world only the grid's own bounds count. The limit 0x1FFF (8191) keeps the
    // deck within layer 0.
    if (!IsBridgePiece() || !CCellWordGrid::Contains(x, y) || (world && !world->Contains(x, y)) || endCode < -1 ||
        endCode > 3 || deckHeight < 0 || deckHeight > 0x1FFF)
        return 0;
    endDirection = int8_t(endCode);
    // The base class version is named so that the variation of CPassive::MoveToCell does not run
    // and then move the deck.
    CMapObject::MoveToCell(x, y, 0, direction, 1);
    position.z = uint16_t(deckHeight);
    // Needs the deck height already in position.z, which it copies into the floor grid; the
    // neighbours are joined once the cell is a bridge cell.
    WriteBridgeCell(true, x, y);
    JoinBridgeNeighbours();
    return 1;
}

std::string CPassive::FormatBridgeLine(int32_t originX, int32_t originY)
{
    const char* name = typeRecord && typeRecord->HasName() ? typeRecord->GetName() : "";
    char numbers[96];
    // A cell 13, 24 with origin 10, 20, direction 64, z 512 and no end code gives " 3, 4, 64, 512,
    // -1".
    std::snprintf(numbers, sizeof numbers, " %d, %d, %d, %d, %d", GetCellX() - originX, GetCellY() - originY,
                  int(orientation[kDirection]), int(position.z), int(endDirection));
    return std::string("bridge ") + name + numbers;
}

CGameObject* CPassive::SpawnWreck(int32_t damage, int32_t damageFlags)
{
    if (!(GetKindBits() & (kBridgePiece | kFlatPiece)))
        return CMapObject::SpawnWreck(damage, damageFlags);
    const int32_t remainsType = typeRecord ? typeRecord->Word(kRemainsWord) : -1;
    if (remainsType == -1)
        return nullptr;
    CGameObject* object = CreateObjectOfType(remainsType, GetPlayer(), true);
    if (!object)
        return nullptr;
    auto* mapObject = dynamic_cast<CMapObject*>(object);
    if (mapObject)
        mapObject->SetVisibilityMask(visibilityMask);
    if (auto* remains = dynamic_cast<CPassive*>(object)) {
        // The base placement avoids a new variation, and the wrecked piece's height is taken over
        // before WriteFlatCell copies it to the floor grid.
        remains->CMapObject::MoveToCell(GetCellX(), GetCellY(), 0, orientation[kDirection], 1);
        remains->position.z = position.z;
        remains->WriteFlatCell(true, GetCellX(), GetCellY());
        // Damage handed on by the caller also strikes the remains; 0 or less leaves them whole.
        if (damage > 0)
            remains->TakeDamage(position, 0, damage, damageFlags);
    } else if (IsKindOf(object->GetClassId(), kKindScatterEffect)) {
        SpawnEffectScattered(*object, position, orientation);
    } else {
        object->SetPosition(position, orientation, 1);
    }
    // The map keeps the remains alive once they are placed; this reference was the creator's.
    object->Release();
    return object;
}

int32_t CPassive::Relocate(int32_t x, int32_t y, int32_t layer, uint8_t direction)
{
    // The old cells are freed first because -1 stands for the present position, which the move
    // overwrites. Bit 0 of the flags 3 then takes the new cells.
    SetCellOccupancy(0, -1, -1, -1, -1);
    MoveToCell(x, y, layer, direction, 3);
    return 1;
}

void CPassive::RegisterOnMap()
{
    CMapObject::RegisterOnMap();
    // The flag is tested after the base class call, so cells are taken only if the object really
    // is on the map.
    if (flags & kGameObjectOnMap) {
        SetCellOccupancy(kOccupancyStructure, -1, -1, -1, -1);
        RegisterPresence();
    }
}

int32_t CPassive::IsSolid()
{
    return (GetKindBits() & kNoCells) ? 0 : 1;
}

int32_t CPassive::IsVisibleToAll(uint16_t mask)
{
    // Every bit asked for must be in the mask: asking 0x06 of an object seen by 0x02 gives 0, and
    // an empty mask gives 1.
    return (mask & ~visibilityMask) == 0 ? 1 : 0;
}

void CPassive::AddSeenBy(uint16_t mask)
{
    // Bits are only added here, and the minimap is touched only if one of the new viewers is in
    // WorldMapPlayerMask.
    visibilityMask |= mask;
    if (mask & WorldMapPlayerMask)
        ShowOnMinimap(1);
}

int32_t CPassive::IsNeutralPresence()
{
    return (GetKindBits() & kNeutralPresenceBits) ? 1 : 0;
}

int32_t CPassive::NearestPoint(int32_t first, const CPoint3& from, CPoint3& out)
{
    int32_t best = -1;
    int32_t bestDistance = 0;
    for (int32_t k = 0; k < 4; ++k) {
        const size_t index = size_t(first + k);
        // Points past the end of the mesh's list or marked kNoMeshPoint are skipped. If all four
        // are, the answer is -1 and out stays untouched.
        if (!mesh || index >= mesh->points.size() || mesh->points[index].x == kNoMeshPoint)
            continue;
        CPoint3 point;
        // Both position calls take the number within their own group: with first 28 and k 2 the
        // test above reads entry 30, but the call gets 2.
        if (first == 24)
            GetPointPosition(k, point);
        else
            GetPointPosition2(k, point);
        const int32_t distance = ApproxDistance(point, from);
        if (best < 0 || distance < bestDistance) {
            best = k;
            bestDistance = distance;
            out = point;
        }
    }
    return best;
}

int32_t CPassive::GetNearestPointA(const CPoint3& from, CPoint3& out)
{
    return NearestPoint(24, from, out);
}

int32_t CPassive::GetNearestPointB(const CPoint3& from, CPoint3& out)
{
    return NearestPoint(28, from, out);
}

bool CPassive::TakeShapeType(int32_t newType)
{
    // An unknown type changes nothing. Past this check typeId is already the new one, even when
    // BindType answers false.
    if (!ParDatabase().GetRecord(newType))
        return false;
    typeId = newType;
    return BindType(newType);
}

// The leading :: in this and the next three methods is needed: inside the class the bare name
// finds the member, not the free function.
void CPassive::UpdateWallShape()
{
    ::UpdateWallShape(*this);
}

void CPassive::UpdateAdjacentWalls()
{
    ::UpdateAdjacentWalls(*this);
}

void CPassive::JoinBridgeNeighbours()
{
    ::JoinBridgeNeighbours(*this);
}

void CPassive::AddBridgeJoin(int32_t side)
{
    ::AddBridgeJoin(*this, side);
}

bool CPassive::Save(CStream& stream)
{
    if (!CMapObject::Save(stream))
        return false;
    // Follows the base class data, and Load must read in the same order. An end direction of -1 is
    // stored as 0xFF and comes back through the int8_t cast.
    WriteUInt8(stream, uint8_t(endDirection));
    return StreamOk(stream);
}

bool CPassive::Load(CStream& stream)
{
    if (!CMapObject::Load(stream))
        return false;
    uint8_t code = 0xFF;
    ReadUInt8(stream, code);
    endDirection = int8_t(code);
    return StreamOk(stream);
}

REGISTER_CLASS(CPassive, CPassive::kClassId);
