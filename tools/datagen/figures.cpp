/*
 * Turns the drawings and colours held in CSources into finished images. The figures go through
 * renderdrawing, either with a slot's colour ramp or with none, while clouds are computed from
 * circles and a seeded random generator. COLOUR_KEY marks empty pixels throughout, and the edge
 * test of the empty slot relies on it. The pose images are saved here; the other functions return
 * their image to the caller.
 */
#include "figures.h"

#include "player/poses.h"

#include <cmath>

// Pose files of one slot, in the game's pose order, and which drawing each is made of.
static const struct {
    const char* file;
    const char* drawing;
    bool mirror; // left-facing poses are the right-facing drawing mirrored
} POSE_FILES[] = {
    {"p_standing_r.bmp", "standing", false},   {"p_standing_l.bmp", "standing", true},
    {"p_running_r.bmp", "running", false},     {"p_running_l.bmp", "running", true},
    {"p_jumping_r.bmp", "jumping", false},     {"p_jumping_l.bmp", "jumping", true},
    {"p_stopping_r.bmp", "stopping", false},   {"p_stopping_l.bmp", "stopping", true},
    {"p_deadflying.bmp", "deadflying", false}, {"p_dead.bmp", "dead", false},
};
// Checks the number of rows only; a wrong order would still compile.
static_assert(sizeof POSE_FILES / sizeof POSE_FILES[0] == POSE_COUNT, "one file per pose");

bool makeposes(const CSources& src, const std::string& outdir) {
    // Checked before the loop, which indexes slots 0 to 3 and names the folders m1 to m4 after
    // them.
    if (src.slots.size() != 4) {
        sourceerror("the palette needs exactly four slot colour ramps");
        return false;
    }
    bool ok = true;
    for (int s = 0; s < 4; s++)
        for (const auto& pose : POSE_FILES) {
            CImage img = renderdrawing(drawing(src, pose.drawing), src, &src.slots[s]);
            if (img.width() != 32 || img.height() != 32)
                sourceerror(std::string("pose drawing is not 32x32: ") + pose.drawing);
            // Mirrors the finished pixels, so shading and highlights swap sides too.
            if (pose.mirror) img = img.mirrored();
            std::string path = outdir + "/gfx/m" + std::to_string(s + 1) + "/" + pose.file;
            if (!img.savebmp(path)) {
                sourceerror("cannot write " + path);
                // Carries on after a failed write, so one run reports every path that cannot be
                // written.
                ok = false;
            }
        }
    return ok;
}

CImage makechicken(const CSources& src) {
    return renderdrawing(drawing(src, "chicken"), src, nullptr);
}

CImage makecpuslot(const CSources& src) {
    return renderdrawing(drawing(src, "cpuslot"), src, nullptr);
}

CImage makeemptyslot(const CSources& src) {
    // The standing critter as a dim ghost: dark body, lighter rim, no face.
    const std::vector<CColour> ghost = {
        {118, 124, 146}, {60, 64, 82}, {60, 64, 82}, {60, 64, 82}, {60, 64, 82}};
    // The ghost ramp stands in for a slot's colours; the loop below then reduces every drawn pixel
    // to one of two colours, which removes the face.
    CImage body = renderdrawing(drawing(src, "standing"), src, &ghost);
    CImage out(body.width(), body.height(), COLOUR_KEY);
    for (int y = 0; y < body.height(); y++)
        for (int x = 0; x < body.width(); x++) {
            if (body.get(x, y) == COLOUR_KEY) continue;
            // get returns COLOUR_KEY outside the image, so body pixels on the image border count
            // as edge as well.
            bool edge = body.get(x - 1, y) == COLOUR_KEY || body.get(x + 1, y) == COLOUR_KEY ||
                        body.get(x, y - 1) == COLOUR_KEY || body.get(x, y + 1) == COLOUR_KEY;
            out.set(x, y, edge ? ghost[0] : ghost[1]);
        }
    return out;
}

CImage makecloud(const CSources& src, int width, int height, uint32_t seed) {
    CColour light = namedcolour(src, "cloud.light"), shadecol = namedcolour(src, "cloud.shade"),
            edge = namedcolour(src, "cloud.edge");
    CRandom rnd(seed);
    // A row of puffs, biggest in the middle, on a flat base.
    struct Puff {
        float x, y, r;
    };
    std::vector<Puff> puffs;
    // One puff per 16 pixels: width 100 gives 6. Below 16 there are no puffs and the base is empty
    // too, so the image stays all key colour.
    int n = width / 16;
    for (int i = 0; i < n; i++) {
        float t = (i + 0.5f) / n;
        // For height 40 and 6 puffs, the first has t = 0.083 and a radius of about 12.7 before the
        // random part, the third about 18.9.
        float r = height * (0.26f + 0.22f * std::sin(t * 3.14159f)) + rnd.below(4);
        float x = 6 + t * (width - 12);
        puffs.push_back({x, height - 6 - r * 0.8f, r});
    }
    auto inside = [&](float x, float y) {
        // Cuts the puffs off flat. At height 40 a puff of radius 12.7 would reach down to about
        // 36.5, but nothing passes 35.
        if (y > height - 5) return false;
        for (const Puff& p : puffs)
            if ((x - p.x) * (x - p.x) + (y - p.y) * (y - p.y) <= p.r * p.r) return true;
        // A band 9 pixels high, 8 in from each side, fills the gaps between the puffs at the
        // bottom.
        return y > height - 14 && x > 8 && x < width - 8;
    };
    CImage img(width, height, COLOUR_KEY);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // Tests the pixel's centre; the rim test below uses the centres of its four
            // neighbours.
            if (!inside(x + 0.5f, y + 0.5f)) continue;
            bool rim = !inside(x - 0.5f, y + 0.5f) || !inside(x + 1.5f, y + 0.5f) ||
                       !inside(x + 0.5f, y + 1.5f) || !inside(x + 0.5f, y - 0.5f);
            CColour c = light;
            // shaded underside: the lower part of the cloud and pixels with open space below
            if (!inside(x + 2.5f, y + 4.5f) || y > height - 10) c = shadecol;
            // Comes after the shading so that the edge colour wins; the upper half gets no edge
            // line.
            if (rim && y > height / 2) c = edge;
            img.set(x, y, c);
        }
    return img;
}
