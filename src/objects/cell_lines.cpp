#include "objects/cell_lines.h"

#include "objects/map_object.h"

#include <cstdlib>

namespace {

// The walk from the centre of the start cell towards the centre of the end cell: count + 1 points, step
// apart. Truncated steps fall short of (or beside) the end cell on long lines; when the last point is not in the
// end cell, the walk goes on in a new leg from that point to the end's centre, so every line ends at its end
// cell. Lines whose first leg reaches the end (all but long ones) are walked exactly as specified.
class Walk
{
public:
    Walk(int32_t start, int32_t end, int32_t unit) : m_unit(unit)
    {
        x = PackedCellX(start) * 256 + 128;
        y = PackedCellY(start) * 256 + 128;
        m_endX = PackedCellX(end) * 256 + 128;
        m_endY = PackedCellY(end) * 256 + 128;
        m_endCell = PackCell(PackedCellX(end), PackedCellY(end));
        Aim();
    }

    // After the current point was handled: moves to the next point, or answers false at the end.
    bool Next(bool listed)
    {
        if (m_step >= m_count) {
            if (listed && PackCell(x >> 8, y >> 8) == m_endCell)
                return false;
            if (++m_legs > kMaxLegs || !Aim())
                return false;
        }
        ++m_step;
        x += stepX;
        y += stepY;
        return true;
    }

    int32_t x, y;                 // the current point in position units
    int32_t stepX = 0, stepY = 0; // per point

private:
    static constexpr int kMaxLegs = 8;

    // Steps and count from the current point to the end's centre; false when it is there already.
    bool Aim()
    {
        const int32_t dx = m_endX - x;
        const int32_t dy = m_endY - y;
        const int32_t ax = std::abs(dx);
        const int32_t ay = std::abs(dy);
        const int32_t d = ax > ay ? ax + ay / 2 : ay + ax / 2;
        m_step = 0;
        if (d < 1) {
            stepX = stepY = 0;
            m_count = 0;
            return false;
        }
        stepX = dx * m_unit / d;
        stepY = dy * m_unit / d;
        m_count = (d + m_unit - 1) / m_unit;
        return true;
    }

    int32_t m_unit;
    int32_t m_endX, m_endY, m_endCell;
    int32_t m_count = 0; // steps of the current leg
    int32_t m_step = 0;  // steps taken in it
    int m_legs = 0;
};

void Append(CPoint3Array& out, int32_t x, int32_t y)
{
    out.Add(CPoint3{uint16_t(x), uint16_t(y), 0});
}

int Sign(int32_t step)
{
    return step < 1 ? -1 : 1;
}

bool Near(const CPoint3& a, const CPoint3& b)
{
    return std::abs(int32_t(a.x) - int32_t(b.x)) <= 1 && std::abs(int32_t(a.y) - int32_t(b.y)) <= 1;
}

} // namespace

void TraceLine(int32_t start, int32_t, int32_t end, int32_t, int32_t mode, CPoint3Array& out)
{
    out.SetSize(0, -1, false);
    Walk walk(start, end, 128);
    const bool alongX = std::abs(walk.stepX) > std::abs(walk.stepY);
    int32_t lastX = PackedCellX(start);
    int32_t lastY = PackedCellY(start);
    bool any = false;
    for (;;) {
        const int32_t cx = walk.x >> 8;
        const int32_t cy = walk.y >> 8;
        if (mode == kTraceThin) {
            if (!any || cx != lastX || cy != lastY) {
                if (any && cx != lastX && cy != lastY) {
                    if (alongX)
                        lastX += Sign(walk.stepX);
                    else
                        lastY += Sign(walk.stepY);
                    Append(out, lastX, lastY);
                }
                Append(out, cx, cy);
                lastX = cx;
                lastY = cy;
                any = true;
            }
        } else if (!any || cx != lastX || cy != lastY) {
            const int32_t size = out.GetSize();
            if (size == 0 || out[size - 1].x != uint16_t(cx) || out[size - 1].y != uint16_t(cy))
                Append(out, cx, cy);
            if (any && cx != lastX && cy != lastY) {
                if (alongX)
                    Append(out, lastX + Sign(walk.stepX), lastY);
                else
                    Append(out, lastX, lastY + Sign(walk.stepY));
            }
            if (std::abs(walk.stepY) < std::abs(walk.stepX))
                Append(out, cx, cy + Sign(walk.stepY));
            else
                Append(out, cx + Sign(walk.stepX), cy);
            lastX = cx;
            lastY = cy;
            any = true;
        }
        if (!walk.Next(any))
            break;
    }
    if (mode != kTraceThin && out.GetSize() > 2) {
        const int32_t n = out.GetSize();
        if (!Near(out[n - 1], out[n - 2]) || !Near(out[n - 1], out[n - 3]))
            out.SetSize(n - 1, -1, false);
    }
}

void TraceGridLine(CPoint3Array& out, int32_t start, int32_t, int32_t end)
{
    out.SetSize(0, -1, false);
    Walk walk(start, end, 64);
    for (;;) {
        const int32_t cx = walk.x >> 8;
        const int32_t cy = walk.y >> 8;
        const int32_t size = out.GetSize();
        if (size == 0 || out[size - 1].x != uint16_t(cx) || out[size - 1].y != uint16_t(cy))
            Append(out, cx, cy);
        if (!walk.Next(true))
            break;
    }
}
