#pragma once
// PNG output for the desktop icons: the picture drawn at the icon's size, the key colour
// fully transparent.

#include "image.h"

#include <string>

// Writes img drawn at w x h pixels (resampledrgba) as an 8-bit RGBA PNG. False when the
// file cannot be written.
bool savepng(const CImage& img, int w, int h, const std::string& path);
