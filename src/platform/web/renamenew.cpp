// The files seam of the page: its C library's missing no-replace rename. A page runs
// the game on one thread, so nothing can take the name between the look and the rename.

#include "platform/web/renamenew.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

extern "C" int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath,
                         unsigned int flags) {
    if (flags & ~static_cast<unsigned int>(RENAME_NOREPLACE)) {
        errno = EINVAL;
        return -1;
    }
    struct stat taken;
    if ((flags & RENAME_NOREPLACE) &&
        fstatat(newdirfd, newpath, &taken, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return renameat(olddirfd, oldpath, newdirfd, newpath);
}
