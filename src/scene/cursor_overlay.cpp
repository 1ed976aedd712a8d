/*
 * Draws the mouse cursor from a sheet of animated pictures. DrawCursor gets a code of four packed
 * bytes from the functions in CursorSource, works out size and position, and calls DrawCursorFrame
 * for the bytes in use; that picks the animation cell through CursorFrameCell and draws it as two
 * triangles. No cursor appears until SetCursorSheet has supplied a sheet. Magnify, when switched
 * on, enlarges the pixels at the cursor before the cursor itself is drawn.
 */
#include "scene/screen_overlays.h"

#include "gameview/game_interface.h"
#include "gameview/game_view.h"
#include "gameview/input.h"
#include "render/render_console.h"
#include "render/renderer_interface.h"
#include "render/renderer_state.h"
#include "scene/frame_routine.h"
#include "scene/graph_settings.h"
#include "scene/scene_passes.h"
#include "scene/texture/texture.h"
#include "shell/game_timing.h"
#include "shell/session_services.h"

#include <algorithm>
#include <utility>

namespace {

// From this code on the interface leaves the choice to the map cursor function.
constexpr int32_t kMapCursorCodes = 36;
constexpr float kCursorDepth = 0.0005f;

int32_t InterfaceCursor()
{
    return CGameInterface::GetMouseCursor();
}

int32_t MapCursor(CGameObject* hovered, int32_t x, int32_t y)
{
    return CGameInterface::GetObjectCursor(hovered, x, y);
}

// The click feedback runs its frames once from the click on: the frames since the game view's last feedback.
// Without a view, the frame counter.
uint32_t FeedbackTime()
{
    if (const CGameView* view = GetSessionTables().gameView)
        return uint32_t(view->GetFeedbackAge());
    return FrameCount.load();
}

void CursorPosition(float& x, float& y)
{
    // The mouse position counts eighths of a pixel: 804 is 100.5.
    x = float(MouseX) / 8.0f;
    y = float(MouseY) / 8.0f;
    if (RenderState.DisplayScaleY > 0.0f)
        y = RenderState.ScreenHeightF - y;
}

// The pixels around the cursor, read by screen rows from the top, drawn enlarged at (200, 100).
void Magnify()
{
    const int32_t zoom = GraphSettings.zoomIn;
    if (zoom < 1 || zoom > 4 || Renderer.ReadPixels == nullptr)
        return;
    CTexture* picture = CTexture::Create(32, 32, 1, 0x8888, nullptr);
    if (picture == nullptr)
        return;
    const int32_t x = std::clamp(MouseX / 8, 0, std::max(0, RenderState.ScreenWidth - 31));
    const int32_t y = std::clamp(MouseY / 8, 0, std::max(0, RenderState.ScreenHeight - 31));
    if (!picture->images.empty() && picture->images[0] && picture->images[0]->pixels.size() >= 32 * 32) {
        // The image is held while its pixels are overwritten, and evicted when the last hold goes,
        // before Select takes it up below.
        ++picture->holdCount;
        Renderer.ReadPixels(x, y, x + 31, y + 31, picture->images[0]->pixels.data());
        if (--picture->holdCount == 0)
            picture->images[0]->Evict();
    }
    const QuadCorrectionValues& q = QuadCorrections;
    const float z = float(zoom);
    picture->Select(0, kFullDetail);
    Renderer.SetTextureFilter(0, 0);
    Renderer.DrawQuad2D(200.0f + q.X1, 200.0f + 32.0f * z + q.X2, 100.0f + q.X1, 100.0f + 32.0f * z + q.X2, q.S1 / z,
                        q.S2 / z + 1.0f, q.S1 / z, q.S2 / z + 1.0f, 0xFFFFFFFFu, kCursorDepth);
    Renderer.SetTextureFilter(1, 0);
    picture->Release();
}

} // namespace

// Each pointer may be null: the interface code is then 0, the code is left as it is without a map
// function, and one-time frames run on the frame counter.
CursorSources CursorSource{&InterfaceCursor, &MapCursor, &FeedbackTime};

int32_t SetCursorSheet(const char* name)
{
    CTexture* sheet = name != nullptr ? CTexture::Get(name) : nullptr;
    // The new sheet is fetched before the old one is released. If there is no new one, the old one
    // still goes and the result is 0.
    CTexture::ReleaseRef(std::exchange(GlobalTextures.cursorSheet, sheet));
    return sheet != nullptr ? 1 : 0;
}

