// The online lines: where they sit, the address typed on the join line, and the menu's
// start while this machine waits for a host.

#include "core/commandline.h"
#include "core/settings.h"
#include "level/maplist.h"
#include "menu/menu.h"
#include "menu/onlineitems.h"
#include "menu/optionspage.h"
#include "menufixture.h"
#include "online/onlinematch.h"
#include "shell/cmdline.h"
#include "support/testsupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

class MenuOnline : public MenuTest {
  protected:
    void TearDown() override {
        capturelog([] { resetonline(); });
        commandline = CCommandLine();
        SDL_EnableUNICODE(0);
        MenuTest::TearDown();
    }
    CMapList levels{"/nonexistent-bopfray-maps", "maps/"};
};

SDL_keysym typed(SDLKey sym, Uint16 unicode, SDLMod mod = KMOD_NONE) {
    SDL_keysym k = {};
    k.sym = sym;
    k.unicode = unicode;
    k.mod = mod;
    return k;
}

// A key press as the menu takes it: the typing line first, then the menu's keys.
bool press(const SDL_keysym& key) {
    if (selecteditem->taketyped(key)) return false;
    return menukey(key.sym);
}

void typetext(const char* text) {
    for (const char* c = text; *c; c++)
        press(typed(static_cast<SDLKey>(*c), static_cast<Uint16>(*c)));
}

TEST_F(MenuOnline, TheOnlineLineClosesTheOptionsRingAndOpensItsPage) {
    CMenuRings rings(levels);
    CMenuOptionsPage page(&rings.backline);
    CMenuOnline online(&rings.backline);
    setmenu(optionsmenu);
    ASSERT_FALSE(menukey(SDLK_UP));
    EXPECT_EQ(selecteditem, &online.onlineline);
    ASSERT_FALSE(menukey(SDLK_UP));
    EXPECT_EQ(selecteditem, &page.nameline);
    ASSERT_FALSE(menukey(SDLK_DOWN));
    ASSERT_FALSE(menukey(SDLK_DOWN));
    EXPECT_EQ(selecteditem, &rings.backline);
    // The page: back, host, join, in a ring of their own.
    ASSERT_FALSE(menukey(SDLK_UP));
    ASSERT_FALSE(menukey(SDLK_RETURN));
    EXPECT_EQ(currentmenu, onlinemenu);
    EXPECT_EQ(selecteditem, &online.backline);
    ASSERT_FALSE(menukey(SDLK_DOWN));
    EXPECT_EQ(selecteditem, &online.hostline);
    ASSERT_FALSE(menukey(SDLK_DOWN));
    EXPECT_EQ(selecteditem, &online.joinline);
    ASSERT_FALSE(menukey(SDLK_DOWN));
    EXPECT_EQ(selecteditem, &online.backline);
    // ESC on any of its lines, and its back line, return to the options ring.
    for (CMenuItem* line :
         {static_cast<CMenuItem*>(&online.backline), static_cast<CMenuItem*>(&online.hostline),
          static_cast<CMenuItem*>(&online.joinline)}) {
        setmenu(onlinemenu);
        selecteditem = line;
        ASSERT_FALSE(menukey(SDLK_ESCAPE));
        EXPECT_EQ(currentmenu, optionsmenu);
        EXPECT_EQ(gamestate, GS_MENU);
    }
    setmenu(onlinemenu);
    ASSERT_FALSE(menukey(SDLK_RETURN));
    EXPECT_EQ(currentmenu, optionsmenu);
    // The main ring is as it always was.
    setmenu(mainmenu);
    ASSERT_FALSE(menukey(SDLK_UP));
    EXPECT_EQ(selecteditem, &rings.exitline);
}

TEST_F(MenuOnline, TheAddressIsTypedOnTheJoinLineAndEscCancelsIt) {
    CMenuRings rings(levels);
    CMenuOptionsPage page(&rings.backline);
    CMenuOnline online(&rings.backline);
    setmenu(onlinemenu);
    ASSERT_FALSE(menukey(SDLK_UP));
    ASSERT_EQ(selecteditem, &online.joinline);
    ASSERT_FALSE(press(typed(SDLK_RETURN, '\r')));
    ASSERT_TRUE(online.joinline.typing);
    typetext("127.0.0.1");
    press(typed(SDLK_SEMICOLON, 0, KMOD_LSHIFT)); // ':' without a translation
    press(typed(SDLK_KP5, 0));
    press(typed(SDLK_KP0, 0));
    EXPECT_STREQ(online.joinline.address, "127.0.0.1:50");
    press(typed(SDLK_BACKSPACE, '\b'));
    EXPECT_STREQ(online.joinline.address, "127.0.0.1:5");
    // Characters no address holds, and the menu's own keys, do nothing while typing.
    press(typed(SDLK_SPACE, ' '));
    press(typed(SDLK_SLASH, '/'));
    ASSERT_FALSE(press(typed(SDLK_UP, 0)));
    ASSERT_FALSE(press(typed(SDLK_LEFT, 0)));
    EXPECT_STREQ(online.joinline.address, "127.0.0.1:5");
    EXPECT_EQ(selecteditem, &online.joinline);
    // ESC ends the typing, not the page; the address stays for the next try.
    ASSERT_FALSE(press(typed(SDLK_ESCAPE, 27)));
    EXPECT_FALSE(online.joinline.typing);
    EXPECT_EQ(currentmenu, onlinemenu);
    EXPECT_EQ(gamestate, GS_MENU);
    EXPECT_STREQ(online.joinline.address, "127.0.0.1:5");
    EXPECT_EQ(::online, nullptr) << "nothing was joined";
}

