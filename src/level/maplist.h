#pragma once
// The ring of level files found in maps/ when the game starts.

struct CMapListEntry {
    char* filename; // owned: "maps/" and the file's name
    CMapListEntry* next;
    CMapListEntry* prev;
};

class CMapList {
  public:
    // Scans folder for *.map files; the entries' names are prefixed with prefix ("maps/").
    explicit CMapList(const char* folder = "maps", const char* prefix = "maps/");
    ~CMapList();
    CMapList(const CMapList&) = delete;
    CMapList& operator=(const CMapList&) = delete;

    CMapListEntry* root;    // the first file found
    CMapListEntry* current; // the selected level
};

extern CMapList maplist;
