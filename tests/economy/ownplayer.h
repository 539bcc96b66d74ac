// The own player for the economy windows' tests: a player entity whose character is the test's
// own record, and the entity links that find it; given back in reverse on the way out.
#pragma once

#include "character/charlinks.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"

namespace econtest {

class OwnPlayer {
public:
    // After entResetForTests: the entity made, its character replaced by c.
    Entity* take(Character* c) {
        me_ = entCreate();
        entInitPlayerVars(kEntKindPlayer, me_);
        own_ = me_->pchar;  // the entity's own, freed with it
        me_->pchar = c;
        entSetOwnPlayer(me_);
        CharEntityLinks links;
        links.character = [](Entity* e) { return e ? e->pchar : nullptr; };
        charSetEntityLinks(links);
        return me_;
    }
    // Before entResetForTests.
    void giveBack() {
        charSetEntityLinks(CharEntityLinks{});
        if (me_) me_->pchar = own_;
        entSetOwnPlayer(nullptr);
        me_ = nullptr;
    }

private:
    Entity* me_ = nullptr;
    Character* own_ = nullptr;
};

}  // namespace econtest
