#pragma once
// The three font images and the title logo, all drawn from the glyph designs in data/font.txt.

#include "sources.h"

// Writes gfx/fonts/font0.bmp, font1.bmp and font2.bmp below outdir.
bool makefonts(const CSources& src, const std::string& outdir);
// The title logo: the text in big outlined letters on magenta.
CImage makelogo(const CSources& src, const char* text);
