/*
 * Turns a recorded match into one byte string and back, and moves that string to and from disk.
 * Saving builds the whole string in memory with encodedemo, writes it to a temporary file beside
 * the target, and only then gives it its name: savedemo replaces what was there, savenewdemo looks
 * for a free name. Loading reads a bounded number of bytes and hands them to decodedemo, which
 * fills the caller's demo as it checks, so its contents count only after a true result. The
 * encoder and decoder must agree field by field.
 */
#include "demo/demo.h"

#include "platform/bytes.h"
#include "platform/datafile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static const uint8_t DEMO_MAGIC[8] = {'B', 'F', 'Y', 'D', 'E', 'M', 'O', 26};

uint64_t hashbytes(const uint8_t* data, size_t size) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; i++) {
        h ^= data[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

bool hashfile(const char* path, uint64_t* hash) {
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    // Hashing no bytes yields the starting value, so the loop below ends with the same result as
    // hashbytes over the whole file.
    uint64_t h = hashbytes(nullptr, 0);
    uint8_t buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        for (size_t i = 0; i < n; i++) {
            h ^= buffer[i];
            h *= 0x100000001b3ull;
        }
    // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart,
    // and it must be asked before fclose. On an error *hash is left untouched.
    const bool ok = !ferror(f);
    fclose(f);
    if (ok) *hash = h;
    return ok;
}

namespace {

// Counts in 7-bit groups, low group first, the top bit set on all but the last.
void putvarint(CByteWriter& w, uint32_t v) {
    // For example 300 gives 0xAC (its low 7 bits, 44, with the top bit set), then 0x02.
    while (v >= 0x80) {
        w.u8((v & 0x7f) | 0x80);
        v >>= 7;
    }
    w.u8(v);
}

// False on a varint longer than 5 bytes or beyond 32 bits.
bool getvarint(CByteReader& r, uint32_t* out) {
    uint64_t v = 0;
    // Five groups hold 35 bits, so v is 64 bits wide and the excess is refused after the last
    // group.
    for (int shift = 0; shift < 35; shift += 7) {
        const uint32_t b = r.u8();
        if (r.cut) return false;
        v |= static_cast<uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) {
            if (v > 0xffffffffull) return false;
            *out = static_cast<uint32_t>(v);
            return true;
        }
    }
    return false;
}

bool refuse(char* why, size_t whysize, const char* text) {
    snprintf(why, whysize, "%s", text);
    return false;
}

} // namespace

std::vector<uint8_t> encodedemo(const CDemo& demo) {
    std::vector<uint8_t> bytes;
    CByteWriter w{&bytes};
    w.raw(DEMO_MAGIC, sizeof DEMO_MAGIC);
    w.u16(DEMO_FORMAT);
    encodematchsettings(demo.settings, SETTINGS_NAMEFIRST, &bytes);
    w.u32(static_cast<uint32_t>(demo.frames.size()));

    std::vector<uint8_t> runbytes;
    CByteWriter runs{&runbytes};
    // i is the first frame of a run and j the first one past it: the frames A A A B become (A, 3)
    // and (B, 1).
    for (size_t i = 0; i < demo.frames.size();) {
        size_t j = i + 1;
        while (j < demo.frames.size() && demo.frames[j] == demo.frames[i])
            j++;
        runs.u16(demo.frames[i]);
        putvarint(runs, static_cast<uint32_t>(j - i));
        i = j;
    }
    // The length goes ahead of the runs, which is why they were gathered in a buffer of their own.
    w.u32(static_cast<uint32_t>(runbytes.size()));
    w.raw(runbytes.data(), runbytes.size());

    w.u64(demo.finalchecksum);
    w.u32(static_cast<uint32_t>(demo.blocks.size()));
    for (uint64_t b : demo.blocks)
        w.u64(b);
    // The hash is computed before u64 appends it, so it covers everything but itself.
    w.u64(hashbytes(bytes.data(), bytes.size()));
    return bytes;
}

bool decodedemo(const uint8_t* data, size_t size, CDemo* demo, char* why, size_t whysize) {
    CByteReader r{data, size};
    uint8_t magic[sizeof DEMO_MAGIC];
    r.raw(magic, sizeof magic);
    if (r.cut || memcmp(magic, DEMO_MAGIC, sizeof magic) != 0)
        return refuse(why, whysize, "is not a Bopfray demo");
    const uint32_t format = r.u16();
    if (r.cut) return refuse(why, whysize, "is cut short");
    if (format != DEMO_FORMAT) {
        snprintf(why, whysize, "has format version %u; this game reads version %d", format,
                 DEMO_FORMAT);
        return false;
    }
    CMatchSettings& settings = demo->settings;
    size_t used = 0;
    // The settings are decoded straight from the bytes, not through r, so r must be moved on by
    // the used count afterwards.
    const CSettingsRead read =
        decodematchsettings(data + r.pos, size - r.pos, SETTINGS_NAMEFIRST, &settings, &used);
    if (read == SETTINGS_CUTSHORT) return refuse(why, whysize, "is cut short");
    if (read != SETTINGS_READ) return refuse(why, whysize, "has settings no match can have");
    const unsigned faults = checkmatchsettings(settings);
    // Tested ahead of the other faults, so that a demo of another game version is told so even
    // when more is wrong with it.
    if (faults & SETTINGS_OTHERGAME) {
        snprintf(why, whysize, "was recorded by Bopfray %s; this is Bopfray %s",
                 settings.gameversion, DEMO_GAMEVERSION);
        return false;
    }
    if (faults) return refuse(why, whysize, "has settings no match can have");
    r.pos += used;
    const uint32_t frames = r.u32();
    const uint32_t runbytes = r.u32();
    if (r.cut) return refuse(why, whysize, "is cut short");
    if (frames == 0) return refuse(why, whysize, "has no frames");
    // This bound comes before the reserve below, so a damaged count cannot ask for a huge
    // allocation.
    if (frames > DEMO_MAX_FRAMES) {
        snprintf(why, whysize, "claims %u frames, more than a day of play (%u)", frames,
                 DEMO_MAX_FRAMES);
        return false;
    }
    if (!r.has(runbytes)) return refuse(why, whysize, "is cut short");

    demo->frames.clear();
    demo->frames.reserve(frames);
    CByteReader runs{data + r.pos, runbytes};
    while (runs.pos < runs.size) {
        const uint32_t record = runs.u16();
        uint32_t length = 0;
        // The frames vector never grows past frames, so the subtraction cannot wrap. With 10
        // frames claimed and 8 filled, a run of 3 is refused.
        if (!getvarint(runs, &length) || length == 0 || length > frames - demo->frames.size() ||
            (record & ~FRAMECONTROLS_MASK))
            return refuse(why, whysize, "is damaged: its controls do not make up its frames");
        demo->frames.insert(demo->frames.end(), length, static_cast<CFrameControls>(record));
    }
    if (demo->frames.size() != frames)
        return refuse(why, whysize, "is damaged: its controls do not make up its frames");
    r.pos += runbytes;

    demo->finalchecksum = r.u64();
    const uint32_t blocks = r.u32();
    if (r.cut) return refuse(why, whysize, "is cut short");
    // Only full blocks have a checksum: 2500 frames have two, and the last 500 are covered by the
    // final checksum alone.
    if (blocks != frames / DEMO_BLOCK_FRAMES)
        return refuse(why, whysize, "is damaged: its checksums do not match its frames");
    if (!r.has(static_cast<size_t>(blocks) * 8 + 8)) return refuse(why, whysize, "is cut short");
    demo->blocks.resize(blocks);
    for (uint32_t i = 0; i < blocks; i++)
        demo->blocks[i] = r.u64();
    const size_t checked = r.pos;
    const uint64_t own = r.u64();
    if (own != hashbytes(data, checked))
        return refuse(why, whysize, "is damaged: its bytes do not match its own check");
    if (r.pos != size) return refuse(why, whysize, "has bytes after its end");
    return true;
}

bool loaddemo(const char* path, CDemo* demo, char* error, size_t errorsize) {
    // Only a regular file is a demo: a FIFO or a device would block or never end.
    char why[DATAFILE_WHYSIZE];
    FILE* f = opendatafile(path, why, sizeof why);
    if (!f) {
        snprintf(error, errorsize, "demo %s cannot be opened%s%s", path, *why ? ": " : "", why);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    bool toobig = false;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) {
        // Checked before the insert, so the bytes held never exceed the limit.
        if (bytes.size() + n > DEMO_MAX_BYTES) {
            toobig = true;
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    const bool failed = ferror(f);
    fclose(f);
    if (failed) {
        snprintf(error, errorsize, "demo %s cannot be read", path);
        return false;
    }
    if (toobig) {
        snprintf(error, errorsize, "demo %s is larger than any demo (%u bytes)", path,
                 DEMO_MAX_BYTES);
        return false;
    }
    char refusal[DEMO_ERRORSIZE];
    if (!decodedemo(bytes.data(), bytes.size(), demo, refusal, sizeof refusal)) {
        snprintf(error, errorsize, "demo %s %s", path, refusal);
        return false;
    }
    return true;
}

// Writes bytes to a new temporary file beside path, flushed to the disk; its name is
// left in temp. False with errno set when any byte could not be written; no temporary
// file is left then.
static bool writetemporary(const char* path, const std::vector<uint8_t>& bytes, char* temp,
                           size_t tempsize) {
    // Staying in the target's directory keeps the later rename within one file system. snprintf
    // returns the length it needed, so a cut name is caught here.
    if (snprintf(temp, tempsize, "%s.XXXXXX", path) >= static_cast<int>(tempsize)) {
        errno = ENAMETOOLONG;
        return false;
    }
    const int fd = mkostemp(temp, O_CLOEXEC);
    if (fd < 0) return false;
    // mkostemp makes the file private; a demo gets the mode any new file would.
    const mode_t mask = umask(0);
    // The mask can be read only by setting it, so it is put back at once. With a mask of 022 the
    // file gets mode 0644.
    umask(mask);
    int failure = fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
    size_t done = 0;
    while (!failure && done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A short write goes on from done; a write of nothing counts as a full disk, so the loop
        // cannot spin.
        if (n <= 0)
            failure = n < 0 ? errno : ENOSPC;
        else
            done += static_cast<size_t>(n);
    }
    // The data must reach the disk before the caller's rename, or a crash could leave the name on
    // an incomplete file.
    if (!failure && fsync(fd) != 0) failure = errno;
    if (close(fd) != 0 && !failure) failure = errno;
    if (!failure) return true;
    unlink(temp);
    // unlink may change errno, so the first failure is put back for the caller.
    errno = failure;
    return false;
}

// Reads errno, so it must run before any clean-up call that could change it.
static void writefailure(const char* path, char* error, size_t errorsize) {
    snprintf(error, errorsize, "demo %s could not be written: %s", path, strerror(errno));
}

bool savedemo(const char* path, const CDemo& demo, char* error, size_t errorsize) {
    // Room for the longest path and the seven characters of the temporary suffix.
    char temp[DEMO_PATHSIZE + 8];
    if (!writetemporary(path, encodedemo(demo), temp, sizeof temp)) {
        writefailure(path, error, errorsize);
        return false;
    }
    if (rename(temp, path) != 0) {
        writefailure(path, error, errorsize);
        unlink(temp);
        return false;
    }
    return true;
}

// Gives the whole file temp the name path unless that name is taken; temp then goes.
// False with errno EEXIST when path exists.
static bool renamenew(const char* temp, const char* path) {
    if (renameat2(AT_FDCWD, temp, AT_FDCWD, path, RENAME_NOREPLACE) == 0) return true;
    // Other errors, EEXIST among them, go back to the caller in errno.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a hard link fails on a taken name too.
    if (link(temp, path) != 0) return false;
    unlink(temp);
    return true;
}

int savenewdemo(const char* path, int first, const CDemo& demo, char* chosen, size_t chosensize,
                char* error, size_t errorsize) {
    char temp[DEMO_PATHSIZE + 8];
    if (!writetemporary(path, encodedemo(demo), temp, sizeof temp)) {
        writefailure(path, error, errorsize);
        return 0;
    }
    // The demo is written once and only the naming is retried. Starting from 3, the numbers 3 to
    // 10002 are tried.
    for (int n = first < 1 ? 1 : first; n < first + DEMO_MAX_NUMBERED; n++) {
        numberedpath(path, n, chosen, chosensize);
        if (renamenew(temp, chosen)) return n;
        // Only a taken name is worth another number; anything else ends the search.
        if (errno != EEXIST) {
            writefailure(chosen, error, errorsize);
            unlink(temp);
            return 0;
        }
    }
    snprintf(error, errorsize, "demo %s could not be written: %d names after it are taken too",
             path, DEMO_MAX_NUMBERED);
    unlink(temp);
    return 0;
}

void numberedpath(const char* path, int n, char* out, size_t outsize) {
    if (n <= 1) {
        snprintf(out, outsize, "%s", path);
        return;
    }
    const char* slash = strrchr(path, '/');
    const char* dot = strrchr(path, '.');
    // A dot in a directory name or at the start of the file name begins no extension:
    // "runs.d/last" becomes "runs.d/last-2" and ".demo" becomes ".demo-2".
    if (!dot || (slash && dot < slash) || dot == path || (slash && dot == slash + 1)) {
        snprintf(out, outsize, "%s-%d", path, n);
        return;
    }
    // The extension is kept, dot included: "match.demo" with 2 gives "match-2.demo".
    snprintf(out, outsize, "%.*s-%d%s", static_cast<int>(dot - path), path, n, dot);
}