// Gives a cell from 0 to 3, or -1 once a one-time run is over. A plain run is 0 1 2 3; ping-pong
// repeats 0 1 2 3 2 1, and a one-time run adds a last step back at 0. With time 25 and period 5, n
// is 5 and the ping-pong cell is 1.
int32_t CursorFrameCell(uint32_t time, uint32_t period, bool pingPong, bool once)
{
    const uint32_t n = time / (period == 0 ? 1 : period);
    if (once && n > (pingPong ? 6u : 3u))
        return -1;
    if (!pingPong)
        return int32_t(n % 4);
    const uint32_t m = n % 6;
    return int32_t(m == 4 ? 2 : m == 5 ? 1 : m);
}

void DrawCursorFrame(float x, float y, float width, float height, int32_t frame, int32_t once)
{
    CTexture* sheet = GlobalTextures.cursorSheet;
    if (sheet == nullptr || Renderer.DrawTriangleFog == nullptr)
        return;
    const int32_t index = sheet->ImageIndex(uint32_t(frame));
    if (index < 0 || index >= int32_t(sheet->images.size()) || !sheet->images[size_t(index)])
        return;
    // The frame record: its period, ping-pong flag and height in texels (a sheet without records: full cells).
    const CTextureImage& image = *sheet->images[size_t(index)];
    const uint32_t period = image.extra[0];
    const bool pingPong = image.extra[1] != 0;
    const uint32_t frameHeight = image.extra[2] != 0 && image.extra[2] <= 32 ? image.extra[2] : 32;
    const uint32_t time =
        once ? (CursorSource.onceTime != nullptr ? CursorSource.onceTime() : FrameCount.load()) : FrameCount.load();
    const int32_t k = CursorFrameCell(time, period, pingPong, once != 0);
    if (k < 0)
        return;
    sheet->Select(uint32_t(frame), kFullDetail);
    const QuadCorrectionValues& q = QuadCorrections;
    const float s = RenderState.TextureCoordScale;
    // The cells lie two by two: cell 2 is column 0, row 1.
    const float cu = float(k % 2), cv = float(k / 2 % 2);
    const float u0 = (cu / 2.0f + q.S1B) * s, u1 = ((cu + 1.0f) / 2.0f + q.S2B) * s;
    const float v0 = (cv / 2.0f + q.S1B) * s, v1 = ((cv + 1.0f) / 2.0f + q.S2B) * s;
    // Equal to height * frameHeight / 32, for a negative height as well: 24 texels at height 32
    // give 24.
    const float h = height - float(32 - frameHeight) * height / 32.0f;
    const float m = RenderState.ColourMaximum;
    const float white[3] = {m, m, m};
    const float a[3] = {x, y, kCursorDepth}, b[3] = {x + width, y, kCursorDepth};
    const float c[3] = {x + width, y + h, kCursorDepth}, d[3] = {x, y + h, kCursorDepth};
    Renderer.DrawTriangleFog(a, white, u0, v0, 255.0f, b, white, u1, v0, 255.0f, c, white, u1, v1, 255.0f);
    Renderer.DrawTriangleFog(a, white, u0, v0, 255.0f, c, white, u1, v1, 255.0f, d, white, u0, v1, 255.0f);
}

void DrawCursor(CGameObject* hovered)
{
    int32_t code = CursorSource.interfaceCursor != nullptr ? CursorSource.interfaceCursor() : 0;
    if (code >= kMapCursorCodes && CursorSource.mapCursor != nullptr) {
        int32_t column = -1, row = -1;
        // A failed pick may have written one of the two, so both are put back to -1.
        if (ScenePasses.pickedCell == nullptr || !ScenePasses.pickedCell(column, row))
            column = row = -1;
        code = CursorSource.mapCursor(hovered, column, row);
    }
    float width = 0.1f * RenderState.DisplayScaleX, height = -0.1f * RenderState.DisplayScaleY;
    if (GraphSettings.cursorSize != 0)
        width = height = float(GraphSettings.cursorSize);
    float x = 0, y = 0;
    CursorPosition(x, y);
    Magnify();
    if (GraphSettings.cursorForce >= 0)
        code = GraphSettings.cursorForce;
    // Unsigned, so that the top byte shifts down to 0 to 255 even with the sign bit set. The low
    // byte is drawn even when 0, the others only when set: 0x05000201 draws frame 1, then 2, then
    // 5 as a one-time frame.
    const uint32_t bytes = uint32_t(code);
    DrawCursorFrame(x, y, width, height, int32_t(bytes & 0xFF), 0);
    for (int shift = 8; shift <= 16; shift += 8)
        if ((bytes >> shift & 0xFF) != 0)
            DrawCursorFrame(x, y, width, height, int32_t(bytes >> shift & 0xFF), 0);
    if ((bytes >> 24) != 0)
        DrawCursorFrame(x, y, width, height, int32_t(bytes >> 24), 1);
}
