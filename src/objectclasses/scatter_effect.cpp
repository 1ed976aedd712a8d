/*
 * Flies a piece of debris from its launch to its landing. Launch turns one random draw into pitch,
 * heading, speed and steps; each Tick lowers the pitch, moves the piece and compares it with the
 * ground; Land leaves an effect, launches the child pieces and takes the piece off the map.
 * InitFromType has to come before Launch, since the spread is read from the type record. The trail
 * is a counted object that is moved along with the piece.
 */
#include "objectclasses/scatter_effect.h"

#include "foundation/class_registry.h"
#include "foundation/math_tables.h"
#include "objectclasses/attached_effect_services.h"
#include "objectclasses/effect.h"
#include "objectclasses/effect_random.h"
#include "objectclasses/object_field.h"
#include "objects/record_field.h"
#include "objects/stream_values.h"
#include "shell/session_services.h"
#include "world/world.h"

#include <cmath>
#include <utility>

namespace {

constexpr int kTrailWord = 9;
constexpr int kLandingEffectWord = 11;
constexpr int kFirstChildWord = 23; // then 26, 29, 32, each followed by its heading offset
constexpr int kScatterEffectLifetimeWord = 34;
constexpr int kSpreadDivisorWord = 35;
constexpr int kSpreadSpeedWord = 36;
constexpr int kLaunchPitchWord = 37;
constexpr int32_t kLowestPitch = -60;

int32_t ScatterEffectNearest(float value)
{
    // In the default rounding mode halves go to the even number, so 2.5 gives 2.
    return int32_t(std::lrintf(value));
}

} // namespace

CScatterEffect::~CScatterEffect()
{
    ReleaseRef(std::exchange(trail, nullptr));
}

bool CScatterEffect::InitFromType(int32_t typeId)
{
    if (!CFlyingObject::InitFromType(typeId))
        return false;
    SetLifetime(typeRecord ? typeRecord->Word(kScatterEffectLifetimeWord) : 0);
    return true;
}

void CScatterEffect::Detach()
{
    ReleaseRef(std::exchange(trail, nullptr));
}

void CScatterEffect::RemoveFromMap(int32_t mode)
{
    if (CGameObject* old = std::exchange(trail, nullptr)) {
        TrailStop(old);
        old->Release();
    }
    CFlyingObject::RemoveFromMap(mode);
}

void CScatterEffect::Launch(const CPoint3& point, const uint8_t angles[3])
{
    SetPosition(point, angles, 1);
    // The one draw feeds pitch, speed, divisor and heading, so these values vary together and each
    // launch uses up exactly one number here.
    const int64_t r = EffectRandom();
    const int32_t divisorWord = typeRecord ? typeRecord->Word(kSpreadDivisorWord) : 0;
    const int32_t speedWord = typeRecord ? typeRecord->Word(kSpreadSpeedWord) : 0;
    const int32_t pitchWord = typeRecord ? typeRecord->Word(kLaunchPitchWord) : 0;
    // Zero words become 1, because the three values serve as divisors below.
    const int64_t d = divisorWord == 0 ? 1 : divisorWord;
    const int64_t e = (int64_t(speedWord) & 0xFFFFFF) * 64 == 0 ? 1 : (int64_t(speedWord) & 0xFFFFFF) * 64;
    const int64_t c = pitchWord == 0 ? 1 : pitchWord > 62 ? 62 : pitchWord;
    // The result starts at three quarters of the word and adds up to half of it: word 40 and draw
    // 25 give 12 + 30 = 42. The cap of 63 stays just below the vertical, which is 64.
    int64_t pitch = (r % c) / 2 + c * 3 / 4;
    if (pitch > 63)
        pitch = 63;
    const int64_t g = (r % e) / 2 + e * 3 / 4;
    int64_t h = (r % d) / 2 + d * 3 / 4;
    if (h < 1)
        h = 1;
    // The draw's bit 5 gives 0 or 32, so the heading turns by 16 to one side or the other, a
    // sixteenth of a circle.
    orientation[kDirection] = uint8_t(orientation[kDirection] + (r & 0x20) - 16);
    int64_t l = g / h;
    if (l < 1)
        l = 1;
    pitch16 = int32_t(pitch << 16);
    // The step is twice the pitch spread over l ticks, so the piece is level about halfway. With g
    // 3000, h 100 and pitch 42, l is 30, the pitch falls by 2.8 a tick and the speed is 100.
    pitchStep = int32_t(pitch * 0x20000 / l);
    speed = int32_t(g / l);
    stepX = ScatterEffectNearest(SinTable[orientation[kDirection]] * float(speed));
    stepY = -ScatterEffectNearest(CosTable[orientation[kDirection]] * float(speed));
    if (typeRecord) {
        CGameObject* made = MakeTrail(typeRecord->Word(kTrailWord), GetVisibilityMask(), position, orientation);
        if (CGameObject* old = std::exchange(trail, made)) {
            TrailStop(old);
            old->Release();
        }
    }
    // This covers roughly the first 384 units of travel: h 100 gives 4 ticks.
    groundTicks = int32_t(384 / h + 1);
}

