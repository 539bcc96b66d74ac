// A controlled player entity for the interface's tests: made in a fresh entity table and
// answered by the entity library as the controlled entity until the record goes.
#pragma once

#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entservices.h"
#include "movement/player.h"

namespace uitest {

class ControlledPlayer {
public:
    ControlledPlayer() {
        entResetForTests();
        playerResetForTests();
        entity = entCreate();
        playerSetEnt(entity);
        saved_ = entSvcMovement();
        EntMovementServices move = saved_;
        move.playerPtr = [] { return playerPtr(); };
        entSvcSetMovement(move);
    }
    ~ControlledPlayer() {
        entSvcSetMovement(saved_);
        playerResetForTests();
        entResetForTests();
    }
    ControlledPlayer(const ControlledPlayer&) = delete;
    ControlledPlayer& operator=(const ControlledPlayer&) = delete;

    Entity* entity = nullptr;

private:
    EntMovementServices saved_;
};

}  // namespace uitest
