// contactsheet <datadir> <out.bmp> [level.map]: draws every pose of every slot (twice
// their size), the three fonts with their whole character set, the tileset, the
// pictures and each level over the background onto one picture, so the art can be
// looked over at a glance. With a level name it draws that level at full size with
// the four players on it instead.

#include "player/poses.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <vector>

// The sheet being drawn; every helper paints onto it.
static SDL_Surface* sheet = nullptr;
// The data directory given on the command line.
static std::string datadir;

static SDL_Surface* load(const std::string& relative) {
    SDL_Surface* raw = SDL_LoadBMP((datadir + "/" + relative).c_str());
    if (!raw) {
        fprintf(stderr, "contactsheet: cannot load %s: %s\n", relative.c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_Surface* s = SDL_ConvertSurface(raw, sheet->format, SDL_SWSURFACE);
    SDL_FreeSurface(raw);
    return s;
}

static Uint32 pixel(SDL_Surface* s, int x, int y) {
    return ((Uint32*)((Uint8*)s->pixels + y * s->pitch))[x];
}

static void plot(int x, int y, Uint32 c) {
    if (x >= 0 && y >= 0 && x < sheet->w && y < sheet->h)
        ((Uint32*)((Uint8*)sheet->pixels + y * sheet->pitch))[x] = c;
}

// Copies a rectangle of s, enlarged by scale, skipping the key colour when keyed.
static void draw(SDL_Surface* s, int sx, int sy, int w, int h, int x, int y, int scale, bool keyed,
                 Uint32 key) {
    if (!s) return;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            if (sx + i < 0 || sy + j < 0 || sx + i >= s->w || sy + j >= s->h) continue;
            Uint32 c = pixel(s, sx + i, sy + j);
            if (keyed && c == key) continue;
            for (int b = 0; b < scale; b++)
                for (int a = 0; a < scale; a++)
                    plot(x + i * scale + a, y + j * scale + b, c);
        }
}

static Uint32 magenta() {
    return SDL_MapRGB(sheet->format, 255, 0, 255);
}

static void image(SDL_Surface* s, int x, int y, int scale = 1, bool keyed = true) {
    if (s) draw(s, 0, 0, s->w, s->h, x, y, scale, keyed, magenta());
}

static void fill(int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Rect rc = {(Sint16)x, (Sint16)y, (Uint16)w, (Uint16)h};
    SDL_FillRect(sheet, &rc, SDL_MapRGB(sheet->format, r, g, b));
}

// A font drawn by the game's rule: marker runs in row 0, glyph c between runs c-33 and
// c-32, each drawn with the half of each run that faces it, advancing by its body width.
struct CSheetFont {
    SDL_Surface* s = nullptr;
    std::vector<int> starts, ends;
    void load(const char* path) {
        s = ::load(path);
        if (!s) return;
        Uint32 m = magenta();
        for (int x = 0; x < s->w; x++) {
            if (pixel(s, x, 0) != m) continue;
            starts.push_back(x);
            while (x < s->w && pixel(s, x, 0) == m)
                x++;
            ends.push_back(x);
        }
    }
    int advance(int c) const {
        if (c <= 32 || c - 32 >= (int)starts.size())
            return starts.size() > 1 ? starts[1] - ends[0] : 0;
        return starts[c - 32] - ends[c - 33];
    }
    int width(const char* t) const {
        int w = 0;
        for (; *t; t++)
            w += advance((signed char)*t);
        return w;
    }
    int height() const { return s ? s->h - 1 : 0; }
    void print(int x, int y, const char* t) const {
        if (!s) return;
        Uint32 key = pixel(s, 0, s->h - 1);
        for (; *t; t++) {
            int c = (signed char)*t;
            if (c > 32 && c - 32 < (int)starts.size()) {
                int ml = (starts[c - 33] + ends[c - 33]) / 2,
                    mr = (starts[c - 32] + ends[c - 32]) / 2;
                int dx = x - (int)((ends[c - 33] - starts[c - 33]) * 0.5);
                draw(s, ml, 1, mr - ml, s->h - 1, dx, y, 1, true, key);
            }
            x += advance(c);
        }
    }
};

// Fonts 0 to 2 as the game loads them.
static CSheetFont fonts[3];

static std::vector<int> readlevel(const std::string& relative) {
    std::vector<int> cells(300, 96);
    FILE* f = fopen((datadir + "/" + relative).c_str(), "rb");
    if (!f) return cells;
    unsigned char b[4];
    for (int i = 0; i < 300 && fread(b, 1, 4, f) == 4; i++)
        cells[i] = b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24;
    fclose(f);
    return cells;
}

// A level over the background, shrunk by half when small is set.
static void level(const std::string& relative, int x, int y, bool small, SDL_Surface* bg,
                  SDL_Surface* tiles) {
    SDL_Surface* full = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 32, sheet->format->Rmask,
                                             sheet->format->Gmask, sheet->format->Bmask, 0);
    SDL_Surface* keep = sheet;
    sheet = full;
    image(bg, 0, 0, 1, false);
    std::vector<int> cells = readlevel(relative);
    for (int i = 0; i < 300; i++) {
        int t = cells[i];
        if (t < 0 || t >= 96) continue;
        draw(tiles, (t % 12) * 32, (t / 12) * 32, 32, 32, (i % 20) * 32, (i / 20) * 32, 1, true,
             magenta());
    }
    sheet = keep;
    if (small) {
        for (int j = 0; j < 240; j++)
            for (int i = 0; i < 320; i++)
                plot(x + i, y + j, pixel(full, 2 * i, 2 * j));
    } else {
        draw(full, 0, 0, 640, 480, x, y, 1, false, 0);
    }
    SDL_FreeSurface(full);
}

