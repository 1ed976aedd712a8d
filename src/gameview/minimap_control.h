// CMinimapControl: the control inside the map window that shows the minimap and turns clicks on it into
// camera moves and game-view actions. The world's minimap code draws the image; the control lends it a picture
// item as its surface and forwards the mouse to it.
#pragma once
#include "ui/scroll_view.h"
#include "world/minimap.h"

class CPicture;
class CTexture;

class CMinimapControl : public CScrollView, public CWorldMapWindow
{
public:
    CMinimapControl() = default;
    ~CMinimapControl() override;

    // Id 8463, look 63, a child of the map window; 0 when it cannot be made.
    int32_t Create(CControl* owner, const UiRect& rect, CDialog* parent);

    int32_t OnLButtonDown(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnLButtonUp(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnRButtonDown(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnRButtonUp(int32_t x, int32_t y, uint32_t flags) override;

    // The minimap's window.
    void GetClientSize(int32_t& width, int32_t& height) override;
    void SetHorizontalScrollRange(int32_t range) override;
    void SetVerticalScrollRange(int32_t range) override;
    void SetScrollPositions(int32_t x, int32_t y) override;
    void SetTiles(CTexture* texture, int32_t n) override;
    void Repaint() override;

    CPicture* GetPicture() const { return picture; }

private:
    int32_t ButtonUp(int32_t x, int32_t y, uint32_t flags, int32_t button);

    CPicture* picture = nullptr; // counted
};
