#pragma once
// Little-endian integers appended to a byte string, as the game's files and WAVs hold them.

#include <cstdint>
#include <string>

inline void putle16(std::string& s, int v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

inline void putle32(std::string& s, int64_t v) {
    putle16(s, static_cast<int>(v & 0xFFFF));
    putle16(s, static_cast<int>((v >> 16) & 0xFFFF));
}
