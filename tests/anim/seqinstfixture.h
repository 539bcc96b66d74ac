// A body to animate: state bits, one entity type with its sequencer, a base skeleton of four
// bones (HIPS > WAIST > CHEST > NECK), move animations, and a double of the effects that logs
// what it was asked.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "anim/gfxtree.h"
#include "anim/seqattach.h"
#include "anim/seqdebug.h"
#include "anim/seqinst.h"
#include "anim/seqmove.h"
#include "core/earray.h"
#include "seqfixture.h"
#include "support/world/animwriter.h"

namespace vtrtest {

// The logs are static because the service lambdas capture nothing and can reach only static state.
// That state outlives a test, so reset must run before each one.
struct FxDouble {
    static inline std::vector<std::string> made;     // "name" of every FX created
    static inline std::map<int, std::string> live;   // handle -> name
    static inline std::vector<std::string> deleted;  // "name hard|soft"
    static inline int next = 1;
    // Handles start at 1 again, so a test can rely on the first FX it creates being handle 1.
    static void reset() {
        made.clear();
        live.clear();
        deleted.clear();
        next = 1;
    }
    static SeqInstServices services() {
        SeqInstServices s{};
        s.fxCreate = [](const SeqFxParams* p) {
            made.push_back(p->name);
            live[next] = p->name;
            return next++;
        };
        // An unknown or already deleted handle leaves no log entry. A known one is logged, for
        // example as "Zapor/Start.fx soft", and leaves live, so fxExists then answers false for
        // it.
        s.fxDelete = [](int h, bool hard) {
            auto it = live.find(h);
            if (it == live.end()) return;
            deleted.push_back(it->second + (hard ? " hard" : " soft"));
            live.erase(it);
        };
        s.fxExists = [](int h) { return live.count(h) != 0; };
        // The count comes first because live[h] on an unknown handle would insert an empty name,
        // and fxExists would then report that handle as existing.
        s.fxName = [](int h) -> const char* { return live.count(h) ? live[h].c_str() : nullptr; };
        // The address of live serves only as a non-null pointer; there is no group definition
        // behind it.
        s.findGroupDef = [](const char* name) -> const void* { return std::string(name) == "Kesuno_Wreck" ? &live : nullptr; };
        return s;
    }
};

class SeqBody : public SeqData {
protected:
    // The resets run before seqSetInstServices, so the test's services go into cleared state. The
    // call takes the address of svc, a fixture member, which therefore has to stay in place until
    // TearDown passes null.
    void SetUp() override {
        SeqData::SetUp();
        gfxTreeInitCharacterAndFxTree();
        seqInstResetForTests();
        seqDebugResetForTests();
        FxDouble::reset();
        svc = FxDouble::services();
        seqSetInstServices(&svc);
        loadStateBits("StateBit Veraviri\n");
    }
    void TearDown() override {
        // The instances are freed first, while the services and the node tree they were made with
        // are still in place.
        for (SeqInst* i : made) seqFreeInst(i);
        seqSetInstServices(nullptr);
        seqInstResetForTests();
        seqDebugResetForTests();
        gfxTreeInitCharacterAndFxTree();
        SeqData::TearDown();
    }

    // A track per bone: rotation about z by angle(frame) and a position (bone-dependent).
    static AnimTrackDesc track(int bone, int frames, float turn, std::array<float, 3> pos) {
        AnimTrackDesc t;
        t.boneId = int8_t(bone);
        t.flags = kAnimRotFull | kAnimPosFull;
        for (int f = 0; f < frames; ++f) {
            // A quaternion holds the sine and cosine of half the angle, hence the division by 2:
            // with turn 0.2, frame 3 is a rotation of 0.6 and a is 0.3.
            const float a = turn * float(f) / 2;
            t.rotations.push_back({0, 0, std::sin(a), std::cos(a)});
            t.positions.push_back(pos);
        }
        return t;
    }
    // "name" with frames keys on each of the four bones; the skeleton file has the hierarchy.
    void putAnim(const std::string& name, int frames, float turn, bool skeleton = false, bool allBones = true) {
        AnimFileDesc desc;
        desc.name = name;
        desc.baseName = skeleton ? name : std::string("ZAVORI/SKEL");
        // The length is the last frame and not the number of keys: 31 keys run from frame 0 to 30.
        desc.length = float(frames - 1);
        const int bones[] = {kBoneHips, kBoneWaist, kBoneChest, kBoneNeck};
        for (int i = 0; i < 4; ++i) {
            // Without allBones only HIPS and WAIST get tracks; CHEST and NECK are left out.
            if (!allBones && i > 1) break;
            desc.tracks.push_back(track(bones[i], frames, turn, {0, float(i), 0}));
        }
        if (skeleton) {
            desc.hasHierarchy = true;
            desc.hierarchy.root = 0;
            // An entry is first child, next sibling and bone, with -1 for none, so these four form
            // a single chain.
            desc.hierarchy.entries = {{1, -1, kBoneHips}, {2, -1, kBoneWaist}, {3, -1, kBoneChest}, {-1, -1, kBoneNeck}};
        }
        put(std::string("data/") + kAnimFolder + name + ".anim", animWriteFile(desc));
    }
    // The type "Zavori" on sequencer "zavori.txt" with the given moves.
    void load(const std::string& moves, const std::string& typeExtra = "") {
        // Each loader runs after the files it reads have been put. The lengths matter to the
        // tests: STAND ends at frame 30, WALK at 20 and HALF at 10.
        putAnim("ZAVORI/SKEL", 2, 0, true);
        putAnim("ZAVORI/STAND", 31, 0.1f);
        putAnim("ZAVORI/WALK", 21, 0.2f);
        putAnim("ZAVORI/HALF", 11, 0.3f, false, false);
        putAnim("MALE/THUMBSUP", 2, 0);
        put("data/sequencers/player.txt", "Sequencer\nTypeDef Male\nBaseSkeleton zavori/skel\nTypeDefEnd\nMove Idle\nType Male\nAnim zavori/stand 0 0\nTEnd\nMEnd\nSeqEnd\n");
        put("data/sequencers/zavori.txt", "Sequencer\nTypeDef Zavori\nBaseSkeleton zavori/skel\nTypeDefEnd\n" + moves + "SeqEnd\n");
        loadSequencers();
        put("data/ent_types/zavori.txt", "Type\nSequencer zavori.txt\nSequencerType Zavori\n" + typeExtra + "End\n");
        put("data/ent_types/male.txt", "Type\nSequencer player.txt\nSequencerType Male\nEnd\n");
        makeBin<EntTypeList>(ParseEntTypeList, "ent_types", ".txt", "ent_types.bin");
        entTypeLoadAll();
    }
    SeqInst* create(const char* type = "Zavori", uint32_t seed = 7) {
        SeqInst* i = seqCreateInst(nullptr, type, seed, nullptr);
        // TearDown frees what is listed here, so a test that ends an instance early must use
        // release, which takes it off the list before freeing it. Otherwise it would be freed
        // twice.
        made.push_back(i);
        return i;
    }
    void release(SeqInst* i) {
        std::erase(made, i);
        seqFreeInst(i);
    }
    static const char* moveName(const SeqMove* m) { return m ? m->name : "(none)"; }
    static int moveIndex(const SeqInst* i, const char* name) {
        int index = -1;
        // An unknown name gives -1, which callers must not use as an index.
        return seqFindMoveIndex(name, i->info, &index) ? index : -1;
    }

    SeqInstServices svc{};
    std::vector<SeqInst*> made;
};

}  // namespace vtrtest