void CScatterEffect::Land()
{
    const uint16_t mask = GetVisibilityMask();
    const uint8_t level[3] = {orientation[kDirection], 0, 0};
    if (typeRecord) {
        const int32_t landing = typeRecord->Word(kLandingEffectWord);
        int32_t picked = landing;
        if (landing != -1 && PickEffectType(landing, position, picked))
            MakeEffect(picked, position, level, mask);
        for (int word = kFirstChildWord; word <= kFirstChildWord + 9; word += 3) {
            const int32_t childType = typeRecord->Word(word);
            if (childType == -1)
                continue;
            auto* child = new CScatterEffect;
            // A child type that cannot be set up is skipped, and the remaining children are still
            // thrown.
            if (!child->InitFromType(childType)) {
                child->Release();
                continue;
            }
            // The mask has to be set before Launch, which passes it on to the child's trail.
            child->SetVisibilityMask(mask);
            const uint8_t angles[3] = {uint8_t(orientation[kDirection] + typeRecord->Word(word + 1)), 0, 0};
            child->Launch(position, angles);
            child->Release();
        }
    }
    // Removal comes last because everything above still uses the piece's position and heading.
    RemoveFromMap(0);
}

int32_t CScatterEffect::Tick(int32_t tickFlags)
{
    if (!CGameObject::Tick(tickFlags))
        return 0;
    // A piece whose lifetime runs out lands where it is, even in mid-air, with its effect and
    // children.
    if (lifetime <= 1) {
        Land();
        return 0;
    }
    --lifetime;
    const int8_t previous = int8_t(pitch16 >> 16);
    // Wrapping arithmetic: a loaded piece may carry any numbers.
    pitch16 = int32_t(uint32_t(pitch16) - uint32_t(pitchStep));
    int8_t pitch = int8_t(pitch16 >> 16);
    // On passing from level to falling, the step grows by half, for example from 2.8 to 4.2, so
    // the fall steepens faster than the climb flattened.
    if (previous >= 0 && pitch < 0)
        pitchStep = int32_t(uint32_t(pitchStep) + uint32_t(pitchStep / 2));
    // Holding the pitch at -60 keeps the tangent below finite; the zero step stops it from turning
    // further.
    if (pitch < kLowestPitch) {
        pitch = kLowestPitch;
        pitch16 = kLowestPitch * 65536;
        pitchStep = 0;
    }
    CPoint3 next;
    next.x = uint16_t(uint32_t(position.x) + uint32_t(stepX));
    next.y = uint16_t(uint32_t(position.y) + uint32_t(stepY));
    // Height is clamped where x and y wrap, so a steep fall ends at 0 instead of reappearing at
    // the top.
    const int64_t z = int64_t(position.z) + ScatterEffectNearest(TanTable[uint8_t(pitch)] * float(speed));
    next.z = uint16_t(z < 0 ? 0 : z > 0xFFFF ? 0xFFFF : z);
    const int32_t cellX = next.x >> kCellShift;
    const int32_t cellY = next.y >> kCellShift;
    if (cellX != (position.x >> kCellShift) || cellY != (position.y >> kCellShift)) {
        const CWorld* world = GetSessionTables().currentWorld;
        if (world && !world->Contains(cellX, cellY)) {
            RemoveFromMap(0);
            return 0;
        }
    }
    const int32_t layer = next.z >> kLayerShift;
    const int32_t height = next.z & 0x1FFF;
    bool landed;
    // At first the floor grid is ignored, so a piece thrown from below the floor height of its
    // cell does not land at once.
    if (groundTicks > 0) {
        --groundTicks;
        landed = height < (layer == 0 ? int32_t(HeightGrid.Get(cellX, cellY)) : int32_t(kGroundLevel));
    } else {
        landed = height < int32_t(FloorGrid.Get(layer, cellX, cellY));
    }
    if (landed) {
        // The new position has not been stored yet, so the landing takes place at the last point
        // of the flight.
        Land();
        return 0;
    }
    const uint8_t angles[3] = {orientation[kDirection], uint8_t(pitch), 0};
    SetPosition(next, angles, 3);
    TrailFollow(trail, next);
    return 1;
}

bool CScatterEffect::Save(CStream& stream)
{
    if (!CFlyingObject::Save(stream))
        return false;
    // Load reads the six numbers and then the trail in this same order.
    for (int32_t value : {stepX, stepY, speed, pitch16, pitchStep, groundTicks})
        WriteInt32(stream, value);
    WriteObjectRef(stream, trail);
    return StreamOk(stream);
}

bool CScatterEffect::Load(CStream& stream)
{
    if (!CFlyingObject::Load(stream))
        return false;
    for (int32_t* value : {&stepX, &stepY, &speed, &pitch16, &pitchStep, &groundTicks})
        ReadInt32(stream, *value);
    ReadObjectField(stream, trail);
    return StreamOk(stream);
}

void SpawnEffectScattered(CGameObject& piece, const CPoint3& point, const uint8_t angles[3])
{
    if (auto* scatter = dynamic_cast<CScatterEffect*>(&piece))
        scatter->Launch(point, angles);
    else
        piece.SetPosition(point, angles, 1);
}

REGISTER_CLASS(CScatterEffect, CScatterEffect::kClassId);
