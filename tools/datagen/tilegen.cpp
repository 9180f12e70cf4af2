/*
 * Draws every level tile and packs them into one sheet, recording for each whether it is passable,
 * blocking or a platform. Ground, stone, wood and plants are painted pixel by pixel; flowers,
 * signs and the like come from text drawings. Each painter works in layers, so a later rule
 * overrides an earlier one and the order of the lines decides the look. maketileset places the
 * pieces at base plus join bits, row bits or variant, the same sums that tilefor in levelgen.cpp
 * uses to pick them. Speckles come from cellhash, so repeated runs agree.
 */
#include "tiles.h"

#include <cmath>

// Colours of one ground kind: the body, its shades, the rim, and the cover on top.
struct CGroundColours {
    // groundcolours fills these by position, so the order here and in its return list must stay
    // the same; a swap would still compile.
    CColour body, dark, light, edge, top, topdark, toplight;
};

// Builds the palette names from two words: "earth" and "grass" ask for earth, earth.dark,
// earth.light, earth.edge, grass, grass.dark and grass.light. A missing one is reported by
// namedcolour.
static CGroundColours groundcolours(const CSources& src, const char* body, const char* cover) {
    std::string b = body, c = cover;
    return {namedcolour(src, body),
            namedcolour(src, (b + ".dark").c_str()),
            namedcolour(src, (b + ".light").c_str()),
            namedcolour(src, (b + ".edge").c_str()),
            namedcolour(src, cover),
            namedcolour(src, (c + ".dark").c_str()),
            namedcolour(src, (c + ".light").c_str())};
}

// True when the pixel lies outside a rounded corner of radius r at an open corner.
static bool cutcorner(int x, int y, int join, int r) {
    // Each stays negative unless its side is open and the pixel lies within r of it, so a corner
    // is cut only where both of its sides are open. With r 5, pixel (0, 0) gives 4.5 twice, and
    // 40.5 is over 25, so it is cut; (1, 1) gives 24.5 and stays.
    float fx = -1, fy = -1;
    if (!(join & JOIN_LEFT) && x < r) fx = (float)(r - x) - 0.5f;
    // The mirror image of the left side: x 31 gives 31 - 26 - 0.5 = 4.5, the same as x 0.
    if (!(join & JOIN_RIGHT) && x >= TILE_SIZE - r) fx = (float)(x - (TILE_SIZE - r - 1)) - 0.5f;
    if (!(join & JOIN_UP) && y < r) fy = (float)(r - y) - 0.5f;
    if (!(join & JOIN_DOWN) && y >= TILE_SIZE - r) fy = (float)(y - (TILE_SIZE - r - 1)) - 0.5f;
    return fx > 0 && fy > 0 && fx * fx + fy * fy > (float)(r * r);
}

