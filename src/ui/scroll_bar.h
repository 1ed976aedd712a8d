// CScrollBar and CSlider: a scroll base with a position in a range, snapped to whole positions, reported to the
// outermost dialog as 276 while tracking and 277 when final.
#pragma once
#include "ui/scroll_base.h"

// Default looks.
constexpr int32_t kLookVScrollBar = 10;
constexpr int32_t kLookHScrollBar = 13;

// Snaps a fraction of [minimum, maximum] to a whole position, one line back (step 1) or forward (-1).
float SnapFraction(float f, int32_t step, int32_t minimum, int32_t maximum);
float FractionOf(int32_t position, int32_t minimum, int32_t maximum);
int32_t PositionOf(float f, int32_t minimum, int32_t maximum);

class CScrollBar : public ScrollBase
{
public:
    // Style bit 1 vertical; bits 2 and 4 place a fixed-size look at one end.
    int32_t Create(uint32_t style, const UiRect& rect, CDialog* parent, int32_t id, CScheme* look);

    float FilterFraction(float f, int32_t step) override { return SnapFraction(f, step, minimum, maximum); }
    void Changed(float f, int32_t final) override;
    virtual void NotifyPosition(int32_t position, int32_t final);

    // 0 outside [minimum, maximum].
    int32_t SetPos(int32_t position, int32_t redraw);
    void SetRange(int32_t minimum, int32_t maximum, int32_t redraw);
    int32_t GetPos() const { return position; }
    int32_t Minimum() const { return minimum; }
    int32_t Maximum() const { return maximum; }

protected:
    int32_t position = 0;
    int32_t minimum = 0;
    int32_t maximum = 100;
};

class CSlider : public ScrollBase
{
public:
    int32_t Create(uint32_t style, const UiRect& rect, CDialog* parent, int32_t id, CScheme* look);

    // A held end arrow moves the thumb by the line size.
    float FilterFraction(float f, int32_t step) override;
    void Changed(float f, int32_t final) override;

    // Clamps the position into the new range.
    void SetRange(int32_t minimum, int32_t maximum, int32_t redraw);
    // Not clamped: the thumb may stand outside its track.
    void SetPos(int32_t position);
    int32_t GetPos() const { return position; }
    // At least 1; kept over range and position changes.
    void SetLineSize(int32_t size) { lineSize = size > 0 ? size : 1; }
    void SetPageSize(int32_t size) { pageSize = size > 0 ? size : 1; }
    int32_t LineSize() const { return lineSize; }
    int32_t PageSize() const { return pageSize; }

private:
    int32_t minimum = 0;
    int32_t maximum = 100;
    int32_t position = 0;
    int32_t lineSize = 1;
    int32_t pageSize = 1;
};
