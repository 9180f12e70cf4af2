#pragma once
// A participant of a match: a 30x26 pixel box with position, speed, controls and images.

#include <cstdint>

class CSprite;

#define PLAYER_WIDTH 30   // pixels; the box spans x .. x+29
#define PLAYER_HEIGHT 26  // pixels; the box spans y .. y+25

// The score record of one player slot; it outlives the players that point at it.
struct CScore {
    const char* name;
    int32_t score;
};

extern CScore scores[4];  // "cursor", "awd", "huk", "mouse/NUM"

class CPlayer {
  public:
    CPlayer(int32_t keyleft, int32_t keyright, int32_t keyjump, CSprite* sprites, CScore* score,
            bool cpu);

    void move();               // controls, horizontal speed, then collidemap
    void cpusteer();           // sets the virtual controls of a computer player
    CPlayer* nearestplayer();  // nearest other player, or null
    void spawnflyingcorpse();
    void collidemap();         // motion and tile collision of one frame
    void findspawn();          // a random free place
    void respawn();            // leave a corpse and reappear elsewhere
    bool stomp(CPlayer* victim);
    void draw();
    // The slot number above the image drawn at (imageleft, imagetop), for the markers.
    void drawmarker(int imageleft, int imagetop);
    void showwinner();

    int32_t keyleft;
    int32_t keyright;
    int32_t keyjump;
    CScore* score;
    int32_t streak;     // stomps since the player last appeared
    int32_t airstreak;  // stomps since the player last stood on a tile or appeared
    float x;            // left edge, pixels
    float y;            // top edge, pixels
    float velx;         // pixels per frame, positive to the right
    float vely;         // pixels per frame, positive downward
    int32_t inputdir;   // -1 left, 0 none, +1 right
    bool inair;
    bool jumplatch;     // a jump can start only while clear; cleared whenever jump is up
    bool cpuleft;
    bool cpuright;
    bool cpujump;
    bool cpu;
    int32_t oldy;       // y truncated at the start of the frame's motion step
    CSprite* sprites[10];
    int32_t spriteindex;
    int32_t animtimer;  // frames left before the running animation changes image
    // Set by the match after construction; players made elsewhere keep these.
    int32_t padindex = -1;   // the gamepad that drives it beside its keys, -1 for none
    int32_t slotnumber = 0;  // its slot, 1..4, shown by the player markers; 0 unknown
};

// The players of the running match, in slot order; the list owns them.
struct CPlayerList {
    CPlayer* list[4];
    int32_t count;
};

extern CPlayerList players;

void removeplayer(CPlayer* player);
void removeallplayersbut(CPlayer* player);
