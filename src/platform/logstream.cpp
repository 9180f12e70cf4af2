#include "platform/logstream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

void ensurestdfds() {
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free descriptor is taken, and the ones below fd are open by now.
        int opened = open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) close(opened);
    }
}

// One standard stream whose lines are written whole or dropped and counted, never waited on.
struct CGuardedStream {
    int fd;
    const char* name;           // in the dropped-lines note: "standard output"
    unsigned long droppedlines; // lines not yet reported as dropped; writeguarded changes it
};

static CGuardedStream guardedout = {STDOUT_FILENO, "standard output", 0}; // the log
static CGuardedStream guardederr = {STDERR_FILENO, "standard error", 0};  // warnings

#define LOG_BUFSIZE 8192 // bytes of a stream's buffer: far more than the longest log line

// True when the stream takes a write of PIPE_BUF bytes without waiting. A pipe whose
// reader has gone reports an error instead, and is not written to: that would raise SIGPIPE.
static bool writable(int fd) {
    pollfd out = {fd, POLLOUT, 0};
    return poll(&out, 1, 0) == 1 && out.revents == POLLOUT;
}

// Writes at most PIPE_BUF bytes in one piece, which a pipe keeps whole; false when
// nothing was written.
static bool writewhole(int fd, const char* data, size_t size) {
    if (!writable(fd)) return false;
    ssize_t done;
    do {
        done = write(fd, data, size);
    } while (done < 0 && errno == EINTR);
    return done > 0;
}

static unsigned long countlines(const char* data, size_t size) {
    return static_cast<unsigned long>(std::count(data, data + size, '\n'));
}

// The dropped-lines note, then the piece; whatever cannot go now is counted.
static void writeordrop(CGuardedStream* s, const char* piece, size_t size) {
    if (s->droppedlines) {
        char note[96];
        int n = snprintf(note, sizeof note, "(%lu %s lines dropped: %s was full)\n",
                         s->droppedlines, s == &guardedout ? "log" : "warning", s->name);
        if (!writewhole(s->fd, note, static_cast<size_t>(n))) {
            s->droppedlines += countlines(piece, size);
            return;
        }
        s->droppedlines = 0;
    }
    if (!writewhole(s->fd, piece, size)) s->droppedlines += countlines(piece, size);
}

// A guarded stream's writer: the buffer holds whole lines, which are cut into pieces at
// line ends, none longer than PIPE_BUF. Reports everything as written: a dropped line is
// counted, never retried.
static ssize_t writeguarded(void* cookie, const char* data, size_t size) {
    CGuardedStream* s = static_cast<CGuardedStream*>(cookie);
    size_t start = 0;
    while (start < size) {
        size_t end = start + std::min<size_t>(PIPE_BUF, size - start);
        if (end < size) {
            const char* lastbreak =
                static_cast<const char*>(memrchr(data + start, '\n', end - start));
            if (lastbreak) end = static_cast<size_t>(lastbreak - data) + 1;
        }
        writeordrop(s, data + start, end - start);
        start = end;
    }
    return static_cast<ssize_t>(size);
}

// The guarded stream over s, line-buffered; null when none could be made, and the
// plain stream then stays, blocking but whole.
static FILE* openguarded(CGuardedStream* s) {
    cookie_io_functions_t io = {nullptr, writeguarded, nullptr, nullptr};
    FILE* stream = fopencookie(s, "w", io);
    if (stream) setvbuf(stream, nullptr, _IOLBF, LOG_BUFSIZE);
    return stream;
}

void startlog() {
    FILE* log = openguarded(&guardedout);
    if (!log) return;
    fflush(stdout);
    stdout = log;
}

void guardstderr() {
    FILE* err = openguarded(&guardederr);
    if (!err) return;
    fflush(stderr);
    stderr = err;
}
