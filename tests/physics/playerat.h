// The controlled entity the world's physics actors grow around: a player entity of the entity
// table, standing where a test puts it.
#pragma once

#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entpos.h"
#include "movement/player.h"

namespace physicstest {

class PlayerAt {
public:
    PlayerAt(float x, float y, float z) {
        entResetForTests();
        playerResetForTests();
        e_ = entCreate();
        playerSetEnt(e_);
        moveTo(x, y, z);
    }
    ~PlayerAt() {
        playerResetForTests();
        entResetForTests();
    }
    PlayerAt(const PlayerAt&) = delete;
    PlayerAt& operator=(const PlayerAt&) = delete;

    void moveTo(float x, float y, float z) {
        const Vec3 p = {x, y, z};
        entSetPos(e_, p);
    }

private:
    Entity* e_ = nullptr;
};

}  // namespace physicstest
