/*
 * Holds the camera states and turns requested positions, zooms, headings and tilts into a view
 * that is kept inside its world and over the ground. ApplyCamera is the centre: it fills in values
 * to keep, follows an object, clamps, sets the angle vectors, eases the ground level and then
 * clears the eye of the terrain. StepCamera advances a timed move or the scrolling speeds and
 * passes the result through ApplyCamera; SetCameraMoveTargets only prepares such a move. Each
 * state owns a counted reference to the object it follows, so copying and destroying states must
 * keep that count right.
 */
#include "scene/camera/camera_state.h"

#include "gameview/game_view.h"
#include "objects/game_object.h"
#include "objects/map_object.h"
#include "players/world_player.h"
#include "shell/session_services.h"
#include "world/world.h"
#include "world/world_grids.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CCameraStateArray CameraStateTable;
CCameraStateArray StoredCameraTable;
int32_t CamerasEnabled = 0;
CameraSettingValues CameraSettings;

namespace {

constexpr float kCameraStateTurn = 6.28318f;
constexpr float kDegree = 0.01745328f;
// ApplyCamera divides by the cosine of the tilt, so the tilt has to stay below a right angle.
constexpr float kMaxUnlimitedTilt = 1.5533417f; // 89 degrees
constexpr float kByteAngle = 40.7437f;          // radians to 256ths of a turn
// The inverse of kByteAngle: a direction byte of 64 gives about 1.5708, a quarter turn.
constexpr float kByteRadians = 0.024543673f;
constexpr uint32_t kFollowKind = 0x20101;
constexpr uint32_t kFollowKeeps = 0x20000;
// The tilt falls by a degree a pass and stops at its lower limit; settings far outside their sense could make
// that limit unreachable, so the passes are also counted.
constexpr int32_t kMaxClearancePasses = 512;

// A coordinate's cell, or a value far outside every map when the coordinate is beyond any.
int32_t TruncatedCell(float v)
{
    // Written as a negated range test so that NaN is caught too; it yields -1000000. Converting
    // such values straight to int32_t would be undefined.
    if (!(v > -1.0e6f && v < 1.0e6f))
        return v > 0 ? 1000000 : -1000000;
    return int32_t(v);
}

// Keeps a heading in [0, 2 pi]; far values are brought near first so that the stepping ends.
float WrapHeading(float d)
{
    if (std::fabs(d) > 1000.0f)
        d = std::fmod(d, kCameraStateTurn);
    while (d > kCameraStateTurn)
        d -= kCameraStateTurn;
    while (d < 0)
        d += kCameraStateTurn;
    return d;
}

// Heights are in 256ths of a unit. The higher of terrain and liquid counts, with only the low 13
// bits of the liquid value used; in a tunnel view every cell has the same level.
uint16_t CellHeight(int32_t cx, int32_t cy, int32_t tunnel)
{
    if (tunnel)
        return kGroundLevel;
    return std::max<uint16_t>(HeightGrid.Get(cx, cy), uint16_t(LiquidGrid.Get(cx, cy) & 0x1FFF));
}

// Keeps a border of cells out: with left 0 and right 100, cells 1 to 98 are inside. ApplyCamera
// clamps x and y to the same range when no margin is set.
bool InsideWorld(const CWorld& world, int32_t cx, int32_t cy)
{
    return cx >= world.left + 1 && cx <= world.right - 2 && cy >= world.top + 1 && cy <= world.bottom - 2;
}

// Null for an index outside 0 to 3; ApplyCamera then skips following, clamping and the terrain
// checks.
CWorld* WorldOf(const CameraState& state)
{
    if (state.worldIndex < 0 || state.worldIndex > 3)
        return nullptr;
    return GetSessionTables().worlds[state.worldIndex];
}

uint16_t LocalSideMask()
{
    const CGameView* view = GetSessionTables().gameView;
    const CWorldPlayer* player = view ? view->GetCurrentPlayer() : nullptr;
    return player ? player->sideMask : 0;
}

// Step 5a: the followed object gives the target (and the heading), or is let go.
void ApplyFollow(CameraState& state, float& x, float& y, float& d)
{
    CGameObject* object = state.follow;
    const uint32_t flags = object->flags;
    const bool onMap = (flags & kGameObjectOnMap) != 0 || (object->GetClassId() & kFollowKind) == kFollowKind;
    CMapObject* mapObject = object->AsMapObject();
    const bool seen = mapObject != nullptr && mapObject->IsSeenBy(LocalSideMask()) != 0;
    if (onMap && (flags & kGameObjectInPlay) != 0 && seen) {
        // Object coordinates are in 256ths of a cell: 2560 becomes 10.0.
        x = float(object->GetX()) / 256.0f;
        y = float(object->GetY()) / 256.0f;
        if (state.followHeading == 1)
            d = float(object->orientation[kDirection]) * kByteRadians;
    } else if ((flags & kFollowKeeps) == 0) {
        // An object that cannot be followed now is dropped for good, unless its flags hold
        // kFollowKeeps; then the reference stays and the camera keeps the position it was given.
        ReleaseCameraFollow(state);
    }
}

// The angle, its byte and the vectors must change together, because the eye calculations read the
// vectors and not the angle.
void SetTilt(CameraState& state, float e)
{
    state.tilt = e;
    state.tiltByte = TruncatedCell(e * kByteAngle) & 0xFF;
    const float c = std::cos(e), s = std::sin(e);
    state.tiltVectors[0] = c;
    state.tiltVectors[1] = s;
    state.tiltVectors[2] = -s;
    state.tiltVectors[3] = c;
}

// Same rule as for the tilt: a heading of 3.2 gives 130.38, so byte 130. Scrolling and the eye
// position use these vectors.
void SetHeading(CameraState& state, float d)
{
    state.heading = d;
    state.headingByte = TruncatedCell(d * kByteAngle) & 0xFF;
    const float c = std::cos(d), s = std::sin(d);
    state.headingVectors[0] = c;
    state.headingVectors[1] = s;
    state.headingVectors[2] = -s;
    state.headingVectors[3] = c;
}

// Step 9: lowers the tilt a degree at a time while the eye would sink into the ground. The tilt vectors hold
// the cosine and sine of e throughout.
void KeepEyeClear(CameraState& state, const CWorld& world, float c, float& e)
{
    const CameraSettingValues& set = CameraSettings;
    state.requestedTilt = e;
    const float sinD = state.headingVectors[1], cosD = state.headingVectors[0];
    for (int32_t pass = 0; pass < kMaxClearancePasses; ++pass) {
        const float sinE = state.tiltVectors[1], cosE = state.tiltVectors[0];
        // The eye lies c * sin(tilt) behind the target and c * cos(tilt) above the ground level,
        // so a smaller tilt raises it and draws it in. With c 20, a tilt of 60 degrees puts it 10
        // up, and 59 degrees about 10.3.
        const float ex = state.x - c * sinE * sinD;
        const float ey = state.y + c * sinE * cosD;
        if (!InsideWorld(world, TruncatedCell(ex), TruncatedCell(ey)))
            return;
        const float g = CameraGroundHeight(world, ex, ey, state.tunnelView);
        if (state.groundLevel + c * cosE >= g + 3.0f)
            return;
        e -= kDegree;
        bool last = false;
        if (set.limitedView == 1) {
            if (e < set.viewAngleMin) {
                e = set.viewAngleMin;
                last = true;
            }
        } else if (e < 0) {
            e = 0;
            last = true;
        }
        // The next pass reads the tilt vectors, so they must be renewed before it.
        SetTilt(state, e);
        state.requestedTilt = e;
        if (set.viewAngleAuto)
            state.zoom = (set.limit - e * set.viewAngleA) / set.zoomA;
        // At the lower limit the search ends even if the eye is still too low; LiftEye deals with
        // what remains.
        if (last)
            return;
    }
}

// Step 10: lifts the camera when its eye still lies below the highest cell around it.
void LiftEye(CameraState& state, const CWorld& world, float c)
{
    const float sinE = state.tiltVectors[1], cosE = state.tiltVectors[0];
    const float ex = state.x - c * sinE * state.headingVectors[1];
    const float ey = state.y + c * sinE * state.headingVectors[0];
    const int32_t cx = TruncatedCell(ex), cy = TruncatedCell(ey);
    if (!InsideWorld(world, cx, cy))
        return;
    int32_t highest = 0;
    for (int32_t y = cy - 2; y <= cy + 1; ++y)
        for (int32_t x = cx - 2; x <= cx + 1; ++x)
            highest = std::max<int32_t>(highest, CellHeight(x, y, state.tunnelView));
    // With a highest cell of 2560 the floor is 11; an eye at 9.5 is lifted by 1.5. The lift stays
    // in groundLevel, from which the next ApplyCamera eases on.
    const float eye = state.groundLevel + c * cosE;
    const float floor = float(highest) / 256.0f + 1.0f;
    if (eye < floor) {
        const float k = floor - eye;
        state.axisDistance += k;
        state.groundLevel += k;
    }
}

} // namespace