// The texture inside a ground tile: speckled earth or a bed of cobbles. Seamless
// from tile to tile because it repeats every 32 pixels.
static CColour groundtexture(int x, int y, const CGroundColours& c, bool cobbles, int variant) {
    if (!cobbles) {
        // Of 97 hash values, 6 give a dark speck and 3 a light one.
        uint32_t h = cellhash(x, y, 7) % 97;
        CColour p = c.body;
        if (h < 6)
            p = c.dark;
        else if (h < 9)
            p = c.light;
        // a few buried pebbles, placed by variant
        for (int k = 0; k < 3; k++) {
            uint32_t ph = cellhash(variant, k, 31);
            // The centre lies in columns 5 to 26 and rows 12 to 27, so a pebble never touches the
            // tile's border, where it would be cut off at the seam.
            int px = 5 + (int)(ph % 22), py = 12 + (int)((ph >> 8) % 16);
            float dx = (x - px) / 2.6f, dy = (y - py) / 1.8f;
            float d = dx * dx + dy * dy;
            // Light above the centre, dark along the lower rim and a blend between, as if lit from
            // above.
            if (d <= 1)
                p = (y < py) ? c.light : (d > 0.5f && y > py ? c.dark : mix(c.light, c.body, 0.5f));
        }
        return p;
    }
    // cobbles: the nearest of a few seeds on a torus, with a mortar line between
    float best = 1e9f, second = 1e9f;
    int bi = 0;
    for (int k = 0; k < 7; k++) {
        uint32_t h = cellhash(k, variant, 53);
        float sx = (float)(h % 32), sy = (float)((h >> 8) % 32);
        // Tries each seed in its nine positions shifted by 32, so cobbles run on across tile
        // borders. A seed at column 31 also counts at column -1, only 1.5 from the middle of pixel
        // 0.
        for (int oy = -1; oy <= 1; oy++)
            for (int ox = -1; ox <= 1; ox++) {
                float dx = x + 0.5f - (sx + 32 * ox), dy = y + 0.5f - (sy + 32 * oy);
                float d = std::sqrt(dx * dx + dy * dy);
                // The old best moves down to second, so both distances stay right in whatever
                // order the seeds come.
                if (d < best) {
                    second = best;
                    best = d;
                    bi = k;
                } else if (d < second) {
                    second = d;
                }
            }
    }
    // Zero where two seeds are equally near, and growing towards the inside of a cobble. Small
    // gaps therefore draw the mortar line, then a dark border beside it.
    float gap = second - best;
    if (gap < 1.2f) return c.edge;
    if (gap < 2.4f) return c.dark;
    // The index of the nearest seed picks one of three tints, so the whole cobble has one shade.
    CColour base = (bi % 3 == 0) ? mix(c.body, c.light, 0.3f)
                                 : (bi % 3 == 1 ? c.body : mix(c.body, c.dark, 0.25f));
    // Highlights appear only well inside a cobble, away from its border.
    if (gap > 7 && cellhash(x, y, 3) % 13 == 0) base = c.light;
    return base;
}

static CImage groundtile(const CGroundColours& c, int join, bool cobbles, int variant) {
    CImage t(TILE_SIZE, TILE_SIZE, COLOUR_KEY);
    for (int y = 0; y < TILE_SIZE; y++)
        for (int x = 0; x < TILE_SIZE; x++) {
            // Skipped pixels keep the key colour, which makes the corner transparent.
            if (cutcorner(x, y, join, 5)) continue;
            CColour p = groundtexture(x, y, c, cobbles, variant);
            // 99 stands for a joined side: too far away to win the minimum, so no outline is drawn
            // there and the texture runs on into the neighbour. The top is left out because the
            // cover deals with it.
            int dl = (join & JOIN_LEFT) ? 99 : x, dr = (join & JOIN_RIGHT) ? 99 : TILE_SIZE - 1 - x;
            int dd = (join & JOIN_DOWN) ? 99 : TILE_SIZE - 1 - y;
            int side = std::min(dl, std::min(dr, dd));
            // True beside a cut pixel, which bends the outline round the corner. Pixel (1, 1) is
            // one from each side, yet gets the edge colour because (0, 1) is cut.
            bool nearcorner = cutcorner(x - 1, y, join, 5) || cutcorner(x + 1, y, join, 5) ||
                              cutcorner(x, y + 1, join, 5) || cutcorner(x, y - 1, join, 5);
            if (side == 0 || nearcorner)
                p = c.edge;
            else if (side <= 2)
                p = c.dark;
            else if (dl <= 4 && dl < dd)
                p = mix(p, c.light, 0.25f); // light from the left
            t.set(x, y, p);
        }
    // Only a tile with nothing solid above carries a cover. It is painted over the finished
    // ground.
    if (!(join & JOIN_UP)) {
        // the cover: a band of grass or moss with blades on top and a ragged fringe below
        for (int x = 0; x < TILE_SIZE; x++) {
            uint32_t h = cellhash(x, variant, 17);
            // The fringe ends at row 6 to 8, and two rows lower in every seventh column, so 10 at
            // most. Different bits of h serve the fringe, the tip and the light specks, so these
            // vary separately.
            int fringe = 6 + (int)(h % 3) + ((x % 7 == 3) ? 2 : 0);
            int tip = (h >> 4) % 4 == 0 ? 0 : ((h >> 6) % 2 ? 1 : 2);
            for (int y = tip; y <= fringe; y++) {
                // Radius 4 against the ground's 5 lets the cover reach a little further into the
                // corner: (0, 2) is cut from the ground but covered here. JOIN_DOWN is added since
                // the bottom corners play no part.
                if (cutcorner(x, y, join | JOIN_DOWN, 4)) continue;
                CColour g = c.top;
                if (y <= tip + 1 && y < 3)
                    g = c.toplight;
                else if (y == fringe || y == fringe - 1)
                    g = c.topdark;
                else if (y == 3 && (h >> 9) % 3 == 0)
                    g = c.toplight;
                t.set(x, y, g);
            }
            // A shadow under the fringe. Key pixels are skipped because a darkened magenta would
            // no longer match the key and would show.
            if (t.get(x, fringe + 1) != COLOUR_KEY)
                t.set(x, fringe + 1, shade(t.get(x, fringe + 1), 0.75f));
        }
        // the cover's outer ends are outlined so it reads as a layer over the ground
        for (int y = 0; y < 10; y++) {
            if (!(join & JOIN_LEFT)) {
                // Looks for the first visible pixel instead of taking column 0, which is
                // transparent where the corner is rounded. The break keeps the outline one pixel
                // wide.
                for (int x = 0; x < TILE_SIZE; x++)
                    if (t.get(x, y) != COLOUR_KEY) {
                        t.set(x, y, c.topdark);
                        break;
                    }
            }
            if (!(join & JOIN_RIGHT)) {
                for (int x = TILE_SIZE - 1; x >= 0; x--)
                    if (t.get(x, y) != COLOUR_KEY) {
                        t.set(x, y, c.topdark);
                        break;
                    }
            }
        }
    }
    return t;
}

