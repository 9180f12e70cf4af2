// A fatal line, the same in every build: to the log, and to stderr for whoever started
// the game.
#include "platform/logstream.h"

#include <cstdarg>
#include <cstdio>

void logfatal(const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    printf("%s\n", text);
    fprintf(stderr, "bopfray: %s\n", text);
}
