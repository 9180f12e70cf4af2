#include "player/contact.h"

#include "core/bounce.h"
#include "core/settings.h"
#include "effects/eyecandy.h"
#include "effects/text.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "modes/mode.h"
#include "player/framecontrols.h"
#include "player/player.h"

#include <cstdio>

// Bounce speeds of a stomp, pixels per frame upward: a held jump key bounces twice as high.
static const float STOMP_BOUNCE_JUMP = -9.0f;
static const float STOMP_BOUNCE = -4.5f;
// Initial speeds of the texts of one stomp (pixels per frame); different so they fly apart.
static const float TEXT_EXCELLENT_VELY = -13.5f;
static const float TEXT_STOPPED_VELY = -11.7f;
static const float TEXT_STREAK_VELY = -9.0f;

#define STREAK_TEXTSIZE 128 // bytes of a kill-streak announcement
// Characters of a streak name that fit its table field, read no further.
static const int NAME_CHARS = static_cast<int>(sizeof(killstreaks[0].name)) - 1;
// "99 - NAME" and "NAME stopped!" with the longest name keep every character on screen.
static_assert(sizeof(killstreaks[0].name) + sizeof " stopped!" <= TEXT_SIZE,
              "a streak announcement fits a flying text");

void (*killcounter)(const CPlayer*, const CPlayer*) = nullptr; // set by the match's statistics

// Float to integer, truncating toward zero as every position test of the game does.
static int toint(float v) {
    return static_cast<int>(v);
}

bool playersoverlap(CPlayer* a, CPlayer* b) {
    if (toint(a->x) > toint(b->x + PLAYER_RIGHT)) return false;
    if (toint(b->x) > toint(a->x + PLAYER_RIGHT)) return false;
    if (toint(a->y) > toint(b->y + PLAYER_BOTTOM)) return false;
    if (toint(b->y) > toint(a->y + PLAYER_BOTTOM)) return false;
    return true;
}

void collideplayers(CPlayer* a, CPlayer* b) {
    if (a->stomp(b)) return;
    if (b->stomp(a)) return;
    if (a->x < b->x)
        pushapart(a, b);
    else if (b->x < a->x)
        pushapart(b, a);
}

int killstreakentry(int32_t streak) {
    if (streak <= 2) return 0;
    if (streak >= KILLSTREAK_COUNT + 1) return KILLSTREAK_COUNT - 1;
    return streak - 2;
}

bool CPlayer::stomp(CPlayer* victim) {
    // The killer's feet were at or above the victim's head when the frame began, and
    // have reached it now; whoever moved into whom does not matter.
    if (!(oldy + PLAYER_BOTTOM <= victim->oldy && toint(y + PLAYER_BOTTOM) >= toint(victim->y)))
        return false;

    y = victim->y - PLAYER_BOTTOM;
    vely = controlheld(this, CONTROL_JUMP) ? STOMP_BOUNCE_JUMP : STOMP_BOUNCE;
    score->score++;
    playsound(sfx_mip, playerslot(this));
    streak++;

    // Every announcement rises from the middle of the victim's bottom edge.
    const int textx = toint(victim->x + PLAYER_MIDDLE);
    const int texty = toint(victim->y + PLAYER_BOTTOM);

    if (inair) {
        airstreak++;
        if (airstreak >= 2) {
            playsound(sfx_excellent, playerslot(this));
            eyecandy.add(new CEyecandyText(&font2, textx, texty, "EXCELLENT", TEXT_EXCELLENT_VELY));
        }
    }
    if (streak >= 2) {
        const CKillStreak& e = killstreaks[killstreakentry(streak)];
        char text[STREAK_TEXTSIZE];
        snprintf(text, sizeof text, "%d - %.*s", static_cast<int>(streak), NAME_CHARS, e.name);
        playsound(e.sound, playerslot(this));
        eyecandy.add(new CEyecandyText(e.font, textx, texty, text, TEXT_STREAK_VELY));
    }
    if (victim->streak >= 2) {
        const CKillStreak& e = killstreaks[killstreakentry(victim->streak)];
        char text[STREAK_TEXTSIZE];
        snprintf(text, sizeof text, "%.*s stopped!", NAME_CHARS, e.name);
        playsound(sfx_perfect, playerslot(this));
        eyecandy.add(new CEyecandyText(e.font, textx, texty, text, TEXT_STOPPED_VELY));
    }

    startbounce();
    if (killcounter) killcounter(this, victim);
    // A true result means the mode has deleted the victim: it must not be touched again.
    if (!currentmode || !currentmode->onkill(this, victim)) victim->respawn();
    return true;
}

void pushapart(CPlayer* l, CPlayer* r) {
    if (l->velx == 0.0f) {
        r->x = l->x + PLAYER_WIDTH;
    } else if (r->velx == 0.0f) {
        l->x = r->x - PLAYER_RIGHT - 1.0f;
    } else {
        // Both moved: part at the middle of the overlap, leaving column m free between them.
        const float m = (l->x + PLAYER_RIGHT - r->x) * 0.5f + r->x;
        l->x = m - PLAYER_RIGHT - 1.0f;
        r->x = m + 1.0f;
    }
    // Each is knocked away at 1.5 times the speed the other came at it with; its own is lost.
    const float a = l->velx > 0.0f ? 1.5f * l->velx : 0.0f;
    const float b = r->velx < 0.0f ? 1.5f * r->velx : 0.0f;
    l->velx = b;
    r->velx = a;
}
