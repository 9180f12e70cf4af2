#pragma once
// The ten images of a player, in the order of each slot's set in spr_player and of every
// list of pose files.

enum {
    POSE_STANDING_R = 0,
    POSE_STANDING_L,
    POSE_RUNNING_R,
    POSE_RUNNING_L,
    POSE_JUMPING_R,
    POSE_JUMPING_L,
    POSE_STOPPING_R,
    POSE_STOPPING_L,
    POSE_DEADFLYING,
    POSE_DEAD,
    POSE_COUNT
};
