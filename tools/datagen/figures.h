#pragma once
// Player poses, the chicken marker, the menu slot icons and the clouds.

#include "sources.h"

// Writes gfx/m1/ .. gfx/m4/ with the ten pose images each.
bool makeposes(const CSources& src, const std::string& outdir);
// The chicken marker drawn over the chicken player, 32x32 on magenta.
CImage makechicken(const CSources& src);
// The menu icon of a slot nobody plays: a dim outline of the critter.
CImage makeemptyslot(const CSources& src);
// The menu icon of a computer slot.
CImage makecpuslot(const CSources& src);
// A soft cloud about width pixels wide on magenta; seed picks its puffs.
CImage makecloud(const CSources& src, int width, int height, uint32_t seed);
