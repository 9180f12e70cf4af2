/*
 * Checks command line parsing from three sides: the result code for a table of argument lists, the
 * values left in the global commandline, and the stream that help and errors are printed to. The
 * first three tests go through parse(), which builds an argv, silences the output and hands back
 * the parser's result. Since commandline is shared and its text values point into strings that
 * parse() holds, a test has to check them before it parses again. The last test calls the parser
 * directly because it needs the output that parse() throws away.
 */
#include "shell/cmdline.h"

#include "online/onlinesession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    std::vector<std::string> args; // after the program name
    // CMDLINE_CONTINUE when the game should go on to start, 0 when help or the version was asked
    // for, 2 when the arguments are refused.
    int result;
};

// The parsed values point into the arguments: they are kept until the next parse.
int parse(std::vector<std::string> args) {
    // Static so that the strings outlive the call; with a local vector, commandline.datadir and
    // its like would dangle as soon as parse() returned.
    static std::vector<std::string> kept;
    kept = std::move(args);
    std::vector<char*> argv;
    static char program[] = "bopfray";
    argv.push_back(program);
    // The pointers are taken after the move into kept, since a short string may store its
    // characters inside the string object itself and a pointer taken from args would then be left
    // behind.
    for (std::string& a : kept)
        argv.push_back(a.data());
    // A real argv ends in a null pointer that argc does not count, hence the size minus one below:
    // {"--scale", "4"} makes four entries and an argc of 3.
    argv.push_back(nullptr);
    // GoogleTest allows one capture per stream at a time, so parse() must not be called while a
    // test is capturing stdout or stderr itself.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int result = parsecommandline((int)argv.size() - 1, argv.data());
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return result;
}

