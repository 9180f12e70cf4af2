#include "core/commandline.h"

CCommandLine commandline; // written once by parsecommandline, before start-up