TEST_F(MenuOnline, AnAddressThatCannotBeJoinedKeepsTheLineTyping) {
    CMenuRings rings(levels);
    CMenuOnline online(&rings.backline);
    setmenu(&online.joinline);
    press(typed(SDLK_RETURN, '\r'));
    for (const char* bad : {"", "host:0", "[::1", "host:99999"}) {
        SCOPED_TRACE(bad);
        online.joinline.address[0] = '\0';
        typetext(bad);
        ASSERT_FALSE(press(typed(SDLK_RETURN, '\r')));
        EXPECT_TRUE(online.joinline.typing);
        EXPECT_EQ(::online, nullptr);
    }
}

TEST_F(MenuOnline, AJoinedMachineWaitsForItsHostAndCanLeave) {
    CMenuRings rings(levels);
    CMenuOnline online(&rings.backline);
    setmenu(onlinemenu);
    ASSERT_FALSE(menukey(SDLK_UP));
    press(typed(SDLK_RETURN, '\r'));
    typetext("127.0.0.1:9"); // nobody answers there; connecting is all that happens
    capturelog([] { ASSERT_FALSE(press(typed(SDLK_RETURN, '\r'))); });
    ASSERT_NE(::online, nullptr);
    EXPECT_FALSE(online.joinline.typing);
    EXPECT_TRUE(onlinejoined());
    EXPECT_EQ(std::string(onlinestatus()), "connecting to 127.0.0.1");
    // The host starts the match of a joined machine: its own start does nothing.
    setmenu(mainmenu);
    EXPECT_FALSE(menukey(SDLK_RETURN));
    EXPECT_EQ(gamestate, GS_MENU);
    EXPECT_EQ(soundcount, 0);
    // Return on the join line leaves; the line says so until the next session.
    setmenu(onlinemenu);
    ASSERT_FALSE(menukey(SDLK_UP));
    capturelog([] { ASSERT_FALSE(menukey(SDLK_RETURN)); });
    EXPECT_EQ(::online, nullptr);
    EXPECT_FALSE(onlinejoined());
    EXPECT_EQ(std::string(onlinestatus()), "left the online game");
    // Without a session the start is the usual one.
    setmenu(mainmenu);
    EXPECT_TRUE(menukey(SDLK_RETURN));
    EXPECT_EQ(gamestate, GS_GAME);
}

// A joiner the host welcomed waits on a screen of its own, which names the host; ESC
// there leaves the online game for the main ring (on the main ring it would end the
// game), and a host gone takes the joiner back to the main ring too.
TEST_F(MenuOnline, AWelcomedJoinerWaitsOnItsOwnScreen) {
    CMenuRings rings(levels);
    CMenuOnline online(&rings.backline);
    for (const bool hostleaves : {false, true}) {
        SCOPED_TRACE(hostleaves ? "the host leaves" : "ESC leaves");
        std::unique_ptr<COnlineSession> host(new COnlineSession);
        host->setname("Anna");
        ASSERT_TRUE(host->host("127.0.0.1", 0));
        host->setchoice(4, 0, 2, 5, "arena.map");
        setmenu(mainmenu);
        capturelog([&] { ASSERT_TRUE(joinonline("127.0.0.1", host->port())); });
        // Until the welcome and the roster came, at most 5 s.
        const Uint32 begun = SDL_GetTicks();
        auto until = [&](const std::function<bool()>& done) {
            capturelog([&] {
                for (int i = 0; i < 5000 && !done() && SDL_GetTicks() - begun < 5000; i++) {
                    if (host) host->service(1);
                    onlinemenuframe();
                    followonline();
                }
            });
            return done();
        };
        ASSERT_TRUE(until([] { return currentmenu == waitingmenu; }));
        EXPECT_EQ(selecteditem, waitingmenu);
        ASSERT_TRUE(until([] { return ::online && ::online->roster().machines == 2; }));
        EXPECT_STREQ(::online->machinename(0), "Anna");
        EXPECT_EQ(std::string(onlinestatus()),
                  "joined Anna at 127.0.0.1, waiting for Anna to start");
        if (hostleaves) {
            host.reset();
            ASSERT_TRUE(until([] { return currentmenu == mainmenu; }));
            EXPECT_EQ(::online, nullptr);
            EXPECT_EQ(std::string(onlinestatus()), "the host left the match");
        } else {
            capturelog([] { EXPECT_FALSE(menukey(SDLK_ESCAPE)); });
            EXPECT_EQ(gamestate, GS_MENU);
            EXPECT_EQ(currentmenu, mainmenu);
            EXPECT_EQ(::online, nullptr);
            EXPECT_EQ(std::string(onlinestatus()), "left the online game");
        }
    }
}

