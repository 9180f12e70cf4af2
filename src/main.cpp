/*
 * Passes the command line to bopfraymain, whose result becomes the exit status.
 */
#include "shell/startup.h"

int main(int argc, char** argv) {
    return bopfraymain(argc, argv);
}
