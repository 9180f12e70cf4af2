// Writes the seed corpora of the fuzz targets: valid files and cut-down ones, all
// made here from nothing. "seedgen DIR" fills DIR/level, tileset, font, sprite and
// writes DIR/tone-mono.wav and DIR/tone-stereo.wav for lame; "seedgen --half IN OUT"
// writes the first half of IN to OUT.

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// The colours of the seed images, named by what they are for; in 8-bit images the
// ink number is also the palette index.
enum { INK_BACK, INK_MARKER, INK_GLYPH, INK_ACCENT, INK_COUNT };
const uint8_t INK_RGB[INK_COUNT][3] = {
    {20, 30, 90}, {255, 0, 255}, {250, 250, 250}, {250, 200, 40}};

struct CImage {
    int w, h;
    std::vector<uint8_t> ink; // row by row from the top, one INK_ value per pixel
    CImage(int width, int height) : w(width), h(height), ink(width * height, INK_BACK) {}
    void set(int x, int y, int value) { ink[y * w + x] = static_cast<uint8_t>(value); }
};

void put16(Bytes& b, unsigned v) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8 & 0xFF);
}
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A Windows BMP with a 40-byte info header, bottom-up rows, at 8 (paletted),
// 16 (5-5-5), 24 or 32 bits per pixel (opaque alpha byte).
Bytes bmp(const CImage& img, int bpp) {
    int rowbytes = (img.w * bpp / 8 + 3) / 4 * 4;
    int palette = bpp == 8 ? 256 * 4 : 0;
    int offset = 14 + 40 + palette;
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    put32(b, offset + rowbytes * img.h);
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, img.w);
    put32(b, img.h);
    put16(b, 1);
    put16(b, bpp);
    put32(b, 0); // uncompressed
    put32(b, rowbytes * img.h);
    put32(b, 2835); // 72 dpi
    put32(b, 2835);
    put32(b, bpp == 8 ? 256 : 0);
    put32(b, 0);
    for (int i = 0; i < 256 && bpp == 8; i++) {
        const uint8_t* c = INK_RGB[i < INK_COUNT ? i : INK_BACK];
        b.push_back(c[2]);
        b.push_back(c[1]);
        b.push_back(c[0]);
        b.push_back(0);
    }
    for (int y = img.h - 1; y >= 0; y--) {
        size_t start = b.size();
        for (int x = 0; x < img.w; x++) {
            int ink = img.ink[y * img.w + x];
            const uint8_t* c = INK_RGB[ink];
            if (bpp == 8) {
                b.push_back(static_cast<uint8_t>(ink));
            } else if (bpp == 16) {
                put16(b, (c[0] >> 3) << 10 | (c[1] >> 3) << 5 | c[2] >> 3);
            } else {
                b.push_back(c[2]);
                b.push_back(c[1]);
                b.push_back(c[0]);
                if (bpp == 32) b.push_back(255);
            }
        }
        while (b.size() - start < static_cast<size_t>(rowbytes))
            b.push_back(0);
    }
    return b;
}

// A font image: marker runs of the given widths in row 0 with a glyph of the given
// body width between neighbours; each body gets a bar and a diagonal.
CImage font(const std::vector<int>& runs, const std::vector<int>& bodies, int height) {
    int w = 0;
    for (size_t i = 0; i < runs.size(); i++)
        w += runs[i] + (i + 1 < runs.size() ? bodies[i % bodies.size()] : 0);
    CImage img(w, height);
    int x = 0;
    for (size_t i = 0; i < runs.size(); i++) {
        for (int k = 0; k < runs[i]; k++)
            img.set(x++, 0, INK_MARKER);
        if (i + 1 == runs.size()) break;
        int body = bodies[i % bodies.size()];
        for (int y = 1; y < height - 1; y++) {
            img.set(x, y, INK_GLYPH);
            img.set(x + (y - 1) % body, y, INK_ACCENT);
        }
        x += body;
    }
    return img;
}

// The full set of 96 runs (codes 33..127) with run widths 1, 2 and 3 and bodies 3..6.
CImage fullfont() {
    std::vector<int> runs(96);
    for (int i = 0; i < 96; i++)
        runs[i] = 1 + i % 3;
    return font(runs, {3, 4, 5, 6}, 9);
}

// A player-sized picture on a transparent (magenta) ground.
CImage sprite() {
    CImage img(30, 26);
    for (int y = 0; y < img.h; y++)
        for (int x = 0; x < img.w; x++) {
            int dx = x - 15, dy = y - 13;
            if (dx * dx + dy * dy > 144)
                img.set(x, y, INK_MARKER);
            else
                img.set(x, y, (x + y) % 5 ? INK_GLYPH : INK_ACCENT);
        }
    return img;
}

