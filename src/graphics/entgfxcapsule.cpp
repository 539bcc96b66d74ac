// The capsule ends of an entity for its screen extents (apart from the entity-type header, whose
// collision names clash with the capsule code's).
#include "entity/entcoll.h"
#include "entity/motion.h"
#include "graphics/entgfx.h"

void entGfxCapsuleEnds(SeqInst* seq, const Mat4 entMat, Vec3 a, Vec3 b, float* radius) {
    EntityCapsule cap{};
    entCapsuleInit(seq, &cap);
    Mat4 m;
    entCapsuleGetMat(m, entMat, &cap);
    copyVec3(a, m[3]);
    scaleAddVec3(m[3], cap.length, m[1], b);
    *radius = cap.radius;
}
