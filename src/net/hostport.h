#pragma once
// The address forms a player types to join an online game: "HOST" and "HOST:PORT".
// "[IPV6]", "[IPV6]:PORT" and a bare IPv6 address (two colons or more, all host) are
// read too, so that the game can tell an IPv6 address apart and refuse it.

#include <cstddef>
#include <cstdint>

#define HOSTPORT_HOSTSIZE 256 // bytes of a host name, its NUL included

// Splits text into host and port (defaultport when none is given). False, with nothing
// promised in the outputs, for an empty host, a host with spaces or control characters,
// one too long for hostsize, an unclosed bracket or a port outside 1..65535.
bool parsehostport(const char* text, uint16_t defaultport, char* host, size_t hostsize,
                   uint16_t* port);
// Reads a whole decimal port number, 1..65535.
bool parseport(const char* text, uint16_t* port);
