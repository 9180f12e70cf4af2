// The page's entry. Its main returns to the browser at the game's first sleep, and the
// game's own return comes later, from the event loop, where nothing takes it: the game's
// status is passed to exit here, which ends the page's program and reports it (page.js
// shows it in the title).

#include "shell/startup.h"

#include <cstdlib>

int main(int argc, char** argv) {
    exit(bopfraymain(argc, argv));
}
