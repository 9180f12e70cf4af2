#include "match/scoreboard.h"

#include "core/bounce.h"
#include "core/settings.h"
#include "gfx/font.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "player/player.h"

int topscore = 1; // set to 1 by the match set-up, raised by scoreboardlines

// Top left corner of the result list, pixels; its title sits one line above.
static const int RESULT_X = 230;
static const int RESULT_Y = 200;
// The frame rate the match loop aims at, as the frame-rate line has always shown it.
static const double TARGET_FPS = 62.0;

int scoreboardlines(CScoreLine* lines) {
    int n = players.count;
    if (n > 4) n = 4;
    for (int i = 0; i < n; i++) {
        const CScore* record = players.list[i]->score;
        lines[i].score = record->score;
        lines[i].name = record->name;
        lines[i].highlight = record->score >= topscore;
        if (lines[i].highlight) topscore = record->score;
    }
    return n < 0 ? 0 : n;
}

int resultorder(int count, int* order) {
    if (count < 0) count = 0;
    if (count > PLAYER_SLOTS) count = PLAYER_SLOTS;
    bool listed[PLAYER_SLOTS] = {false, false, false, false};
    for (int r = 0; r < count; r++) {
        int pick = -1;
        for (int i = 0; i < count; i++) {
            if (listed[i]) continue;
            if (pick < 0 || scores[i].score >= scores[pick].score) pick = i;
        }
        order[r] = pick;
        listed[pick] = true;
    }
    return count;
}

double frameonlyfps(Uint32 t0, Uint32 now) {
    Uint32 elapsed = now - t0;
    if (elapsed == 0) elapsed = 1;
    return 1000.0 / elapsed;
}

void drawscoreboard(Uint32 t0, float realrate, float fliprate) {
    CScoreLine lines[PLAYER_SLOTS];
    const int n = scoreboardlines(lines);
    for (int i = 0; i < n; i++) {
        CFont& font = lines[i].highlight ? font1 : font0;
        font.drawf(0, i * font.height() + yoffset, "%3d %s", static_cast<int>(lines[i].score),
                   lines[i].name);
    }

    if (gameover) {
        // Every slot that started the match, removed players too; not shifted by the bounce.
        font2.drawf(RESULT_X, RESULT_Y - font2.height(), "game over");
        int order[PLAYER_SLOTS];
        const int count = resultorder(startplayercount, order);
        for (int r = 0; r < count; r++) {
            const CScore& record = scores[order[r]];
            font2.drawf(RESULT_X, RESULT_Y + r * font2.height(), "%3d %s",
                        static_cast<int>(record.score), record.name);
        }
    }

    if (showfps) {
        const double frameonly = frameonlyfps(t0, SDL_GetTicks());
        font0.drawf(0, SCREEN_HEIGHT - font0.height(),
                    "fps: real:%.1f/%.1f, flip:%.1f, frameonly:%.1f", realrate, TARGET_FPS,
                    fliprate, frameonly);
    }
}
