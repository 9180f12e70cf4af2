#pragma once
// The no-replace rename the game's files are saved with (a demo never overwrites
// another), which the page's C library lacks. Included ahead of every source of the
// web build.

#ifdef __cplusplus
extern "C" {
#endif

#define RENAME_NOREPLACE (1 << 0) // fail with EEXIST when newpath exists

// renameat with flags 0 or RENAME_NOREPLACE; any other flag fails with EINVAL.
int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath,
              unsigned int flags);

#ifdef __cplusplus
}
#endif
