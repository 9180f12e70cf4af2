/*
 * Turns the words of argv into the global commandline record and tells main whether to go on.
 * getopt_long hands over one option at a time, its value is checked and stored at once, and
 * combinations that exclude each other are checked only after the last option, so their order on
 * the line does not matter. The first problem ends the parse through usageerror with status 2,
 * which leaves the record partly filled; it is complete only when CMDLINE_CONTINUE comes back.
 */
#include "shell/cmdline.h"

#include "online/onlinesession.h"
#include "version.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Long-only options take values above the range of characters.
enum {
    OPT_DATADIR = 256,
    OPT_SCALE,
    OPT_REMEMBER,
    OPT_RECORD,
    OPT_PLAY,
    OPT_TIMEDEMO,
    OPT_CHECKSUMEVERY,
    OPT_BUSYWAIT,
    OPT_HOST,
    OPT_JOIN,
    OPT_INPUTDELAY,
    OPT_DROPPED,
    OPT_FINDAT
};

// With a null third field getopt_long returns the fourth, which is what the switch in
// parsecommandline tests. The row of zeros ends the table and must stay last. Unambiguous
// beginnings of a name also match, so --full works as --fullscreen, and a new option can make such
// a short form ambiguous.
static const option LONG_OPTIONS[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'v'},
    {"fullscreen", no_argument, nullptr, 'f'},
    {"datadir", required_argument, nullptr, OPT_DATADIR},
    {"scale", required_argument, nullptr, OPT_SCALE},
    {"remember", no_argument, nullptr, OPT_REMEMBER},
    {"record", required_argument, nullptr, OPT_RECORD},
    {"play", required_argument, nullptr, OPT_PLAY},
    {"timedemo", required_argument, nullptr, OPT_TIMEDEMO},
    {"checksum-every", required_argument, nullptr, OPT_CHECKSUMEVERY},
    {"busy-wait", no_argument, nullptr, OPT_BUSYWAIT},
    {"host", optional_argument, nullptr, OPT_HOST},
    {"join", required_argument, nullptr, OPT_JOIN},
    {"input-delay", required_argument, nullptr, OPT_INPUTDELAY},
    {"dropped", required_argument, nullptr, OPT_DROPPED},
    {"find-hosts-at", required_argument, nullptr, OPT_FINDAT},
    {nullptr, 0, nullptr, 0},
};

// The text is itself a format whose single %d takes the default port, so a literal percent sign
// added here must be doubled.
static void printusage(FILE* out) {
    fprintf(out,
            "usage: bopfray [options]\n"
            "  -h, --help          show this help and exit\n"
            "  -v, --version       show the version and exit\n"
            "  -f, --fullscreen    start in full-screen mode\n"
            "      --datadir DIR   read the game data from DIR\n"
            "      --scale N       scale the window N times (1-4), with sharp pixels\n"
            "      --remember      remember the menu's settings from now on, in\n"
            "                      $XDG_CONFIG_HOME/bopfray/bopfray.conf\n"
            "      --record FILE   record the matches played into demo FILE (FILE-2 ...)\n"
            "      --play FILE     play demo FILE back in the window\n"
            "      --timedemo FILE play demo FILE as fast as possible and time it\n"
            "      --checksum-every N  print the match state's checksum every N frames\n"
            "      --busy-wait     pace a match by spinning on the clock instead of sleeping\n"
            "      --host [PORT]   host an online game on UDP PORT (default %d)\n"
            "      --join HOST[:PORT]  join the online game hosted at HOST, a name or an\n"
            "                      IPv4 address (IPv6 addresses are refused)\n"
            "      --find-hosts-at HOST[:PORT]  look for hosts at HOST alone instead of\n"
            "                      the local network's broadcast addresses\n"
            "      --input-delay N when hosting, hold local controls back N frames (0-3)\n"
            "      --dropped computer|leave  when hosting, what becomes of the players of a\n"
            "                      machine that stops answering (default computer)\n",
            ONLINE_DEFAULTPORT);
}

// fmt is used as a format with exactly one %s, filled by what. A message without a value of its
// own is therefore passed as what, with a plain "%s" as fmt. The returned 2 is the exit status
// that parsecommandline hands on.
static int usageerror(const char* fmt, const char* what) {
    fprintf(stderr, "bopfray: ");
    fprintf(stderr, fmt, what);
    fprintf(stderr, "\n");
    printusage(stderr);
    return 2;
}

// The end of --help and --version: their text must have reached standard output, or
// the status says it did not (a full disk, a closed pipe).
static int outputwritten(const char* what) {
    // Standard output may be buffered, so a failed write can show up only at the flush; ferror
    // also catches one that failed earlier.
    if (fflush(stdout) == 0 && !ferror(stdout)) return 0;
    fprintf(stderr, "bopfray: cannot write the %s: %s\n", what, strerror(errno));
    return 1;
}

// Reads a whole decimal number in [lo, hi]; false on anything else.
static bool parseint(const char* text, int lo, int hi, int* out) {
    char* end = nullptr;
    long value = strtol(text, &end, 10);
    // No digits at all leave end at text, and trailing characters, as in "3x", leave it short of
    // the terminator. The range is checked on the long, before the cast could cut anything off,
    // and *out keeps its old value on failure. Leading blanks and a plus sign pass, since strtol
    // skips them.
    if (end == text || *end != '\0' || value < lo || value > hi) return false;
    *out = (int)value;
    return true;
}

