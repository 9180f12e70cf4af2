#pragma once
// Directory search: our stand-in for a wildcard search of the operating system.

#include <string>
#include <vector>

// Names (without directory) of the regular files in folder whose names end in suffix,
// sorted in byte order. A missing or unreadable folder gives no names.
std::vector<std::string> findfiles(const char* folder, const char* suffix);
