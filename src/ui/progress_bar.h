// CProgressBar: a bar part window that fills the control's client area from the left by the position's
// fraction of the range.
#pragma once
#include "ui/control.h"

constexpr int32_t kLookProgressBar = 17;

class CProgressBar : public CControl
{
public:
    ~CProgressBar() override;

    int32_t Create(uint32_t style, const UiRect& rect, CDialog* parent, int32_t id, CScheme* look);
    CWindow* GetChild(int32_t index) override { return index == 0 ? bar : nullptr; }

    void SetRange(int32_t minimum, int32_t maximum);
    void SetPos(int32_t position);
    int32_t GetPos() const { return position; }
    float Fraction() const;
    // The bar part, or none while it is empty or its look cannot take the width.
    CWindow* Bar() const { return bar; }

private:
    void RebuildBar();

    CWindow* bar = nullptr;
    CScheme* barLook = nullptr;
    int32_t minimum = 0;
    int32_t maximum = 100;
    int32_t position = 0;
    int32_t step = 1;
    int32_t travel = 0;
};