static CImage blocktile(const CSources& src, int variant) {
    CColour face = namedcolour(src, "stone"), light = namedcolour(src, "stone.light"),
            dark = namedcolour(src, "stone.dark"), edge = namedcolour(src, "stone.edge");
    CImage t(TILE_SIZE, TILE_SIZE, face);
    for (int y = 0; y < TILE_SIZE; y++)
        for (int x = 0; x < TILE_SIZE; x++) {
            CColour p = face;
            // The variant goes into the salt, so the two blocks have different specks.
            uint32_t h = cellhash(x, y, 41 + variant) % 61;
            if (h < 4)
                p = dark;
            else if (h < 7)
                p = light;
            // Order settles the corners: dark overrides light where the two bevels meet, and the
            // outline overrides both.
            if (x <= 2 || y <= 2) p = light;
            if (x >= 29 || y >= 29) p = dark;
            if (x == 0 || y == 0 || x == 31 || y == 31) p = edge;
            t.set(x, y, p);
        }
    // corner studs and, on the second variant, a crack
    for (int k = 0; k < 4; k++) {
        // The bits of k select the corner: 0 is (5, 5), 1 is (25, 5), 2 is (5, 25) and 3 is (25,
        // 25).
        int sx = k % 2 ? 25 : 5, sy = k / 2 ? 25 : 5;
        t.set(sx, sy, light);
        t.set(sx + 1, sy, dark);
        t.set(sx, sy + 1, dark);
        t.set(sx + 1, sy + 1, dark);
    }
    if (variant == 1) {
        // The crack steps left after rows 4, 8, 12 and 16, so it runs from column 19 down to 15,
        // with a light line at its right side. A short zigzag crosses it in rows 12 and 13.
        int x = 19;
        for (int y = 3; y < 20; y++) {
            t.set(x, y, edge);
            t.set(x + 1, y, light);
            if (y % 4 == 0) x--;
        }
        for (int x2 = 14; x2 < 19; x2++)
            t.set(x2, 12 + (x2 % 2), edge);
    }
    return t;
}

