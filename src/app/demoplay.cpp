// Demo playback: the loop that replaces the frame loop, the per-frame step that moves demo
// time on and applies the subjects' keyframes to client entities, the camera and the world,
// the player's keys and free camera, and the timed passes that write the results file.
#include "app/demo.h"

#include "app/cmdgame.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/console.h"
#include "app/demodata.h"
#include "app/displaymode.h"
#include "app/input.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/window.h"
#include "app/winmsg.h"
#include "core/estring.h"
#include "file/file.h"
#include "file/fileops.h"
#include "file/foldercache.h"
#include "platform/media/msgbox.h"
#include "platform/media/window.h"
#include "system/error.h"
#include "system/framesplit.h"
#include "system/osutil.h"
#include "system/profiler.h"
#include "system/strprintf.h"
#include "system/timing.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <unordered_set>
#include <vector>

// Playback hangs on one clock, g_play.time: demoLoad sets it to the demo's first time,
// demoCheckPlay moves it on once a frame, and the rest of the world is brought to it. Entities and
// the camera are looked up by time with demoFindState, while dynamic objects and the sky are
// walked forward through an index of the last keyframe applied. When the clock passes the demo's
// last time the entities are freed, the clock and indexes go back to the start and the pass is
// written up. A clock of 0 means that nothing plays, so the steps test it before doing work. The
// entity tables g_entities, g_generations and g_driven describe the same entities and must change
// together.
DemoSettings g_demoSettings;

