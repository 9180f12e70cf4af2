#include "reach.h"

#include "core/rng.h"
#include "core/settings.h"
#include "gfx/resources.h"
#include "gfx/video.h"
#include "level/map.h"
#include "player/player.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <queue>
#include <set>
#include <vector>

namespace {

// Standing places closer than this sideways count as one (pixels).
const int REACH_BUCKET = 8;
// A run or jump that has not come to rest after this many frames is given up.
const int REACH_MAXFRAMES = 600;

// One control pattern: the direction key held from frame from to frame until, and the
// jump key pressed on the first frame or not.
struct CAction {
    int dir, from, until;
    bool jump;
};

std::vector<CAction> actions() {
    std::vector<CAction> list;
    for (bool jump : {false, true})
        for (int dir : {-1, 1})
            for (int from : {0, 8, 16, 24})
                for (int len : {3, 6, 12, 24, 48, 96}) {
                    if (!jump && from) continue; // a walk may as well start at once
                    list.push_back({dir, from, from + len, jump});
                }
    list.push_back({0, 0, 0, true});
    return list;
}

struct CPlace {
    int x, y; // the player's box at rest, pixels
    bool operator<(const CPlace& o) const { return x != o.x ? x < o.x : y < o.y; }
};

int bucket(const CPlace& p) {
    return (p.y / TILE_SIZE) * 1000 + ((p.x + SCREEN_WIDTH) % SCREEN_WIDTH) / REACH_BUCKET;
}

// Plays the action from the place; false when the player does not come to rest.
bool play(CPlayer& p, Uint8* keys, const CPlace& from, const CAction& a, CPlace& to) {
    p.x = static_cast<float>(from.x);
    p.y = static_cast<float>(from.y);
    p.velx = 0.0f;
    p.vely = 1.0f;
    p.inair = false;
    p.jumplatch = false;
    for (int f = 0; f < REACH_MAXFRAMES; f++) {
        keys[p.keyleft] = a.dir < 0 && f >= a.from && f < a.until;
        keys[p.keyright] = a.dir > 0 && f >= a.from && f < a.until;
        keys[p.keyjump] = a.jump && f == 0;
        p.move();
        // Above the screen the motion step leaves inair alone: only a landing counts.
        if (f > a.until && !p.inair && p.velx == 0.0f && p.y >= 0.0f) {
            to = {static_cast<int>(p.x), static_cast<int>(p.y)};
            return true;
        }
    }
    return false;
}

bool standabletop(int c, int r) {
    return r > 0 && map.tiletype(c, r) != TILE_PASSABLE && map.tiletype(c, r - 1) == TILE_PASSABLE;
}

} // namespace

CReach measurereach() {
    static Uint8 keys[SDLK_LAST];
    memset(keys, 0, sizeof keys);
    Uint8* saved = keystates;
    keystates = keys;
    const bool sound = soundon;
    soundon = false;

    // The same start every time, whatever the matches before left in the generator.
    seedrandom(1);
    CScore score = {"reach", 0};
    CPlayer p(SDLK_LEFT, SDLK_RIGHT, SDLK_UP, &spr_player[0], &score, false);
    // The start: wherever a player dropped at the first free place comes to rest.
    CPlace start;
    if (!play(p, keys, {static_cast<int>(p.x), static_cast<int>(p.y)}, {0, 0, 0, false}, start))
        start = {static_cast<int>(p.x), static_cast<int>(p.y)};

    std::map<int, CPlace> seen;        // bucket -> the first place found in it
    std::map<int, std::set<int>> back; // bucket -> buckets that lead to it
    std::queue<int> todo;
    seen[bucket(start)] = start;
    todo.push(bucket(start));
    const std::vector<CAction> list = actions();
    while (!todo.empty()) {
        const int b = todo.front();
        todo.pop();
        for (const CAction& a : list) {
            CPlace to;
            if (!play(p, keys, seen[b], a, to)) continue;
            const int tb = bucket(to);
            back[tb].insert(b);
            if (!seen.count(tb)) {
                seen[tb] = to;
                todo.push(tb);
            }
        }
    }

    // Tile tops joined side by side form one floor a player walks along freely; the
    // places are judged by the floor they stand on.
    int floorof[MAP_COLUMNS * MAP_ROWS];
    int floors = 0;
    for (int row = 1; row < MAP_ROWS; row++)
        for (int c = 0; c < MAP_COLUMNS; c++) {
            floorof[row * MAP_COLUMNS + c] = -1;
            if (!standabletop(c, row)) continue;
            const int left = (c + MAP_COLUMNS - 1) % MAP_COLUMNS;
            if (c > 0 && standabletop(left, row))
                floorof[row * MAP_COLUMNS + c] = floorof[row * MAP_COLUMNS + left];
            else
                floorof[row * MAP_COLUMNS + c] = floors++;
        }
    // A floor running through the right edge goes on at the left.
    for (int row = 1; row < MAP_ROWS; row++) {
        int& first = floorof[row * MAP_COLUMNS];
        const int last = floorof[row * MAP_COLUMNS + MAP_COLUMNS - 1];
        if (first < 0 || last < 0 || first == last) continue;
        const int old = first;
        for (int& f : floorof)
            if (f == old) f = last;
    }
    auto floorat = [&](const CPlace& q) {
        const int row = (q.y + PLAYER_HEIGHT) / TILE_SIZE;
        if (row < 1 || row >= MAP_ROWS) return -1;
        const int left = (q.x + SCREEN_WIDTH) % SCREEN_WIDTH;
        for (int px : {left + PLAYER_WIDTH / 2, left, left + PLAYER_WIDTH - 1}) {
            const int f = floorof[row * MAP_COLUMNS + (px % SCREEN_WIDTH) / TILE_SIZE];
            if (f >= 0) return f;
        }
        return -1;
    };

    // Floors linked by a run or jump, forwards and backwards.
    std::vector<std::set<int>> to(floors + 1), from(floors + 1);
    auto node = [&](int b) {
        const int f = floorat(seen[b]);
        return f < 0 ? floors : f;
    };
    for (auto& link : back)
        for (int b : link.second) {
            to[node(b)].insert(node(link.first));
            from[node(link.first)].insert(node(b));
        }
    auto spread = [&](int first, std::vector<std::set<int>>& links) {
        std::vector<bool> got(floors + 1, false);
        std::queue<int> walk;
        got[first] = true;
        walk.push(first);
        while (!walk.empty()) {
            const int f = walk.front();
            walk.pop();
            for (int n : links[f])
                if (!got[n]) got[n] = true, walk.push(n);
        }
        return got;
    };
    const int home = node(bucket(start));
    const std::vector<bool> reached = spread(home, to);
    const std::vector<bool> returns = spread(home, from);

    CReach r;
    for (int f = 0; f < floors; f++)
        r.oneway += reached[f] && !returns[f];
    for (int row = 1; row < MAP_ROWS; row++)
        for (int c = 0; c < MAP_COLUMNS; c++) {
            const int f = floorof[row * MAP_COLUMNS + c];
            if (f < 0) continue;
            r.standable++;
            if (!reached[f]) {
                r.unreached++;
                if (r.firstmiss < 0) r.firstmiss = c * 100 + row;
            }
        }
    keystates = saved;
    soundon = sound;
    return r;
}
