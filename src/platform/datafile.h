#pragma once
// Opening data files without trusting what sits in the data folder: only regular files
// are read, so a FIFO or a device in place of a file never blocks start-up, and an image
// whose header claims more than any of ours is refused before SDL allocates for it.

#include <SDL.h>
#include <cstddef>
#include <cstdio>

#define IMAGE_MAXSIDE 4096                   // pixels: the widest and tallest image accepted
#define IMAGE_MAXBYTES (64L * 1024L * 1024L) // bytes of one decoded image, at most
#define DATAFILE_WHYSIZE 128                 // bytes of a refusal's cause, terminator included

// Opens path read-only when it is a regular file, never waiting on a FIFO or a device.
// The descriptor, or -1 with why set to the cause: empty when the file does not exist,
// else "not a regular file" or the system's reason.
int opendatafd(const char* path, char* why, size_t whysize);
// The same as a binary stdio stream.
FILE* opendatafile(const char* path, char* why, size_t whysize);
// A BMP stream for SDL_LoadBMP_RW (which closes it). Null when the file cannot be
// opened or its header claims more than IMAGE_MAXSIDE by IMAGE_MAXSIDE pixels or
// IMAGE_MAXBYTES decoded; SDL_GetError then gives the reason. A header too short or
// too strange to give a size is left to SDL's own checks.
SDL_RWops* openimage(const char* path);