static std::vector<std::string> levelnames() {
    std::vector<std::string> names;
    if (DIR* d = opendir((datadir + "/maps").c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 4 && n.substr(n.size() - 4) == ".map") names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

static const char* POSES[] = {"p_standing_r", "p_standing_l", "p_running_r",  "p_running_l",
                              "p_jumping_r",  "p_jumping_l",  "p_stopping_r", "p_stopping_l",
                              "p_deadflying", "p_dead"};
static_assert(sizeof POSES / sizeof POSES[0] == POSE_COUNT, "one file per pose");

static SDL_Surface* pose(int slot, int p) {
    char path[64];
    snprintf(path, sizeof path, "gfx/m%d/%s.bmp", slot + 1, POSES[p]);
    return load(path);
}

static void fullsizelevel(const std::string& name) {
    SDL_Surface* bg = load("gfx/bg.bmp");
    SDL_Surface* tiles = load("gfx/tileset.bmp");
    level("maps/" + name, 0, 0, false, bg, tiles);
    // the players as the game places them: image 1 left of and 4 above the 30x26 box
    const int boxes[4][2] = {{97, 198}, {257, 166}, {385, 294}, {513, 390}};
    const int p[4] = {0, 2, 5, 7};
    for (int s = 0; s < 4; s++) {
        SDL_Surface* img = pose(s, p[s]);
        image(img, boxes[s][0] - 1, boxes[s][1] - 4);
        SDL_FreeSurface(img);
    }
    SDL_Surface* chicken = load("gfx/chicken.bmp");
    image(chicken, boxes[1][0] - 1, boxes[1][1] - 4);
    fonts[0].print(0, 0, "bopfray  3   redcritter  1   ");
    fonts[1].print(200, 0, "blue  2");
    fonts[2].print(230, 120, "CHICKEN!");
    fonts[0].print(0, 480 - fonts[0].height(), "fps: real:62.5/62.5, flip:0.0, frame:16");
    SDL_FreeSurface(chicken);
    SDL_FreeSurface(bg);
    SDL_FreeSurface(tiles);
}

static void fullsheet() {
    fill(0, 0, sheet->w, sheet->h, 44, 48, 60);
    SDL_Surface* bg = load("gfx/bg.bmp");
    SDL_Surface* tiles = load("gfx/tileset.bmp");
    fonts[2].print(10, 6, "Bopfray data");
    // poses: one row per slot, over a strip of the background's sky
    int y0 = 40;
    fill(6, y0 - 4, 688, 4 * 70 + 4, 196, 222, 240);
    for (int s = 0; s < 4; s++)
        for (int p = 0; p < 10; p++) {
            SDL_Surface* img = pose(s, p);
            image(img, 10 + p * 68, y0 + s * 70, 2);
            SDL_FreeSurface(img);
        }
    // pictures: logo, clouds, chicken marker, menu icons
    int x0 = 710;
    draw(bg, 0, 0, 600, 290, x0, 36, 1, false, 0);
    SDL_Surface* logo = load("gfx/menu_bfy.bmp");
    image(logo, x0 + 300 - (logo ? logo->w / 2 : 0), 40);
    const char* small[] = {"gfx/cloud1.bmp", "gfx/cloud2.bmp", "gfx/menu_bopfray.bmp",
                           "gfx/menu_cpu.bmp"};
    int x = x0 + 10;
    for (const char* f : small) {
        SDL_Surface* img = load(f);
        image(img, x, 200, 2);
        x += (img ? img->w * 2 : 0) + 12;
        SDL_FreeSurface(img);
    }
    SDL_Surface* st = pose(2, 0);
    SDL_Surface* chicken = load("gfx/chicken.bmp");
    image(st, x, 200, 2);
    image(chicken, x, 200, 2);
    SDL_FreeSurface(st);
    SDL_FreeSurface(chicken);
    SDL_FreeSurface(logo);
    // fonts: the whole character set, then the game's own lines
    int y = 340;
    std::string set1, set2;
    for (int c = 33; c < 80; c++)
        set1 += (char)c;
    for (int c = 80; c < 128; c++)
        set2 += (char)c;
    fill(6, y - 4, 1308, 3 * fonts[0].height() * 2 + 3 * fonts[2].height() + 16, 70, 110, 150);
    for (int f = 0; f < 3; f++) {
        fonts[f].print(10, y, set1.c_str());
        fonts[f].print(10 + fonts[f].width(set1.c_str()) + 20, y, set2.c_str());
        y += fonts[f].height() + 4;
    }
    fonts[0].print(
        10, y, "have a lot of fun!  loading sprite gfx/m1/p_dead.bmp ... done   time 2:05   50%");
    fonts[1].print(700, y, "> players  (2 cpus)  'EXCELLENT' 3/10");
    y += fonts[0].height() + 4;
    fonts[2].print(10, y, "> players");
    fonts[2].print(250, y, "map arena.map   winner   CHICKEN!   EXCELLENT   mode: frag limit 10");
    char line[128];
    snprintf(line, sizeof line, "font heights %d %d %d; \"players\" in font2 is %d wide",
             fonts[0].height(), fonts[1].height(), fonts[2].height(), fonts[2].width("players"));
    y += fonts[2].height() + 6;
    fonts[0].print(10, y, line);
    y += fonts[0].height() + 10;
    // tileset twice its size on a checker board that shows the transparent parts
    for (int j = 0; j < 512; j += 8)
        for (int i = 0; i < 768; i += 8) {
            Uint8 v = ((i + j) / 8) % 2 ? 150 : 120;
            fill(10 + i, y + j, 8, 8, v, v, v + 10);
        }
    image(tiles, 10, y, 2);
    // the levels, half size, four a row below the tileset
    std::vector<std::string> names = levelnames();
    int gy = y + 520;
    for (size_t i = 0; i < names.size(); i++) {
        int px = 10 + (int)(i % 4) * 326, py = gy + (int)(i / 4) * 262;
        level("maps/" + names[i], px, py, true, bg, tiles);
        fonts[0].print(px, py + 242, names[i].c_str());
    }
    SDL_FreeSurface(bg);
    SDL_FreeSurface(tiles);
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: contactsheet <datadir> <out.bmp> [level.map]\n");
        return 2;
    }
    datadir = argv[1];
    bool one = argc > 3;
    int levels = (int)levelnames().size();
    int h = one ? 480 : 1000 + 520 + ((levels + 3) / 4) * 262;
    sheet = SDL_CreateRGBSurface(SDL_SWSURFACE, one ? 640 : 1320, h, 32, 0xff0000, 0xff00, 0xff, 0);
    if (!sheet) return 1;
    for (int f = 0; f < 3; f++) {
        char path[64];
        snprintf(path, sizeof path, "gfx/fonts/font%d.bmp", f);
        fonts[f].load(path);
    }
    if (one)
        fullsizelevel(argv[3]);
    else
        fullsheet();
    int rc = SDL_SaveBMP(sheet, argv[2]) == 0 ? 0 : 1;
    for (CSheetFont& f : fonts)
        SDL_FreeSurface(f.s);
    SDL_FreeSurface(sheet);
    return rc;
}
