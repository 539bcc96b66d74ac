// The follow action of the target menus (apart: the follow header names the NPC kind itself).
#include "hud/targeting.h"
#include "hud/targetwindow.h"
#include "movement/follow.h"

void targetFollowToggle(void*) {
    Entity* t = targetSelection().target;
    if (!t) return;
    if (playerIsFollowing(t)) playerStopFollow();
    else playerSetFollow(nullptr, t, 0, true, 0);
}
