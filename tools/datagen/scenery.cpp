/*
 * Paints the two full-screen pictures from back to front, each layer covering the one before: sky,
 * sun, clouds or stars, hills, then the details on top. Colours come from the named palette, and
 * positions vary only through cellhash or a fixed-seed CRandom, so repeated runs agree. The order
 * of the calls is therefore part of the picture.
 */
#include "scenery.h"

#include <cmath>

#include "figures.h"
#include "gfx/video.h"

// A rolling skyline: the top row of a hill layer at column x, in pixels.
static float hilltop(float x, float base, float amp, float seed) {
    // The three weights add up to 1, so the result stays within base - amp to base + amp. The seed
    // shifts each wave by a different amount, giving every layer its own outline.
    return base -
           amp * (0.55f * std::sin(x * 0.011f + seed) + 0.3f * std::sin(x * 0.027f + seed * 2.1f) +
                  0.15f * std::sin(x * 0.063f + seed * 3.7f));
}

static void gradient(CImage& img, CColour top, CColour bottom) {
    for (int y = 0; y < img.height(); y++)
        for (int x = 0; x < img.width(); x++)
            img.set(x, y, mix(top, bottom, y / (float)(img.height() - 1)));
}

// Fills everything below a skyline with c, a little darker towards the bottom.
static void hills(CImage& img, CColour c, float base, float amp, float seed, float darken) {
    for (int x = 0; x < img.width(); x++) {
        // top is kept unclamped for the shading below, while the loop starts at row 0 if the hill
        // rises above the picture.
        int top = (int)hilltop((float)x, base, amp, seed);
        for (int y = top < 0 ? 0 : top; y < img.height(); y++)
            img.set(x, y, shade(c, 1.0f - darken * (y - top) / (float)img.height()));
    }
}

// A cloud picture laid softly into the sky: blended towards the sky colour.
static void softcloud(CImage& img, const CImage& cloud, int x0, int y0, float strength) {
    for (int y = 0; y < cloud.height(); y++)
        for (int x = 0; x < cloud.width(); x++) {
            CColour c = cloud.get(x, y);
            // Key pixels must be skipped before mixing, or magenta would tint the sky.
            if (c == COLOUR_KEY) continue;
            img.set(x0 + x, y0 + y, mix(img.get(x0 + x, y0 + y), c, strength));
        }
}

CImage makebackground(const CSources& src) {
    CImage img(SCREEN_WIDTH, SCREEN_HEIGHT, COLOUR_KEY);
    gradient(img, namedcolour(src, "sky.top"), namedcolour(src, "sky.bottom"));
    // the sun with a soft halo
    CColour sun = namedcolour(src, "sun");
    // The box only saves work: the halo reaches 110 pixels from (520, 96), so it ends at column
    // 410 and row 206.
    for (int y = 0; y < 220; y++)
        for (int x = 380; x < SCREEN_WIDTH; x++) {
            float d = std::hypot(x - 520.0f, y - 96.0f);
            // The halo starts at strength 0.45 on the sun's rim and fades to 0 at distance 110;
            // halfway, at 72, it is 0.225.
            if (d < 34)
                img.set(x, y, sun);
            else if (d < 110)
                img.set(x, y, mix(img.get(x, y), sun, 0.45f * (1 - (d - 34) / 76)));
        }
    softcloud(img, makecloud(src, 180, 60, 11), 40, 70, 0.55f);
    softcloud(img, makecloud(src, 120, 44, 23), 300, 150, 0.45f);
    softcloud(img, makecloud(src, 90, 34, 37), 560, 200, 0.4f);
    hills(img, namedcolour(src, "hills.far"), 310, 40, 0.7f, 0.15f);
    hills(img, namedcolour(src, "hills.mid"), 370, 34, 2.9f, 0.25f);
    // a few pale trees on the middle hills
    CColour tree = shade(namedcolour(src, "hills.mid"), 0.9f);
    for (int i = 0; i < 14; i++) {
        int tx = 20 + i * 47 + (int)(cellhash(i, 0, 5) % 20);
        // Uses the same base, height and seed as the middle hills above, so each tree stands on
        // their skyline. Change both together.
        int ty = (int)hilltop((float)tx, 370, 34, 2.9f);
        // Radius 7 to 11. The crown is an ellipse centred r above the ground, about 0.74 r to each
        // side and 1.18 r up and down, which fits the loop's window even at 11.
        float r = 7 + cellhash(i, 1, 5) % 5;
        for (int y = -30; y < 4; y++)
            for (int x = -12; x < 12; x++)
                if ((x * x) / (r * r * 0.55f) + ((y + r) * (y + r)) / (r * r * 1.4f) <= 1)
                    img.set(tx + x, ty + y, tree);
    }
    // Drawn after the trees so that the near hills can cover whatever reaches below their skyline.
    hills(img, namedcolour(src, "hills.near"), 428, 22, 5.3f, 0.3f);
    return img;
}

