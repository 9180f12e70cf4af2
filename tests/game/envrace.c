/* Preloaded into the game by startstress.py: catches a change of the environment while
   another thread reads it. glibc's setenv may move the array of variables and free the
   old one; a getenv walking it on another thread then reads freed memory, which crashes
   now and then. Here each getenv off the main thread holds its view of the array for
   2 ms and each setenv waits 10 ms first (as a busy machine may hold a thread up), so
   such an overlap happens on every start that has one, and it is said on stderr. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern char** environ;

static pthread_t mainthread; /* the thread that ran the constructors: the game's main */

__attribute__((constructor)) static void findmain(void) {
    mainthread = pthread_self();
}

char* getenv(const char* name) {
    char** seen = environ;
    if (!pthread_equal(pthread_self(), mainthread)) {
        usleep(2000);
        if (environ != seen) {
            static const char said[] =
                "envrace: the environment moved while another thread read it\n";
            if (write(2, said, sizeof said - 1) < 0) _exit(125);
            seen = environ; /* the old array may be freed by now */
        }
    }
    size_t n = strlen(name);
    for (char** e = seen; e && *e; ++e)
        if (strncmp(*e, name, n) == 0 && (*e)[n] == '=') return *e + n + 1;
    return NULL;
}

char* secure_getenv(const char* name) {
    return getenv(name);
}

int setenv(const char* name, const char* value, int overwrite) {
    static int (*real)(const char*, const char*, int);
    if (!real) real = (int (*)(const char*, const char*, int))dlsym(RTLD_NEXT, "setenv");
    usleep(10000);
    return real(name, value, overwrite);
}
