// curvetable: prints the 47-point curves that vehicles follow through a cell (src/vehicles/curve_table.cpp).
//
// Each curve is a cubic Bezier between its two end points, sampled densely in integers and cut into 46 pieces
// of equal length; a point's heading is the byte angle of the curve's tangent there. The end points and their
// headings are the fixed ones of the step model. The control points are the only choice made here; the
// printed table is the program's constant, so running this again must print the same text.
//
// Curves 5 and 6 join the centre to a side's midpoint while turning by a quarter or an eighth: no curve that
// only turns one way can do that, so these two swing past their end heading and come back.
#include "vehicles/angles.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Point
{
    int64_t x;
    int64_t y;
};

struct Curve
{
    Point p0, p1, p2, p3;
    int startHeading;
    int endHeading;
};

constexpr double kPi = 3.14159265358979323846;

// A control point `length` units from `from` along heading h (0 toward -y, 64 toward +x).
Point Along(Point from, int heading, double length)
{
    const double a = heading * 2.0 * kPi / 256.0;
    return {from.x + int64_t(std::lround(std::sin(a) * length)), from.y - int64_t(std::lround(std::cos(a) * length))};
}

Point Back(Point from, int heading, double length)
{
    return Along(from, (heading + 128) & 255, length);
}

std::vector<Curve> Curves()
{
    std::vector<Curve> curves;
    // 0: north border, moving south, round to the north-east corner.
    {
        const Point a{0, -125}, d{126, -126};
        curves.push_back({a, Along(a, 0x7D, 96), Back(d, 0x21, 96), d, 0x7D, 0x21});
    }
    // 1: north-west corner, moving south-east, to the north-east corner.
    {
        const Point a{-124, -124}, d{124, -124};
        curves.push_back({a, Along(a, 0x60, 90), Back(d, 0x20, 90), d, 0x60, 0x20});
    }
    // 2: north border, moving south, to the south-east corner.
    {
        const Point a{0, -124}, d{124, 124};
        curves.push_back({a, Along(a, 0x80, 100), Back(d, 0x60, 80), d, 0x80, 0x60});
    }
    // 3: north border, moving south, to the east border: a quarter circle.
    curves.push_back({{0, -124}, {0, -56}, {56, 0}, {124, 0}, 0x80, 0x40});
    // 4 to 7 start at the centre.
    curves.push_back({{0, 0}, {0, 0}, Back({124, -124}, 0x20, 60), {124, -124}, 0x00, 0x20});
    curves.push_back({{0, 0}, {0, -60}, {64, 0}, {124, 0}, 0x00, 0x40});
    curves.push_back({{0, 0}, {40, -40}, {70, 0}, {124, 0}, 0x20, 0x40});
    curves.push_back({{0, 0}, {0, 0}, Back({124, 124}, 0x60, 60), {124, 124}, 0x20, 0x60});
    // 8 and 9: the straight halves from the centre to the north border and the north-east corner.
    curves.push_back({{0, -1}, {0, -42}, {0, -84}, {0, -125}, 0x00, 0x00});
    curves.push_back({{1, -1}, {42, -42}, {83, -83}, {124, -124}, 0x20, 0x20});
    return curves;
}

int64_t ISqrt(int64_t v)
{
    int64_t r = int64_t(std::sqrt(double(v)));
    while (r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return r;
}

int64_t Clamp127(int64_t v)
{
    return v < -127 ? -127 : v > 127 ? 127 : v;
}

// Rounds num / den (den > 0) to the nearest integer, halves away from zero.
int64_t RoundDiv(int64_t num, int64_t den)
{
    return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}

} // namespace

int main()
{
    constexpr int64_t kN = 1024; // dense samples
    constexpr int kPoints = 47;
    std::printf("const CurvePoint CurveTable[10][47] = {\n");
    for (const Curve& c : Curves()) {
        // Positions in 1/256 units and tangents at each dense sample.
        std::vector<Point> pos(kN + 1), tan(kN + 1);
        for (int64_t k = 0; k <= kN; ++k) {
            const int64_t u = kN - k;
            const int64_t w0 = u * u * u, w1 = 3 * u * u * k, w2 = 3 * u * k * k, w3 = k * k * k;
            const int64_t den = kN * kN * kN / 256;
            pos[size_t(k)] = {RoundDiv(w0 * c.p0.x + w1 * c.p1.x + w2 * c.p2.x + w3 * c.p3.x, den),
                              RoundDiv(w0 * c.p0.y + w1 * c.p1.y + w2 * c.p2.y + w3 * c.p3.y, den)};
            const int64_t t0 = u * u, t1 = 2 * u * k, t2 = k * k;
            tan[size_t(k)] = {(t0 * (c.p1.x - c.p0.x) + t1 * (c.p2.x - c.p1.x) + t2 * (c.p3.x - c.p2.x)) / 256,
                              (t0 * (c.p1.y - c.p0.y) + t1 * (c.p2.y - c.p1.y) + t2 * (c.p3.y - c.p2.y)) / 256};
        }
        std::vector<int64_t> length(kN + 1, 0);
        for (size_t k = 1; k <= size_t(kN); ++k) {
            const int64_t dx = pos[k].x - pos[k - 1].x, dy = pos[k].y - pos[k - 1].y;
            length[k] = length[k - 1] + ISqrt(dx * dx + dy * dy);
        }
        std::printf("    {");
        size_t k = 0;
        for (int i = 0; i < kPoints; ++i) {
            int64_t x, y;
            int heading;
            if (i == 0) {
                x = c.p0.x, y = c.p0.y, heading = c.startHeading;
            } else if (i == kPoints - 1) {
                x = c.p3.x, y = c.p3.y, heading = c.endHeading;
            } else {
                const int64_t target = length[size_t(kN)] * i / (kPoints - 1);
                while (k < size_t(kN) && length[k] < target)
                    ++k;
                x = RoundDiv(pos[k].x, 256);
                y = RoundDiv(pos[k].y, 256);
                const Point t = tan[k];
                heading = (t.x == 0 && t.y == 0) ? c.startHeading : DirectionByte(int32_t(t.x), int32_t(t.y));
            }
            std::printf("%s{%d, %d, 0x%02X}", i == 0 ? "" : (i % 6 == 0 ? ",\n     " : ", "), int(Clamp127(x)),
                        int(Clamp127(y)), heading & 0xFF);
        }
        std::printf("},\n");
    }
    std::printf("};\n");
    return 0;
}
