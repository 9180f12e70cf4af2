#pragma once
// Where an online session stands, and the times and sizes it keeps to: read by the
// session's users and by its inside alike.

#define ONLINE_DEFAULTPORT 24680
#define ONLINE_LINESIZE 160   // bytes of a status line
#define ONLINE_DROPMS 3000    // a connection not welcomed yet is given up after this long
#define ONLINE_LOSTMS 10000   // a machine of the session silent this long has lost its connection
#define ONLINE_WAITSHOWMS 500 // silence after which every machine shows whom the match waits for
#define ONLINE_UNUSABLEMS                                                                          \
    1000                      // a machine heard but sending no usable controls this long is dropped
#define ONLINE_CHECKFRAMES 60 // confirmed frames between two checksum comparisons
#define ONLINE_WATCHERS 4     // watchers a host takes at most

enum COnlineState {
    ONLINE_IDLE,       // neither hosting nor joined
    ONLINE_CONNECTING, // a joiner before the host's welcome
    ONLINE_WAITING,    // host: listening; joiner: welcomed, waiting for the start
    ONLINE_PLAYING,    // the match runs; terms() and rollback() are valid
    ONLINE_ENDED,      // refused, left, dropped, out of step or the host gone: see line()
};
