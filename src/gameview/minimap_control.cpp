#include "gameview/minimap_control.h"

#include "gameview/game_interface.h"
#include "ui/dialog.h"
#include "ui/interface_tables.h"
#include "ui/picture_control.h"

#include <utility>

namespace {

constexpr uint32_t kControlStyle = 0x90000000u;
constexpr uint32_t kPictureStyle = 0x90080000u;

// The surface is a later item of the map window than the control and covers it, so the window would hand it
// every click on the map; it lets the mouse through to the control beneath.
class CMinimapSurface final : public CPicture
{
public:
    CWindow* ChildFromPoint(int32_t, int32_t) override { return nullptr; }
};

} // namespace

CMinimapControl::~CMinimapControl()
{
    if (GetWorldMapWindow() == this)
        WorldMapDetachWindow();
    if (CPicture* held = std::exchange(picture, nullptr))
        held->Release();
}

int32_t CMinimapControl::Create(CControl* newOwner, const UiRect& rect, CDialog* parent)
{
    SetOwner(newOwner);
    if (!CScrollView::Create(kControlStyle, rect, GetInterfaceScheme(63), parent, kIdMinimap, kCreatePixels))
        return 0;
    UiRect client;
    GetClientRect(client);
    auto* surface = new CMinimapSurface;
    if (!surface->Init(nullptr, kPictureStyle, 0, client, parent, kIdMinimap + 0x100)) {
        surface->Release();
        return 0;
    }
    picture = surface;
    // The minimap chooses its scale from the area and redraws the whole map.
    WorldMapAttachWindow(this);
    WorldMapRedraw(-1, -1, -1, -1, true);
    return 1;
}

void CMinimapControl::GetClientSize(int32_t& width, int32_t& height)
{
    UiRect client;
    GetClientRect(client);
    width = client.Width();
    height = client.Height();
}

void CMinimapControl::SetHorizontalScrollRange(int32_t range)
{
    UpdateHScrollBar(0, range);
}

void CMinimapControl::SetVerticalScrollRange(int32_t range)
{
    UpdateVScrollBar(0, range);
}

void CMinimapControl::SetScrollPositions(int32_t, int32_t) {}

void CMinimapControl::SetTiles(CTexture* texture, int32_t n)
{
    if (!picture)
        return;
    const PictureSource whole{0, 0, 1, 1};
    const PictureTiles tiles{n, n, 2};
    picture->SetTexture(texture, &whole, &tiles);
}

void CMinimapControl::Repaint()
{
    if (picture)
        picture->UpdateLook();
}

int32_t CMinimapControl::OnLButtonDown(int32_t, int32_t, uint32_t)
{
    if (picture)
        TakeFocus(1);
    return 1;
}

int32_t CMinimapControl::OnRButtonDown(int32_t x, int32_t y, uint32_t flags)
{
    return OnLButtonDown(x, y, flags);
}

int32_t CMinimapControl::ButtonUp(int32_t x, int32_t y, uint32_t flags, int32_t button)
{
    if (!HasFocusFlag())
        return 0;
    // The map takes no keys: kept, the focus would leave the map window every key the game's camera and
    // shortcuts should have.
    if (CapturingChild()) {
        CScrollView::OnLButtonUp(x, y, flags);
        ReleaseCapture(false);
        return 1;
    }
    ReleaseCapture(false);
    const UiRect r = GetRect();
    if (!picture || x < r.left || x >= r.right || y < r.top || y >= r.bottom)
        return 1;
    const UiRect p = picture->GetRect();
    const int32_t pixels[4] = {x - p.left, y - p.top, x - p.left, y - p.top};
    if (button == 0)
        WorldMapOrderAt(pixels, 0);
    else
        WorldMapCenterViewAt(pixels);
    return 1;
}

int32_t CMinimapControl::OnLButtonUp(int32_t x, int32_t y, uint32_t flags)
{
    return ButtonUp(x, y, flags, 0);
}

int32_t CMinimapControl::OnRButtonUp(int32_t x, int32_t y, uint32_t flags)
{
    return ButtonUp(x, y, flags, 1);
}
