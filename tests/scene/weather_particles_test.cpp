// Rain and snow: the cache keeps the particles of cells that stay in view when the camera moves by a cell,
// nothing is allocated once it has grown, a repeated frame neither moves nor spawns, a clear sky lets the
// particles die out, and the streaks and flakes reach the back end.
#include "render/recording_back_end.h"
#include "render/render_statistics.h"
#include "render/renderer_interface.h"
#include "scene/terrain/visible_terrain.h"
#include "scene/terrain/weather_particles.h"
#include "scene/terrain_fixture.h"
#include "shell/session_services.h"
#include "world/world_grids.h"

#include <cstring>
#include <vector>

namespace weather_particles_test {

class WeatherParticlesTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        ReleaseWeatherCaches();
        world->weather.rainCount = 1;
        world->weather.snowCount = 1;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                HeightGrid.At(x, y) = 0;
        Cloud(255);
        UpdateVisibleTerrain(); // the camera's depth scale and view matrix
        Rectangle(27, 37, 27, 37);
        std::srand(7);
        // The particles move by the measured frame rate, which other tests' frames leave behind.
        savedFrameRate = DisplayedFrameRate;
        DisplayedFrameRate = 20.0f;
    }
    void TearDown() override
    {
        DisplayedFrameRate = savedFrameRate;
        ReleaseWeatherCaches();
        Cloud(0);
        world->weather.rainCount = 0;
        world->weather.snowCount = 0;
        TerrainTest::TearDown();
    }
    float savedFrameRate = 20.0f;
    static void Cloud(uint8_t value)
    {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                SectorByteGrid.Set(x, y, value);
    }
    static void Rectangle(int32_t minX, int32_t maxX, int32_t minY, int32_t maxY)
    {
        TerrainRenderState& s = TerrainState;
        s.visMinX = minX;
        s.visMaxX = maxX;
        s.visMinY = minY;
        s.visMaxY = maxY;
    }
    static const WeatherCell* CellAt(int32_t x, int32_t y)
    {
        const WeatherCache& c = CurrentWeatherCache();
        const uint32_t i = c.Map()[(y - c.minY) * (c.maxX - c.minX) + (x - c.minX)];
        return i < uint32_t(c.cells.GetSize()) ? &c.cells[int32_t(i)] : nullptr;
    }
    static int32_t Particles()
    {
        const WeatherCache& c = CurrentWeatherCache();
        int32_t n = 0;
        for (int32_t i = 0; i < c.cells.GetSize(); ++i)
            if (c.cells[i].x != kWeatherCellUnused)
                n += c.cells[i].count;
        return n;
    }
};

TEST_F(WeatherParticlesTest, AOneCellMoveKeepsTheParticlesOfTheCellsThatStay)
{
    for (int i = 0; i < 20; ++i)
        DrawRain();
    const WeatherCell* before = CellAt(32, 29);
    ASSERT_NE(before, nullptr);
    ASSERT_GT(before->count, 0);
    float first[3];
    std::memcpy(first, before->particles[0], sizeof first);
    const int32_t count = before->count;
    const void* records = CurrentWeatherCache().cells.GetData();

    Rectangle(28, 38, 27, 37); // one cell east
    UpdateWeatherCells();
    const WeatherCell* after = CellAt(32, 29);
    EXPECT_EQ(after, before); // the same record
    EXPECT_EQ(after->count, count);
    EXPECT_EQ(std::memcmp(after->particles[0], first, sizeof first), 0);
    // The column that came into view took the record of the column that left, particles and all.
    const WeatherCell* newcomer = CellAt(37, 27);
    ASSERT_NE(newcomer, nullptr);
    EXPECT_EQ(newcomer->x, 37);
    EXPECT_GT(newcomer->count, 0);
    // Every visible cell has its own record.
    std::vector<const WeatherCell*> seen;
    for (int32_t x = 28; x < 38; ++x)
        for (int32_t y = 27; y < 37; ++y) {
            const WeatherCell* c = CellAt(x, y);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->x, x);
            EXPECT_EQ(c->y, y);
            EXPECT_EQ(std::count(seen.begin(), seen.end(), c), 0);
            seen.push_back(c);
        }
    // Moving and drawing on allocates nothing.
    const void* maps[2] = {CurrentWeatherCache().maps[0].GetData(), CurrentWeatherCache().maps[1].GetData()};
    for (int i = 0; i < 10; ++i) {
        Rectangle(27 + i % 3, 37 + i % 3, 27 + i % 2, 37 + i % 2);
        DrawRain();
        DrawSnow();
    }
    EXPECT_EQ(CurrentWeatherCache().cells.GetData(), records);
    EXPECT_EQ(CurrentWeatherCache().maps[0].GetData(), maps[0]);
    EXPECT_EQ(CurrentWeatherCache().maps[1].GetData(), maps[1]);
}

TEST_F(WeatherParticlesTest, ARepeatedFrameNeitherMovesNorSpawnsAndAClearSkyEmpties)
{
    for (int i = 0; i < 30; ++i)
        DrawRain();
    EXPECT_EQ(Particles(), 100 * kWeatherParticlesUsed); // a full cloud: 15 in each of the 100 cells
    const WeatherCell* cell = CellAt(30, 31);
    float before[3];
    std::memcpy(before, cell->particles[3], sizeof before);
    TerrainState.weatherAnimate = 0;
    RecordingBackEnd::ClearLog();
    DrawRain();
    EXPECT_EQ(std::memcmp(before, cell->particles[3], sizeof before), 0);
    EXPECT_EQ(Particles(), 100 * kWeatherParticlesUsed);
    EXPECT_GT(RecordingBackEnd::CountCalls(RendererSlot::DrawTriangleRGBA), 0); // drawn where they are
    TerrainState.weatherAnimate = 1;
    Cloud(0);
    for (int i = 0; i < 2000 && Particles() > 0; ++i)
        DrawRain();
    EXPECT_EQ(Particles(), 0);
    // Switched off, or a dry world: nothing is drawn.
    Cloud(255);
    TerrainState.rain = 0;
    RecordingBackEnd::ClearLog();
    DrawRain();
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::DrawTriangleRGBA), 0);
    TerrainState.rain = 1;
    world->weather.rainCount = 0;
    DrawRain();
    EXPECT_EQ(RecordingBackEnd::CountCalls(RendererSlot::DrawTriangleRGBA), 0);
}

} // namespace weather_particles_test