static CImage bricktile(const CSources& src, bool capped, int variant) {
    CColour brick = namedcolour(src, "brick"), light = namedcolour(src, "brick.light"),
            dark = namedcolour(src, "brick.dark"), mortar = namedcolour(src, "mortar");
    // Starts as solid mortar; the loop then leaves out the joints.
    CImage t(TILE_SIZE, TILE_SIZE, mortar);
    for (int y = 0; y < TILE_SIZE; y++)
        for (int x = 0; x < TILE_SIZE; x++) {
            int course = y / 8, yy = y % 8;
            // Every second course is shifted by half a brick. In course 0 the joints fall at
            // columns 15 and 31, in course 1 at 7 and 23. Both 16 and 8 divide the tile evenly, so
            // the courses line up from tile to tile.
            int off = (course % 2) * 8;
            int bx = (x + off) % 16;
            if (yy == 7 || bx == 15) continue; // mortar joints
            CColour p = brick;
            // Numbers the bricks so that a whole brick shares one tint. In variant 0 bricks 1, 6
            // and 11 are darker and 3 and 10 lighter; variant 1 shifts every number by one and so
            // tints others.
            int which = (x + off) / 16 + course * 3 + variant;
            if (which % 5 == 1) p = mix(brick, dark, 0.25f);
            if (which % 7 == 3) p = mix(brick, light, 0.3f);
            if (yy == 0) p = light;
            if (yy == 6 || bx == 14) p = dark;
            if (cellhash(x, y, 71 + variant) % 23 == 0) p = dark;
            t.set(x, y, p);
        }
    // The cap covers rows 0 to 6, that is the first course down to its mortar joint in row 7.
    if (capped) {
        CColour cap = namedcolour(src, "stone"), capl = namedcolour(src, "stone.light"),
                capd = namedcolour(src, "stone.dark"), edge = namedcolour(src, "stone.edge");
        for (int y = 0; y < 7; y++)
            for (int x = 0; x < TILE_SIZE; x++)
                t.set(x, y,
                      y == 0 ? edge : (y == 1 ? capl : (y >= 5 ? (y == 6 ? edge : capd) : cap)));
        for (int x = 0; x < TILE_SIZE; x += 16)
            t.set(x, 3, capd);
    }
    return t;
}

static CImage cratetile(const CSources& src) {
    CColour wood = namedcolour(src, "crate"), light = namedcolour(src, "wood.light"),
            dark = namedcolour(src, "wood.dark"), edge = namedcolour(src, "wood.edge");
    CImage t(TILE_SIZE, TILE_SIZE, wood);
    for (int y = 0; y < TILE_SIZE; y++)
        for (int x = 0; x < TILE_SIZE; x++) {
            CColour p = (y % 8 == 7) ? dark : wood;                                        // boards
            // A diagonal brace five pixels wide, dark along its lower side. It stops short of the
            // frame.
            if (std::abs(x - y) <= 2 && x > 3 && x < 28) p = (x - y == -2) ? dark : light; // brace
            // The frame is four pixels wide. Its light part covers the outer two columns and rows
            // at the left and top, of which the outline below takes the first.
            if (x <= 3 || x >= 28 || y <= 3 || y >= 28) p = (x <= 1 || y <= 1) ? light : dark;
            if (x == 0 || y == 0 || x == 31 || y == 31) p = edge;
            t.set(x, y, p);
        }
    for (int k = 0; k < 4; k++)
        t.set(k % 2 ? 29 : 2, k / 2 ? 29 : 2, edge); // nails
    return t;
}

