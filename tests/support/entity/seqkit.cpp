// The fake sequencer and the per-frame walk's stand-ins.
#include "support/entity/seqkit.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/mainloop.h"
#include "app/services.h"
#include "entity/entclientsvc.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entnetfx.h"
#include "entity/entservices.h"

namespace enttest {

namespace {

// Replaces the sequencer, effect, physics, texture, world and related services with small fakes
// that a test can steer and inspect. Constructing SeqDoubles resets the shared static state and
// installs the service tables; code under test then calls the lambdas, which read the knobs,
// change the fakes and append to the logs. A SeqInst pointer handed out here is really a FakeSeq
// owned by g_seqs, and fake() turns it back. As the state is global, two SeqDoubles must not
// overlap in life, and the destructor takes down the entities before the fakes they point to.
std::vector<std::unique_ptr<FakeSeq>> g_seqs;
std::vector<std::string> g_log;
std::set<std::string> g_types;
std::set<std::string> g_models;
std::map<std::string, int> g_textures;
// Texture handles are addresses in this array, so that a handle names its number.
char g_texSlots[64];

// Valid only for pointers that came from a FakeSeq. The const_cast lets the services that take a
// const SeqInst share this one helper, and null stays null.
FakeSeq* fake(const SeqInst* s) { return reinterpret_cast<FakeSeq*>(const_cast<SeqInst*>(s)); }

// Integers pass through as doubles, and %g keeps six significant digits: 100 logs as "100", but
// 1234567 as "1.23457e+06". A format with one placeholder ignores b, and text beyond 95 characters
// is cut.
std::string fmt(const char* format, double a, double b = 0) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
// which a plain char may hold.
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The address is only an identity and holds no texture data. n must stay within 0 to 63, the
// bounds of g_texSlots; 63 is also what the white texture uses, so a test texture with that number
// would compare equal to it.
BasicTexture* texHandle(int n) { return reinterpret_cast<BasicTexture*>(&g_texSlots[n]); }

// The vector is sized first and filled by index, so a move's position equals its kMove constant.
// Only the hit reaction requires a state; the others keep an empty list, which rebuildViews turns
// into a null pointer.
std::vector<FakeMove> defaultMoves() {
    std::vector<FakeMove> m(kMoveCount);
    auto move = [](const char* name, uint32_t flags, float rate = 0, std::vector<int> states = {}) {
        FakeMove f;
        f.name = name;
        f.flags = flags;
        f.moveRate = rate;
        f.requiredStates = std::move(states);
        return f;
    };
    m[kMoveReady] = move("READY", kSeqMoveCycle | kSeqMovePredictable);
    m[kMoveRun] = move("RUN", kSeqMoveMoveScale, 1.0f);
    m[kMoveAttack] = move("ATTACK", kSeqMovePredictable);
    m[kMoveHitReact] = move("HIT_REACT", 0, 0, {kSeqStateHit});
    m[kMoveHitCycle] = move("Hit_Cycle_Ready", 0);
    m[kMoveNoDelay] = move("NODELAY", kSeqMoveDoNotDelay);
    m[kMoveEmote] = move("EMOTE_CHANGE", kSeqMoveCostumeChange);
    m[kMoveLongAnim] = move("LONG_ANIM", 0);
    return m;
}

// The fake lives on the heap, so its address, and the type and name pointers into itself, stay
// good while g_seqs grows. The returned pointer is borrowed and ends with dropAll or the
// destructor.
FakeSeq* makeSeq(const char* typeName) {
    auto s = std::make_unique<FakeSeq>();
    s->typeName = typeName;
    s->type.name = s->typeName.c_str();
    for (float& g : s->type.geomScale) g = 1;
    s->type.legScaleRatio = 0.5f;
    s->type.placement = 1;  // not set back, unless a test asks
    s->data.type = &s->type;
    for (float& g : s->data.geomScale) g = 1;
    s->data.animScale = 1;
    s->moves = defaultMoves();
    s->rebuildViews();
    g_seqs.push_back(std::move(s));
    return g_seqs.back().get();
}

}  // namespace

// Must be called again after a test edits moves: the views copy the numbers and point into the
// name strings, so they would otherwise be stale or dangle.
void FakeSeq::rebuildViews() {
    views.clear();
    required.clear();
    for (const FakeMove& m : moves) {
        std::vector<uint32_t> words(kSeqStateWords, 0u);
        // One word block is stored for each move, even one without states, so that required and
        // moves share an index.
        for (int s : m.requiredStates) entSeqStateSet(words.data(), s);
        required.push_back(words);
    }
    for (size_t i = 0; i < moves.size(); ++i) {
        const FakeMove& m = moves[i];
        EntSeqMove v{};
        v.name = m.name.c_str();
        v.flags = m.flags;
        v.moveRate = m.moveRate;
        v.typeMoveRate = m.typeMoveRate;
        v.related[0] = m.related0;
        v.related[1] = v.related[2] = v.related[3] = -1;
        // Null tells the reader that the move has no required states, as distinct from a block of
        // zero words.
        v.requiredStates = m.requiredStates.empty() ? nullptr : required[i].data();
        v.hide = m.hide;
        v.pitchToTarget = m.pitchToTarget;
        v.pitchAngle = m.pitchAngle;
        v.pitchRate = m.pitchRate;
        v.pitchStart = m.pitchStart;
        v.pitchEnd = m.pitchEnd;
        v.smoothSprint = m.smoothSprint;
        v.lastFrame = m.lastFrame;
        views.push_back(v);
    }
}

int SeqDoubles::groundTexture;
int SeqDoubles::groundSurface;
int SeqDoubles::groundBaseSurface;
int SeqDoubles::rays;
bool SeqDoubles::physicsRunning;
bool SeqDoubles::proxiesOn;
int SeqDoubles::nextActor;
std::set<int> SeqDoubles::validActors;
Entity* SeqDoubles::camEnt;
bool SeqDoubles::inGameMenu;
bool SeqDoubles::predicting;
float SeqDoubles::shield[2][3];
int SeqDoubles::nextFx;
uint8_t SeqDoubles::lastTint[4];
std::set<uint32_t> SeqDoubles::triggers;
std::vector<std::string>& SeqDoubles::created() {
    static std::vector<std::string> list;
    return list;
}

// Gives the entity a fresh fake directly, so unlike the load service it leaves no "load" line in
// the log and sets no seed.
FakeSeq* SeqDoubles::attach(Entity* e, const char* typeName) {
    FakeSeq* s = makeSeq(typeName);
    entSetSeq(e, s->inst());
    return s;
}

// Gives null for a null entity and also for one without a sequencer.
FakeSeq* SeqDoubles::of(Entity* e) { return e ? fake(e->seq) : nullptr; }
// Destroys every fake at once. Entities that still point to one must not use it afterwards.
void SeqDoubles::dropAll() { g_seqs.clear(); }
std::vector<std::string>& SeqDoubles::log() { return g_log; }
std::set<std::string>& SeqDoubles::loadedTypes() { return g_types; }
std::set<std::string>& SeqDoubles::models() { return g_models; }
std::map<std::string, int>& SeqDoubles::textures() { return g_textures; }

SeqDoubles::SeqDoubles() {
    g_log.clear();
    // The match in typeLoaded is exact, including case. Loading itself does not consult this set,
    // so a name outside it still yields a fake.
    g_types = {"Vekkori_Tall", "Ulanthe_Small"};
    g_models.clear();
    g_textures.clear();
    groundTexture = groundSurface = groundBaseSurface = rays = 0;
    physicsRunning = proxiesOn = false;
    nextActor = 1;
    validActors.clear();
    camEnt = nullptr;
    g_frame.gameState = kGameStatePlay;
    inGameMenu = predicting = false;
    std::memset(shield, 0, sizeof shield);
    nextFx = 100;
    triggers.clear();
    created().clear();

    EntSeqServices seq;
    seq.data = [](SeqInst* s) { return &fake(s)->data; };
    seq.moveCount = [](const SeqInst* s) { return int(fake(s)->views.size()); };
    seq.move = [](const SeqInst* s, int i) -> const EntSeqMove* {
        FakeSeq* f = fake(s);
        return i >= 0 && i < int(f->views.size()) ? &f->views[size_t(i)] : nullptr;
    };
    seq.typeLoaded = [](const char* name) { return g_types.count(name) != 0; };
    seq.load = [](const char* name, uint32_t seed, Entity*) {
        FakeSeq* s = makeSeq(name);
        s->data.randomSeed = seed;
        g_log.push_back(std::string("load ") + name);
        return s->inst();
    };
    seq.reload = [](SeqInst* s) { fake(s)->log.push_back("reload"); };
    seq.attachAnimations = [](SeqInst* s) { ++fake(s)->attached; };
    seq.modelsLoading = [](const SeqInst* s) { return fake(s)->loading; };
    seq.selectMove = [](SeqInst* s, float time) {
        FakeSeq* f = fake(s);
        f->log.push_back(fmt("select %g", time));
        // A negative selectResult means nothing was selected, and choosing the current move again
        // counts as no change; both leave curMove as it is.
        if (f->selectResult < 0 || f->selectResult == f->data.curMove) return false;
        f->data.curMove = f->selectResult;
        return true;
    };
    seq.setMoveImmediate = [](SeqInst* s, int move, float time, bool newMove) {
        FakeSeq* f = fake(s);
        f->log.push_back(fmt("set %g %g", move, time) + (newMove ? " new" : ""));
        // autoNext works once: with autoNext 3, a request for move 1 ends in move 3 and reports a
        // change, then the next request for 1 is taken as asked.
        if (f->autoNext >= 0) {
            f->data.curMove = f->autoNext;
            f->autoNext = -1;
            return true;
        }
        const bool changed = newMove || f->data.curMove != move;
        f->data.curMove = move;
        return changed;
    };
    seq.queueTriggeredMoves = [](SeqInst* s, const TriggeredMove* moves, int count) {
        // Only the move number is kept from each entry, in the order given; nextTriggeredMove
        // takes them from the front and returns -1 when none is left.
        for (int i = 0; i < count; ++i) fake(s)->triggers.push_back(moves[i].move);
    };
    seq.nextTriggeredMove = [](SeqInst* s) {
        FakeSeq* f = fake(s);
        if (f->triggers.empty()) return -1;
        const int m = f->triggers.front();
        f->triggers.pop_front();
        return m;
    };
    seq.mayInterrupt = [](const SeqInst* s, int, int) { return fake(s)->mayInterrupt; };
    seq.advanceMove = [](SeqInst* s, float frames) {
        fake(s)->advanced += frames;
        // The frame just accumulates: it neither wraps nor stops at the move's lastFrame.
        fake(s)->data.animFrame += frames;
    };
    seq.fireAnimFx = [](SeqInst* s, bool newMove, Entity*) { fake(s)->log.push_back(newMove ? "fx new" : "fx"); };
    seq.updateHealthFx = [](SeqInst* s, float h) { fake(s)->log.push_back(fmt("health %g", h)); };
    // Names are found without regard to case, as the folder cache finds them.
    seq.modelFind = [](const char* path, const char* model) {
        // Entries of models() therefore need the form "path|model", with the bar between the two.
        const std::string key = lower(std::string(path) + "|" + model);
        for (const std::string& m : g_models)
            if (lower(m) == key) return true;
        return false;
    };
    seq.applyBoneScale = [](SeqInst* s, const char* fat, const char* skinny, float amount) {
        fake(s)->log.push_back(std::string("bonescale ") + (fat ? fat : "-") + " " + (skinny ? skinny : "-") +
                               fmt(" %.6f", amount));
    };
    seq.clearNodeLighting = [](SeqInst* s) { fake(s)->log.push_back("clear lighting"); };
    seq.forEachSeq = [](void (*fn)(SeqInst*, void*), void* context) {
        // The callback must not create a sequencer, since growing g_seqs would invalidate this
        // loop's iterators.
        for (auto& s : g_seqs) fn(s->inst(), context);
    };
    entSvcSetSeq(seq);

    EntAnimationServices anim;
    anim.seqReplace = [](Entity*, SeqInst* old, SeqInst*) {
        // Only logs the replacement. The old fake stays in g_seqs, so a test can still read it.
        if (old) g_log.push_back("free " + fake(old)->typeName);
    };
    entSvcSetAnimation(anim);

    EntFxServices fx;
    fx.clothWindUpdate = [] { g_log.push_back("wind"); };
    fx.refreshSeqStates = [](SeqInst* s) { g_log.push_back("refresh " + fake(s)->typeName); };
    fx.triggerListClear = [] { g_log.push_back("triggers cleared"); };
    fx.fxDelete = [](int handle, bool hard) { g_log.push_back(fmt(hard ? "fx hard %g" : "fx soft %g", handle)); };
    fx.name = [](int handle) -> const char* {
        static const char* names[] = {nullptr, "Zapor_Burst", "Zapor_Aura", "Zapor_Screen"};
        return handle >= 1 && handle <= 3 ? names[handle] : nullptr;
    };
    fx.hasCameraSpaceEvent = [](const char* name) { return std::strcmp(name, "Zapor_Screen") == 0; };
    fx.triggerListHas = [](uint32_t id, uint32_t flags) { return flags == 8 && triggers.count(id) != 0; };
    fx.create = [](const EntFxParams* params, const char* name) {
        created().push_back(std::string(name ? name : "-") + " " + std::to_string(params->netId));
        std::memcpy(lastTint, params->tint, sizeof lastTint);
        // Handles count up from 100, clear of 1 to 3, the only ones the name service knows.
        return nextFx++;
    };
    entSvcSetFx(fx);

    EntPhysicsServices phys;
    phys.running = [] { return physicsRunning; };
    phys.proxiesOn = [] { return proxiesOn; };
    phys.createCapsule = [](const float (*)[3], float radius, float length) {
        // Handles start at 1 for each SeqDoubles and are not reused after a release.
        const int h = nextActor++;
        validActors.insert(h);
        g_log.push_back(fmt("capsule %g %g", radius, length));
        return h;
    };
    // Row 3 of the matrix is the translation, so the log shows the actor's height.
    phys.moveActor = [](int h, const float (*m)[3]) { g_log.push_back(fmt("move actor %g y %g", h, m[3][1])); };
    phys.actorValid = [](int h) { return validActors.count(h) != 0; };
    phys.releaseActor = [](int h) {
        validActors.erase(h);
        g_log.push_back(fmt("release %g", h));
    };
    entSvcSetPhysics(phys);

    EntTextureServices tex;
    tex.bindLoadByName = [](const char* name) -> TexBind* {
        auto it = g_textures.find(name);
        return it == g_textures.end() ? nullptr : reinterpret_cast<TexBind*>(texHandle(it->second));
    };
    tex.loadByName = [](const char* name) -> BasicTexture* {
        auto it = g_textures.find(name);
        return it == g_textures.end() ? nullptr : texHandle(it->second);
    };
    tex.whiteBind = [] { return reinterpret_cast<TexBind*>(texHandle(63)); };
    tex.white = [] { return texHandle(63); };
    tex.surfaceState = [](const BasicTexture*) { return groundSurface; };
    tex.baseSurfaceState = [](const BasicTexture*) { return groundBaseSurface; };
    entSvcSetTextures(tex);

    EntRenderServices render;
    render.usesVbos = [] { return true; };
    render.queueFreeVbo = [](void*) { g_log.push_back("free vbo"); };
    entSvcSetRender(render);

    // Starts from the installed table and replaces one entry, so the other world services stay as
    // they were.
    EntWorldServices world = entSvcWorld();
    world.groundRay = [](const float* start, const float* end, BasicTexture** t, const void** group) {
        ++rays;
        g_log.push_back(fmt("ray %g..%g", start[1], end[1]));
        // Texture number 0 stands for no ground: the ray is still counted and logged, but the
        // outputs are left untouched.
        if (!groundTexture) return false;
        *t = texHandle(groundTexture);
        *group = nullptr;
        return true;
    };
    entSvcSetWorld(world);

    // The game view as the interface above would report it.
    UiServices ui = svcUi();
    ui.gameViewActive = [] { return inGameMenu; };
    svcSetUi(ui);

    EntMovementServices move = entSvcMovement();
    move.camEnt = [] { return camEnt; };
    move.predictsLocally = [] { return predicting; };
    move.previewFreed = [](Entity* e) {
        // Drops the camera entity when it is the one being freed, so camEnt does not dangle.
        if (e == camEnt) camEnt = nullptr;
    };
    entSvcSetMovement(move);

    EntCostumeServices costume = entSvcCostume();
    costume.apply = [](Entity* e) { g_log.push_back(fmt("costume apply %g", e->slot)); };
    costume.geoShieldOffsets = [](float out[2][3], const char*) { std::memcpy(out, shield, sizeof shield); };
    entSvcSetCostume(costume);
}

SeqDoubles::~SeqDoubles() {
    // The entities hold fake sequencers: they go first.
    entResetForTests();
    entSvcResetClient();
    entSvcSetAnimation({});
    svcSetUi({});
    g_frame = FrameValues{};
    // Comes last, after the entities are reset and the service tables replaced, so that nothing
    // reaches a destroyed fake through them.
    g_seqs.clear();
}

}  // namespace enttest
