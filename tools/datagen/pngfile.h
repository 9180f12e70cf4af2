#pragma once
// PNG output for the desktop icons: the picture enlarged with sharp pixels, the key
// colour fully transparent.

#include "image.h"

#include <string>

// Writes img scale times enlarged (each pixel a scale x scale block) as an 8-bit RGBA
// PNG; pixels of COLOUR_KEY become transparent. False when the file cannot be written.
bool savepng(const CImage& img, int scale, const std::string& path);
