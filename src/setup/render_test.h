// The render test: 99 frames of 2,000 random textured, coloured quads on the device opened for the test, timed
// in time-stamp ticks. The C library's generator is seeded with 0 for every test, so every test draws the same
// picture; Escape, a failed frame or an average frame over one second ends it with 0.
#pragma once
#include <cstdint>

// The generator of the classic C library: state * 214013 + 2531011, values (state >> 16) & 0x7FFF.
class CrtRandom
{
public:
    void Seed(uint32_t seed) { state_ = seed; }
    int32_t Next()
    {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int32_t>((state_ >> 16) & 0x7FFF);
    }

private:
    uint32_t state_ = 1;
};

constexpr int32_t kRenderTestFrames = 99;
constexpr int32_t kRenderTestQuads = 2000;
constexpr int32_t kFramesPerBanner = 33;

// What the test reads of the outside world; the program's are the real ones, tests replace them.
struct RenderTestEnvironment
{
    void (*pumpMessages)() = nullptr; // dispatches every pending window message
    bool (*escapeHeld)() = nullptr;
    uint64_t (*now)() = nullptr;        // the time stamp
    uint32_t (*ticksPerMs)() = nullptr; // measured on first need
};
RenderTestEnvironment& RenderTestHooks();

// One quad of the test: its screen rectangle and colour, from the next eight numbers of the generator.
struct RenderTestQuad
{
    float left, right, top, bottom;
    uint32_t colour;
};
RenderTestQuad NextRenderTestQuad(CrtRandom& random, float width, float height);

// Opens the device on the setup program's test window; non-zero on success.
int32_t OpenTestDevice(int32_t deviceIndex);
// The ticks 99 frames took, or 0 when aborted.
uint64_t RunRenderTest();
void CloseTestDevice();
