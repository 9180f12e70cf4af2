#pragma once
// The text sources under data/: palette, drawings, glyph designs, tile legend, level grids.

#include "image.h"

#include <map>
#include <string>
#include <vector>

// Rows of characters, one character per pixel (or per cell for a level grid).
typedef std::vector<std::string> CGrid;

// Number of colours in a player slot's ramp: outline, dark, mid, light, highlight.
#define SLOT_RAMP 5

struct CSources {
    std::map<char, CColour> colours;                 // drawing character -> colour
    std::vector<std::vector<CColour>> slots;         // per player slot, SLOT_RAMP colours
    std::map<std::string, CColour> named;            // colours the drawing code asks for by name
    std::map<std::string, CGrid> drawings;           // "draw NAME" blocks
    std::map<int, CGrid> glyphs;                     // character code -> glyph rows of the font
    std::map<char, std::string> legend;              // level grid character -> terrain kind
    std::vector<std::pair<std::string, CGrid>> maps; // level name (without .txt), sorted
};

// Reads every source below dir; false (with messages on stderr) on any error.
bool loadsources(const std::string& dir, CSources& out);

// Reports a fault in the sources; the generator then exits with failure.
void sourceerror(const std::string& what);
bool sourcesfailed();

// A colour by name; reports an error and gives magenta when it is not defined.
CColour namedcolour(const CSources& src, const char* name);
// A drawing by name; reports an error and gives an empty grid when it is not defined.
const CGrid& drawing(const CSources& src, const char* name);

// Renders a drawing: '.' is transparent, '1'..'5' take the ramp's colours, every
// other character the palette's. ramp may be null when the drawing uses no ramp.
CImage renderdrawing(const CGrid& rows, const CSources& src, const std::vector<CColour>* ramp);