// A thin wooden plank along the top of the tile; ends get a rounded cap and a bracket.
static CImage planktile(const CSources& src, int row) {
    CColour wood = namedcolour(src, "wood"), light = namedcolour(src, "wood.light"),
            dark = namedcolour(src, "wood.dark"), edge = namedcolour(src, "wood.edge");
    CImage t(TILE_SIZE, TILE_SIZE, COLOUR_KEY);
    for (int y = 0; y < 9; y++)
        for (int x = 0; x < TILE_SIZE; x++) {
            // Only the outer two columns of a free end count, so a joined side runs flat to the
            // border.
            bool leftend = !(row & ROW_LEFT) && x < 2, rightend = !(row & ROW_RIGHT) && x > 29;
            // Leaving out the first and last row there rounds the end.
            if ((leftend || rightend) && (y == 0 || y == 8)) continue;
            CColour p = wood;
            if (y == 1) p = light;
            if (y == 6 || y == 7) p = dark;
            // The remainders scatter short streaks over rows 3 and 5 as wood grain, without a
            // hash.
            if ((y == 3 && (x * 7) % 11 < 6) || (y == 5 && (x * 5) % 13 < 4))
                p = mix(wood, dark, 0.4f);
            if (y == 0 || y == 8) p = edge;
            if ((leftend && x == 0) || (rightend && x == 31)) p = edge;
            // Set last among the colours, so the joint cuts through grain and shading.
            if (x == 15) p = (y == 0 || y == 8) ? edge : dark; // joint between two boards
            t.set(x, y, p);
        }
    for (int x : {4, 27})
        t.set(x, 3, edge); // nails
    // a bracket under each free end
    for (int side = 0; side < 2; side++) {
        // A plank that continues on this side needs no bracket there.
        if (row & (side ? ROW_RIGHT : ROW_LEFT)) continue;
        for (int k = 0; k < 10; k++) {
            // A strut running inwards and down from the plank's underside: columns 3 to 12 at the
            // left, mirrored as 28 to 19 at the right.
            int x = side ? 28 - k : 3 + k, y = 9 + k;
            t.set(x, y, dark);
            t.set(side ? x - 1 : x + 1, y, edge);
            t.set(side ? x + 1 : x - 1, y, light);
        }
        // The upright is drawn after the strut and covers its upper end.
        for (int y = 9; y < 22; y++) {
            int x = side ? 29 : 2;
            t.set(x, y, wood);
            t.set(x - 1, y, edge);
            t.set(x + 1, y, edge);
        }
    }
    return t;
}

// Slats on two ropes; a post at each free end.
static CImage bridgetile(const CSources& src, int row) {
    CColour wood = namedcolour(src, "wood"), light = namedcolour(src, "wood.light"),
            dark = namedcolour(src, "wood.dark"), edge = namedcolour(src, "wood.edge"),
            rope = namedcolour(src, "rope");
    CImage t(TILE_SIZE, TILE_SIZE, COLOUR_KEY);
    for (int x = 0; x < TILE_SIZE; x++) {
        // Slats repeat every 8 columns, four to a tile, so neighbouring tiles continue the
        // pattern.
        int s = x % 8;
        if (s == 7) continue; // gap between slats
        for (int y = 0; y < 7; y++) {
            CColour p = (s == 0) ? light : (s == 6 ? dark : wood);
            if (y == 0) p = light;
            if (y == 6) p = edge;
            t.set(x, y, p);
        }
    }
    // The ropes are drawn over the slats and across the gaps, which ties the bridge together.
    for (int x = 0; x < TILE_SIZE; x++) {
        t.set(x, 2, rope);
        t.set(x, 5, shade(rope, 0.7f));
    }
    for (int side = 0; side < 2; side++) {
        if (row & (side ? ROW_RIGHT : ROW_LEFT)) continue;
        // Posts are five wide, at columns 1 to 5 and 26 to 30, mirror images of each other. Being
        // drawn last, they cover slats and ropes.
        int x0 = side ? 26 : 1;
        for (int y = 0; y < 26; y++)
            for (int x = x0; x < x0 + 5; x++)
                t.set(x, y,
                      (x == x0 || x == x0 + 4 || y == 0 || y == 25) ? edge
                                                                    : (x == x0 + 1 ? light : wood));
    }
    return t;
}