void CopyCameraState(CameraState& to, const CameraState& from)
{
    if (&to == &from)
        return;
    CGameObject* old = to.follow;
    // The new object is counted before the old one is released, so an object followed by both
    // states never drops to zero in between. The copied bytes include the pointer, which this
    // count covers.
    if (from.follow)
        from.follow->AddRef();
    std::memcpy(static_cast<void*>(&to), &from, sizeof(CameraState));
    ReleaseRef(old);
}

void ReleaseCameraFollow(CameraState& state)
{
    ReleaseRef(std::exchange(state.follow, nullptr));
}

void CameraStateKind::Construct(Item* items, int32_t n)
{
    // Zero bytes make a state that follows nothing and has no move running, so a later release or
    // copy finds a null pointer.
    std::memset(static_cast<void*>(items), 0, sizeof(Item) * size_t(n));
}

void CameraStateKind::Destroy(Item* items, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        ReleaseCameraFollow(items[i]);
}

CameraState* GetCameraState(int32_t index)
{
    return index >= 0 && index < CameraStateTable.GetSize() ? &CameraStateTable[index] : nullptr;
}

// Blends the maxima of four overlapping 4 x 4 windows by the position within the cell. As x nears
// the next cell the result nears that cell's own first window, so the height does not jump at cell
// borders. With fy 0, fx 0.25 and maxima 256 and 512 it is 320 / 256 = 1.25.
float CameraGroundHeight(const CWorld& world, float x, float y, int32_t tunnel)
{
    const int32_t cx = TruncatedCell(x), cy = TruncatedCell(y);
    const float fx = x - float(cx), fy = y - float(cy);
    // The four windows lie in the 5 x 5 cells around (cx, cy): per row the maxima of its first and last four
    // cells, then per window the maxima of four rows. Cells beyond the world's reach count as 0.
    const int32_t reachLeft = world.left - 1, reachRight = world.right - 1;
    const int32_t reachTop = world.top - 1, reachBottom = world.bottom - 1;
    int32_t rowMax[5][2];
    for (int32_t r = 0; r < 5; ++r) {
        const int32_t cy5 = cy - 2 + r;
        int32_t cells[5];
        for (int32_t k = 0; k < 5; ++k) {
            const int32_t cx5 = cx - 2 + k;
            const bool reached = cx5 >= reachLeft && cx5 <= reachRight && cy5 >= reachTop && cy5 <= reachBottom;
            cells[k] = reached ? CellHeight(cx5, cy5, tunnel) : 0;
        }
        // Cells 1 to 3 belong to both windows of the row; only the end cell differs.
        const int32_t middle = std::max({cells[1], cells[2], cells[3]});
        rowMax[r][0] = std::max(middle, cells[0]);
        rowMax[r][1] = std::max(middle, cells[4]);
    }
    auto window = [&](int32_t column, int32_t firstRow) {
        return float(std::max({rowMax[firstRow][column], rowMax[firstRow + 1][column], rowMax[firstRow + 2][column],
                               rowMax[firstRow + 3][column]}));
    };
    const float m00 = window(0, 0), m10 = window(1, 0), m01 = window(0, 1), m11 = window(1, 1);
    const float top = m00 + fx * (m10 - m00);
    return (top + (m01 + fx * (m11 - m01) - top) * fy) / 256.0f;
}

