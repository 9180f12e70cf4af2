// Online play in the game: the session across menu visits, what the menu shows of it,
// and the lines it leaves in the log.
#include "online/onlinematch.h"

#include "core/commandline.h"
#include "core/playername.h"
#include "core/settings.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "level/maplist.h"
#include "match/match.h"
#include "modes/mode.h"
#include "online/onlinediscovery.h"
#include "online/onlinelines.h"
#include "online/onlinesettings.h"

#include <cstdio>
#include <cstring>

COnlineSession* online = nullptr; // made by hostonline and joinonline, deleted by endonline

char lastline[ONLINE_LINESIZE] = "";               // why the last session ended, for the menu
static char statusline[ONLINE_LINESIZE] = "";      // what onlinestatus shows, rebuilt each frame
static char joinedhost[HOSTPORT_HOSTSIZE] = "";    // the host a joiner connected to, for its line
static char loggedline[ONLINE_LINESIZE + 24] = ""; // the session's log line as last written
static int loggedmachines = 0;                     // the machine count as last written to the log
static bool loggedname = false; // a joiner's name as the host lists it was written to the log

// How long a joiner waits for the host's welcome before giving up, milliseconds.
static const Uint32 ONLINE_CONNECTMS = 10000;
static Uint32 connectstart = 0; // when the joiner began connecting

// Writes the session's line to the log once each time it changes; the frame it is about,
// if any, follows the words there alone.
void logline() {
    if (!online) return;
    const char* line = online->line();
    char text[sizeof loggedline];
    if (online->lineframe() >= 0)
        snprintf(text, sizeof text, "%s (frame %lld)", line,
                 static_cast<long long>(online->lineframe()));
    else
        snprintf(text, sizeof text, "%s", line);
    if (strcmp(text, loggedline) == 0) return;
    snprintf(loggedline, sizeof loggedline, "%s", text);
    if (line[0]) printf("online: %s\n", text);
}

void lognewmachines() {
    // A joiner named like a machine already there is listed by another name: it says so.
    if (online && !online->hosting() && !loggedname) {
        char own[PLAYERNAME_SIZE + 1];
        if (filtername(playername, strlen(playername), own) == 0) strcpy(own, "player");
        if (strcmp(online->myname(), own) != 0) {
            loggedname = true;
            printf("online: the host lists this machine as %s\n", online->myname());
        }
    }
    if (!online || online->machines() == loggedmachines) return;
    loggedmachines = online->machines();
    if (!online->hosting()) return;
    printf("online: %d machines in the game\n", loggedmachines);
    // And who they are, when they are not the host alone.
    const CRoster& r = online->roster();
    if (r.machines < 2) return;
    printf("online: in the game:");
    for (int i = 0; i < r.machines && i < PACKET_MACHINES; i++)
        printf("%s %s%s", i ? "," : "", r.names[i], i ? "" : " (host)");
    printf("\n");
}

// Ends the session with its line (or the given one when it has none, or always when
// own) kept for the menu and the log.
void finishsession(const char* fallback, bool own) {
    if (online) {
        if (!own) logline();
        const char* line = own ? "" : online->line();
        snprintf(lastline, sizeof lastline, "%s", line[0] ? line : fallback);
        if (!line[0] && fallback[0]) printf("online: %s\n", fallback);
        delete online;
        online = nullptr;
    } else {
        snprintf(lastline, sizeof lastline, "%s", fallback);
    }
    loggedline[0] = '\0';
    loggedmachines = 0;
    loggedname = false;
    restoreownsettings();
}

// What this host tells machines looking for games: its name, and the level and mode
// the next match is played on, as the menu shows them.
static void describehost(CDiscoveryAnswer& answer) {
    printablecopy(playername, answer.name, sizeof answer.name);
    const char* level = maplist.current ? maplist.current->filename : "";
    if (strncmp(level, "maps/", 5) == 0) level += 5;
    printablecopy(level, answer.level, sizeof answer.level);
    char mode[MODE_TEXTSIZE] = "";
    printablecopy(currentmode ? currentmode->menutext(mode) : "", answer.mode, sizeof answer.mode);
}

// Host: tells the session what the menu has chosen now and the player's name, for every
// machine's roster.
static void tellchoice() {
    online->setname(playername);
    const int32_t* limit = currentmode ? currentmode->limitfield() : nullptr;
    const char* level =
        maplist.current && maplist.current->filename ? maplist.current->filename : "";
    const char* slash = strrchr(level, '/');
    online->setchoice(numplayers, numcpus, currentmodeindex, limit ? *limit : 0,
                      slash ? slash + 1 : level);
}

