#include "level/maplist.h"

#include "platform/dirsearch.h"

#include <cstring>
#include <string>
#include <vector>

CMapList maplist; // every level in maps/, scanned before main; the menu moves current

// A self-linked entry named prefix + name. Sized copies only: a file name may hold "%".
static CMapListEntry* makeentry(const char* prefix, const char* name) {
    const size_t prefixlen = strlen(prefix);
    const size_t namelen = strlen(name);
    CMapListEntry* entry = new CMapListEntry;
    entry->filename = new char[prefixlen + namelen + 1];
    memcpy(entry->filename, prefix, prefixlen);
    memcpy(entry->filename + prefixlen, name, namelen + 1);
    entry->next = entry;
    entry->prev = entry;
    return entry;
}

CMapList::CMapList(const char* folder, const char* prefix) {
    scan(folder, prefix);
}

CMapList::~CMapList() {
    clear();
}

void CMapList::rescan(const char* folder, const char* prefix) {
    clear();
    scan(folder, prefix);
}

void CMapList::scan(const char* folder, const char* prefix) {
    if (!prefix) prefix = "";
    const std::vector<std::string> names = findfiles(folder, ".map");
    if (names.empty()) {
        // The ring is never empty: this entry's level fails to load and plays empty.
        root = makeentry(prefix, "directory is empty");
    } else {
        root = makeentry(prefix, names[0].c_str());
        CMapListEntry* last = root;
        for (size_t i = 1; i < names.size(); i++) {
            CMapListEntry* entry = makeentry(prefix, names[i].c_str());
            last->next = entry;
            entry->prev = last;
            entry->next = root;
            root->prev = entry;
            last = entry;
        }
    }
    current = root;
}

void CMapList::clear() {
    // Open the ring first so the walk ends without comparing against freed entries.
    root->prev->next = nullptr;
    for (CMapListEntry* entry = root; entry;) {
        CMapListEntry* next = entry->next;
        delete[] entry->filename;
        delete entry;
        entry = next;
    }
    root = nullptr;
    current = nullptr;
}
