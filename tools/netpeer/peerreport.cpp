/*
 * Turns one finished report into two texts: a JSON object in a file and a single summary line.
 * Both functions only read the report. The JSON is put together by hand, so the commas and
 * brackets sit in the format strings: a section ends with the comma the next one needs, and
 * adding, moving or removing one means checking its neighbours. List items carry their separator
 * in front, so an empty list comes out as [].
 */
#include "peerreport.h"

#include <cinttypes>
#include <cstdio>

// Keeps the text of a status line valid inside a JSON string.
static std::string jsontext(const std::string& s) {
    std::string out;
    for (char c : s) {
        // The backslash goes in ahead of the character itself, so a"b becomes a\"b.
        if (c == '"' || c == '\\') out += '\\';
        // Control characters are dropped, not escaped: a line break between two words joins them.
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
        // text would be lost.
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out;
}

bool writepeerreport(const CPeerReport& r, const char* path) {
    FILE* f = fopen(path, "w");
    if (!f) return false;
    const CRollbackStats& s = r.stats;
    fprintf(f, "{\"role\": \"%s\", \"me\": %d, \"machines\": %d, \"target\": %u,\n", r.role.c_str(),
            r.me, r.machines, r.target);
    fprintf(f, " \"end\": \"%s\", \"line\": \"%s\", \"desyncframe\": %" PRId64 ",\n", r.end.c_str(),
            jsontext(r.line).c_str(), r.desyncframe);
    fprintf(f,
            " \"frames\": %zu, \"outoforder\": %u, \"steps\": %" PRIu64 ", \"simulated\": %" PRIu64
            ", \"seconds\": %.3f,\n",
            r.sums.size(), r.outoforder, r.steps, r.simulated, r.seconds);
    fprintf(f,
            " \"worstcpums\": %.4f, \"meancpums\": %.4f, \"p99cpums\": %.4f, \"worstwallms\": %.4f,"
            " \"latesteps\": %u,\n",
            r.worstcpums, r.meancpums, r.p99cpums, r.worstwallms, r.latesteps);
    fprintf(f,
            " \"rollbacks\": %u, \"resimulated\": %" PRIu64 ", \"deepest\": %u, \"stalls\": %u,"
            " \"waits\": %u, \"dropped\": %u,\n",
            s.rollbacks, s.resimulated, s.deepest, s.stalls, s.waits, s.dropped);
    // Two objects of the same shape: first the whole session's counts, then those from before the
    // match.
    for (int k = 0; k < 2; k++) {
        const CPacketCounts& c = k ? r.before : r.counts;
        fprintf(f,
                " \"%s\": {\"malformed\": %u, \"oversized\": %u, \"replayed\": %u, \"unknown\": %u,"
                " \"outofrange\": %u},\n",
                k ? "packetsbefore" : "packets", c.malformed, c.oversized, c.replayed, c.unknown,
                c.outofrange);
    }
    fprintf(f, " \"replaydiffers\": %" PRId64 ", \"replayed\": %u,\n", r.replaydiffers, r.replayed);
    fprintf(f,
            " \"sounds\": {\"frames\": %u, \"played\": %" PRIu64 ", \"confirmed\": %" PRIu64
            ", \"missing\": %" PRIu64 ", \"extra\": %" PRIu64
            ", \"late\": %u, \"shifted\": %" PRIu64 "},\n",
            r.soundframes, r.soundsplayed, r.soundsconfirmed, r.soundsmissing, r.soundsextra,
            r.latesounds, r.soundsshifted);
    fprintf(f, " \"waitsshown\": [");
    for (size_t i = 0; i < r.waits.size(); i++)
        fprintf(f, "%s[%d, %u]", i ? ", " : "", r.waits[i].peer, r.waits[i].ms);
    fprintf(f, "],\n");
    fprintf(f, " \"checksums\": [");
    // Eight sums to a row: item 0 starts a row without a comma, item 8 with one. They are quoted
    // hex because many JSON readers hold numbers as doubles, which are inexact above 2^53.
    for (size_t i = 0; i < r.sums.size(); i++)
        fprintf(f, "%s\"%016" PRIx64 "\"", i % 8 ? ", " : (i ? ",\n  " : "\n  "), r.sums[i]);
    fprintf(f, "],\n \"lines\": [");
    for (size_t i = 0; i < r.lines.size(); i++)
        fprintf(f, "%s\"%s\"", i ? ", " : "", jsontext(r.lines[i]).c_str());
    fprintf(f, "],\n \"drops\": [");
    for (size_t i = 0; i < r.drops.size(); i++)
        fprintf(f, "%s%d", i ? ", " : "", r.drops[i]);
    fprintf(f, "],\n \"controls\": [");
    for (size_t i = 0; i < r.controls.size(); i++)
        fprintf(f, "%s%u", i % 16 ? ", " : (i ? ",\n  " : "\n  "), r.controls[i]);
    fprintf(f, "]}\n");
    // Closing flushes what is still buffered, so a disk that fills up here makes the result false.
    return fclose(f) == 0;
}

std::string peersummary(const CPeerReport& r) {
    const CRollbackStats& s = r.stats;
    const double persecond = r.seconds > 0 ? s.rollbacks / r.seconds : 0.0;
    // Mean frames simulated again per rollback: 12 over 5 rollbacks gives 2.40, and no rollbacks
    // gives 0.
    const double depth = s.rollbacks ? static_cast<double>(s.resimulated) / s.rollbacks : 0.0;
    char line[400];
    // A longer text is cut to 399 characters and still terminated.
    snprintf(line, sizeof line,
             "netpeer %s %d: %s, %zu confirmed frames in %.1f s; rollbacks %u (%.1f/s), depth "
             "avg %.2f max %u; worst frame %.3f ms cpu; stalls %u, waits %u, dropped %u",
             r.role.c_str(), r.me, r.end.c_str(), r.sums.size(), r.seconds, s.rollbacks, persecond,
             depth, s.deepest, r.worstcpums, s.stalls, s.waits, s.dropped);
    return line;
}
