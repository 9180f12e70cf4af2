#pragma once
// The demo a machine writes of a match that went out of step, to be replayed with --play.

#include "demo/demo.h"
#include "online/onlineterms.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The demo of a match that went out of step: the terms' header and the confirmed
// controls, with the checksums this machine reaches replaying them. Replays the match
// silently from its start, so the current match state is lost.
CDemo desyncdemo(const COnlineTerms& terms, const std::vector<CFrameControls>& frames);
// Where the demo of a match out of step at frame goes: next to the settings file
// (its folder made when missing), or the working folder when there is no home.
void desyncdemopath(int64_t frame, char* path, size_t pathsize);

// Writes the running session's match out of step next to the settings file, with a line
// in the log saying where (or why it could not).
void writedesyncdemo();