// A thin stone slab along the top of the tile.
static CImage ledgetile(const CSources& src, int row) {
    CColour face = namedcolour(src, "stone"), light = namedcolour(src, "stone.light"),
            dark = namedcolour(src, "stone.dark"), edge = namedcolour(src, "stone.edge");
    CImage t(TILE_SIZE, TILE_SIZE, COLOUR_KEY);
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < TILE_SIZE; x++) {
            // Distance to each free end, with 99 for a side that continues, so a middle piece gets
            // neither rounding nor end outline.
            int jx = row & ROW_LEFT ? 99 : x, kx = row & ROW_RIGHT ? 99 : 31 - x;
            int d = std::min(jx, kx);
            // The underside steps in at a free end: row 7 loses one column, row 8 two and row 9
            // three.
            if (d < 3 && (y == 9 || (y >= 8 && d < 2) || (y >= 7 && d < 1)))
                continue; // rounded underside
            CColour p = face;
            if (y <= 1) p = light;
            if (y >= 7) p = dark;
            if (cellhash(x, y, 91) % 19 == 0) p = dark;
            if (y == 0 || y == 9 || d == 0) p = edge;
            t.set(x, y, p);
        }
    // a little shadow under the slab's middle, for depth
    for (int x = 4; x < 28; x += 2)
        t.set(x, 10, shade(dark, 0.6f));
    return t;
}

static CImage bushtile(const CSources& src, int row) {
    CColour leaf = namedcolour(src, "leaf"), light = namedcolour(src, "leaf.light"),
            dark = namedcolour(src, "leaf.dark");
    CImage t(TILE_SIZE, TILE_SIZE, COLOUR_KEY);
    // Tells whether a pixel belongs to the bush. It also answers for positions beyond the tile's
    // sides, which the shading below depends on.
    auto inbush = [&](int x, int y) {
        // overlapping round lumps along the row; free ends round off
        float cy = 22;
        bool in = false;
        for (int k = -1; k <= 2; k++) {
            // Centres lie at -16, 0, 16 and 32, with large and small lumps in turn. The pattern
            // repeats every 32 pixels, so joined tiles meet without a step.
            float cx = k * 16.0f;
            float r = (k % 2 == 0) ? 11.0f : 9.0f;
            // A free left end drops the lumps at -16 and 0, a free right end the one at 32.
            bool outside = (cx < 4 && !(row & ROW_LEFT)) || (cx > 28 && !(row & ROW_RIGHT));
            if (outside) continue;
            float dx = x + 0.5f - cx, dy = y + 0.5f - (cy + ((k % 2) ? 2 : 0));
            if (dx * dx + dy * dy <= r * r) in = true;
        }
        if (!(row & ROW_LEFT) && x < 4) in = false;
        if (!(row & ROW_RIGHT) && x > 27) in = false;
        float ex = !(row & ROW_LEFT) ? 16 : (!(row & ROW_RIGHT) ? 16 : -1);
        // A bush standing alone would keep just the small middle lump, so it becomes one ellipse
        // 26 wide and 22 high instead.
        if (ex > 0 && !(row & ROW_LEFT) && !(row & ROW_RIGHT)) {
            float dx = (x + 0.5f - 16) / 13.0f, dy = (y + 0.5f - 21) / 11.0f;
            in = dx * dx + dy * dy <= 1;
        }
        return in && y < TILE_SIZE;
    };
    for (int y = 0; y < TILE_SIZE; y++)
        for (int x = 0; x < TILE_SIZE; x++) {
            if (!inbush(x, y)) continue;
            CColour p = leaf;
            // At a joined side the pixel beyond the border still counts as bush, so no outline
            // appears at the seam. The underside is not outlined.
            bool edge = !inbush(x, y - 1) || !inbush(x - 1, y) || !inbush(x + 1, y);
            if (!inbush(x, y - 2) || !inbush(x - 2, y - 1)) p = light;
            // Dark at the lower right comes after light at the upper left, so it wins where the
            // bush is thin.
            if (!inbush(x + 2, y + 2) || y > 27) p = dark;
            uint32_t h = cellhash(x, y, 13) % 11;
            if (h == 0) p = light;
            if (h == 1) p = dark;
            if (edge) p = dark;
            t.set(x, y, p);
        }
    return t;
}

