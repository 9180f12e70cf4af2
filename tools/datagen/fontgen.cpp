#include "fontgen.h"

#include "mask.h"

#include <cmath>

// Rows of a glyph design: 7 for capitals plus 2 for descenders.
#define GLYPH_ROWS 9
// First and last character code in a font image.
#define FONT_FIRST 33
#define FONT_LAST 127

// Black is the transparent background of font images: no glyph uses it.
static const CColour FONT_BACKGROUND = {0, 0, 0};

static CMask glyphmask(const CSources& src, int code) {
    auto it = src.glyphs.find(code);
    if (it == src.glyphs.end()) {
        sourceerror("no glyph design for character code " + std::to_string(code));
        return CMask(1, GLYPH_ROWS);
    }
    const CGrid& rows = it->second;
    int w = rows.empty() ? 0 : (int)rows[0].size();
    if ((int)rows.size() > GLYPH_ROWS || w == 0)
        sourceerror("glyph " + std::to_string(code) + " must have 1 to 9 rows");
    CMask m(w, GLYPH_ROWS);
    for (int y = 0; y < (int)rows.size() && y < GLYPH_ROWS; y++) {
        if ((int)rows[y].size() != w)
            sourceerror("glyph " + std::to_string(code) + " has rows of different width");
        for (int x = 0; x < w && x < (int)rows[y].size(); x++)
            m.put(x, y, rows[y][x] == '#');
    }
    return m;
}

// Lays the glyph bodies out between one-pixel magenta marker runs and saves the image.
static bool writefont(const std::vector<CImage>& bodies, int lineheight, const std::string& path) {
    int w = 1;
    for (const CImage& b : bodies)
        w += b.width() + 1;
    CImage img(w, lineheight + 1, FONT_BACKGROUND);
    int x = 0;
    img.set(x++, 0, COLOUR_KEY);
    for (const CImage& b : bodies) {
        for (int j = 0; j < b.height() && j < lineheight; j++)
            for (int i = 0; i < b.width(); i++)
                img.set(x + i, 1 + j, b.get(i, j));
        x += b.width();
        img.set(x++, 0, COLOUR_KEY);
    }
    // The bottom row holds the transparent colour at column 0 by construction; keep it clear.
    for (int i = 0; i < w; i++)
        img.set(i, lineheight, FONT_BACKGROUND);
    if (!img.savebmp(path)) {
        sourceerror("cannot write " + path);
        return false;
    }
    return true;
}

// The small font: ink with a vertical gradient inside a dark one-pixel outline, so
// the text reads over pale sky and clouds as well as over dark tiles and the black
// bounce strip. The outline takes the columns the drop shadow and the spacing held,
// so every glyph keeps its width.
static std::vector<CImage> smallbodies(const CSources& src, const char* prefix) {
    std::string p = prefix;
    CColour top = namedcolour(src, (p + ".top").c_str());
    CColour bottom = namedcolour(src, (p + ".bottom").c_str());
    CColour outline = namedcolour(src, (p + ".outline").c_str());
    std::vector<CImage> bodies;
    for (int code = FONT_FIRST; code <= FONT_LAST; code++) {
        CMask m = glyphmask(src, code);
        // outline column, glyph, outline column; 12 rows: outline, 9 glyph, outline, spare
        CImage b(m.w + 2, 12, FONT_BACKGROUND);
        for (int y = 0; y < m.h; y++)
            for (int x = 0; x < m.w; x++) {
                if (!m.at(x, y)) continue;
                for (int dy = 0; dy <= 2; dy++)
                    for (int dx = 0; dx <= 2; dx++)
                        b.set(x + dx, y + dy, outline);
            }
        for (int y = 0; y < m.h; y++)
            for (int x = 0; x < m.w; x++)
                if (m.at(x, y)) b.set(x + 1, y + 1, mix(top, bottom, y / 6.0f));
        bodies.push_back(b);
    }
    return bodies;
}

