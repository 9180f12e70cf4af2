/*
 * Splits a typed address into host and port by form alone, without looking any name up.
 * parsehostport decides from brackets and colons where the host ends, copyhost vets and copies it,
 * and parseport reads the port.
 */
#include "net/hostport.h"

#include <cstdlib>
#include <cstring>

bool parseport(const char* text, uint16_t* port) {
    // strtoul would skip spaces and take a sign, so "-1" and " 80" are stopped here.
    if (!text || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    const unsigned long value = strtoul(text, &end, 10);
    // Refuses trailing text such as "80x"; a number too big for strtoul comes back as ULONG_MAX
    // and fails the range.
    if (*end != '\0' || value < 1 || value > 65535) return false;
    *port = static_cast<uint16_t>(value);
    return true;
}

// Copies length bytes of a host name; false when it is empty, too long or holds
// anything a name or an address never does.
static bool copyhost(const char* from, size_t length, char* host, size_t hostsize) {
    if (length == 0 || length + 1 > hostsize) return false;
    for (size_t i = 0; i < length; i++) {
        const unsigned char c = static_cast<unsigned char>(from[i]);
        if (c <= ' ' || c >= 127 || c == '[' || c == ']' || c == '/') return false;
    }
    memcpy(host, from, length);
    host[length] = '\0';
    return true;
}

bool parsehostport(const char* text, uint16_t defaultport, char* host, size_t hostsize,
                   uint16_t* port) {
    if (!text) return false;
    const char* portpart = nullptr;
    if (text[0] == '[') {
        const char* close = strchr(text, ']');
        if (!close) return false;
        if (close[1] == ':')
            portpart = close + 2;
        else if (close[1] != '\0')
            return false;
        if (!copyhost(text + 1, static_cast<size_t>(close - text - 1), host, hostsize))
            return false;
    } else {
        const char* colon = strchr(text, ':');
        // "host:80" splits at its only colon, "::1" stays whole, and "host:" fails later on its
        // empty port.
        const bool onecolon = colon && !strchr(colon + 1, ':');
        const size_t length = onecolon ? static_cast<size_t>(colon - text) : strlen(text);
        if (onecolon) portpart = colon + 1;
        if (!copyhost(text, length, host, hostsize)) return false;
    }
    if (!portpart) {
        *port = defaultport;
        return true;
    }
    return parseport(portpart, port);
}
