// Services of the frame routine: the statistics line (frame rate, triangles, texture load) printed into the
// on-screen text console, screenshots ("SShot000.bmp" ...) and frame capture ("Avi000.bmp" ...) as
// uncompressed 24-bit BMP files written through the file system.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FrameStatsEntry
{
    uint64_t timeStamp = 0;
    int32_t submitted = 0;
    int32_t drawn = 0;
};

struct FrameStatsRingState
{
    FrameStatsEntry entries[20];
    int32_t head = 0;
    int32_t tail = 0;
};
extern FrameStatsRingState FrameStatsRing;
extern float DisplayedFrameRate;

// Empties the ring (device start).
void ClearFrameStatistics();
// Once a frame after a successful BeginFrame.
void PrintRenderStatistics();
// The same with the time stamp given (tests).
void PrintRenderStatisticsAt(uint64_t timeStamp);

// The BMP bytes of a width x height screen read as red, green, blue, alpha bytes, top row first.
std::vector<uint8_t> EncodeScreenBitmap(const uint32_t* pixels, int32_t width, int32_t height);
// Writes the current screen under that virtual name: 1, or 0 when the file cannot be written.
int32_t WriteScreenBitmap(const char* name);
// "SShot%03d.bmp" / "Avi%03d.bmp": the first number whose name is not registered; 999 when all are.
std::string FirstFreeBitmapName(const char* prefix);
// The "Graph.ScreenShot" command. Off the drawing thread (a console line run on a game tick) the shot is only
// requested, answers 1 and is written after the next frame.
int32_t TakeScreenshot();
bool IsScreenshotRequested();
// After every EndFrame: writes a requested screenshot.
void WriteRequestedScreenshot();
// After every EndFrame: while "Graph.Avi" is set, frames stop waiting for each other (every tick gets its frame)
// and the frame is written.
void CaptureAviFrame();