// The big font: the designs doubled with rounded diagonals, a gradient fill, a dark
// outline and a shadow.
static std::vector<CImage> bigbodies(const CSources& src) {
    CColour top = namedcolour(src, "font2.top"), middle = namedcolour(src, "font2.middle"),
            bottom = namedcolour(src, "font2.bottom"), outline = namedcolour(src, "font2.outline"),
            shadow = namedcolour(src, "font2.shadow");
    std::vector<CImage> bodies;
    for (int code = FONT_FIRST; code <= FONT_LAST; code++) {
        CMask ink = padded(scale2x(glyphmask(src, code)), 1); // 1 pixel room for the outline
        CMask rim = grow(ink, 1.5f);
        // 26 rows: 2 margin, the outlined glyph (20), the shadow row, 3 spare
        CImage b(ink.w + 1, 26, FONT_BACKGROUND);
        const int oy = 2;
        for (int y = 0; y < rim.h; y++)
            for (int x = 0; x < rim.w; x++)
                if (rim.at(x, y)) b.set(x + 1, y + 1 + oy, shadow);
        for (int y = 0; y < rim.h; y++)
            for (int x = 0; x < rim.w; x++) {
                if (!rim.at(x, y)) continue;
                if (!ink.at(x, y)) {
                    b.set(x, y + oy, outline);
                    continue;
                }
                float t = (y - 1) / 13.0f; // 0 at the cap line, 1 at the baseline
                CColour c =
                    t < 0.5f ? mix(top, middle, t * 2) : mix(middle, bottom, (t - 0.5f) * 2);
                b.set(x, y + oy, c);
            }
        bodies.push_back(b);
    }
    return bodies;
}

bool makefonts(const CSources& src, const std::string& outdir) {
    bool ok = writefont(smallbodies(src, "font0"), 12, outdir + "/gfx/fonts/font0.bmp");
    ok = writefont(smallbodies(src, "font1"), 12, outdir + "/gfx/fonts/font1.bmp") && ok;
    ok = writefont(bigbodies(src), 26, outdir + "/gfx/fonts/font2.bmp") && ok;
    return ok;
}

CImage makelogo(const CSources& src, const char* text) {
    const int scale = 12; // pixels per design pixel
    const int pad = 12;   // room around each letter for rim, outline and shadow
    CColour top = namedcolour(src, "logo.top"), middle = namedcolour(src, "logo.middle"),
            bottom = namedcolour(src, "logo.bottom"), rimcolour = namedcolour(src, "logo.rim"),
            outline = namedcolour(src, "logo.outline"), shadow = namedcolour(src, "logo.shadow");
    std::vector<CMask> letters;
    int w = 0;
    for (const char* p = text; *p; p++) {
        CMask m = padded(
            smoothscale(scale2x(scale2x(glyphmask(src, (unsigned char)*p))), scale / 4), pad);
        letters.push_back(m);
        w += m.w - 2 * pad + scale / 2;
    }
    w += 2 * pad - scale / 2;
    const int bob = 6; // letters hop up and down a little for a playful line
    int h = GLYPH_ROWS * scale + 2 * pad + 2 * bob;
    CImage img(w, h, COLOUR_KEY);
    std::vector<CMask> rims, outs;
    std::vector<int> xs, ys;
    int x = 0;
    for (size_t i = 0; i < letters.size(); i++) {
        rims.push_back(grow(letters[i], 2.5f));
        outs.push_back(grow(rims.back(), 3.5f));
        xs.push_back(x);
        ys.push_back(bob + (int)std::lround(bob * std::sin(i * 1.3)));
        x += letters[i].w - 2 * pad + scale / 2;
    }
    // Layer by layer over all letters, so no letter's shadow or outline covers its neighbour.
    for (int layer = 0; layer < 4; layer++)
        for (size_t i = 0; i < letters.size(); i++) {
            const CMask& ink = letters[i];
            for (int j = 0; j < ink.h; j++)
                for (int k = 0; k < ink.w; k++) {
                    int px = xs[i] + k, py = ys[i] + j;
                    if (layer == 0 && outs[i].at(k - 4, j - 5)) img.set(px, py, shadow);
                    if (layer == 1 && outs[i].at(k, j)) img.set(px, py, outline);
                    if (layer == 2 && rims[i].at(k, j)) img.set(px, py, rimcolour);
                    if (layer == 3 && ink.at(k, j)) {
                        float t = (j - pad) / (7.0f * scale);
                        if (t < 0) t = 0;
                        CColour c = t < 0.45f ? mix(top, middle, t / 0.45f)
                                              : mix(middle, bottom, (t - 0.45f) / 0.55f);
                        // a soft light edge along the top of each stroke
                        if (!ink.at(k, j - 3)) c = mix(c, rimcolour, 0.6f);
                        img.set(px, py, c);
                    }
                }
        }
    return img;
}