void ApplyCamera(CameraState& state, float x, float y, float c, float d, float e)
{
    const CameraSettingValues& set = CameraSettings;
    SessionTables& session = GetSessionTables();
    // The state's world is made the session's current one for the length of this call and the
    // previous one is put back at the end, so an early return added between would leave the wrong
    // world current.
    CWorld* const previousWorld = session.currentWorld;
    CWorld* const world = WorldOf(state);
    if (world)
        session.currentWorld = world;

    // The negated comparison also treats NaN as a value to keep, like a negative one.
    if (!(x >= 0) || std::isinf(x))
        x = state.x;
    if (!(y >= 0) || std::isinf(y))
        y = state.y;
    if (!(d >= 0) || std::isinf(d))
        d = state.heading;
    // Tilt and zoom share one limit: viewAngleA * tilt + zoomA * zoom. With factors 2 and 1 and a
    // limit of 30, a tilt of 1 leaves a zoom of at most 28.
    if (e >= 0 && !std::isinf(e)) {
        const float f = e * set.viewAngleA;
        if (f + set.zoomA * state.zoom > set.limit || set.viewAngleAuto)
            state.zoom = (set.limit - f) / set.zoomA;
    } else {
        e = state.requestedTilt;
    }
    if (c >= 0 && !std::isinf(c)) {
        if (set.viewAngleA * e + set.zoomA * state.zoom > set.limit || set.viewAngleAuto)
            e = (set.limit - c * set.zoomA) / set.viewAngleA;
    } else {
        // Read only now, because the tilt branch above may have just changed state.zoom.
        c = state.zoom;
    }

    if (world) {
        // Comes before the clamping, so that a followed object near the edge cannot pull the
        // camera out of bounds.
        if (state.follow)
            ApplyFollow(state, x, y, d);
        // With left 0, right 100 and a border of 8, margin 1 limits x to 9 to 90.
        const float m = set.margin == 1 ? float(world->border) : 0.0f;
        const float left = float(world->left) + m + 1, right = float(world->right) - 2 - m;
        const float top = float(world->top) + m + 1, bottom = float(world->bottom) - 2 - m;
        x = x < left ? left : x > right ? right : x;
        y = y < top ? top : y > bottom ? bottom : y;
        const float tiltMax = set.limitedView == 1 ? set.viewAngleMax : kMaxUnlimitedTilt;
        const float tiltMin = set.limitedView == 1 ? set.viewAngleMin : 0.0f;
        e = e > tiltMax ? tiltMax : e < tiltMin ? tiltMin : e;
        c = c > set.zoomMax ? set.zoomMax : c < set.zoomMin ? set.zoomMin : c;
        d = WrapHeading(d);
    }

    // The level and eye calculations below read these vectors, so both angles are set first.
    SetHeading(state, d);
    SetTilt(state, e);

    const float ground = world ? CameraGroundHeight(*world, x, y, state.tunnelView) : 0.0f;
    state.zoom = c;
    if (state.resetLevel) {
        state.groundLevel = ground;
        state.resetLevel = 0;
    }
    // When the eye would be less than zoomMin above the ground, easing is too slow and the level
    // jumps. With ground 10, zoomMin 5 and an eye at 12, 15 > 12 holds.
    if (ground + set.zoomMin > state.tiltVectors[0] * c + state.groundLevel)
        state.groundLevel = ground;
    // A gap of up to 0.3 gives no push, so small bumps do not set the camera moving; 0.5 pushes up
    // and -0.5 down.
    const float gap = ground - state.groundLevel;
    const float q = gap > 0.3f ? 1.0f : gap < -0.3f ? -1.0f : 0.0f;
    state.levelSpeed = set.forceH * q - set.frictionH * state.levelSpeed;
    if (std::fabs(state.levelSpeed) < set.frictionH * 0.01f)
        state.levelSpeed = 0;
    state.groundLevel += state.levelSpeed;
    state.x = x;
    state.y = y;
    state.axisDistance = c + state.groundLevel / state.tiltVectors[0];

    if (world) {
        KeepEyeClear(state, *world, c, e);
        LiftEye(state, *world, c);
    }

    // Extends the view axis past the target down to height 0 and stores that point negated. It has
    // to follow KeepEyeClear and LiftEye, which may still change tilt and level.
    const float k = -state.tiltVectors[1] * state.groundLevel / state.tiltVectors[0];
    state.viewOriginX = k * state.headingVectors[1] - state.x;
    state.viewOriginY = -state.y - k * state.headingVectors[0];
    session.currentWorld = previousWorld;
}

