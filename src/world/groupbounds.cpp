// Def bounds.
#include "world/groupbounds.h"

#include "world/group.h"

void trackerGetBounds(const Mat4 mat, Vec3 max, Vec3 min, const GroupDef* def) {
    setVec3(min, kBoundsWorldUnset, kBoundsWorldUnset, kBoundsWorldUnset);
    setVec3(max, -kBoundsWorldUnset, -kBoundsWorldUnset, -kBoundsWorldUnset);
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 p = {(corner & 1) ? def->max[0] : def->min[0], (corner & 2) ? def->max[1] : def->min[1],
                        (corner & 4) ? def->max[2] : def->min[2]};
        Vec3 w;
        mulVecMat4(mat, p, w);
        for (int a = 0; a < 3; ++a) {
            if (w[a] < min[a]) min[a] = w[a];
            if (w[a] > max[a]) max[a] = w[a];
        }
    }
}
