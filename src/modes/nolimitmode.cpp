/*
 * Does nothing beyond letting every victim respawn; menutext returns a constant and leaves the
 * buffer unused.
 */
#include "modes/nolimitmode.h"

void CModeNoLimit::init() {}

void CModeNoLimit::update() {}

void CModeNoLimit::draw() {}

bool CModeNoLimit::onkill(CPlayer* /*killer*/, CPlayer* /*victim*/) {
    return false;
}

const char* CModeNoLimit::menutext(char* /*buffer*/) {
    return "no limit";
}

void CModeNoLimit::cyclelimit() {}
