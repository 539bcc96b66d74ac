// A wearer for cloth tests: a sequencer instance whose skeleton holds only HIPS (bone 0) and
// CHEST (bone 2), hung below a root node at a given height.
#pragma once

#include <memory>

#include "anim/gfxtree.h"
#include "anim/seqinst.h"

namespace fxtest {

struct ClothBody {
    explicit ClothBody(float height = 10) {
        seq = std::make_unique<SeqInst>();
        seq->handle = 7;
        root.owner = hips.owner = chest.owner = 7;
        root.boneId = -1;
        identityMat4(root.mat);
        setVec3(root.mat[3], 0, height, 0);
        root.child = &hips;
        hips.parent = &root;
        hips.boneId = 0;
        identityMat4(hips.mat);
        setVec3(hips.mat[3], 0, 3, 0);
        hips.next = &chest;
        chest.parent = &root;
        chest.boneId = 2;
        identityMat4(chest.mat);
        setVec3(chest.mat[3], 0, 5, 0);
        seq->gfxRoot = &root;
    }
    GfxNode root{}, hips{}, chest{};
    std::unique_ptr<SeqInst> seq;
};

}  // namespace fxtest