int parsecommandline(int argc, char** argv) {
    // Starting from a fresh record keeps a second parse from inheriting options of the first.
    commandline = CCommandLine();
    optind = 0; // 0 makes glibc start over, so the parser can run more than once
    opterr = 0; // our own messages, so that every usage error looks the same
    int opt;
    // The leading colon in ":hvf" makes a missing value come back as ':' instead of '?', so the
    // two errors get different messages. By default getopt_long moves words that are no options
    // behind the others, where the check after the loop finds them.
    while ((opt = getopt_long(argc, argv, ":hvf", LONG_OPTIONS, nullptr)) != -1) {
        switch (opt) {
        case 'h':
            // Help ends the parse here, so words after it are not looked at: "-h --bogus" prints
            // the help, while "--bogus -h" is a usage error.
            printusage(stdout);
            return outputwritten("help");
        case 'v':
            printf("bopfray %s\n", BOPFRAY_VERSION);
            return outputwritten("version");
        case 'f':
            commandline.fullscreen = true;
            break;
        case OPT_DATADIR:
            // Only the pointer is kept, so argv must outlive the record; the same goes for record,
            // play, timedemo and join. A required value is the next word whatever it looks like:
            // "--datadir --fullscreen" names a folder called --fullscreen.
            commandline.datadir = optarg;
            break;
        case OPT_SCALE:
            if (!parseint(optarg, 1, 4, &commandline.scale))
                return usageerror("--scale takes a whole number from 1 to 4, not '%s'", optarg);
            break;
        case OPT_REMEMBER:
            commandline.remember = true;
            break;
        case OPT_RECORD:
            commandline.record = optarg;
            break;
        case OPT_PLAY:
            commandline.play = optarg;
            break;
        case OPT_TIMEDEMO:
            commandline.timedemo = optarg;
            break;
        case OPT_CHECKSUMEVERY:
            if (!parseint(optarg, 1, 1000000000, &commandline.checksumevery))
                return usageerror("--checksum-every takes a whole number of frames, not '%s'",
                                  optarg);
            break;
        case OPT_BUSYWAIT:
            commandline.busywait = true;
            break;
        case OPT_HOST: {
            commandline.host = true;
            // The port may follow as its own word; a word that is no number is left alone.
            const char* port = optarg;
            // For an optional value getopt_long sets optarg only in the form --host=PORT. With
            // "--host 5000" the next word is taken by hand, and stepping optind past it keeps it
            // from being reported as an unexpected argument. One leading digit is enough for a
            // word to be taken.
            if (!port && optind < argc && argv[optind][0] >= '0' && argv[optind][0] <= '9')
                port = argv[optind++];
            if (port && !parseport(port, &commandline.hostport))
                return usageerror("--host takes a port from 1 to 65535, not '%s'", port);
            break;
        }
        case OPT_JOIN:
            commandline.join = optarg;
            // The default port is passed in for a HOST given without one. The colon test below
            // must come after this call, because it looks at the host part alone, not at the colon
            // before a port.
            if (!parsehostport(optarg, ONLINE_DEFAULTPORT, commandline.joinhost,
                               sizeof commandline.joinhost, &commandline.joinport))
                return usageerror("--join takes HOST or HOST:PORT, not '%s'", optarg);
            // The network library speaks IPv4 only: an IPv6 address could never connect.
            if (strchr(commandline.joinhost, ':'))
                return usageerror("--join '%s': IPv6 addresses are refused, as the game's network "
                                  "speaks IPv4 only; give an IPv4 address or a host name",
                                  optarg);
            break;
        case OPT_FINDAT:
            // The order of the two tests matters: findhost is searched for a colon only once
            // parsehostport has succeeded.
            commandline.findat = optarg;
            if (!parsehostport(optarg, ONLINE_DEFAULTPORT, commandline.findhost,
                               sizeof commandline.findhost, &commandline.findport) ||
                strchr(commandline.findhost, ':'))
                return usageerror("--find-hosts-at takes an IPv4 HOST or HOST:PORT, not '%s'",
                                  optarg);
            break;
        case OPT_INPUTDELAY:
            if (!parseint(optarg, 0, 3, &commandline.inputdelay))
                return usageerror(
                    "--input-delay takes a whole number of frames from 0 to 3, not '%s'", optarg);
            break;
        case OPT_DROPPED:
            // Both words are checked first, because the comparison below would quietly turn any
            // other word into "computer". When the option is repeated, the last one wins.
            if (strcmp(optarg, "computer") != 0 && strcmp(optarg, "leave") != 0)
                return usageerror("--dropped takes computer or leave, not '%s'", optarg);
            commandline.droppedleave = strcmp(optarg, "leave") == 0;
            break;
        case ':':
            // A value is missing only when the option was the last word, and optind has already
            // moved past it, so the word before optind is the option.
            return usageerror("option '%s' needs a value", argv[optind - 1]);
        default:
            return usageerror("unknown option '%s'", argv[optind - 1]);
        }
    }
    if (optind < argc) return usageerror("unexpected argument '%s'", argv[optind]);
    // Each comparison counts as 0 or 1, so --record with --play adds up to 2 and is refused.
    if ((commandline.record != nullptr) + (commandline.play != nullptr) +
            (commandline.timedemo != nullptr) >
        1)
        return usageerror("%s", "--record, --play and --timedemo go one at a time");
    if (commandline.host && commandline.join)
        return usageerror("%s", "--host and --join go one at a time");
    // --record is left out here on purpose of the rule: an online game may be recorded, but not
    // combined with playing a demo.
    if ((commandline.host || commandline.join) && (commandline.play || commandline.timedemo))
        return usageerror("%s", "--host and --join do not go with --play or --timedemo");
    return CMDLINE_CONTINUE;
}
