#include "platform/quitsignal.h"

#include <initializer_list>
#include <pthread.h>

std::atomic<int> quitsignal{0}; // set by onquitsignal, read by the game's loops

static void onquitsignal(int sig) {
    quitsignal = sig;
}

void catchquitsignals() {
    struct sigaction action = {};
    action.sa_handler = onquitsignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &action, nullptr);
    // A write to a connection whose far end has gone (the X server, a log reader) must
    // fail with EPIPE, not kill the game: the X connection's loss then reaches its own
    // handler and ends the game with its status and log line.
    signal(SIGPIPE, SIG_IGN);
}

int exitstatus(int normal) {
    const int sig = quitsignal;
    return sig ? 128 + sig : normal;
}

CQuitSignalsHeld::CQuitSignalsHeld() {
    sigset_t quits;
    sigemptyset(&quits);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&quits, sig);
    pthread_sigmask(SIG_BLOCK, &quits, &before);
}

CQuitSignalsHeld::~CQuitSignalsHeld() {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}
