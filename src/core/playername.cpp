/*
 * Reduces text to printable ASCII of bounded length, and runs the login through the same filter
 * for a default name.
 */
#include "core/playername.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

bool namechar(char c) {
    return c >= ' ' && c <= '~';
}

size_t filtername(const char* in, size_t size, char* out) {
    size_t n = 0;
    for (size_t i = 0; in && i < size && in[i] && n < PLAYERNAME_SIZE; i++) {
        // Leading blanks are left out as they come; trailing ones at the end.
        if (!namechar(in[i]) || (in[i] == ' ' && n == 0)) continue;
        out[n++] = in[i];
    }
    while (n > 0 && out[n - 1] == ' ')
        n--;
    // n can equal PLAYERNAME_SIZE here, so out needs one byte more than that.
    out[n] = '\0';
    return n;
}

void defaultplayername(char* out) {
    const passwd* pw = getpwuid(getuid());
    const char* login = pw && pw->pw_name ? pw->pw_name : getenv("USER");
    // A login of blanks alone also ends as "player".
    if (!login || filtername(login, strlen(login), out) == 0) strcpy(out, "player");
}