void StepCamera(CameraState& state, float dt)
{
    if (state.moving && state.movesLeft > 0) {
        --state.movesLeft;
        // The heading, slot 3, is left out because it can pass through a full turn. The tilt is
        // stepped through requestedTilt, which ApplyCamera takes when no tilt is given.
        float* const values[4] = {&state.x, &state.y, &state.zoom, &state.requestedTilt};
        const int32_t slots[4] = {0, 1, 2, 4};
        for (int32_t i = 0; i < 4; ++i) {
            float& v = *values[i];
            const float t = state.moveTarget[slots[i]];
            const float next = v + dt * state.moveStep[slots[i]];
            // A step that brings the value no nearer ends on the target: from 9 with target 10 and
            // step 3, 12 is farther away, so 10 is taken.
            v = std::fabs(next - t) >= std::fabs(v - t) ? t : next;
        }
        const float h = state.heading, t = state.moveTarget[3], s = state.moveStep[3];
        const float next = h + dt * s;
        // Lands on the target only when the step crosses it in the direction of the turn. From 6
        // up to 0.5 by 0.2 it passes 6.2 and 6.4, which ApplyCamera wraps to about 0.117, then
        // 0.317, and stops at 0.5.
        if (next >= t && h <= t && s >= 0)
            state.heading = t;
        else
            state.heading = next > t || h < t || s > 0 ? next : t;
        bool arrived = std::fabs(state.heading - t) <= 0.0001f;
        for (int32_t i = 0; i < 4; ++i)
            arrived = arrived && std::fabs(*values[i] - state.moveTarget[slots[i]]) <= 0.0001f;
        state.moving = arrived ? 0 : 1;
        // The new values are already in the state, so everything is passed as "keep"; this call
        // clamps them and renews what depends on them.
        ApplyCamera(state, -1, -1, -1, -1, -1);
        return;
    }
    if (state.acrossSpeed != 0 || state.alongSpeed != 0) {
        ApplyCamera(state, state.x + state.acrossSpeed * dt * state.headingVectors[0],
                    state.y + state.acrossSpeed * dt * state.headingVectors[1], -1, -1, -1);
        // Starts from the position the first call left, which may already have been clamped.
        ApplyCamera(state, state.x - state.alongSpeed * dt * state.headingVectors[1],
                    state.y + state.alongSpeed * dt * state.headingVectors[0], -1, -1, -1);
    }
}

