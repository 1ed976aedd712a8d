// The controls that show a position on a track: a scroll base with a draggable thumb (scroll bars and sliders)
// and the progress bar that fills a bar. A track has line parts at its two ends (the look's borders), page
// parts on either side of the thumb, and the thumb itself.
#pragma once
#include "ui/control.h"

// Scroll base state bits.
constexpr uint32_t kScrollVertical = 0x10000;
constexpr uint32_t kScrollPagesAsLines = 0x20000;

// Track parts as HitPart answers them.
constexpr int32_t kPartThumb = 0;
constexpr int32_t kPartLineBack = 1;
constexpr int32_t kPartPageBack = 2;
constexpr int32_t kPartPageForward = -2;
constexpr int32_t kPartLineForward = -1;

// Position messages: while tracking and final.
constexpr uint32_t kMsgScrollTrack = 276;
constexpr uint32_t kMsgScrollFinal = 277;

// Entry `entry` of record 2 of a look's state-0 element: the number of a further look (thumb, bar, rows).
CScheme* LookNamedBy(const CScheme* look, int32_t entry);

// The thumb: a plain window whose visual state is its owner's.
class CScrollThumb : public CWindow
{
public:
    explicit CScrollThumb(CWindow* owner) : owner_(owner) {}
    int32_t GetVisualState() override { return owner_ != nullptr ? owner_->GetVisualState() : -1; }
    CWindow* GetParent() override { return owner_; }
    void Forget() { owner_ = nullptr; }

private:
    CWindow* owner_; // not counted
};

class ScrollBase : public CControl
{
public:
    ~ScrollBase() override;

    int32_t Create(uint32_t state, const UiRect& rect, CDialog* parent, int32_t id, CScheme* look, CScheme* thumbLook,
                   uint32_t creationFlags);

    CWindow* GetChild(int32_t index) override { return index == 0 ? thumb : nullptr; }
    int32_t OnMouseMove(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnLButtonDown(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnLButtonUp(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnMoved(int32_t dx, int32_t dy) override;

    // The fraction to use for a wanted one; step 1 one line back, -1 one line forward, 0 as it is.
    virtual float FilterFraction(float f, int32_t /*step*/) { return f; }
    virtual void Changed(float /*f*/, int32_t /*final*/) {}
    // Gives up the mouse taken by a grab.
    virtual void ReleaseMouse();

    int32_t HitPart(int32_t coordinate) const;
    void SetFraction(float f);
    float Fraction() const { return fraction; }
    int32_t Travel() const { return travel; }
    int32_t TrackStart() const { return trackStart; }
    int32_t ThumbSize() const { return thumbSize; }
    int32_t ThumbPosition() const;
    CWindow* Thumb() const { return thumb; }
    bool IsVertical() const { return (state & kScrollVertical) != 0; }

protected:
    int32_t Axis(int32_t x, int32_t y) const { return IsVertical() ? y : x; }
    void PlaceThumbAt(int32_t position);

    CScrollThumb* thumb = nullptr;
    float fraction = 0.0f;
    int32_t travel = 0;
    int32_t trackStart = 0;
    int32_t grabbedPart = 0;
    int32_t thumbSize = 0;
    bool grabbed = false;
};
