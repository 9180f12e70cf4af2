#pragma once
// A participant of a match: a 30x26 pixel box with position, speed, controls and images.

#include "gfx/video.h"
#include "player/poses.h"

#include <cstddef>
#include <cstdint>

class CSprite;
class CStateHash;

#define PLAYER_WIDTH 30  // pixels; the box spans x .. x+29
#define PLAYER_HEIGHT 26 // pixels; the box spans y .. y+25
// From the box's left edge to its last column (29), from its top to its last row (25).
#define PLAYER_RIGHT (PLAYER_WIDTH - 1)
#define PLAYER_BOTTOM (PLAYER_HEIGHT - 1)
// The column of the box's middle (14): where texts about a player rise from.
#define PLAYER_MIDDLE (PLAYER_RIGHT / 2)
// Largest x with the whole box on the screen (639 - 29 = 610); a player straddling the
// left edge shows again from here.
#define PLAYER_RIGHTMOST (SCREEN_WIDTH - PLAYER_WIDTH)
// After every motion step PLAYER_LEFTMOST <= x < PLAYER_WRAPLIMIT: -29 <= x < 611.
#define PLAYER_LEFTMOST (-PLAYER_RIGHT)
#define PLAYER_WRAPLIMIT (PLAYER_RIGHTMOST + 1)

// The score record of one player slot; it outlives the players that point at it.
struct CScore {
    const char* name;
    int32_t score;
};

extern CScore scores[4]; // "cursor", "awd", "huk", "mouse/NUM"

// Its operations are defined in five files; each group below names its file. Every field is
// set first by the constructor and then written where its comment says.
class CPlayer {
  public:
    // Players live in a pool of a match's worth of slots rather than on the heap, so
    // that a snapshot restored over a match that lost players allocates nothing. A
    // pool that runs out (only tests hold that many) falls back to the heap.
    static void* operator new(size_t size);
    static void operator delete(void* player);

    // player/player.cpp: creation, controls, the computer's steering, leaving the match.
    CPlayer(int32_t keyleft, int32_t keyright, int32_t keyjump, CSprite* sprites, CScore* score,
            bool cpu);
    void move();     // controls, horizontal speed, then collidemap
    void cpusteer(); // sets the virtual controls of a computer player
    // player/smartsteer.cpp: the same with the smart steering (the "computer" setting).
    void smartsteer();
    CPlayer* nearestplayer(); // nearest other player, or null
    void spawnflyingcorpse();

    // player/motion.cpp: motion, tile collision and free places.
    void collidemap(); // motion and tile collision of one frame
    void findspawn();  // a random free place
    void respawn();    // leave a corpse and reappear elsewhere

    // player/contact.cpp: landing on another player. True when this player stomped victim;
    // the mode's onkill may then have deleted victim (and others): see collideplayers.
    bool stomp(CPlayer* victim);

    // player/playerdraw.cpp: the frame's image and its drawing.
    void draw();
    // Draws the image choosepose chose last, changing nothing: a frame whose state was
    // already stepped without a screen (an online match) is drawn this way.
    void drawpose();
    // The frame's image, as draw chooses it, without drawing: the running animation
    // advances, so a frame simulated without a screen calls it once for every draw skipped.
    void choosepose();
    // The slot number above the image drawn at (imageleft, imagetop), for the markers.
    void drawmarker(int imageleft, int imagetop);

    // modes/winner.cpp: the rising "winner" texts of a decided match.
    void showwinner();

    // Controls and score record, fixed at creation (player.cpp).
    int32_t keyleft;
    int32_t keyright;
    int32_t keyjump;
    CScore* score; // points written by the stomp and the game modes
    // Stomp counts, written by the stomp (contact.cpp), the landing (motion.cpp) and respawn.
    int32_t streak;    // stomps since the player last appeared
    int32_t airstreak; // stomps since the player last stood on a tile or appeared
    // Position and speed: move (player.cpp), collidemap and respawn (motion.cpp), the stomp
    // and pushing apart (contact.cpp); the chicken mode caps the chicken's velx.
    float x;          // left edge, pixels
    float y;          // top edge, pixels
    float velx;       // pixels per frame, positive to the right
    float vely;       // pixels per frame, positive downward
    int32_t inputdir; // -1 left, 0 none, +1 right; written by move
    bool inair;       // written by collidemap and respawn
    bool jumplatch;   // a jump can start only while clear; cleared whenever jump is up (move)
    // The computer's virtual controls, written by cpusteer (player.cpp).
    bool cpuleft;
    bool cpuright;
    bool cpujump;
    bool cpu;     // fixed at creation
    int32_t oldy; // y truncated at the start of the frame's motion step (move, respawn)
    // Images: the slot's poses fixed at creation; the choice written by draw (playerdraw.cpp).
    CSprite* sprites[POSE_COUNT];
    int32_t spriteindex;
    int32_t animtimer; // frames left before the running animation changes image
    // Set by the match after construction; players made elsewhere keep these.
    int32_t padindex = -1;  // the gamepad that drives it beside its keys, -1 for none
    int32_t slotnumber = 0; // its slot, 1..4, shown by the player markers; 0 unknown
};

// The players of the running match, in slot order; the list owns them.
struct CPlayerList {
    CPlayer* list[4];
    int32_t count;
};

extern CPlayerList players;

// Both delete players (each leaving a flying corpse) and close the gaps in players:
// later entries move down and count drops, so a loop over players reads count and its
// entry afresh after calling them, and no pointer to a removed player may be used again.
// Takes player out of the match; a player not in the list is left alone.
void removeplayer(CPlayer* player);
// Deletes every player at once, leaving no corpses: the match is over or starts afresh.
void clearplayers();
// Leaves only player in the match, as entry 0 (or nobody, if it was not in the list).
void removeallplayersbut(CPlayer* player);

// Whether one of CONTROL_ is held for the player this frame: from the record of the
// frame being simulated (player/framecontrols.h), or from its key when no frame is.
bool controlheld(const CPlayer* player, int control);
// The slot (0..3) a player plays in, from its score record; -1 for a player outside.
int playerslot(const CPlayer* player);
// A player in a match checksum: its slot, or -2 for none.
void hashplayerslot(CStateHash& h, const CPlayer* player);
// A mode's player pointer as a slot for its saved state: -1 for none; and back, the
// player of the running match in that slot, or null.
int32_t snapshotslot(const CPlayer* player);
CPlayer* snapshotplayer(int32_t slot);
