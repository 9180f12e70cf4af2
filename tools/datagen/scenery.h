#pragma once
// The full-screen pictures: the match background and the title splash (640x480).

#include "sources.h"

CImage makebackground(const CSources& src);
CImage makesplash(const CSources& src);