static CImage fencetile(const CSources& src, int row) {
    CColour wood = namedcolour(src, "wood.light"), dark = namedcolour(src, "wood.dark"),
            edge = namedcolour(src, "wood.edge");
    CImage t(TILE_SIZE, TILE_SIZE, COLOUR_KEY);
    // Rails reach the border on a joined side and otherwise end at the outer post.
    int x0 = (row & ROW_LEFT) ? 0 : 6, x1 = (row & ROW_RIGHT) ? 32 : 26;
    for (int ry : {16, 24})
        for (int x = x0; x < x1; x++) {
            t.set(x, ry - 1, edge);
            t.set(x, ry, wood);
            t.set(x, ry + 1, dark);
            t.set(x, ry + 2, edge);
        }
    // Posts come after the rails and so stand in front of them.
    for (int px : {6, 22}) {
        for (int y = 10; y < 32; y++)
            for (int x = px; x < px + 5; x++) {
                CColour p = (x == px || x == px + 4) ? edge : (x == px + 3 ? dark : wood);
                // Row 10 loses its two outer pixels and one pixel is added in row 9 above the
                // middle, which forms the point.
                if (y == 10 && (x == px || x == px + 4)) continue; // pointed top
                if (y == 10) p = edge;
                t.set(x, y, p);
            }
        t.set(px + 2, 9, edge);
    }
    return t;
}

static CImage vinetile(const CSources& src, bool end) {
    CColour leaf = namedcolour(src, "leaf"), light = namedcolour(src, "leaf.light"),
            dark = namedcolour(src, "leaf.dark");
    CImage t(TILE_SIZE, TILE_SIZE, COLOUR_KEY);
    for (int strand = 0; strand < 3; strand++) {
        int bx = 6 + strand * 9;
        // A hanging end has strands of 14, 19 and 15 rows, since strand * 5 % 9 gives 0, 5 and 1.
        // Other pieces fill the tile.
        int len = end ? 14 + strand * 5 % 9 : 32;
        for (int y = 0; y < len; y++) {
            // Each strand sways by up to 1.5 pixels before rounding, and the strand offset keeps
            // them out of step.
            int x = bx + (int)std::lround(1.5 * std::sin((y + strand * 5) * 0.35));
            t.set(x, y, dark);
            // Leaves come every six rows; the middle strand is shifted by three so that they do
            // not line up.
            if ((y + strand * 3) % 6 == 0) {
                t.set(x + 1, y, leaf);
                t.set(x + 2, y, light);
                t.set(x + 1, y + 1, leaf);
                t.set(x - 1, y + 2, leaf);
                t.set(x - 2, y + 2, light);
            }
        }
    }
    return t;
}

// A decoration drawing standing on the bottom edge at column x.
static CImage decotile(const CSources& src, const char* name, int x, bool mirror,
                       const char* second = nullptr, int x2 = 0) {
    CImage t(TILE_SIZE, TILE_SIZE, COLOUR_KEY);
    CImage d = renderdrawing(drawing(src, name), src, nullptr);
    if (mirror) d = d.mirrored();
    // The drawing's height sets the row, so its last row lands on the tile's last row whatever its
    // size.
    t.blitkeyed(d, x, TILE_SIZE - d.height());
    // The second drawing is never mirrored. Its key pixels are skipped, so it can overlap the
    // first without erasing it.
    if (second) {
        CImage e = renderdrawing(drawing(src, second), src, nullptr);
        t.blitkeyed(e, x2, TILE_SIZE - e.height());
    }
    return t;
}

