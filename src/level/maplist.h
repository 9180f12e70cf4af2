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

    // Frees the ring and scans folder again; current becomes the new root. For the
    // start-up, once the game has changed into its data folder: the first scan ran
    // before main, in whatever folder the game was started from.
    void rescan(const char* folder = "maps", const char* prefix = "maps/");

    CMapListEntry* root;    // the first file found
    CMapListEntry* current; // the selected level

  private:
    void scan(const char* folder, const char* prefix);
    void clear();
};

extern CMapList maplist;
