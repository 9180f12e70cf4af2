#pragma once
// Standard output, the game's log, and standard error in a hostile environment:
// descriptors 0 to 2 are made sure to exist, and neither stream ever blocks the game
// when nobody reads it.

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so that no file
// or socket the game opens later is taken for them. Call first thing in main.
void ensurestdfds();
// Makes stdout a line-buffered stream whose lines are written whole or not at all: when
// standard output cannot take a line at once (a pipe nobody reads), the line is dropped
// and counted, and the count is logged once before the next line that gets through.
void startlog();
// The same for stderr: a warning that cannot go at once is dropped and counted, and
// the count is written once before the next warning that gets through. Call right
// after ensurestdfds, before anything is written to stderr.
void guardstderr();
// A fatal error, printf-style, without a line end: one line in the log and the same
// after "bopfray: " on stderr, where a player who never reads the log sees it.
void logfatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