CImage makesplash(const CSources& src) {
    CImage img(SCREEN_WIDTH, SCREEN_HEIGHT, COLOUR_KEY);
    gradient(img, namedcolour(src, "splash.top"), namedcolour(src, "splash.bottom"));
    // The stars draw from one sequence, so an extra or reordered call moves every later star.
    CRandom rnd(1977);
    for (int i = 0; i < 160; i++) {
        int x = rnd.below(SCREEN_WIDTH), y = rnd.below(260);
        // Brightness lies between 0.3 and 1, and the random part shrinks towards the horizon: at
        // row 0 it keeps its full range, at row 259 about 14 percent of it.
        float b = 0.3f + 0.7f * rnd.unit() * (1 - y / 300.0f);
        img.set(x, y, mix(img.get(x, y), {255, 255, 240}, b));
    }
    CColour sun = {255, 214, 130};
    // The disc's centre is at row 430, so the hills drawn next hide its lower part.
    for (int y = 300; y < SCREEN_HEIGHT; y++)
        for (int x = 0; x < SCREEN_WIDTH; x++) {
            float d = std::hypot(x - 320.0f, y - 430.0f);
            if (d < 70) img.set(x, y, mix(sun, {255, 170, 90}, d / 70));
        }
    CColour far = mix(namedcolour(src, "splash.hills"), namedcolour(src, "splash.bottom"), 0.45f);
    hills(img, far, 400, 30, 1.3f, 0.1f);
    hills(img, namedcolour(src, "splash.hills"), 446, 16, 4.1f, 0.2f);
    // the calm panel behind the credit lines, from x 130 and y 180 downward
    CColour panel = namedcolour(src, "splash.panel"), rim = namedcolour(src, "splash.panelrim");
    const int px0 = 114, py0 = 172, px1 = 626, py1 = 362, round = 8;
    for (int y = py0; y < py1; y++)
        for (int x = px0; x < px1; x++) {
            // (cx, cy) is the nearest point of the panel shrunk by the corner radius, so d is
            // above 0 only near the border. At (114, 172) it is (122, 180), d is about 11.3, and
            // the pixel is left out; this rounds the corners.
            int cx = x < px0 + round ? px0 + round : (x >= px1 - round ? px1 - round - 1 : x);
            int cy = y < py0 + round ? py0 + round : (y >= py1 - round ? py1 - round - 1 : y);
            float d = std::hypot((float)(x - cx), (float)(y - cy));
            if (d > round) continue;
            // The rim is two pixels wide on straight sides and follows the curve through d.
            bool edge = d > round - 2 || x < px0 + 2 || x >= px1 - 2 || y < py0 + 2 || y >= py1 - 2;
            img.set(x, y, edge ? rim : mix(img.get(x, y), panel, 0.82f));
        }
    // the four critters at play on the hill, drawn twice their size
    const char* poses[4] = {"jumping", "standing", "running", "stopping"};
    const int xs[4] = {60, 150, 470, 560}, ys[4] = {372, 400, 402, 404};
    // The slot count bounds the loop too, so a palette with fewer ramps draws fewer figures
    // instead of reading past the end.
    for (int s = 0; s < 4 && s < (int)src.slots.size(); s++) {
        CImage fig = renderdrawing(drawing(src, poses[s]), src, &src.slots[s]);
        if (s >= 2) fig = fig.mirrored();
        for (int y = 0; y < fig.height(); y++)
            for (int x = 0; x < fig.width(); x++) {
                CColour c = fig.get(x, y);
                // Each figure pixel becomes a 2 x 2 block; key pixels leave the scene visible.
                if (c != COLOUR_KEY) img.fillrect(xs[s] + 2 * x, ys[s] + 2 * y, 2, 2, c);
            }
    }
    return img;
}
