// The controlled player the economy windows' tests draw for: a fresh player entity whose
// character is the test's own record, found through the characters' entity link; detach gives
// the entity its own character back before the entities are freed.
#pragma once

#include "character/character.h"
#include "character/charlinks.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"

namespace economytest {

struct EconomyPlayer {
    Entity* me = nullptr;
    Character* own = nullptr;

    Entity* attach(Character* c) {
        entResetForTests();
        me = entCreate();
        entInitPlayerVars(kEntKindPlayer, me);
        own = me->pchar;
        me->pchar = c;
        entSetOwnPlayer(me);
        CharEntityLinks links;
        links.character = [](Entity* e) { return e ? e->pchar : nullptr; };
        charSetEntityLinks(links);
        return me;
    }
    void detach() {
        charSetEntityLinks(CharEntityLinks{});
        if (me) me->pchar = own;
        entSetOwnPlayer(nullptr);
        entResetForTests();
        me = nullptr;
    }
};

}  // namespace economytest
