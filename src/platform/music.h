#pragma once
// The game's music: one looping track at a time on SDL_mixer's music channel, under the
// effects. The menu and the match say which track they want; the switches say whether
// any is heard. Nothing is loaded and the mixer is not touched while music is not
// allowed, so a game with music off sounds and logs exactly as one without music.

// The track wanted now, a path in the data directory ("music/menu.ogg"), or null for
// silence. A track asked for again while it plays goes on; another one starts from its
// beginning, loaded then (a streamed file: it opens at once).
void setmusictrack(const char* path);
// Whether music is heard at all: the sound and the music switch together. Off stops the
// track; on starts the wanted one, from its beginning.
void allowmusic(bool allowed);
// A paused match: the music quieter while lowered, back at its level after.
void lowermusic(bool lowered);
// The loudness of the music, percent (0..100), the same setting the effects follow.
void setmusicvolume(int percent);
// The track that plays now, or null: none wanted, music not allowed, no device, or the
// file would not load.
const char* musicplaying();
