#include "shell/cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    std::vector<std::string> args; // after the program name
    int result;
};

// The parsed values point into the arguments: they are kept until the next parse.
int parse(std::vector<std::string> args) {
    static std::vector<std::string> kept;
    kept = std::move(args);
    std::vector<char*> argv;
    static char program[] = "bopfray";
    argv.push_back(program);
    for (std::string& a : kept)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int result = parsecommandline((int)argv.size() - 1, argv.data());
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return result;
}

TEST(CommandLine, ResultOfEachForm) {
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
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.args), c.result) << c.name;
}

TEST(CommandLine, KeepsTheValuesAndResetsBetweenRuns) {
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
    EXPECT_EQ(commandline.timedemo, nullptr);
    EXPECT_EQ(commandline.checksumevery, 0);
    ASSERT_EQ(parse({}), CMDLINE_CONTINUE);
    EXPECT_EQ(commandline.record, nullptr);
    EXPECT_EQ(commandline.play, nullptr);
    EXPECT_EQ(commandline.datadir, nullptr);
    EXPECT_EQ(commandline.scale, 0);
    EXPECT_FALSE(commandline.fullscreen);
    EXPECT_FALSE(commandline.busywait);
}

TEST(CommandLine, HelpGoesToStdoutAndErrorsToStderr) {
    static char program[] = "bopfray", help[] = "--help", bad[] = "--nosuch";
    char* helpargv[] = {program, help, nullptr};
    testing::internal::CaptureStdout();
    parsecommandline(2, helpargv);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("usage: bopfray"), std::string::npos);

    char* badargv[] = {program, bad, nullptr};
    testing::internal::CaptureStderr();
    parsecommandline(2, badargv);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("unknown option '--nosuch'"), std::string::npos) << err;
    EXPECT_NE(err.find("usage: bopfray"), std::string::npos);
}

} // namespace
