#pragma once
// The demo a machine writes of a match that went out of step, to be replayed with --play.

// Writes the running session's match out of step next to the settings file, with a line
// in the log saying where (or why it could not).
void writedesyncdemo();