void SetCameraMoveTargets(CameraState& state, int32_t steps, float x, float y, float zoom, float heading, float tilt,
                          int32_t positive)
{
    if (!(x >= 0) || std::isinf(x))
        x = state.x;
    if (!(y >= 0) || std::isinf(y))
        y = state.y;
    if (!(zoom >= 0) || std::isinf(zoom))
        zoom = state.zoom;
    if (!(heading >= 0) || std::isinf(heading))
        heading = state.heading;
    if (!(tilt >= 0) || std::isinf(tilt))
        tilt = state.tilt;
    heading = WrapHeading(heading);
    // WrapHeading lets exactly one full turn stand; as a target it must be 0.
    if (heading >= kCameraStateTurn)
        heading -= kCameraStateTurn;
    state.movesLeft = steps;
    const float targets[5] = {x, y, zoom, heading, tilt};
    std::copy(targets, targets + 5, state.moveTarget);
    // A move of no steps has nothing to step by; it ends at once (movesLeft is not above 0).
    const float n = steps > 0 ? float(steps) : 0.0f;
    float turn = heading - state.heading;
    // The sign of the turn picks the way round: from 6 to 0.5 the difference is -5.5, and a
    // positive turn makes it about 0.783 upward through zero.
    if (positive != 0 && turn < 0)
        turn += kCameraStateTurn;
    if (positive == 0 && turn > 0)
        turn -= kCameraStateTurn;
    // Shared out evenly: 10 cells in 50 steps give 0.2 a step.
    const float deltas[5] = {x - state.x, y - state.y, zoom - state.zoom, turn, tilt - state.tilt};
    for (int32_t i = 0; i < 5; ++i)
        state.moveStep[i] = n > 0 ? deltas[i] / n : 0.0f;
    state.moving = 1;
}