namespace {

constexpr const char* kExitQuestion = "Are you sure you want to exit demo playback?";
constexpr float kPlayerHideDistance = 2.0f;
constexpr float kPlayerEyeHeight = 5.5f;
constexpr float kDebugPickDistance = 1000.0f;
constexpr float kMouseTurnScale = 0.002f;
constexpr int kResultsFilesMax = 100000;
constexpr int kNameMax = 127;

// The input codes of the player's keys.
constexpr int kKeyMinus = 12, kKeyEquals = 13, kKeyW = 17, kKeyP = 25, kKeyS = 31, kKeyD = 32,
              kKeySpace = 57, kKeyF2 = 60;

// One played frame for the results: how long it took on the wall clock, and the demo time before
// it stepped, in 1/3000 s.
struct FrameRecord {
    double seconds;
    int64_t time;
};

// All playback state apart from the entity tables and the command line's demo name;
// demoResetForTests replaces it whole after freeing its timers.
struct Playback {
    // 0 stands for "nothing plays". The reader's times start at 1, so a demo that was read never
    // has 0 as a real time.
    int64_t time = 0;
    bool playing = false;
    // The last keyframe walkKeys applied for each, -1 before the first. They must go back to -1
    // whenever the clock is rewound, or the early keyframes would not be applied again.
    int dynIndex = -1, skyIndex = -1;
    bool freeCamera = false;
    Vec3 freePosition = {}, freePyr = {};
    std::string name;
    // Set after the exit question, so that the time it stood open is not added to the demo's
    // clock.
    bool zeroNextStep = false;
    int stepTimer = kTimerIdNone;
    int frameTimer = kTimerIdNone;
    int passTimer = kTimerIdNone;
    // Performance runs.
    int runs = 0;
    // The frames of the pass under way; demoWriteResults empties it for the next one.
    std::vector<FrameRecord> frames;
    // Sums over the second and later runs only, so their count is runs - 1.
    double sumFrames = 0, sumAverage = 0, sumLowest = 0, sumHighest = 0, sumSeconds = 0;
    std::string resultsText;
    std::string resultsFile;  // everything written to the results file so far
    std::string resultsPath;
    // Set even when no file could be opened, so the search for a name happens once.
    bool resultsTried = false;
};
Playback g_play;
// The demo name "demoplay" got from the program's own command line: the player's choice, which
// may name a demo anywhere. A name from anywhere else stays inside the game folder.
std::string g_commandLineDemo;
// The client entity made for each subject, and the generation it was made for.
Entity* g_entities[kDemoEntityIds];
// An id can be removed and used again within a demo. A keyframe whose generation differs from the
// one here belongs to a new entity, and applySubject then replaces the old one.
int g_generations[kDemoEntityIds];
// The same entities as a set: the entity code asks about each entity every frame.
std::unordered_set<const Entity*> g_driven;

// Allocates the timer on first use, so a slot may be passed before anything has started it.
int timer(int* slot) {
    if (*slot == kTimerIdNone) *slot = timerAlloc(__FILE__, __LINE__);
    return *slot;
}

bool realSubject(int id) {
    return id >= 1 && id < kDemoEntityIds;
}

Entity* entityOf(int id) {
    return realSubject(id) ? g_entities[id] : nullptr;
}

// Frees the subject's client entity and clears its entry in all three tables; an empty slot is
// left alone. The id indexes the arrays unchecked, so callers must pass 1 to 10239.
void releaseEntity(int id) {
    Entity*& e = g_entities[id];
    if (!e) return;
    g_driven.erase(e);
    svcDemo().release(e);
    e = nullptr;
    g_generations[id] = 0;
}

// The look only borrows: its strings point into data and its parts into the caller's vector, so
// both must outlive every use of the look.
void fillLook(const DemoLookData& data, std::vector<DemoCostumePart>& parts, DemoLook* look) {
    *look = {};
    look->kind = data.kind;
    look->sequencer = data.sequencer.c_str();
    look->npcIndex = data.npcIndex;
    look->npcName = data.npcName.c_str();
    look->costumeNumber = data.costumeNumber;
    look->bodyType = data.bodyType;
    look->skinColor = data.skinColor;
    std::copy(std::begin(data.scales), std::end(data.scales), look->scales);
    parts.clear();
    for (const DemoPartData& p : data.parts)
        parts.push_back({p.geometry.c_str(),
                         p.texture1.c_str(),
                         p.texture2.c_str(),
                         p.effect.c_str(),
                         {p.colors[0], p.colors[1], p.colors[2], p.colors[3]}});
    // Taken after the last push_back, because a growing vector moves its storage.
    look->parts = parts.data();
    look->partCount = int(parts.size());
}

// A destroy that found nothing to end takes the next start of that effect with it.
void cancelNextFx(DemoSubject* s, int from, int id) {
    for (int i = from; i < int(s->keys.size()); ++i)
        for (DemoFxEvent& e : s->keys[size_t(i)].fx)
            if (e.kind != kDemoFxNone && e.id == id) {
                // The mark is made in the demo's own data, so the event stays cancelled for as
                // long as that data is kept, later passes included.
                e.kind = kDemoFxNone;
                return;
            }
}

// Applies everything a keyframe carries except position and orientation, which applySubject has
// already placed. sinceKey is the demo time passed since the subject's current keyframe, for a
// ragdoll that has to start part of the way in.
void applyKeyframe(Entity* entity, DemoSubject* s, int index, bool justCreated, int64_t sinceKey) {
    const DemoServices& svc = svcDemo();
    DemoKeyframe& k = s->keys[size_t(index)];
    // After loading, a keyframe without the look flag still points at the last look before it.
    // That inherited look is needed only by an entity just made; an existing one wears it already.
    if ((justCreated || (k.flags & kDemoKeyLook)) && k.look) {
        DemoLook look;
        std::vector<DemoCostumePart> parts;
        fillLook(*k.look, parts, &look);
        if (!svc.applyLook(entity, &look))
            std::printf("DEMO ERROR: Costume with parts being applied to non-player entity (%d).\n",
                        s->id);
    }
    if (!k.dynLib.empty()) svc.setDynLib(entity, k.dynLib.c_str());
    // Either value may be missing from the keyframe, and a missing one is passed on as -1.
    if (k.hitPoints >= 0 || k.maxHitPoints >= 0)
        svc.setHitPoints(entity, k.hitPoints >= 0 ? k.hitPoints : -1,
                         k.maxHitPoints >= 0 ? k.maxHitPoints : -1);
    if (!k.move.empty()) svc.restartMove(entity, k.move.c_str(), k.moveNumber);
    for (DemoFxEvent& e : k.fx) {
        if (e.kind == kDemoFxNone) continue;
        bool has = svc.hasFx(entity, e.id);
        // A start for an effect the entity already has is skipped, so it is not doubled.
        if (e.kind != kDemoFxDestroy && has) continue;
        // The destroy is spent here, and its partner is looked for only in later keyframes.
        if (e.kind == kDemoFxDestroy && !has) {
            e.kind = kDemoFxNone;
            cancelNextFx(s, index + 1, e.id);
            continue;
        }
        svc.addPendingFx(entity, &e);
    }
    for (const DemoTextEvent& t : k.texts) {
        if (t.isFloat) {
            svc.floaterShow(entity, t.kind, t.text.c_str());
        } else {
            svc.chatEntityMessage(t.text.c_str(), t.kind, s->id);
            // Chat shown by playback also goes to the recorder under this entity's id; demoPrintf
            // does nothing while not recording.
            demoSetSubject(s->id);
            demoPrintf("Chat %d %d \"%s\"", t.kind, 0, t.text.c_str());
        }
    }
    // The number is shown only while the entity it names exists in playback. The stored amount
    // changes sign for the call: 25 goes out as -25.
    for (const DemoDamageEvent& d : k.damage)
        if (Entity* named = entityOf(d.entityId))
            svc.floatDamage(entity, named, -d.amount, d.text.c_str());
    if (k.hasRagdoll && !svc.noRagdoll()) {
        DemoRagdoll r{k.ragdollCount, k.ragdollValues.data(), k.ragdollFirst, k.ragdollSecond,
                      k.ragdollDelta};
        // The difference is 64-bit and the service takes an int, so it is clamped rather than cut
        // off.
        svc.ragdollStart(entity, &r, int(std::clamp<int64_t>(sinceKey, INT32_MIN, INT32_MAX)));
    }
}

// Brings one subject to the present time: releases an entity that is gone or belongs to another
// generation, makes a new one if needed, places it, then applies the keyframes reached since the
// last call.
void applySubject(DemoSubject* s) {
    const DemoServices& svc = svcDemo();
    DemoState st{};
    // While a sky keyframe is current it is set again on each call; demoApplySky sets each one
    // once, as time passes it.
    bool found = demoFindState(s, g_play.time, &st);
    if (s->id == kDemoSubjectSky && found && st.present && st.key->hasSky)
        svc.setSky(st.key->sky1, st.key->sky2, st.key->skyFade);
    if (!realSubject(s->id)) return;
    int id = s->id;
    bool present = found && st.present;
    // The order of the tests matters: st.key may be read only when a keyframe was found, which
    // present implies. Releasing comes before the creation below, so a new generation gets a fresh
    // entity in the same step.
    if (g_entities[id] && (!present || st.key->generation != g_generations[id])) releaseEntity(id);
    bool created = false;
    // No entity is made before the subject has a look to give it.
    if (present && st.key->look) {
        if (!g_entities[id]) {
            DemoData& d = demoData();
            char name[kNameMax + 1];
            bufPrintf(name, sizeof name, "%s", st.key->name.c_str());
            DemoEntitySetup setup{id, !st.key->look->parts.empty() || id == d.playerId,
                                  id == d.playerId, name};
            if (Entity* e = svc.create(&setup)) {
                g_entities[id] = e;
                g_driven.insert(e);
                g_generations[id] = st.key->generation;
                // A new entity takes only the current keyframe, not the history before it. Made at
                // index 7, it gets lastApplied 6, and the loop below runs for 7 alone with created
                // true.
                s->lastApplied = st.index - 1;
                created = true;
            }
        }
        if (Entity* e = g_entities[id]) svc.place(e, st.position, st.pyr);
    }
    if (!found) return;
    if (Entity* e = g_entities[id]) {
        int64_t since = g_play.time - st.key->time;
        // A long step may pass several keyframes, and each is applied in order so that no move,
        // effect or text is lost: with lastApplied 4 and index 7 it applies 5, 6 and 7. When
        // nothing new was reached the loop is empty.
        for (int i = std::max(s->lastApplied + 1, 0); i <= st.index; ++i)
            applyKeyframe(e, s, i, created && i == st.index, since);
    }
    // Moves on even when there is no entity, so keyframes passed meanwhile are not replayed later.
    s->lastApplied = st.index;
}

// Text without a leading number gives 0; a value too large for an int stops at the nearest limit.
int smallInt(const char* text) {
    return int(std::clamp<long long>(std::strtoll(text, nullptr, 10), INT32_MIN, INT32_MAX));
}

// "|health,flag" pairs in object order.
void applyDynArray(const std::string& text) {
    // "|100,1|50" gives object 0 health 100 and flag 1, and object 1 health 50 and flag 0. Pairs
    // beyond the number of objects are ignored, and objects beyond the last pair are left as they
    // are.
    const DemoServices& svc = svcDemo();
    int count = svc.dynGroupCount();
    int index = 0;
    for (const char* p = std::strchr(text.c_str(), '|'); p && index < count;
         p = std::strchr(p + 1, '|'), ++index) {
        int health = smallInt(p + 1);
        const char* comma = std::strchr(p + 1, ',');
        const char* next = std::strchr(p + 1, '|');
        // The comma counts only before the next bar. In "|50|100,1" the first comma belongs to the
        // second pair, so object 0 gets flag 0.
        int flag = comma && (!next || comma < next) ? smallInt(comma + 1) : 0;
        // Health is kept to seven bits (0 to 127) and the flag to one, whatever the text says.
        svc.setDynGroup(index, health & 0x7f, flag & 1);
    }
}

// Applies each keyframe once as the clock passes it, and remembers the place in last. One exactly
// at the present time waits until the clock has moved on. A demo without this subject passes null.
template <class Apply>
void walkKeys(DemoSubject* s, int* last, Apply apply) {
    if (!s) return;
    for (int i = *last + 1; i < int(s->keys.size()) && s->keys[size_t(i)].time < g_play.time; ++i) {
        apply(s->keys[size_t(i)]);
        *last = i;
    }
}

void cameraRotation(const Vec3 pyr, Mat3 out) {
    createMat3PYR(out, pyr);
}

// A pass or frame without measured time gives a rate of 0 instead of a division by zero.
double ratio(double a, double b) {
    return b > 0 ? a / b : 0;
}

// Adds what still fits under kDemoResultsTextMax and drops the rest: with 9990 characters held, a
// text of 30 adds its first 10.
void appendText(const char* text) {
    std::string& r = g_play.resultsText;
    std::size_t room =
        kDemoResultsTextMax > int(r.size()) ? size_t(kDemoResultsTextMax) - r.size() : 0;
    r.append(text, std::min(room, std::strlen(text)));
}

void headerLine(std::string& header, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into a growing string, so long paths and card names are not cut.
void headerLine(std::string& header, const char* format, ...) {
    char* text = nullptr;
    va_list args;
    va_start(args, format);
    estrConcatfv(&text, format, args);
    va_end(args);
    if (text) header += text;
    estrDestroy(&text);
}

template <std::size_t N>
void namedLine(std::string& h, const char* label, int value, int lowest,
               const char* const (&names)[N]) {
    // With lowest -1 a value of -1 names the first entry. Outside the names the number is printed,
    // counted from 0 in that case: 7 prints as 8.
    int i = value - lowest;
    if (i >= 0 && i < int(N))
        headerLine(h, "%s:\t%s\n", label, names[i]);
    else
        headerLine(h, "%s:\t%d\n", label, lowest == -1 ? value + 1 : value);
}

// The head of the results, written once before the first run's line: demo, screen, machine and
// graphics settings, then the column titles for the run lines.
std::string resultsHeader() {
    std::string h;
    headerLine(h, "Demo:\t\t%s\n", g_play.name.c_str());
    const ScreenRequest& s = g_screen;
    if (s.fullScreen)
        headerLine(h, "Screen:\t\t%dx%d (%d Hz) %s\n", s.width, s.height, s.refresh, "Fullscreen");
    else if (s.maximized)
        headerLine(h, "Screen:\t\tWindowed, Maximized\n");
    else
        headerLine(h, "Screen:\t\t%dx%d (%d Hz) %s\n", s.width, s.height, s.refresh, "Windowed");
    DemoSystemFacts f{};
    svcDemo().systemFacts(&f);
    // The facts are filled in elsewhere, so each text buffer is ended here before it is read as a
    // string.
    f.cpuName[sizeof f.cpuName - 1] = f.videoCard[sizeof f.videoCard - 1] =
        f.renderFeatures[sizeof f.renderFeatures - 1] = '\0';
    if (f.cpuMhz > 0)
        headerLine(h, "CPU:\t\t%d x %0.0f Mhz %s\n", f.cpuCount, f.cpuMhz,
                   f.cpuName[0] ? f.cpuName : "Unknown");
    else
        headerLine(h, "CPU:\t\tUnable to determine\n");
    if (f.memoryMb)
        headerLine(h, "Memory:\t%u MB\n", f.memoryMb);
    else
        headerLine(h, "Memory:\tUnable to determine\n");
    if (f.videoCard[0])
        headerLine(h, "Video Card:\t%s\n", f.videoCard);
    else
        headerLine(h, "Video Card:\tUnable to identify your video card.\n");
    static const char* const kTexture[] = {"Very High", "High", "Medium", "Low", "Very Low"};
    static const char* const kShadows[] = {"None", "Stencil", "Shadow Maps"};
    static const char* const kCubemaps[] = {"None", "Low Quality", "Medium Quality", "High Quality",
                                            "Ultra Quality"};
    static const char* const kPhysics[] = {"None", "Low", "Medium", "High", "VeryHigh"};
    namedLine(h, "Texture", f.mipLevel, -1, kTexture);
    namedLine(h, "Shadows", f.shadowMode, 0, kShadows);
    namedLine(h, "Cubemaps", f.cubemapMode, 0, kCubemaps);
    // Physics counts from -1 like the texture levels, but a number outside prints as it is.
    int p = f.physicsQuality + 1;
    if (p >= 0 && p < int(std::size(kPhysics)))
        headerLine(h, "Physics:\t%s\n", kPhysics[p]);
    else
        headerLine(h, "Physics:\t%d\n", f.physicsQuality);
    headerLine(h, "WorldDetail:\t%1.2f\t\tEntityDetail:\t%1.2f\n", double(f.worldDetail),
               double(f.entityDetail));
    headerLine(h, "MaxParticles:\t%d\t\tParticleFill:\t%1.2f\n", f.maxParticles,
               double(f.particleFill));
    headerLine(h, "Render features:\t%s\n", f.renderFeatures);
    headerLine(h, "\nRun\tAvg\tMin\tMax\tFrames\tTime\n");
    return h;
}

// The results file of this run of the program: the first name not yet taken.
void openResults() {
    // Set before the search, so that each early return below also counts as the one attempt.
    g_play.resultsTried = true;
    std::string base = g_play.name;
    // Only the last part of the demo's name is used, so "a/b" and "b" both give results named "b".
    std::size_t cut = base.find_last_of("/\\");
    if (cut != std::string::npos) base = base.substr(cut + 1);
    // A demo "duel" tries client_demos/results/duel_1.vtrstats, then duel_2 and so on, so earlier
    // results are not overwritten. The path stays empty when the place cannot be written, and
    // writeResultsFile then does nothing.
    for (int n = 1; n <= kResultsFilesMax; ++n) {
        char name[kDemoPathSize], path[kDemoPathSize];
        bufPrintf(name, sizeof name, "results/%s_%d.vtrstats", base.c_str(), n);
        if (!demoPath(name, path)) return;
        if (fileExists(path)) continue;
        if (fileCanWriteBeside(path)) g_play.resultsPath = path;
        return;
    }
}

void writeResultsFile() {
    if (g_play.resultsPath.empty()) return;
    // The whole text is written again after each pass, so the file holds all finished runs even if
    // the program ends early.
    fileWriteReplacing(g_play.resultsPath.c_str(), g_play.resultsFile.data(),
                       g_play.resultsFile.size());
}

void showResults() {
    const char* text = g_play.resultsText.c_str();
    // The console gets the text when pop-ups are off or the message box could not be shown.
    if (g_noPopup || isNoGuiMode() || !platMessageBox(kDemoResultsCaption, text)) {
        std::printf("%s:\n%s\n", kDemoResultsCaption, text);
        std::fflush(stdout);
    }
}

void processFileChanges() {
    FolderCacheSetDeferCallbacks(true);
    if (FolderCacheUpdatesOn()) FolderCacheProcessChanges();
    FolderCacheDoCallbacks();
}

}  // namespace

// Frees every client entity and stops the clock. The demo data and the playing flag stay, so
// setting the time again is enough to play the same demo from there.
void demoPlaybackStop() {
    for (int id = 1; id < kDemoEntityIds; ++id)
        releaseEntity(id);
    g_play.time = 0;
}

bool demoDrivesEntity(const Entity* entity) {
    return entity && g_driven.count(entity) != 0;
}

bool demoDrivesCamera() {
    if (g_play.time == 0 || svcDevTools().editorActive()) return false;
    return g_play.freeCamera || demoData().camera;
}

int64_t demoTime() {
    return g_play.time;
}
void demoSetTime(int64_t time) {
    g_play.time = time;
}
int64_t demoLastTime() {
    return demoData().lastTime;
}
bool demoPlaying() {
    return g_play.playing;
}

// Looks in the data folders first and at the demo folder second. On failure the demo data is left
// empty and the clock is not started, which callers can tell from the false result.
bool demoLoad(const char* name) {
    demoStop();
    demoDataClear();
    g_play.name = name ? name : "";
    g_play.dynIndex = g_play.skyIndex = -1;
    bool ok = false;
    // The wider search belongs to the exact text the command line gave; any other name must pass
    // the file-name check below. The test for an empty name matters, because the stored name is
    // empty too when none was given.
    const bool playersOwn = name && *name && g_commandLineDemo == name;
    if (name && (playersOwn || cmdPlayerFileNameSafe(name))) {
        std::string inData = std::string("demos/") + name + kDemoExtension;
        char path[kDemoPathSize];
        if (playersOwn && name[0] == '/') {
            ok = demoReadDiskFile(name);
        } else {
            ok = demoReadFile(inData.c_str());
            // The second place is tried only when the first gave no file. A file that was found
            // but has the wrong header ends the search, so that the refusal can be reported.
            if (!ok && !demoReadRefusedHeader())
                ok = (playersOwn ? demoPathAnywhere(name, path) : demoPath(name, path)) && demoReadFile(path);
        }
    }
    if (!ok) {
        demoDataClear();
        std::printf("Couldn't load demo %s\n", name ? name : "");
        std::fflush(stdout);
        return false;
    }
    g_play.time = demoData().firstTime;
    return true;
}

// Moves the clock by one step, starts the next pass when the demo has run out, then applies the
// world and the camera. It also replaces the frame's TIMESTEP, so the rest of the frame runs at
// the demo's speed.
void demoCheckPlay() {
    // First, so that a pause or speed key takes effect in this same step.
    demoKeys();
    if (g_play.time == 0) return;
    // Read and reset even when a fixed rate is set, so the timer does not build up a large step
    // for when the rate is turned off.
    double elapsed = timerElapsedReset(timer(&g_play.stepTimer));
    if (g_play.zeroNextStep) elapsed = 0;
    g_play.zeroNextStep = false;
    const DemoSettings& set = g_demoSettings;
    // With fps 30 each frame is 1/30 s of demo, 100 units, however long it took to draw.
    double step = set.fps ? 1.0 / set.fps : elapsed;
    // The setting is in milliseconds and the clock has three units to each: 2000 pauses at 6000.
    int64_t pauseAt = int64_t(set.pause) * 3;
    if (set.pause && g_play.time >= pauseAt) step = 0;
    if (set.speedScale != 0) step *= double(set.speedScale);
    // Rounded to whole units: 1/60 s gives 50. The clamp comes before the conversion, since a
    // double outside the integer's range has no defined result.
    double units = std::trunc(step * kDemoUnitsPerSecond + 0.5);
    int64_t u = int64_t(std::clamp(units, -1e15, 1e15));
    // Lands exactly on the pause point: at 5980 with a step of 50 and a pause at 6000, the clock
    // moves 20.
    if (set.pause && g_play.time < pauseAt && g_play.time + u > pauseAt) u = pauseAt - g_play.time;
    g_play.time += u;
    float old = TIMESTEP;
    TIMESTEP = float(step * kTimestepsPerSecond);
    // Exchanges the old step's share of the render clock for the demo's step, then wraps the clock
    // at either end, as the difference may be negative.
    g_frame.renderClock += TIMESTEP - old;
    if (g_frame.renderClock > kRenderClockWrap) g_frame.renderClock -= kRenderClockWrap;
    if (g_frame.renderClock < 0) g_frame.renderClock += kRenderClockWrap;
    DemoData& d = demoData();
    // The end of a pass. demoStop frees the entities, so the clock and indexes are put back after
    // it; the next pass then makes its entities anew. demoWriteResults may end the process here.
    if (g_play.time > d.lastTime) {
        if (set.dump) winExit(0);
        demoStop();
        g_play.time = d.firstTime;
        g_play.dynIndex = g_play.skyIndex = -1;
        demoWriteResults();
        svcDemo().setTimeOfDay(d.timeOfDay);
    }
    // With no step, as in a pause, the entities are left as they stand. The camera below is still
    // updated.
    if (TIMESTEP > 0) demoApplyEntities();
    demoApplyDynGroups();
    demoApplySky();
    demoCameraUpdate();
}

void demoApplyEntities() {
    for (auto& s : demoData().subjects)
        applySubject(s.get());
}

void demoApplyDynGroups() {
    walkKeys(demoData().dynGroups, &g_play.dynIndex, [](const DemoKeyframe& k) {
        if (!k.dynArray.empty()) applyDynArray(k.dynArray);
    });
}

void demoApplySky() {
    walkKeys(demoData().sky, &g_play.skyIndex, [](const DemoKeyframe& k) {
        if (k.hasSky) svcDemo().setSky(k.sky1, k.sky2, k.skyFade);
    });
}

// Places the view from the recorded camera, hides the player when the view is inside its head, and
// hands over the player's own place as the camera target.
void demoCameraUpdate() {
    // demoFreeCamera has already placed the view this frame.
    if (g_play.freeCamera) return;
    const DemoServices& svc = svcDemo();
    const GraphicsServices& gfx = svcGraphics();
    if (svcDevTools().editorActive()) {
        svc.cameraOverride(false);
        gfx.camUpdate();
        return;
    }
    g_camRotate = g_canLook = 0;
    DemoData& d = demoData();
    if (!d.camera) return;
    svc.cameraOverride(true);
    DemoState cam{};
    bool haveCamera = demoFindState(d.camera, g_play.time, &cam);
    if (g_gameVars.debugCamera) {
        Entity* picked = svc.pickUnderMouse(kDebugPickDistance);
        if (picked && inpLevel(INP_LBUTTON)) svc.setDebugCameraEntity(picked);
    } else {
        svc.setDebugCameraEntity(nullptr);
    }
    // A running cut scene keeps the camera; the recorded path takes it only otherwise.
    if (haveCamera && !svc.cutSceneCamera()) {
        Mat3 rotation;
        cameraRotation(cam.pyr, rotation);
        gfx.camSetRotation(rotation);
        gfx.camSetPosition(cam.position, false);
    }
    Entity* player = entityOf(d.playerId);
    if (player && haveCamera) {
        Vec3 eye;
        svcEntities().position(player, eye);
        eye[1] += kPlayerEyeHeight;
        // Measured from a point 5.5 above the entity's position. A camera 1 unit from that point
        // hides the player, one 3 units away shows it again, so the state is set each time rather
        // than only on hiding.
        svc.setHidden(player, distance3(cam.position, eye) < kPlayerHideDistance);
    }
    // The range check guards the array, since a demo may name no usable player id.
    DemoSubject* playerSubject = realSubject(d.playerId) ? d.byId[d.playerId] : nullptr;
    DemoState ps{};
    if (playerSubject && demoFindState(playerSubject, g_play.time, &ps)) {
        Mat4 target;
        // Fills the three rotation rows; the fourth row, the position, is copied in separately.
        cameraRotation(ps.pyr, target);
        copyVec3(target[3], ps.position);
        svc.setCameraTarget(target);
    }
}

void demoKeys() {
    if (g_play.time == 0 || conIsOpen()) return;
    DemoSettings& set = g_demoSettings;
    // Pausing sets the point to 1 millisecond, 3 units, which lies behind the clock except at the
    // very start, so playback holds where it is. Pressing again clears it.
    if (inpEdge(kKeyP)) set.pause = set.pause ? 0 : 1;
    // A scale of 0 counts as 1, so it has to become 1 before doubling or halving; otherwise it
    // would stay 0.
    if (inpEdge(kKeyEquals)) set.speedScale = (set.speedScale != 0 ? set.speedScale : 1.0f) * 2.0f;
    if (inpEdge(kKeyMinus)) set.speedScale = (set.speedScale != 0 ? set.speedScale : 1.0f) * 0.5f;
    if (inpEdge(kKeyF2)) {
        g_play.freeCamera = !g_play.freeCamera;
        // The free camera starts from the present view, so turning it on causes no jump.
        if (g_play.freeCamera) {
            Mat4 camera;
            svcGraphics().cameraMatrix(camera);
            copyVec3(g_play.freePosition, camera[3]);
            getMat3PYR(camera, g_play.freePyr);
        }
    }
    if (g_play.freeCamera) demoFreeCamera();
}

// Turns with the mouse while it is captured, then moves along the camera's own axes by the held
// keys.
void demoFreeCamera() {
    Vec3& pyr = g_play.freePyr;
    if (inpMouseCaptured()) {
        int dx = 0, dy = 0;
        inpMouseDelta(&dx, &dy);
        float turn = svcDemo().mouseSpeed() * kMouseTurnScale;
        pyr[0] = angleWrapPi(pyr[0] + float(dy) * turn);
        pyr[1] = angleWrapPi(pyr[1] + float(dx) * turn);
    }
    // Built after the mouse turn, so that this frame's movement already follows the new direction.
    Mat3 rotation;
    cameraRotation(pyr, rotation);
    static constexpr struct {
        int key, axis;
        float direction;
    } kMoves[] = {{kKeyD, 0, -1},    {INP_A, 0, 1},  {INP_X, 1, -1},
                  {kKeySpace, 1, 1}, {kKeyW, 2, -1}, {kKeyS, 2, 1}};
    // TIMESTEP is still the one the frame came with, because demoCheckPlay handles the keys before
    // it puts in the demo's step.
    float distance = TIMESTEP * svcDemo().speedScale();
    for (const auto& m : kMoves)
        if (inpLevel(m.key) > 0)
            for (int i = 0; i < 3; ++i)
                g_play.freePosition[i] += rotation[m.axis][i] * distance * m.direction;
    svcGraphics().camSetRotation(rotation);
    svcGraphics().camSetPosition(g_play.freePosition, false);
}

namespace {

// Where the pass's processor time went, in milliseconds a frame: the main thread's steps, the
// rest of the main thread, and the render thread.
void splitLine(char* out, size_t size, int frames) {
    FrameSplit split{};
    frameSplitTake(&split);
    // The split is in nanoseconds: 600000000 over 300 frames comes out as 2.000 ms a frame.
    double perFrame = frames > 0 ? 1e-6 / frames : 0.0;
    int64_t inSteps = 0;
    for (int64_t t : split.steps) inSteps += t;
    bufPrintf(out, size,
              "Steps\tentities %.3f\tworld walk %.3f\teffects %.3f\tinterface %.3f\tsound %.3f"
              "\tother %.3f\trender thread %.3f\tms a frame\n",
              double(split.steps[kFrameStepEntities]) * perFrame,
              double(split.steps[kFrameStepWorldWalk]) * perFrame,
              double(split.steps[kFrameStepEffects]) * perFrame,
              double(split.steps[kFrameStepInterface]) * perFrame,
              double(split.steps[kFrameStepSound]) * perFrame,
              double(std::max<int64_t>(split.mainThread - inSteps, 0)) * perFrame,
              double(split.renderThread) * perFrame);
}

}  // namespace

// Writes up one finished pass and starts the timing of the next. With "demoloop" 0 there are no
// results and playback simply repeats.
void demoWriteResults() {
    const DemoSettings& set = g_demoSettings;
    if (set.loop == 0) return;
    Playback& p = g_play;
    ++p.runs;
    if (p.runs == 1 && !p.resultsTried) {
        openResults();
        std::string header = resultsHeader();
        appendText(header.c_str());
        p.resultsFile += header;
    }
    // Starting values for the search. A pass without frames leaves them as they are, and both
    // rates then print as 0.0.
    double shortest = 1000, longest = 0;
    for (const FrameRecord& f : p.frames) {
        shortest = std::min(shortest, f.seconds);
        longest = std::max(longest, f.seconds);
    }
    // The rate comes from the time of the whole pass, not from the sum of its frames: 1200 frames
    // in 20 seconds give 60.0. The lowest rate comes from the longest frame, so 0.05 s gives 20.0.
    double seconds = timerElapsed(timer(&p.passTimer));
    int frames = int(p.frames.size());
    double average = ratio(frames, seconds), lowest = ratio(1, longest),
           highest = ratio(1, shortest);
    char run[256];
    bufPrintf(run, sizeof run, "%1d\t%1.1f\t%1.1f\t%1.1f\t%d\t%1.2f\n", p.runs, average, lowest,
              highest, frames, seconds);
    appendText(run);
    p.resultsFile += run;
    // Only in the file: the shown text has a cap, and the averages must stay in it.
    splitLine(run, sizeof run, frames);
    p.resultsFile += run;
    if (p.runs >= 2) {
        p.sumFrames += frames;
        p.sumAverage += average;
        p.sumLowest += lowest;
        p.sumHighest += highest;
        p.sumSeconds += seconds;
    }
    if (set.frameStats) {
        for (int i = 0; i < frames; ++i) {
            const FrameRecord& f = p.frames[size_t(i)];
            // Three clock units make a millisecond, and the division also drops the 1 the times
            // start from: 6001 prints as 2000.
            bufPrintf(run, sizeof run, "%d %d %f\n", i, int(f.time / 3), ratio(1, f.seconds));
            p.resultsFile += run;
        }
    }
    writeResultsFile();
    p.frames.clear();
    // Restarted after the file is written, so the writing is not charged to the next pass.
    timerStart(timer(&p.passTimer));
    if (p.runs < set.loop) return;
    if (p.runs > 1) {
        // After three runs the sums hold two, so they are divided by 2. The test above keeps this
        // from being 0 after a single run.
        double n = p.runs - 1;
        appendText("-----\n");
        bufPrintf(run, sizeof run, "Avg*\t%1.1f\t%1.1f\t%1.1f\t%d\t%1.2f\n", p.sumAverage / n,
                  p.sumLowest / n, p.sumHighest / n, int(p.sumFrames / n), p.sumSeconds / n);
        appendText(run);
        appendText("\n* Note that first run is not used to compute average.");
    }
    showResults();
    winExit(0);
}

// Loads the demo named in the settings and its map, then leaves the clock at the start for
// demoPlayFrame. The demo must be read first, because it names the map, and the dynamic objects
// are listed before their first state is applied.
void demoPlayStart() {
    const DemoServices& svc = svcDemo();
    Playback& p = g_play;
    p.playing = true;
    p.dynIndex = p.skyIndex = -1;
    platCursorShow(true);
    svc.showGameMenu();
    // Keeps the frame-rate display out of the saved pictures.
    if (g_demoSettings.dump) g_gameVars.showfps = 0;
    // Taken back by the -2 further down; the two amounts must match.
    svc.addLoading(2);
    svc.resetLoadProgress();
    setGameState(kGameStateDemo);
    svc.wakeTextureLoader();
    // A file that is not a demo ends the program at once, rather than in an empty loop.
    if (!demoLoad(g_demoSettings.play) && demoReadRefusedHeader()) FatalErrorf("%s", kDemoBadHeader);
    DemoData& d = demoData();
    svc.loadMap(d.map);
    svc.buildDynList();
    demoApplyDynGroups();
    demoApplySky();
    demoCameraUpdate();
    svc.setTimeOfDay(d.timeOfDay);
    svc.preloadTextures();
    svc.waitForGeometry();
    svc.flushTextureLoads();
    svc.addLoading(-2);
    setGameState(kGameStatePlay);
    // Started after the loading, so that the first pass does not include it.
    timerStart(timer(&p.passTimer));
    FrameSplit loading{};
    frameSplitTake(&loading);  // the first pass counts from here
    // Only allocates the timer; demoPlayFrame starts it for each frame.
    timer(&p.frameTimer);
    svc.setPredicting(false);
    svc.setAbsTime(uint32_t(p.time));
    FolderCacheSetUpdates(true);
    // One update outside the recorded frames. It may move the clock, which is why the clock is put
    // back afterwards.
    engine_update();
    // A file that could not be read leaves the time at 0: the loop then plays nothing.
    if (p.time != 0) p.time = d.firstTime;
}

// One turn of the playback loop: file changes, the exit key, then a timed engine update that
// advances the demo from within.
void demoPlayFrame() {
    Playback& p = g_play;
    autoTimerTickBegin();
    processFileChanges();
    if (inpEdge(INP_ESCAPE)) {
        bool leave = winMsgYesNo(kExitQuestion) != 0;
        // Drops keys pressed while the question was open, so they do not act on playback.
        inpClear();
        if (leave) winExit(0);
        p.zeroNextStep = true;
    }
    svcDemo().setAbsTime(uint32_t(p.time));
    // Started after the question, so that waiting for an answer does not count as a slow frame.
    timerStart(timer(&p.frameTimer));
    int64_t before = p.time;
    engine_update();
    // A clock that went backwards means the update ended the pass. Its results are already written
    // and the list emptied, so this frame is counted in neither pass.
    if (p.time >= before) {
        p.frames.push_back({timerElapsed(p.frameTimer), before});
        if (g_demoSettings.dump) {
            // Drops an extension if the name has one; a name without a dot is used whole.
            std::string name = p.name.substr(0, p.name.rfind('.'));
            svcDemo().screenshot(("client_demos/screens/" + name).c_str(),
                                 g_demoSettings.dumpTga != 0);
        }
    }
    autoTimerTickEnd();
}

void demoPlayLoop() {
    demoPlayStart();
    for (;;)
        demoPlayFrame();
}

namespace {

// Reads the first parameter as text only when its type says it is text, and gives an empty string
// otherwise, so the result is never null.
const char* textArg(const Cmd* row) {
    const CmdParam& p = row->params[0];
    return p.ptr && (p.type == CMDTYPE_STRING || p.type == CMDTYPE_SENTENCE)
               ? static_cast<const char*>(p.ptr)
               : "";
}

void runDemoCommand(Cmd* row, CmdContext*) {
    switch (row->id) {
        case kCmdIdDemoPlay:
            // A "demoplay" from any other caller empties the stored name, so an earlier
            // command-line choice does not carry over to it.
            g_commandLineDemo = cmdCallerTrusted() ? g_demoSettings.play : "";
            break;
        case kCmdIdDemoRecord:
            demoRecordStart(textArg(row));
            break;
        case kCmdIdDemoRecordAuto: {
            char when[64], name[80];
            timeLocalNowFileString(when, sizeof when);
            // The name holds the local time, so recordings started at different times get
            // different files.
            bufPrintf(name, sizeof name, "demo-%s", when);
            demoRecordStart(name);
            break;
        }
        case kCmdIdDemoStop:
            demoStop();
            break;
        case kCmdIdDemoDumpTga:
            // Turns on the picture dump itself, so the TGA command works without "demodump" as
            // well.
            g_demoSettings.dump = 1;
            break;
        default:
            break;
    }
}

}  // namespace

void demoInstall() {
    for (int id : {kCmdIdDemoPlay, kCmdIdDemoRecord, kCmdIdDemoRecordAuto, kCmdIdDemoStop, kCmdIdDemoDumpTga})
        cmdGameSetHandler(id, &runDemoCommand);
    // Works on a copy of the present table and puts it back whole, so the members other modules
    // installed are kept.
    ShellServices shell = svcShell();
    shell.stopDemo = &demoStop;
    shell.demoPlaying = &demoPlaying;
    shell.demoCheckPlay = &demoCheckPlay;
    shell.demoRecordCamera = &demoRecordCamera;
    // Start-up's end plays a named demo in place of the frame loop.
    shell.demoPlayLoop = [] {
        // Returns when no demo is named, and start-up goes on to the ordinary frame loop; with a
        // name it does not return.
        if (g_demoSettings.play[0]) demoPlayLoop();
    };
    svcSetShell(shell);
}

void demoRecorderResetForTests();

void demoResetForTests() {
    demoRecorderResetForTests();
    // The entities are only forgotten, not released through the service as releaseEntity would do.
    std::fill(std::begin(g_entities), std::end(g_entities), nullptr);
    std::fill(std::begin(g_generations), std::end(g_generations), 0);
    g_driven.clear();
    // The timers are freed before g_play is replaced, since it holds the only record of their ids.
    for (int t : {g_play.stepTimer, g_play.frameTimer, g_play.passTimer})
        if (t != kTimerIdNone) timerFree(t);
    g_play = Playback{};
    g_commandLineDemo.clear();
    demoDataClear();
    g_demoSettings = DemoSettings{};
}