Bytes ints(const std::vector<int32_t>& values) {
    Bytes b;
    for (int32_t v : values)
        put32(b, static_cast<uint32_t>(v));
    return b;
}

Bytes head(const Bytes& b, size_t n) {
    return Bytes(b.begin(), b.begin() + (n < b.size() ? n : b.size()));
}

bool write(const std::string& path, const Bytes& b) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "seedgen: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = fwrite(b.data(), 1, b.size(), f) == b.size();
    return fclose(f) == 0 && ok;
}

// A 16-bit PCM WAV of a quarter second of a 440 Hz tone.
Bytes wav(int rate, int channels) {
    int frames = rate / 4;
    Bytes b;
    for (const char* c = "RIFF"; *c; c++)
        b.push_back(*c);
    put32(b, 36 + frames * channels * 2);
    for (const char* c = "WAVEfmt "; *c; c++)
        b.push_back(*c);
    put32(b, 16);
    put16(b, 1);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * channels * 2);
    put16(b, channels * 2);
    put16(b, 16);
    for (const char* c = "data"; *c; c++)
        b.push_back(*c);
    put32(b, frames * channels * 2);
    for (int i = 0; i < frames; i++)
        for (int ch = 0; ch < channels; ch++)
            put16(b, static_cast<uint16_t>(static_cast<int16_t>(
                         12000 * std::sin(6.2831853 * 440.0 * (ch + 1) * i / rate))));
    return b;
}

bool levels(const std::string& dir) {
    // Walls along the bottom, every tile index 0..96 once in the middle rows, the
    // rest empty: the file runs row by row.
    std::vector<int32_t> cells(300, 96);
    for (int c = 0; c < 20; c++)
        cells[14 * 20 + c] = c;
    for (int i = 0; i <= 96; i++)
        cells[5 * 20 + i] = i;
    Bytes valid = ints(cells);
    std::vector<int32_t> odd(cells);
    const int32_t strange[] = {-1, 97, 1000, 2147483647, -2147483647 - 1, 12, 96, 0};
    for (int i = 0; i < 8; i++)
        odd[3 * 20 + i] = strange[i];
    Bytes longer = valid;
    longer.resize(valid.size() + 100, 0x41);
    return write(dir + "/valid.map", valid) && write(dir + "/row80.map", head(valid, 80)) &&
           write(dir + "/half.map", head(valid, valid.size() / 2)) &&
           write(dir + "/oddvalues.map", ints(odd)) && write(dir + "/long.map", longer) &&
           write(dir + "/row0walls.map", head(ints(std::vector<int32_t>(20, 13)), 80));
}

bool tilesets(const std::string& dir) {
    std::vector<int32_t> types(96);
    for (int t = 0; t < 96; t++)
        types[t] = t % 3;
    Bytes valid = ints(types);
    Bytes odd = valid; // odd length: the target loads it with a missing image
    odd.push_back(0);
    std::vector<int32_t> strange(types);
    strange[0] = -5;
    strange[1] = 7;
    strange[95] = 2147483647;
    return write(dir + "/valid.tls", valid) && write(dir + "/missingimage.tls", odd) &&
           write(dir + "/half.tls", head(valid, valid.size() / 2)) &&
           write(dir + "/strangetypes.tls", ints(strange));
}

bool fonts(const std::string& dir) {
    bool ok = true;
    CImage full = fullfont();
    for (int bpp : {8, 16, 24, 32}) {
        Bytes b = bmp(full, bpp);
        std::string name = dir + "/full" + std::to_string(bpp);
        ok = ok && write(name + ".bmp", b) && write(name + "-half.bmp", head(b, b.size() / 2));
    }
    // The three runs of the loader's worked example: columns 0-1, 7-8, 12-13.
    CImage three = font({2, 2, 2}, {5, 3}, 6);
    // More runs than the marker table holds, and a single run with no space advance.
    CImage many = font(std::vector<int>(300, 1), {1}, 4);
    CImage one = font({3}, {1}, 5);
    return ok && write(dir + "/three24.bmp", bmp(three, 24)) &&
           write(dir + "/manyruns8.bmp", bmp(many, 8)) &&
           write(dir + "/onerun16.bmp", bmp(one, 16));
}

bool sprites(const std::string& dir) {
    bool ok = true;
    CImage img = sprite();
    for (int bpp : {8, 16, 24, 32}) {
        Bytes b = bmp(img, bpp);
        std::string name = dir + "/sprite" + std::to_string(bpp);
        ok = ok && write(name + ".bmp", b) && write(name + "-half.bmp", head(b, b.size() / 2));
    }
    return ok && write(dir + "/tiny8.bmp", bmp(CImage(1, 1), 8));
}

