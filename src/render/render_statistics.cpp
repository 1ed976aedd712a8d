/*
 * Measures the frame rate over a ring of time stamps, prints it with the triangle counts, and
 * saves the screen as 24-bit BMP files. ClearFrameStatistics has to run on the drawing thread,
 * because it also records which thread that is. Screenshots and frame capture both pick a free
 * name and then read the pixels through the renderer's table. A screenshot asked for on another
 * thread only sets an atomic flag, which WriteRequestedScreenshot takes up later.
 */
#include "render/render_statistics.h"

#include "foundation/file_system.h"
#include "foundation/timing.h"
#include "foundation/vfs_file.h"
#include "platform/log.h"
#include "render/render_console.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/text_console.h"
#include "scene/texture/texture_image.h"
#include "shell/game_timing.h"

#include <atomic>
#include <cstdio>
#include <thread>

FrameStatsRingState FrameStatsRing;
float DisplayedFrameRate = 20.0f;

namespace {

// The screen can only be read on the thread that draws it: console lines timed to a game tick run on the tick
// thread, where no drawing context is current and the read gives nothing. Those wait for the next frame.
std::atomic<std::thread::id> frameThread{};
std::atomic<bool> screenshotRequested{false};

// Low byte first whatever the machine's own order, as BMP requires: 0x4D42 comes out as 42 4D, the
// letters "BM".
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

} // namespace

void ClearFrameStatistics()
{
    for (FrameStatsEntry& entry : FrameStatsRing.entries)
        entry.timeStamp = 0;
    FrameStatsRing.head = FrameStatsRing.tail = 0;
    frameThread = std::this_thread::get_id();
}

void PrintRenderStatistics()
{
    PrintRenderStatisticsAt(ReadTimeStamp());
}

void PrintRenderStatisticsAt(uint64_t t)
{
    FrameStatsRingState& ring = FrameStatsRing;
    ring.entries[ring.head] = FrameStatsEntry{t, RenderState.TrianglesSubmitted, RenderState.TrianglesDrawn};
    // Read before the tail moves. In a full ring this is the oldest of 20 stamps, 19 intervals
    // back, and moving the tail afterwards leaves n at 19 to match: 19 frames in 0.95 seconds show
    // as 20 FPS.
    const uint64_t t0 = ring.entries[ring.tail].timeStamp;
    ring.head = (ring.head + 1) % 20;
    if (ring.head == ring.tail)
        ring.tail = (ring.tail + 1) % 20;
    // On the first call after a clear, head and tail are the same entry, so the times are equal
    // and there is no interval to divide by.
    if (t != t0) {
        if (CpuTicksPerMs.load() == 0)
            MeasureCpuSpeed();
        const double perSecond = double(CpuTicksPerMs.load()) * 1000.0;
        const int32_t n = (ring.head - ring.tail + 20) % 20;
        // The rate shown is the one measured.
        const double seconds = double(t - t0) / perSecond;
        DisplayedFrameRate = seconds > 0 ? float(n / seconds) : 0.0f;
        DisplayPrintAt(3, 5, "FPS=%.2f  ", double(DisplayedFrameRate));
        DisplayPrintAt(3, 6, "TPF=%d/%d  ", RenderState.TrianglesDrawn, RenderState.TrianglesSubmitted);
        const int64_t kb = (int64_t(TextureLoadCounter) * 2736 / 1024) / 1024;
        DisplayPrintAt(3, 7, "Mem=%dKB  ", int(kb));
    }
    // Restarted here so that the next record counts only the triangles submitted after this one.
    RenderState.TrianglesSubmitted = 0;
    RenderState.TrianglesDrawn = 0;
}