bool hostonline(uint16_t port) {
    endonline();
    lastline[0] = '\0';
    if (port == 0) port = ONLINE_DEFAULTPORT;
    online = new COnlineSession;
    tellchoice();
    if (!online->host(nullptr, port)) { // every address of this machine
        finishsession("hosting failed");
        return false;
    }
    online->ondiscovery = describehost;
    online->maxwatchers = ONLINE_WATCHERS;
    loggedmachines = online->machines();
    printf("online: hosting on port %u\n", static_cast<unsigned>(online->port()));
    return true;
}

bool joinonline(const char* host, uint16_t port) {
    endonline();
    lastline[0] = '\0';
    snprintf(joinedhost, sizeof joinedhost, "%s", host);
    online = new COnlineSession;
    online->setname(playername);
    online->acceptterms = acceptonlineterms;
    printf("online: joining %s port %u\n", host, static_cast<unsigned>(port));
    connectstart = SDL_GetTicks();
    if (!online->join(host, port)) {
        finishsession("joining failed");
        return false;
    }
    return true;
}

void endonline() {
    if (!online) {
        restoreownsettings();
        return;
    }
    // Before a match the session's own word for leaving is not the player's.
    const COnlineState state = online->state();
    if (state != ONLINE_ENDED) online->leave();
    finishsession(online->hosting() ? "stopped hosting" : "left the online game",
                  state == ONLINE_WAITING || state == ONLINE_CONNECTING);
}

void resetonline() {
    endonline();
    lastline[0] = '\0';
}

bool onlineactive() {
    return online && online->state() != ONLINE_ENDED;
}

bool onlinejoined() {
    return onlineactive() && !online->hosting();
}

bool onlinemenuframe() {
    if (!online) return false;
    if (online->hosting()) tellchoice();
    online->service(0);
    logline();
    lognewmachines();
    const COnlineState state = online->state();
    if (state == ONLINE_ENDED) {
        finishsession("the online game ended");
        return false;
    }
    if (state == ONLINE_CONNECTING && SDL_GetTicks() - connectstart > ONLINE_CONNECTMS) {
        online->leave();
        finishsession("");
        snprintf(lastline, sizeof lastline, "no answer from %.100s", joinedhost);
        printf("online: %s\n", lastline);
        return false;
    }
    if (state == ONLINE_PLAYING && !online->hosting()) {
        gamestate = GS_GAME;
        playsound(sfx_prepare);
        return true;
    }
    return false;
}

const char* onlinestatus() {
    if (!online) return lastline;
    switch (online->state()) {
    case ONLINE_CONNECTING:
        snprintf(statusline, sizeof statusline, "connecting to %.100s", joinedhost);
        break;
    case ONLINE_WAITING:
        if (!online->hosting() && online->watching())
            snprintf(statusline, sizeof statusline,
                     "connected to %.100s to watch (%s), waiting for the host to start", joinedhost,
                     online->watchreason());
        else if (!online->hosting() && online->roster().machines > 0)
            snprintf(statusline, sizeof statusline, "joined %s at %.60s, waiting for %s to start",
                     online->machinename(0), joinedhost, online->machinename(0));
        else if (!online->hosting())
            snprintf(statusline, sizeof statusline,
                     "connected to %.100s, waiting for the host to start", joinedhost);
        else if (online->machines() <= 1 && online->line()[0])
            snprintf(statusline, sizeof statusline, "%s", online->line()); // a refusal
        else if (online->machines() <= 1)
            snprintf(statusline, sizeof statusline, "hosting on port %u, nobody has joined yet",
                     static_cast<unsigned>(online->port()));
        else
            snprintf(statusline, sizeof statusline, "hosting on port %u: %d joined, start to play",
                     static_cast<unsigned>(online->port()), online->machines() - 1);
        break;
    default:
        snprintf(statusline, sizeof statusline, "%s", online->line());
        break;
    }
    return statusline;
}

bool onlinematchdue() {
    if (!onlineactive()) return false;
    if (online->hosting()) return online->state() == ONLINE_WAITING && online->machines() > 1;
    return online->state() == ONLINE_PLAYING;
}
