/*
 * Enlarges, thickens and pads one-bit masks. Each function builds a new mask and leaves its input
 * alone, relying on at() reading false outside the mask and put() ignoring such writes.
 */
#include "mask.h"

#include <cmath>

CMask scale2x(const CMask& m) {
    CMask out(m.w * 2, m.h * 2);
    for (int y = 0; y < m.h; y++)
        for (int x = 0; x < m.w; x++) {
            // Neighbours: a above, b right, c left, d below. A quarter takes a neighbour's value
            // only where the two sides meeting at its corner agree and the other sides differ,
            // which fills the notch of a diagonal step.
            bool p = m.at(x, y), a = m.at(x, y - 1), b = m.at(x + 1, y), c = m.at(x - 1, y),
                 d = m.at(x, y + 1);
            bool e0 = (c == a && c != d && a != b) ? a : p;
            bool e1 = (a == b && a != c && b != d) ? b : p;
            bool e2 = (d == c && d != b && c != a) ? c : p;
            bool e3 = (b == d && b != a && d != c) ? d : p;
            out.put(2 * x, 2 * y, e0);
            out.put(2 * x + 1, 2 * y, e1);
            out.put(2 * x, 2 * y + 1, e2);
            out.put(2 * x + 1, 2 * y + 1, e3);
        }
    return out;
}

CMask smoothscale(const CMask& m, int factor) {
    CMask out(m.w * factor, m.h * factor);
    for (int y = 0; y < out.h; y++)
        for (int x = 0; x < out.w; x++) {
            // sample position in source pixels, centres at +0.5
            float sx = (x + 0.5f) / factor - 0.5f, sy = (y + 0.5f) / factor - 0.5f;
            // floor, not a cast, because the first sample is negative: factor 2 at x 0 gives sx
            // -0.25, so x0 is -1 and fx 0.75.
            int x0 = (int)std::floor(sx), y0 = (int)std::floor(sy);
            float fx = sx - x0, fy = sy - y0;
            float v = (1 - fx) * (1 - fy) * m.at(x0, y0) + fx * (1 - fy) * m.at(x0 + 1, y0) +
                      (1 - fx) * fy * m.at(x0, y0 + 1) + fx * fy * m.at(x0 + 1, y0 + 1);
            out.put(x, y, v >= 0.5f);
        }
    return out;
}

CMask grow(const CMask& m, float radius) {
    CMask out(m.w, m.h);
    // Rounded up so that a fractional radius is searched in full; the distance test trims the
    // square to a disc. Radius 1 adds the four direct neighbours, 1.5 the diagonals too.
    int r = (int)std::ceil(radius);
    for (int y = 0; y < m.h; y++)
        for (int x = 0; x < m.w; x++) {
            bool hit = false;
            for (int dy = -r; dy <= r && !hit; dy++)
                for (int dx = -r; dx <= r && !hit; dx++)
                    if (dx * dx + dy * dy <= radius * radius + 0.01f && m.at(x + dx, y + dy))
                        hit = true;
            out.put(x, y, hit);
        }
    return out;
}

CMask padded(const CMask& m, int pad) {
    CMask out(m.w + 2 * pad, m.h + 2 * pad);
    for (int y = 0; y < m.h; y++)
        for (int x = 0; x < m.w; x++)
            out.put(x + pad, y + pad, m.at(x, y));
    return out;
}