// Settings files: a whole one as the game writes it, one with every kind of fault.
bool settingsfiles(const std::string& dir) {
    const std::string whole = "# remembered\nplayers = 4\ncomputers = 1\nmode = time\n"
                              "limit = 60\nlevel = bridges.map\nsound = off\nvolume = 80\n"
                              "markers = on\nmousecontrol = on\nfullscreen = off\n"
                              "showfps = off\nslot1.left = left shift\nslot1.right = right\n"
                              "slot1.jump = up\nslot2.left = a\nslot2.right = d\n"
                              "slot2.jump = z\nslot4.jump = [5]\n";
    const std::string faulty = "players = 9\ncomputers = 3\nslot1.left = a\nslot3.jump = "
                               "escape\nvolume = 55\nlimit = 33\nmode = tag\n\xff\xfe\n"
                               "level = ../x.map\nnonsense\n";
    return write(dir + "/whole.conf", Bytes(whole.begin(), whole.end())) &&
           write(dir + "/faulty.conf", Bytes(faulty.begin(), faulty.end()));
}

} // namespace

// One packet of each kind of an online match, as the game writes them.
bool packets(const std::string& dir) {
    Bytes input = {'B', 'F', 4};
    put32(input, 7);    // sequence
    input.push_back(1); // sender
    input.push_back(2); // destination
    input.push_back(3); // count
    put32(input, 120);  // frame
    put32(input, 1);    // advantage
    put32(input, 117);  // ack
    put32(input, 118);  // first frame
    for (uint16_t c : {0x038, 0x008, 0x000})
        put16(input, c);
    Bytes hello = {'B', 'F', 1, '1', '.', '1', '0'};
    hello.resize(3 + 16, 0);
    const Bytes unnamed = hello; // a game's from before names
    hello.insert(hello.end(), {'A', 'n', 'n', 'a'});
    hello.resize(3 + 16 + 12, 0);
    const Bytes welcome = {'B', 'F', 2, 1, 3};
    const Bytes refuse = {'B', 'F', 3, 2};
    // To peer 2 of 3: each machine's name, slots and round trip, then the host's choice.
    Bytes roster = {'B', 'F', 5, 2, 3};
    const char* const names[] = {"Anna", "Bo", "Christabella", ""};
    const uint8_t slots[] = {0x9, 0x2, 0x4, 0};
    const uint16_t pings[] = {0, 87, 0xffff, 0};
    for (int i = 0; i < 4; i++) {
        const size_t at = roster.size();
        roster.insert(roster.end(), names[i], names[i] + strlen(names[i]));
        roster.resize(at + 12, 0);
        roster.push_back(slots[i]);
        put16(roster, pings[i]);
    }
    roster.insert(roster.end(), {4, 0, 2}); // players, computers, mode
    put32(roster, 5);                       // limit
    const std::string shown = "arena.map";
    roster.push_back(static_cast<uint8_t>(shown.size()));
    roster.insert(roster.end(), shown.begin(), shown.end());
    // The same as a watcher is sent it: two watchers, the receiver the second.
    Bytes watchroster = roster;
    watchroster[3] = 255;
    roster.insert(roster.end(), {255, 0}); // the receiver plays; nobody watches
    watchroster.insert(watchroster.end(), {1, 2});
    const char* const watchers[] = {"Dag", "root 2"};
    const uint16_t watchpings[] = {12, 300};
    for (int w = 0; w < 2; w++) {
        const size_t at = watchroster.size();
        watchroster.insert(watchroster.end(), watchers[w], watchers[w] + strlen(watchers[w]));
        watchroster.resize(at + 12, 0);
        put16(watchroster, watchpings[w]);
    }
    // Round 1 to peer 1 of 2, delay 1, dropped players become computer players.
    Bytes start = {'B', 'F', 6, 1, 1, 2, 1, 1};
    for (uint16_t c : {0x1c7, 0xe38, 0, 0})
        put16(start, c);
    const size_t version = start.size();
    start.insert(start.end(), {'1', '.', '1', '0'});
    start.resize(version + 16, 0);
    start.insert(start.end(), {4, 0, 3, 1}); // players, computers, mode, steering
    put32(start, 1000);                      // limit
    put32(start, 0);                         // winner countdown
    put32(start, 4711);                      // seed
    for (int i = 0; i < 4; i++)
        put32(start, 0x9abcdef0u + static_cast<uint32_t>(i)); // level and tile-type hashes
    const std::string level = "maps/bridges.map";
    start.push_back(static_cast<uint8_t>(level.size()));
    start.insert(start.end(), level.begin(), level.end());
    const Bytes ready = {'B', 'F', 7, 1};
    Bytes decline = {'B', 'F', 8, 1};
    const std::string why = "its level maps/bridges.map differs from this one";
    decline.push_back(static_cast<uint8_t>(why.size()));
    decline.insert(decline.end(), why.begin(), why.end());
    const Bytes go = {'B', 'F', 9};
    Bytes check = {'B', 'F', 10};
    put32(check, 59);
    put32(check, 0x12345678);
    put32(check, 0x9abcdef0);
    Bytes desync = {'B', 'F', 11};
    put32(desync, 119);
    Bytes drop = {'B', 'F', 12, 2};
    put32(drop, 300);
    drop.push_back(2); // controls
    drop.push_back(1); // why: it left
    for (uint16_t c : {0x1c0, 0x040})
        put16(drop, c);
    // A watcher's: told it watches, the terms it watches by, frames and what it holds.
    const Bytes watch = {'B', 'F', 13, 3};
    Bytes watchstart = start;
    watchstart[2] = 14;
    watchstart[3] = 1; // round
    watchstart[4] = 0; // peer index
    Bytes frames = {'B', 'F', 15};
    put32(frames, 240);
    frames.push_back(3);
    for (uint16_t c : {0x1c7, 0x000, 0xe38})
        put16(frames, c);
    Bytes watched = {'B', 'F', 16};
    put32(watched, 243);
    // The host's end of a match: its results opened, then playing again.
    const Bytes results = {'B', 'F', 17};
    const Bytes again = {'B', 'F', 18};
    if (!write(dir + "/results.pkt", results) || !write(dir + "/again.pkt", again)) return false;
    if (!write(dir + "/watch.pkt", watch) || !write(dir + "/watchstart.pkt", watchstart) ||
        !write(dir + "/roster-watchers.pkt", watchroster) || !write(dir + "/frames.pkt", frames) ||
        !write(dir + "/watched.pkt", watched))
        return false;
    return write(dir + "/input.pkt", input) && write(dir + "/hello.pkt", hello) &&
           write(dir + "/hello-unnamed.pkt", unnamed) && write(dir + "/welcome.pkt", welcome) &&
           write(dir + "/refuse.pkt", refuse) && write(dir + "/roster.pkt", roster) &&
           write(dir + "/start.pkt", start) && write(dir + "/ready.pkt", ready) &&
           write(dir + "/decline.pkt", decline) && write(dir + "/go.pkt", go) &&
           write(dir + "/check.pkt", check) && write(dir + "/desync.pkt", desync) &&
           write(dir + "/drop.pkt", drop);
}