std::vector<uint8_t> EncodeScreenBitmap(const uint32_t* pixels, int32_t width, int32_t height)
{
    // Rows are padded to four bytes, as every BMP reader expects.
    const uint32_t rowBytes = (uint32_t(width) * 3 + 3) & ~3u;
    // An image of 5 by 2 pixels has 15 colour bytes a row, padded to 16, so 32 bytes in all and a
    // file of 86 with its headers.
    const uint32_t imageBytes = rowBytes * uint32_t(height);
    std::vector<uint8_t> out;
    out.reserve(54 + imageBytes);
    // The file header takes 14 bytes and the information header 40, which is why the pixels start
    // at offset 54. The order and width of these writes are the format itself.
    Put16(out, 0x4D42);
    Put32(out, imageBytes + 54);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, uint32_t(width));
    Put32(out, uint32_t(height));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 100);
    Put32(out, 100);
    Put32(out, 0);
    Put32(out, 0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
    // A positive height in the header means that rows are stored bottom up, so the last row goes
    // first. Each pixel's first three bytes are reversed, since BMP stores blue first, and the
    // fourth is dropped.
    for (int32_t row = height - 1; row >= 0; --row) {
        const uint8_t* src = bytes + size_t(row) * size_t(width) * 4;
        for (int32_t x = 0; x < width; ++x) {
            out.push_back(src[x * 4 + 2]);
            out.push_back(src[x * 4 + 1]);
            out.push_back(src[x * 4 + 0]);
        }
        for (uint32_t pad = uint32_t(width) * 3; pad < rowBytes; ++pad)
            out.push_back(0);
    }
    return out;
}

int32_t WriteScreenBitmap(const char* name)
{
    const int32_t w = RenderState.ScreenWidth, h = RenderState.ScreenHeight;
    if (name == nullptr || w <= 0 || h <= 0 || !Renderer.ReadPixels)
        return 0;
    CVfsFile file;
    if (!file.Open(name, kStreamWrite) || !file.IsUsable()) {
        file.Close();
        return 0;
    }
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    // The corners are inclusive: a 640 by 480 screen is read from 0, 0 to 639, 479, which fills
    // the buffer exactly.
    Renderer.ReadPixels(0, 0, w - 1, h - 1, pixels.data());
    const std::vector<uint8_t> bmp = EncodeScreenBitmap(pixels.data(), w, h);
    file.Write(bmp.data(), static_cast<int32_t>(bmp.size()));
    return file.Close() ? 1 : 0;
}

std::string FirstFreeBitmapName(const char* prefix)
{
    char name[64];
    // The search starts from 000 each time, so gaps are filled: with 000 and 002 present, the
    // answer is 001.
    for (int i = 0; i < 1000; ++i) {
        std::snprintf(name, sizeof name, "%s%03d.bmp", prefix, i);
        CFileEntry entry;
        if (CFileSystem::Global().FindFile(name, entry) == nullptr)
            return name;
    }
    return name; // 999 again: overwritten
}

int32_t TakeScreenshot()
{
    const std::thread::id drawing = frameThread;
    // A default id means that no drawing thread has been recorded yet, and the picture is then
    // taken at once. For a deferred request, the 1 returned means accepted, not written.
    if (drawing != std::thread::id{} && drawing != std::this_thread::get_id()) {
        screenshotRequested = true;
        return 1;
    }
    return WriteScreenBitmap(FirstFreeBitmapName("SShot").c_str());
}

bool IsScreenshotRequested()
{
    return screenshotRequested;
}

void WriteRequestedScreenshot()
{
    // Testing and clearing in one step means that several requests before a frame give one
    // picture, while a request arriving during the write stays set for the next call.
    if (!screenshotRequested.exchange(false))
        return;
    const std::string name = FirstFreeBitmapName("SShot");
    if (!WriteScreenBitmap(name.c_str()))
        plat::Log("screenshot \"%s\" could not be written", name.c_str());
}

void CaptureAviFrame()
{
    if (!GraphAvi)
        return;
    SetFrameLock(1);
    // Each captured frame takes the next free number. Once 000 to 999 are all present, further
    // frames overwrite the last one.
    WriteScreenBitmap(FirstFreeBitmapName("Avi").c_str());
}
