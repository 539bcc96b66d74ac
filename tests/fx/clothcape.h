// The 9 x 9 test cape: a horizontal sheet pinned along its first row, let fall and settle; shared
// by the rest-shape numbers and the drawn picture.
#pragma once

#include <string>

#include "fx/cloth.h"

namespace vtrtest {

inline std::string capeDefinition() {
    std::string text =
        "# Veraviri test cape\n"
        "LOD 0 0 3\n"
        "Width 9\nHeight 9\n"
        "Origin -4 0 0\n"
        "XScale 1.5\n"
        "Diagonal 3\n"
        "Grid 1 0 1\n"
        "ColRad 0.5\n"
        "Iterate 3\n"
        "Constrain 2 0.8\n";
    for (int i = 0; i < 9; ++i) text += "Attach " + std::to_string(i) + " " + std::to_string(i) + " 0\n";
    return text;
}

// Parses the cape and runs frames of two substeps each with its hooks where it was built; the set
// is left prepared for drawing at sub-level 0.
inline ClothLodSet* settledCape(int frames = 240) {
    ClothLodSet* set = ClothLodSetCreate();
    if (ClothParseDefinition(set, capeDefinition().c_str()) != 0) return set;
    ClothObjBuildMeshes(set->objects[0]);
    Cloth* c = set->objects[0]->cloth;
    Vec3 hooks[9];
    for (int i = 0; i < 9; ++i) copyVec3(hooks[i], c->initialPos[i]);
    const float dt = 1.0f / 30.0f;
    for (int f = 0; f < frames; ++f)
        for (int j = 0; j < 2; ++j) {
            ClothUpdateAttachments(c, hooks, 1.0f / float(2 - j), 0);
            ClothUpdate(c, dt / 2);
        }
    ClothCopyToRender(c, nullptr, 1);
    ClothLodSetSetSubLod(0, set);
    ClothLodSetPrepareRender(set);
    return set;
}

}  // namespace vtrtest