// A search's request and a host's answer, as the game writes them.
bool discoveries(const std::string& dir) {
    Bytes request = {'B', 'F', 'D', '?', 1};
    put32(request, 0x5eed);
    Bytes answer = {'B', 'F', 'D', '!', 1};
    put32(answer, 0);
    answer.insert(answer.end(), {1, 2, 4}); // begun, machines, slots
    for (const std::string text : {"1.10", "alice", "bridges.map", "fraglimit 10"}) {
        answer.push_back(static_cast<uint8_t>(text.size()));
        answer.insert(answer.end(), text.begin(), text.end());
    }
    return write(dir + "/request.dgram", request) && write(dir + "/answer.dgram", answer);
}

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "--half") == 0) {
        FILE* f = fopen(argv[2], "rb");
        if (!f) return 1;
        Bytes b;
        int c;
        while ((c = fgetc(f)) != EOF)
            b.push_back(static_cast<uint8_t>(c));
        fclose(f);
        return write(argv[3], head(b, b.size() / 2)) ? 0 : 1;
    }
    if (argc != 2) {
        fprintf(stderr, "usage: seedgen DIR | seedgen --half IN OUT\n");
        return 2;
    }
    std::string dir = argv[1];
    for (const char* sub : {"", "/level", "/tileset", "/font", "/sprite", "/sound", "/settings",
                            "/net", "/discovery"})
        mkdir((dir + sub).c_str(), 0755);
    bool ok = levels(dir + "/level") && tilesets(dir + "/tileset") && fonts(dir + "/font") &&
              sprites(dir + "/sprite") && settingsfiles(dir + "/settings") &&
              packets(dir + "/net") && discoveries(dir + "/discovery") &&
              write(dir + "/tone-mono.wav", wav(22050, 1)) &&
              write(dir + "/tone-stereo.wav", wav(44100, 2));
    return ok ? 0 : 1;
}
