/*
 * Turns a day step into the scene's light and stores the result three times: in DayLighting, in
 * RenderState and in SceneLight. UpdateSceneLight picks the step from the clock and asks the view
 * camera whether it looks into a tunnel, then UpdateSceneLightAt does the work. That blends two
 * neighbouring keys, derives the sun's direction and shadow, applies the underground override and
 * copies the outcome out last. SetSceneLight writes SceneLight alone, so its values hold only
 * until the next update.
 */
#include "scene/day_lighting.h"

#include "foundation/math_tables.h"
#include "render/renderer_state.h"
#include "scene/camera/camera_view.h"
#include "scene/frame_state.h"
#include "scene/graph_settings.h"
#include "scene/light_keys.h"
#include "shell/session_services.h"

#include <algorithm>
#include <cmath>

DayLightingValues DayLighting;
SceneLightValues SceneLight;
float BedDiffuseKeys[6][3] = {};
float BedAmbientKeys[6][3] = {};
float UndergroundLightColour[3] = {0.3f, 0.3f, 0.3f};
float UndergroundLightDirection[3] = {0.707f, 0.707f, 1.7f};

namespace {

// The blend weight runs from 0 to 85/86 and never reaches 1; the next step starts on the following
// key with weight 0.
constexpr float kKeyFraction = 0.011627907f; // 1 / 86
constexpr double kDayStepAngle = 0.012176705426356588; // 2 pi / 516
constexpr double kAngleToTurn = 40.74369831060447;     // 256 / (2 pi)

template <size_t N> void Blend(float (&out)[N], const float (&a)[N], const float (&b)[N], float t)
{
    for (size_t c = 0; c < N; ++c)
        out[c] = a[c] + t * (b[c] - a[c]);
}

float BlendValue(float a, float b, float t)
{
    return a + t * (b - a);
}

template <size_t N> void Copy(float (&out)[N], const float (&in)[N])
{
    std::copy(in, in + N, out);
}

} // namespace

void SetSceneLight(uint32_t ambient, uint32_t sun, const float (&direction)[3])
{
    // Red sits in the lowest byte, so component c is shifted down by 8 * c. Dividing by 256 makes
    // a full byte 0.996, not 1.
    for (int c = 0; c < 3; ++c) {
        SceneLight.ambient[c] = float((ambient >> (8 * c)) & 0xFF) / 256.0f;
        SceneLight.sun[c] = float((sun >> (8 * c)) & 0xFF) / 256.0f;
        SceneLight.direction[c] = direction[c];
    }
}

int32_t DayStepOfTick(uint32_t tickCounter)
{
    // The second modulo wraps the shifted tick back into the day. Tick 0 becomes 43, and 43 * 516
    // / 16384 gives step 1; the largest t, 16383, gives 515. The product stays below 2^32.
    const uint32_t t = ((tickCounter % kTicksPerDay) + 43) % kTicksPerDay;
    return int32_t(t * kDaySteps / kTicksPerDay);
}

