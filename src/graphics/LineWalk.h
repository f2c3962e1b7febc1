// The pixel walks of plain and anti-aliased lines, shared by software and surface images; each
// hands its pixels to a plot function that does the blending.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace Orvo {
namespace LineWalk {

// int(v), saturating where the conversion would be undefined.
inline int Trunc(double v)
{
    if (!(v > double(INT_MIN)))
        return INT_MIN;
    if (!(v < double(INT_MAX)))
        return INT_MAX;
    return int(v);
}

// Bresenham-style stepping that keeps to the line's own box. With fractionalStart the error term
// starts from where the first point lies inside its pixel. plot(x, y).
template <typename Plot>
void Step(double x1, double y1, double x2, double y2, bool fractionalStart, Plot plot)
{
    const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    double dx = x2 - x1, dy = y2 - y1;
    if (std::fabs(dx) > std::fabs(dy)) {
        if (dx < 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            dx = -dx;
            dy = -dy;
        }
        int sy = dy < 0 ? -1 : 1;
        double ax = dx, ay = std::fabs(dy);
        int x = Trunc(x1), y = Trunc(y1);
        plot(x, y);
        int stepNo = Trunc(2 * ay), stepYes = Trunc(2 * (ay - ax));
        int err = fractionalStart ? Trunc((y1 - y) * stepNo + Trunc(2 * ay - ax)) : Trunc(2 * ay - ax);
        for (int xp = x + 1; xp <= x2; ++xp) {
            if (err < 1) {
                err += stepNo;
            } else {
                if (xp < minX)
                    return;
                y += sy;
                if (y < minY || xp > maxX || y > maxY)
                    return;
                err += stepYes;
            }
            plot(xp, y);
        }
    } else {
        if (dy < 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            dx = -dx;
            dy = -dy;
        }
        int sx = dx < 0 ? -1 : 1;
        double ax = std::fabs(dx), ay = dy;
        int x = Trunc(x1), y = Trunc(y1);
        plot(x, y);
        int stepNo = Trunc(2 * ax), stepYes = Trunc(2 * (ax - ay));
        int err = fractionalStart ? Trunc((x1 - x) * stepNo + Trunc(2 * ax - ay)) : Trunc(2 * ax - ay);
        for (int yp = y + 1; yp <= y2; ++yp) {
            if (err < 1) {
                err += stepNo;
            } else {
                x += sx;
                if (x < minX || yp < minY || x > maxX || yp > maxY)
                    return;
                err += stepYes;
            }
            plot(x, yp);
        }
    }
}

// The anti-aliased walk of a line that is neither horizontal nor vertical: two pixels a step,
// sharing 255 of coverage. plot(x, y, coverage) is also called for pixels off the image.
template <typename Plot>
void StepAA(double x1, double y1, double x2, double y2, Plot plot)
{
    int ixs = Trunc(x1), iys = Trunc(y1), ixe = Trunc(x2), iye = Trunc(y2);
    double xs = x1, ys = y1, xe = x2, ye = y2;
    if (iye < iys) {
        std::swap(ixs, ixe);
        std::swap(iys, iye);
        std::swap(xs, xe);
        std::swap(ys, ye);
    }
    int sx = ixe >= ixs ? 1 : -1;
    int lx = std::abs(ixe - ixs), ly = iye - iys;
    int acc = Trunc(std::fabs(ys - iys) * std::fabs(xs - ixs) * 65536);
    int x = ixs, y = iys;
    plot(x, y, 255 - (acc >> 8));
    int r = (acc >> 8) & 255;
    if (lx < ly) {
        int stepY = Trunc(std::fabs(xe - xs) / (ye - ys) * 65536);
        for (int i = 0; i < ly - 1; ++i) {
            acc += stepY;
            if (acc >= 65536) {
                x += sx;
                acc &= 0xFFFF;
            }
            ++y;
            r = (acc >> 8) & 255;
            plot(x, y, 255 - r);
            plot(x + sx, y, r);
        }
    } else if (lx > 1) {
        int stepX = Trunc((ye - ys) / std::fabs(xe - xs) * 65536);
        for (int i = 0; i < lx - 1; ++i) {
            acc += stepX;
            if (acc >= 65536) {
                ++y;
                acc &= 0xFFFF;
            }
            x += sx;
            r = (acc >> 8) & 255;
            plot(x, y, 255 - r);
            plot(x, y + 1, r);
        }
    }
    plot(ixe, iye, 255 - r);
}

} // namespace LineWalk
} // namespace Orvo
