// The installed service tables of the entity and character subsystems' neighbours.
#include "entity/entservices.h"

namespace {

EntAnimationServices g_animation;

}  // namespace

void entSvcSetAnimation(const EntAnimationServices& table) {
    g_animation = table;
}

const EntAnimationServices& entSvcAnimation() {
    return g_animation;
}