TEST(CommandLine, ResultOfEachForm) {
    // Limits are tried on both sides where they matter: scale 4 passes while 0 and 5 are refused,
    // and input delay 0 and 3 pass while -1 and 4 are refused. Several options appear both as two
    // words and joined with =, since both spellings must work.
    const Case cases[] = {
        {"no arguments start the game", {}, CMDLINE_CONTINUE},
        {"help", {"--help"}, 0},
        {"short help", {"-h"}, 0},
        {"version", {"--version"}, 0},
        {"fullscreen", {"-f"}, CMDLINE_CONTINUE},
        {"remember", {"--remember"}, CMDLINE_CONTINUE},
        {"remember takes no value", {"--remember=yes"}, 2},
        {"scale at the top", {"--scale", "4"}, CMDLINE_CONTINUE},
        {"scale below the range", {"--scale", "0"}, 2},
        {"scale above the range", {"--scale=5"}, 2},
        {"scale not a number", {"--scale", "2x"}, 2},
        {"spinning pacing wait", {"--busy-wait"}, CMDLINE_CONTINUE},
        {"busy-wait takes no value", {"--busy-wait=1"}, 2},
        {"value missing", {"--datadir"}, 2},
        {"unknown long option", {"--nosuch"}, 2},
        {"unknown short option", {"-q"}, 2},
        {"stray argument", {"maps"}, 2},
        {"record", {"--record", "match.bfd"}, CMDLINE_CONTINUE},
        {"play", {"--play=match.bfd"}, CMDLINE_CONTINUE},
        {"timedemo", {"--timedemo", "match.bfd"}, CMDLINE_CONTINUE},
        {"record without a file", {"--record"}, 2},
        {"play and timedemo together", {"--play", "a.bfd", "--timedemo", "b.bfd"}, 2},
        {"record while playing", {"--record", "a.bfd", "--play", "b.bfd"}, 2},
        {"checksum every 600 frames", {"--checksum-every", "600"}, CMDLINE_CONTINUE},
        {"checksum every 0 frames", {"--checksum-every", "0"}, 2},
        {"checksum every few frames", {"--checksum-every", "few"}, 2},
        {"host on the default port", {"--host"}, CMDLINE_CONTINUE},
        {"host on a port given as its own word", {"--host", "5000"}, CMDLINE_CONTINUE},
        {"host on a port given with =", {"--host=5000"}, CMDLINE_CONTINUE},
        {"host on port 0", {"--host=0"}, 2},
        {"host on a port past 65535", {"--host", "65536"}, 2},
        {"host on a port that is no number", {"--host=here"}, 2},
        {"host then a stray word", {"--host", "maps"}, 2},
        {"join a name", {"--join", "example.org"}, CMDLINE_CONTINUE},
        {"join an IPv6 address in brackets is refused", {"--join", "[::1]:24680"}, 2},
        {"join a bare IPv6 address is refused", {"--join", "::1"}, 2},
        {"join a host name in brackets", {"--join", "[localhost]:24680"}, CMDLINE_CONTINUE},
        {"join without an address", {"--join"}, 2},
        {"join an empty host", {"--join", ":24680"}, 2},
        {"join a port past 65535", {"--join", "127.0.0.1:70000"}, 2},
        {"host and join together", {"--host", "--join", "127.0.0.1"}, 2},
        {"host while playing a demo", {"--host", "--play", "a.bfd"}, 2},
        {"join while timing a demo", {"--join", "a", "--timedemo", "b.bfd"}, 2},
        {"input delay 0", {"--host", "--input-delay", "0"}, CMDLINE_CONTINUE},
        {"input delay 3", {"--input-delay=3"}, CMDLINE_CONTINUE},
        {"input delay 4", {"--input-delay", "4"}, 2},
        {"input delay -1", {"--input-delay", "-1"}, 2},
        {"dropped players leave", {"--host", "--dropped", "leave"}, CMDLINE_CONTINUE},
        {"dropped players become computers", {"--dropped=computer"}, CMDLINE_CONTINUE},
        {"dropped players do something else", {"--dropped", "vanish"}, 2},
        {"find hosts at an address", {"--find-hosts-at", "127.0.0.1"}, CMDLINE_CONTINUE},
        {"find hosts at an address and port",
         {"--find-hosts-at=10.0.0.255:7000"},
         CMDLINE_CONTINUE},
        {"find hosts at an IPv6 address is refused", {"--find-hosts-at", "[::1]"}, 2},
        {"find hosts at a port past 65535", {"--find-hosts-at", "a:65536"}, 2},
        {"find hosts at nothing", {"--find-hosts-at", ""}, 2},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the name tells
    // which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.args), c.result) << c.name;
}

TEST(CommandLine, KeepsTheValuesAndResetsBetweenRuns) {
    // ASSERT, because the values below mean nothing if the parse was refused.
    ASSERT_EQ(parse({"--datadir", "/tmp/x", "--scale", "3", "--fullscreen", "--busy-wait"}),
              CMDLINE_CONTINUE);
    EXPECT_STREQ(commandline.datadir, "/tmp/x");
    EXPECT_EQ(commandline.scale, 3);
    EXPECT_TRUE(commandline.fullscreen);
    ASSERT_EQ(parse({"--timedemo", "t.bfd", "--checksum-every", "100"}), CMDLINE_CONTINUE);
    EXPECT_STREQ(commandline.timedemo, "t.bfd");
    EXPECT_EQ(commandline.checksumevery, 100);
    ASSERT_EQ(parse({"--record", "r.bfd"}), CMDLINE_CONTINUE);
    EXPECT_STREQ(commandline.record, "r.bfd");
    // The previous parse set timedemo and checksumevery; a new parse must clear them although its
    // own arguments mention neither.
    EXPECT_EQ(commandline.timedemo, nullptr);
    EXPECT_EQ(commandline.checksumevery, 0);
    ASSERT_EQ(parse({}), CMDLINE_CONTINUE);
    EXPECT_EQ(commandline.record, nullptr);
    EXPECT_EQ(commandline.play, nullptr);
    EXPECT_EQ(commandline.datadir, nullptr);
    // 0 stands for no scale given and cannot be confused with a player's choice, as --scale 0 is
    // refused.
    EXPECT_EQ(commandline.scale, 0);
    EXPECT_FALSE(commandline.fullscreen);
    EXPECT_FALSE(commandline.busywait);
}

TEST(CommandLine, OnlinePlayKeepsPortsAndAddresses) {
    ASSERT_EQ(parse({"--host", "5000", "--input-delay", "2", "--dropped", "leave"}),
              CMDLINE_CONTINUE);
    EXPECT_TRUE(commandline.host);
    EXPECT_EQ(commandline.hostport, 5000);
    EXPECT_EQ(commandline.inputdelay, 2);
    EXPECT_TRUE(commandline.droppedleave);
    // The port after --host is optional, so the parser must not swallow -f as its value;
    // fullscreen being set below shows that the word was still read as an option.
    ASSERT_EQ(parse({"--host", "-f"}), CMDLINE_CONTINUE);
    EXPECT_TRUE(commandline.host);
    EXPECT_EQ(commandline.hostport, 0); // the default port
    EXPECT_TRUE(commandline.fullscreen);
    ASSERT_EQ(parse({"--join", "127.0.0.1:7000"}), CMDLINE_CONTINUE);
    EXPECT_STREQ(commandline.joinhost, "127.0.0.1");
    EXPECT_EQ(commandline.joinport, 7000);
    // Without a port in the address, joinport already holds the default after parsing, unlike
    // hostport, which stays 0.
    ASSERT_EQ(parse({"--join=game.example.org"}), CMDLINE_CONTINUE);
    EXPECT_STREQ(commandline.joinhost, "game.example.org");
    EXPECT_EQ(commandline.joinport, ONLINE_DEFAULTPORT);
    ASSERT_EQ(parse({"--find-hosts-at", "192.168.1.255"}), CMDLINE_CONTINUE);
    EXPECT_STREQ(commandline.findhost, "192.168.1.255");
    EXPECT_EQ(commandline.findport, ONLINE_DEFAULTPORT);
    ASSERT_EQ(parse({}), CMDLINE_CONTINUE);
    EXPECT_FALSE(commandline.host);
    EXPECT_EQ(commandline.join, nullptr);
    EXPECT_EQ(commandline.findat, nullptr);
    // With no --join the host is an empty string while join is null, so join is the one to test
    // for whether the option was given.
    EXPECT_STREQ(commandline.joinhost, "");
    // Not 0, because 0 is a delay the player may ask for.
    EXPECT_EQ(commandline.inputdelay, -1);
    EXPECT_FALSE(commandline.droppedleave);
}

TEST(CommandLine, HelpGoesToStdoutAndErrorsToStderr) {
    // Writable arrays, since argv holds char* and a string literal does not convert to that.
    static char program[] = "bopfray", help[] = "--help", bad[] = "--nosuch";
    char* helpargv[] = {program, help, nullptr};
    testing::internal::CaptureStdout();
    parsecommandline(2, helpargv);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("usage: bopfray"), std::string::npos);

    char* badargv[] = {program, bad, nullptr};
    testing::internal::CaptureStderr();
    parsecommandline(2, badargv);
    // Fetching the text also ends the capture, so it is kept in a variable for the two checks.
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("unknown option '--nosuch'"), std::string::npos) << err;
    EXPECT_NE(err.find("usage: bopfray"), std::string::npos);
}

} // namespace