CImage maketileset(const CSources& src, int types[TILE_COUNT]) {
    // Every tile starts transparent and passable, so a number not drawn below stays blank and
    // harmless to passage counts.
    std::vector<CImage> tiles(TILE_COUNT, CImage(TILE_SIZE, TILE_SIZE, COLOUR_KEY));
    for (int i = 0; i < TILE_COUNT; i++)
        types[i] = TILE_PASSABLE;
    CGroundColours earth = groundcolours(src, "earth", "grass"),
                   rock = groundcolours(src, "rock", "moss");
    // j is the join mask itself, the value joinbits returns, so all sixteen combinations need a
    // tile.
    for (int j = 0; j < 16; j++) {
        tiles[TILE_EARTH + j] = groundtile(earth, j, false, 0);
        tiles[TILE_ROCK + j] = groundtile(rock, j, true, 0);
    }
    for (int v = 0; v < 2; v++) {
        // Variant 0 with all sides joined is already tile 15 of the set above, so the fills take 1
        // and 2.
        tiles[TILE_EARTHFILL + v] = groundtile(earth, 15, false, v + 1);
        tiles[TILE_ROCKFILL + v] = groundtile(rock, 15, true, v + 1);
        tiles[TILE_BLOCK + v] = blocktile(src, v);
    }
    // The order is fixed by tilefor: first the capped piece, then two plain ones.
    tiles[TILE_BRICK] = bricktile(src, true, 0);
    tiles[TILE_BRICK + 1] = bricktile(src, false, 0);
    tiles[TILE_BRICK + 2] = bricktile(src, false, 1);
    tiles[TILE_CRATE] = cratetile(src);
    // Works on the number range, so any tile numbered between TILE_EARTH and TILE_CRATE becomes
    // blocking.
    for (int i = TILE_EARTH; i <= TILE_CRATE; i++)
        types[i] = TILE_BLOCKING;
    // r is the row mask from rowbits: no neighbour, either one, or both. Bushes and fences keep
    // the passable type.
    for (int r = 0; r < 4; r++) {
        tiles[TILE_PLANK + r] = planktile(src, r);
        tiles[TILE_BRIDGE + r] = bridgetile(src, r);
        tiles[TILE_LEDGE + r] = ledgetile(src, r);
        types[TILE_PLANK + r] = types[TILE_BRIDGE + r] = types[TILE_LEDGE + r] = TILE_PLATFORM;
        tiles[TILE_BUSH + r] = bushtile(src, r);
        tiles[TILE_FENCE + r] = fencetile(src, r);
    }
    // The numbers are the left columns of the two drawings.
    tiles[TILE_FLOWER] = decotile(src, "flower_red", 5, false, "flower_yellow", 19);
    tiles[TILE_FLOWER + 1] = decotile(src, "flower_blue", 3, false, "flower_red", 17);
    tiles[TILE_FLOWER + 2] = decotile(src, "flower_yellow", 12, false, "tuft", 19);
    tiles[TILE_TUFT] = decotile(src, "tuft", 3, false, "tuft", 17);
    tiles[TILE_TUFT + 1] = decotile(src, "tuft", 10, true);
    tiles[TILE_MUSHROOM] = decotile(src, "mushroom", 4, false, "tuft", 16);
    tiles[TILE_PEBBLE] = decotile(src, "pebble", 14, false, "tuft", 2);
    tiles[TILE_SIGNRIGHT] = decotile(src, "sign", 8, false);
    tiles[TILE_SIGNLEFT] = decotile(src, "sign", 8, true);
    tiles[TILE_VINE] = vinetile(src, false);
    // The second vine piece is the hanging end, chosen where no vine follows below.
    tiles[TILE_VINE + 1] = vinetile(src, true);
    CImage set(12 * TILE_SIZE, 8 * TILE_SIZE, COLOUR_KEY);
    // Twelve tiles to a row: tile 30 goes to column 6, row 2, which is pixel (192, 64). The sheet
    // has 96 places, which limits TILE_COUNT.
    for (int i = 0; i < TILE_COUNT; i++) {
        const CImage& t = tiles[i];
        for (int y = 0; y < TILE_SIZE; y++)
            for (int x = 0; x < TILE_SIZE; x++)
                set.set((i % 12) * TILE_SIZE + x, (i / 12) * TILE_SIZE + y, t.get(x, y));
    }
    return set;
}
