// The video screen's list of videos and its position slider, in the least form the screen needs: a list of
// lines with one selected line (a click picks the line under the pointer) and a bar whose value, 0 to 100,
// follows a click or a drag and is reported to the screen as a scroll position (276 while dragging, 277 at the
// release, the value as the second word).
#pragma once
#include "foundation/string.h"
#include "ui/text_control.h"

#include <cstdint>
#include <vector>

constexpr uint32_t kMsgScrollTrack = 276;
constexpr uint32_t kMsgScrollFinal = 277;

class CVideoList : public CTextControl
{
public:
    int32_t Create(const UiRect& rect, CDialog* parent, int32_t id, CScheme* look);
    int32_t AddLine(const char* text);
    // -1 clears the selection; an index past the lines is refused (0).
    int32_t Select(int32_t index);
    // The selected line, -1 none (always none while the list is busy).
    int32_t GetSelection() const { return busy ? -1 : selection; }
    int32_t LineCount() const { return int32_t(lines.size()); }
    const CString& Line(int32_t index) const { return lines[size_t(index)]; }
    void SetBusy(bool on) { busy = on; }

    int32_t OnLButtonDown(int32_t x, int32_t y, uint32_t flags) override;

private:
    void Refresh();

    std::vector<CString> lines;
    int32_t selection = -1;
    bool busy = false;
};

class CVideoSlider : public CControl
{
public:
    int32_t Create(const UiRect& rect, CDialog* parent, int32_t id, CScheme* look);
    // Clamped to the range; no report.
    void SetValue(int32_t newValue);
    int32_t GetValue() const { return value; }
    // As the user would: moves and reports (final or while dragging).
    void MoveTo(int32_t newValue, bool final);

    int32_t OnLButtonDown(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnMouseMove(int32_t x, int32_t y, uint32_t flags) override;
    int32_t OnLButtonUp(int32_t x, int32_t y, uint32_t flags) override;

private:
    int32_t ValueAt(int32_t x) const;

    int32_t value = 0;
    bool dragging = false;
};
