/*
 * Reads the text sources into CSources and serves colours and drawings from it. Faults do not stop
 * the work: sourceerror prints the message and sets one flag for the whole process, and the reader
 * carries on, so one run can report several faults. The lookups used later while drawing set the
 * same flag, so sourcesfailed gives the full answer only after all pictures are made.
 */
#include "sources.h"

#include "platform/dirsearch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Set once any source fault was reported; main turns it into a failed run.
static bool failed = false;

void sourceerror(const std::string& what) {
    fprintf(stderr, "datagen: %s\n", what.c_str());
    failed = true;
}

bool sourcesfailed() {
    return failed;
}

// Appends to lines. Carriage returns are dropped so both line-ending styles read alike, and blank
// lines are kept because they end blocks.
static bool readlines(const std::string& path, CGrid& lines) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) {
        sourceerror("cannot read " + path);
        return false;
    }
    std::string line;
    int c;
    while ((c = fgetc(f)) != EOF) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += (char)c;
        }
    }
    // The last line may lack a newline.
    if (!line.empty()) lines.push_back(line);
    fclose(f);
    return true;
}

// Leaves c unchanged on failure. FF8000 gives 255, 128, 0.
static bool parsehex(const std::string& s, CColour& c) {
    if (s.size() != 6) return false;
    char* end = nullptr;
    unsigned long v = strtoul(s.c_str(), &end, 16);
    // strtoul stops at the first character that is no hex digit, so anything left over means a bad
    // colour.
    if (*end) return false;
    c = {(uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v};
    return true;
}

// Only spaces separate words; runs of them count as one, and a tab stays inside its word.
static std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            i++;
        size_t j = i;
        while (j < line.size() && line[j] != ' ')
            j++;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// Block files: "colour C RRGGBB", "slot N c1..c5", "name NAME RRGGBB", "legend C kind",
// "draw NAME" + rows up to "end" or a blank line, "glyph C" / "code N" + rows up to a blank line.
// Lines beginning "; " outside blocks are comments.
static void parseblocks(const std::string& path, CSources& out) {
    CGrid lines;
    if (!readlines(path, lines)) return;
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string& line = lines[i];
        // Built before a block moves i on, so messages name the line that opened it, counted from
        // 1.
        std::string where = path + ":" + std::to_string(i + 1);
        if (line.empty() || line[0] == ';') continue;
        std::vector<std::string> w = words(line);
        CColour c;
        // The length tests come first so that w[1] and w[2] exist when they are read. A repeated
        // colour, name, legend entry, drawing or glyph replaces the earlier one.
        if (w[0] == "colour" && w.size() == 3 && w[1].size() == 1 && parsehex(w[2], c)) {
            out.colours[w[1][0]] = c;
        } else if (w[0] == "name" && w.size() == 3 && parsehex(w[2], c)) {
            out.named[w[1]] = c;
        } else if (w[0] == "slot" && w.size() == 2 + SLOT_RAMP) {
            // The number after "slot" is not used: ramps are numbered by their order in the file.
            std::vector<CColour> ramp;
            for (int k = 0; k < SLOT_RAMP; k++) {
                if (!parsehex(w[2 + k], c)) sourceerror(where + ": bad colour");
                // Pushed even after a bad colour, so a ramp always has SLOT_RAMP entries for
                // renderdrawing to index.
                ramp.push_back(c);
            }
            out.slots.push_back(ramp);
        } else if (w[0] == "legend" && w.size() == 3 && w[1].size() == 1) {
            out.legend[w[1][0]] = w[2];
        } else if (w[0] == "draw" && w.size() == 2) {
            CGrid rows;
            // Stops on the closing line, which the outer loop's i++ then steps over. Rows starting
            // with ';' are part of the drawing here, not comments.
            for (i++; i < lines.size() && lines[i] != "end" && !lines[i].empty(); i++)
                rows.push_back(lines[i]);
            out.drawings[w[1]] = rows;
        } else if ((w[0] == "glyph" && line.size() == 7) || (w[0] == "code" && w.size() == 2)) {
            // The character is taken from column 6 of the line, not from the words, because a
            // space as glyph would vanish in the split. The unsigned cast keeps codes above 127
            // positive. "glyph A" and "code 65" fill the same entry.
            int code = w[0] == "glyph" ? (unsigned char)line[6] : atoi(w[1].c_str());
            CGrid rows;
            // Unlike a drawing, a glyph ends only at a blank line; "end" would be read as a row.
            for (i++; i < lines.size() && !lines[i].empty(); i++)
                rows.push_back(lines[i]);
            out.glyphs[code] = rows;
        } else {
            sourceerror(where + ": cannot read \"" + line + "\"");
        }
    }
}

bool loadsources(const std::string& dir, CSources& out) {
    for (const char* f : {"palette.txt", "figures.txt", "deco.txt", "font.txt", "legend.txt"})
        parseblocks(dir + "/" + f, out);
    for (const std::string& n : findfiles((dir + "/maps").c_str(), ".txt")) {
        CGrid grid;
        // An unreadable grid is reported and left out. The name loses its last four characters,
        // ".txt".
        if (readlines(dir + "/maps/" + n, grid))
            out.maps.push_back({n.substr(0, n.size() - 4), grid});
    }
    if (out.maps.empty()) sourceerror("no level grids in " + dir + "/maps");
    // Covers every fault so far in the process, not just those of this call.
    return !failed;
}

// The fallback equals the transparent key, so pixels painted with it count as see-through in keyed
// copies.
CColour namedcolour(const CSources& src, const char* name) {
    auto it = src.named.find(name);
    if (it != src.named.end()) return it->second;
    sourceerror(std::string("colour not defined: ") + name);
    return COLOUR_KEY;
}

const CGrid& drawing(const CSources& src, const char* name) {
    // Static because the function returns a reference, which must outlive the call.
    static const CGrid empty; // handed out for a missing drawing
    auto it = src.drawings.find(name);
    if (it != src.drawings.end()) return it->second;
    sourceerror(std::string("drawing not defined: ") + name);
    return empty;
}

CImage renderdrawing(const CGrid& rows, const CSources& src, const std::vector<CColour>* ramp) {
    // The longest row sets the width; shorter rows stay transparent at their right end.
    size_t w = 0;
    for (const std::string& r : rows)
        w = std::max(w, r.size());
    CImage img((int)w, (int)rows.size(), COLOUR_KEY);
    for (size_t y = 0; y < rows.size(); y++)
        for (size_t x = 0; x < rows[y].size(); x++) {
            char ch = rows[y][x];
            if (ch == '.' || ch == ' ') continue;
            // '3' takes ramp entry 2. Without a ramp the digits fall through to the palette, where
            // they are an error unless defined.
            if (ch >= '1' && ch < '1' + SLOT_RAMP && ramp) {
                img.set((int)x, (int)y, (*ramp)[ch - '1']);
                continue;
            }
            auto it = src.colours.find(ch);
            // Reported once per pixel; the pixel stays transparent and the rest is still drawn.
            if (it == src.colours.end()) {
                sourceerror(std::string("drawing uses undefined colour '") + ch + "'");
                continue;
            }
            img.set((int)x, (int)y, it->second);
        }
    return img;
}