TEST_F(MenuOnline, TheHostLineHostsAndStops) {
    CMenuRings rings(levels);
    CMenuOnline online(&rings.backline);
    // A port nobody uses now, picked by the system.
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t size = sizeof a;
    getsockname(probe, reinterpret_cast<sockaddr*>(&a), &size);
    close(probe);
    commandline.hostport = ntohs(a.sin_port);
    const std::string port = std::to_string(commandline.hostport);

    setmenu(&online.hostline);
    capturelog([] { ASSERT_FALSE(menukey(SDLK_RETURN)); });
    ASSERT_TRUE(onlineactive());
    EXPECT_TRUE(::online->hosting());
    EXPECT_FALSE(onlinejoined());
    EXPECT_EQ(std::string(onlinestatus()), "hosting on port " + port + ", nobody has joined yet");
    // With nobody joined the start is the usual match on this keyboard.
    EXPECT_FALSE(onlinematchdue());
    EXPECT_TRUE(startmatch());
    gamestate = GS_MENU;
    capturelog([] { ASSERT_FALSE(menukey(SDLK_RETURN)); });
    EXPECT_FALSE(onlineactive());
    EXPECT_EQ(std::string(onlinestatus()), "stopped hosting");
    commandline = CCommandLine();
}

TEST_F(MenuOnline, TheAddressEntryHoldsNoMoreThanItsBuffer) {
    CMenuRings rings(levels);
    CMenuOnline online(&rings.backline);
    setmenu(&online.joinline);
    press(typed(SDLK_RETURN, '\r'));
    for (int i = 0; i < 2 * HOSTPORT_HOSTSIZE; i++)
        press(typed(SDLK_a, 'a'));
    EXPECT_EQ(std::string(online.joinline.address), std::string(HOSTPORT_HOSTSIZE - 1, 'a'));
}

} // namespace

namespace {

// Calls the online page's frame, servicing host, until done says so; at most 5 s.
bool pageframes(COnlineSession& host, const std::function<bool()>& done) {
    const Uint32 start = SDL_GetTicks();
    while (!done() && SDL_GetTicks() - start < 5000) {
        host.service(2);
        capturelog([] {
            onlinepageframe();
            if (::online) onlinemenuframe();
        });
    }
    return done();
}

TEST_F(MenuOnline, HostsFoundAreListedBelowTheJoinLineAndReturnJoinsOne) {
    CMenuRings rings(levels);
    CMenuOnline online(&rings.backline);
    COnlineSession host;
    host.ondiscovery = [](CDiscoveryAnswer& a) { strcpy(a.name, "dave"); };
    ASSERT_TRUE(host.host("127.0.0.1", 0)) << host.line();
    // The search goes to the test's host alone: never a broadcast from a test.
    const std::string at = "127.0.0.1:" + std::to_string(host.port());
    ASSERT_TRUE(parsehostport(at.c_str(), 0, commandline.findhost, sizeof commandline.findhost,
                              &commandline.findport));
    commandline.findat = commandline.findhost;

    // Not on show, nothing is looked for.
    setmenu(optionsmenu);
    EXPECT_FALSE(onlinepageframe());
    EXPECT_FALSE(online.foundhosts.finder.searching());

    setmenu(onlinemenu);
    ASSERT_TRUE(pageframes(host, [&] { return online.foundhosts.lines[0].linked; }))
        << "the host was found";
    EXPECT_EQ(online.joinline.next, &online.foundhosts.lines[0]);
    EXPECT_EQ(online.foundhosts.lines[0].next, &online.backline) << "the ring goes round";
    EXPECT_EQ(online.backline.prev, &online.foundhosts.lines[0]);
    EXPECT_STREQ(online.foundhosts.lines[0].host.answer.name, "dave");
    EXPECT_FALSE(online.foundhosts.lines[1].linked);

    // UP from the first line reaches the found host at the ring's end.
    ASSERT_FALSE(menukey(SDLK_UP));
    ASSERT_EQ(selecteditem, &online.foundhosts.lines[0]);
    capturelog([] { ASSERT_FALSE(menukey(SDLK_RETURN)); });
    ASSERT_TRUE(onlinejoined()) << "Return joined the host found";
    ASSERT_TRUE(pageframes(host, [&] {
        return ::online && ::online->state() == ONLINE_WAITING && host.machines() == 2;
    })) << onlinestatus();
    // Joined, the search ends and the cursor goes to the join line, which now leaves.
    EXPECT_FALSE(online.foundhosts.finder.searching());
    EXPECT_FALSE(online.foundhosts.lines[0].linked);
    EXPECT_EQ(selecteditem, &online.joinline);
    EXPECT_EQ(online.joinline.next, &online.backline);

    // ESC on a found host's line goes back to the options, as on every line of the page.
    setmenu(onlinemenu);
    EXPECT_TRUE(online.foundhosts.lines[0].takekey(SDLK_ESCAPE));
    EXPECT_EQ(currentmenu, optionsmenu);
    commandline = CCommandLine();
}

} // namespace
