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

static unsigned long droppedlines = 0; // log lines not yet reported as dropped; writelog changes it

#define LOG_BUFSIZE 8192 // bytes of stdout's buffer: far more than the longest log line

// True when standard output takes a write of PIPE_BUF bytes without waiting. A pipe whose
// reader has gone reports an error instead, and is not written to: that would raise SIGPIPE.
static bool writable() {
    pollfd out = {STDOUT_FILENO, POLLOUT, 0};
    return poll(&out, 1, 0) == 1 && out.revents == POLLOUT;
}

// Writes at most PIPE_BUF bytes in one piece, which a pipe keeps whole; false when
// nothing was written.
static bool writewhole(const char* data, size_t size) {
    if (!writable()) return false;
    ssize_t done;
    do {
        done = write(STDOUT_FILENO, data, size);
    } while (done < 0 && errno == EINTR);
    return done > 0;
}

static unsigned long countlines(const char* data, size_t size) {
    return static_cast<unsigned long>(std::count(data, data + size, '\n'));
}

// The dropped-lines note, then the piece; whatever cannot go now is counted.
static void writeordrop(const char* piece, size_t size) {
    if (droppedlines) {
        char note[96];
        int n = snprintf(note, sizeof note, "(%lu log lines dropped: standard output was full)\n",
                         droppedlines);
        if (!writewhole(note, static_cast<size_t>(n))) {
            droppedlines += countlines(piece, size);
            return;
        }
        droppedlines = 0;
    }
    if (!writewhole(piece, size)) droppedlines += countlines(piece, size);
}

// stdout's writer: the buffer holds whole lines, which are cut into pieces at line
// ends, none longer than PIPE_BUF. Reports everything as written: a dropped line is
// counted, never retried.
static ssize_t writelog(void*, const char* data, size_t size) {
    size_t start = 0;
    while (start < size) {
        size_t end = start + std::min<size_t>(PIPE_BUF, size - start);
        if (end < size) {
            const char* lastbreak =
                static_cast<const char*>(memrchr(data + start, '\n', end - start));
            if (lastbreak) end = static_cast<size_t>(lastbreak - data) + 1;
        }
        writeordrop(data + start, end - start);
        start = end;
    }
    return static_cast<ssize_t>(size);
}

void startlog() {
    cookie_io_functions_t io = {nullptr, writelog, nullptr, nullptr};
    FILE* log = fopencookie(nullptr, "w", io);
    if (!log) return; // the plain stdout stays, blocking but whole
    setvbuf(log, nullptr, _IOLBF, LOG_BUFSIZE);
    fflush(stdout);
    stdout = log;
}
