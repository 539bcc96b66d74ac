// A fake sequencer for the entity tests: each FakeSeq is an EntSeqData with a move table, a
// trigger queue and a log of what the entity code asked of it; and stand-ins of the other
// neighbours the per-frame walk and the appearance setters reach (effects, physics proxies,
// the ground ray, textures, the render queue, the costume layer), each logging its calls.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "entity/entseq.h"

struct Entity;
struct SeqInst;

namespace enttest {

struct FakeMove {
    std::string name;
    uint32_t flags = 0;
    float moveRate = 0, typeMoveRate = 0;
    int related0 = -1;
    std::vector<int> requiredStates;  // state numbers
    bool hide = false, pitchToTarget = false;
    float pitchAngle = 0, pitchRate = 0, pitchStart = 0, pitchEnd = 0, smoothSprint = 0, lastFrame = 30;
};

// The default move table.
enum FakeMoveIndex : int {
    kMoveReady,
    kMoveRun,         // scaled by movement, rate 1
    kMoveAttack,      // predictable
    kMoveHitReact,    // requires HIT
    kMoveHitCycle,    // "hit_cycle"
    kMoveNoDelay,     // DoNotDelay
    kMoveEmote,       // costume change
    kMoveLongAnim,    // interrupted by hits
    kMoveCount,
};

struct FakeSeq {
    EntSeqData data{};
    EntSeqType type{};
    std::string typeName;
    std::vector<FakeMove> moves;
    std::vector<EntSeqMove> views;
    std::vector<std::vector<uint32_t>> required;
    std::deque<int> triggers;
    bool mayInterrupt = true;
    bool loading = false;
    int selectResult = -1;  // the move selectMove picks; -1 keeps the current one
    int autoNext = -1;      // the move the next setMoveImmediate arrives at by itself, once
    int attached = 0;
    float advanced = 0;  // frames advanced in all
    std::vector<std::string> log;
    void rebuildViews();
    SeqInst* inst() { return reinterpret_cast<SeqInst*>(this); }
};

class SeqDoubles {
public:
    SeqDoubles();
    ~SeqDoubles();
    SeqDoubles(const SeqDoubles&) = delete;
    SeqDoubles& operator=(const SeqDoubles&) = delete;

    // A new sequencer of a type with the default move table, installed on the entity.
    static FakeSeq* attach(Entity* e, const char* typeName = "Vekkori_Tall");
    static FakeSeq* of(Entity* e);
    // Frees every fake sequencer; no entity may hold one any more.
    static void dropAll();
    static std::vector<std::string>& log();  // neighbours' calls as text, in order
    static std::set<std::string>& loadedTypes();
    static std::set<std::string>& models();  // "path|model" pairs that modelFind knows
    static std::map<std::string, int>& textures();  // texture name -> handle number 1..
    // Ground ray: a hit returns texture handle groundTexture (0: no hit).
    static int groundTexture;
    static int groundSurface;      // the texture's own surface state
    static int groundBaseSurface;  // its base texture's
    static int rays;
    static bool physicsRunning, proxiesOn;
    static int nextActor;
    static std::set<int> validActors;
    static Entity* camEnt;
    static bool inGameMenu;
    static bool predicting;
    static float shield[2][3];
    // Effects: names 1 "Zapor_Burst", 2 "Zapor_Aura", 3 "Zapor_Screen" (a CameraSpace event);
    // created effects get handles 100, 101, ...; the trigger list holds these NetIDs.
    static int nextFx;
    static std::set<uint32_t> triggers;
    static std::vector<std::string>& created();  // "<name> <NetID>"
    static uint8_t lastTint[4];                   // the tint of the last effect made
};

}  // namespace enttest