void UpdateSceneLightAt(int32_t dayStep, bool underground)
{
    DayLightingValues& d = DayLighting;
    const LightKeyTables& k = LightKeys;
    // The clamp keeps the key index i within 0 to 5, the size of the key tables.
    dayStep = std::clamp(dayStep, 0, kDaySteps - 1);
    d.dayStep = dayStep;
    const int i = dayStep / kStepsPerKey;
    // The last key blends back into the first, so the day closes without a jump. Step 100 gives i
    // = 1, j = 2 and t = 14/86; step 515 gives i = 5, j = 0 and t = 85/86.
    const int j = i == 5 ? 0 : i + 1;
    const float t = float(dayStep - kStepsPerKey * i) * kKeyFraction;

    Blend(d.diffuse, k.diffuse[i], k.diffuse[j], t);
    Blend(d.ambient, k.ambient[i], k.ambient[j], t);
    Blend(d.bedDiffuse, BedDiffuseKeys[i], BedDiffuseKeys[j], t);
    Blend(d.bedAmbient, BedAmbientKeys[i], BedAmbientKeys[j], t);
    Blend(d.rainDrop, k.rainDrop[i], k.rainDrop[j], t);
    Blend(d.rainDropEnd, k.rainDropEnd[i], k.rainDropEnd[j], t);
    Blend(d.snowflake, k.snowflake[i], k.snowflake[j], t);
    Blend(d.snowflakeEnd, k.snowflakeEnd[i], k.snowflakeEnd[j], t);
    Blend(d.fogColour, k.fogColour[i], k.fogColour[j], t);
    d.fogA = BlendValue(k.fogA[i], k.fogA[j], t);
    d.fogB = BlendValue(k.fogB[i], k.fogB[j], t);
    d.fogC = BlendValue(k.fogC[i], k.fogC[j], t);
    if (GraphSettings.bedBright) {
        std::fill(d.bedDiffuse, d.bedDiffuse + 3, 1.0f);
        std::fill(d.bedAmbient, d.bedAmbient + 3, 1.0f);
    }

    // The sun crosses the sky once a day; the level's angle tilts its path away from the zenith. The angle
    // indexes a table of 256, and a level file may hold anything: keep it to the console's range.
    const double a = double(dayStep) * kDayStepAngle;
    const int32_t sunAngle = std::clamp(GraphSettings.sunLightAngle, 0, 64);
    const double x = std::sin(a);
    const double y = -std::cos(a) * double(SinTable[size_t(sunAngle)]);
    const double r2 = x * x + y * y;
    // Rounding can bring r2 to 1 or just above, where the root would be of a negative number; the
    // sun then lies on the horizon.
    const double z = r2 < 1.0 ? std::sqrt(1.0 - r2) : 0.0;
    const double length = std::sqrt(r2 + z * z);
    d.sunDirection[0] = float(x / length);
    d.sunDirection[1] = float(y / length);
    d.sunDirection[2] = float(z / length);
    // The added 1 keeps the quotient finite at the horizon: z = 0 gives length 1, and a sun
    // straight overhead gives 0.
    d.shadowLength = float(std::sqrt(r2) / (z + 1.0));
    // The mask wraps negative headings into 0 to 255. At step 129 the sun stands along +x, the
    // angle is 0, and -64 becomes 192.
    d.shadowDirection = (-int32_t(std::atan2(y, x) * kAngleToTurn) - 64) & 255;

    // This comes after the bright bed setting and the sun's path, so it overrides both. Shadow
    // length, shadow heading and the weather colours keep their daytime values.
    if (underground) {
        std::fill(d.fogColour, d.fogColour + 3, 0.0f);
        std::fill(d.ambient, d.ambient + 3, 0.0f);
        std::fill(d.bedAmbient, d.bedAmbient + 3, 0.0f);
        Copy(d.diffuse, UndergroundLightColour);
        Copy(d.bedDiffuse, UndergroundLightColour);
        Copy(d.sunDirection, UndergroundLightDirection);
    }

    Copy(RenderState.DiffuseColour, d.diffuse);
    Copy(RenderState.DiffuseColourCopy, d.diffuse);
    Copy(RenderState.AmbientColour, d.ambient);
    Copy(RenderState.BedDiffuseColour, d.bedDiffuse);
    Copy(RenderState.BedAmbientColour, d.bedAmbient);
    Copy(RenderState.SunDirection, d.sunDirection);
    Copy(SceneLight.ambient, d.ambient);
    Copy(SceneLight.sun, d.diffuse);
    Copy(SceneLight.direction, d.sunDirection);
}

void UpdateSceneLight()
{
    // The speedy clock advances one step per count of SceneFrameCounter, so a day lasts 516
    // counts. Without a view camera the light is that of the surface.
    const int32_t step = GraphSettings.speedyClock ? int32_t(SceneFrameCounter % kDaySteps)
                                                   : DayStepOfTick(GetSessionTables().tickCounter);
    const CameraState* view = GetViewCameraState(-1);
    UpdateSceneLightAt(step, view != nullptr && view->tunnelView != 0);
}
