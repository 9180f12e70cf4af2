// The address a joiner types or passes to --join.

#include "net/hostport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds the splitting of a joiner's text into host and port to a table of accepted and refused
// forms, and then to the size of the caller's buffer.
TEST(HostPort, EveryFormAndItsRefusals) {
    // In a refused row the host and port are fillers that the loop does not compare. A bare ::1 is
    // all host, as a split at its last colon would give the host ":" and port 1; 65536 is refused
    // where 16 bits would turn it into 0.
    const struct Row {
        const char* shows;
        const char* text;
        bool ok;
        const char* host;
        uint16_t port;
    } rows[] = {
        {"a name alone takes the default port", "example.org", true, "example.org", 24680},
        {"a name and a port", "example.org:5000", true, "example.org", 5000},
        {"an IPv4 address and a port", "127.0.0.1:1", true, "127.0.0.1", 1},
        {"the highest port", "127.0.0.1:65535", true, "127.0.0.1", 65535},
        {"IPv6 in brackets with a port", "[::1]:24681", true, "::1", 24681},
        {"IPv6 in brackets alone", "[fe80::1]", true, "fe80::1", 24680},
        {"a bare IPv6 address is all host", "::1", true, "::1", 24680},
        {"nothing", "", false, "", 0},
        {"a port without a host", ":5000", false, "", 0},
        {"a colon without a port", "host:", false, "", 0},
        {"port 0", "host:0", false, "", 0},
        {"a port past 65535", "host:65536", false, "", 0},
        {"a port with a sign", "host:+80", false, "", 0},
        {"a port with letters", "host:80x", false, "", 0},
        {"an unclosed bracket", "[::1:5000", false, "", 0},
        {"text after the bracket", "[::1]5000", false, "", 0},
        {"empty brackets", "[]:5000", false, "", 0},
        {"a space in the name", "my host", false, "", 0},
        {"a control character", "host\t", false, "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        // Made new for each row, so that a host left by the row before cannot pass for this one's.
        char host[HOSTPORT_HOSTSIZE] = "";
        uint16_t port = 0;
        ASSERT_EQ(parsehostport(row.text, 24680, host, sizeof host, &port), row.ok);
        if (!row.ok) continue;
        EXPECT_STREQ(host, row.host);
        EXPECT_EQ(port, row.port);
    }
}

TEST(HostPort, AHostTooLongForItsBufferIsRefused) {
    char host[8];
    uint16_t port = 0;
    // Seven characters and the terminator fill the eight bytes. One character more is refused and
    // not cut off, since a shortened name would be another host. With brackets, the text between
    // them is what has to fit.
    EXPECT_TRUE(parsehostport("1234567", 1, host, sizeof host, &port));
    EXPECT_STREQ(host, "1234567");
    EXPECT_FALSE(parsehostport("12345678", 1, host, sizeof host, &port));
    EXPECT_FALSE(parsehostport("[12345678]:2", 1, host, sizeof host, &port));
    const std::string longname(HOSTPORT_HOSTSIZE, 'a');
    char big[HOSTPORT_HOSTSIZE];
    EXPECT_FALSE(parsehostport(longname.c_str(), 1, big, sizeof big, &port));
}

} // namespace
