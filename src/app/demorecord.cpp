// The demo recorder: the state at the start, the changes the receivers report and the camera
// of every frame, kept as lines in memory and written, sorted by time, when the recording stops.
#include "app/demo.h"

#include "app/cmdparse.h"
#include "app/demodata.h"
#include "app/services.h"
#include "app/winmsg.h"
#include "core/estring.h"
#include "core/nocase.h"
#include "core/tokenize.h"
#include "file/file.h"
#include "file/fileops.h"
#include "system/osutil.h"
#include "system/strprintf.h"
#include "system/textutil.h"
#include "system/timing.h"
#include "textparser/parserwrite.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Stands in for "nothing written yet" in the last written positions and angles. It lies so far
// from ordinary values that the first camera step of a recording sees a change and writes them.
constexpr float kUnwritten = 9999.0f;
// A squared distance, so that no root is needed: 0.001 means a move of about 0.032 units. The
// comparison is with the position last written, not the last one seen, so a slow drift adds up
// until it is written.
constexpr float kMovedSquared = 0.001f;
// The shortest time between two camera steps, which limits them to about 60 a second however fast
// the frames come.
constexpr double kCameraSeconds = 1.0 / 60.0;

// The time is the raw clock value with the recorder's time base added. It becomes a step relative
// to the line before only in writeFile, once the lines are sorted.
struct RecordedLine {
    uint32_t time;
    int subject;
    std::string text;
};

// The hit points last written for an entity; -1 before any.
struct EntityDemoRecordInfo {
    float hitPoints = -1.0f;
    float maxHitPoints = -1.0f;
};

// The state shared by all the functions here. A line gets its subject and time base from this
// state at the moment it is added, so a caller sets the subject first and then writes.
struct Recorder {
    bool recording = false;
    // True while demoRecordStart writes the opening state. The camera step then ignores its timer
    // and leaves the time base at 0.
    bool starting = false;
    std::string path;
    // Kept in the order of recording, which need not be the order of time, because the camera step
    // can shift its lines by the time base.
    std::vector<RecordedLine> lines;
    int subject = kDemoSubjectWhole;
    // Added to the clock for each new line. It differs from 0 only inside demoRecordCamera, which
    // puts it back before it returns.
    uint32_t timeBase = 0;
    // The camera position and angles last written, and below them those of the controlled entity.
    // Both start at kUnwritten.
    Vec3 cameraPosition, cameraPyr;
    Vec3 controlledPosition, controlledPyr;
    // Keyed by address and never read through the pointer. An entry has to go with its entity, or
    // a new entity at the same address would be compared with the old one's hit points.
    std::unordered_map<const Entity*, EntityDemoRecordInfo> hitPoints;
    // Allocated by the first camera step that records and kept from one recording to the next.
    int cameraTimer = kTimerIdNone;
};
Recorder g_rec;

void resetLastWritten() {
    for (int i = 0; i < 3; ++i) {
        g_rec.cameraPosition[i] = g_rec.cameraPyr[i] = kUnwritten;
        g_rec.controlledPosition[i] = g_rec.controlledPyr[i] = kUnwritten;
    }
}

// Words as a reader splits them, joined by single blanks; a word that is empty or holds a blank
// or tab goes between double quotes, so that a reader gets the same words back.
std::string joinWords(char* text) {
    char* words[kDemoMaxWords];
    int count = tokenizeLine(text, words, kDemoMaxWords, nullptr);
    std::string line;
    for (int i = 0; i < count; ++i) {
        if (i) line += ' ';
        const char* w = words[i];
        // For example, a map called "Old Town" keeps its quotes, while one called "Harbour" loses
        // them, since it is one word either way. An empty name stays as "", so the words after it
        // keep their places.
        bool quote = !*w || std::strpbrk(w, " \t") != nullptr;
        if (quote) line += '"';
        line += w;
        if (quote) line += '"';
    }
    return line;
}

// The one place where lines enter the recording; outside a recording they are dropped here. The
// formatted text is split and joined again, so arguments that may be empty or hold blanks need
// quotes in the format.
void vline(const char* format, va_list args) {
    if (!g_rec.recording) return;
    char* text = nullptr;
    estrConcatfv(&text, format, args);
    // joinWords returns a string of its own, so the formatted text can be destroyed right after.
    RecordedLine line{g_rec.timeBase + svcDemo().absTime(), g_rec.subject, joinWords(text)};
    estrDestroy(&text);
    g_rec.lines.push_back(std::move(line));
}

// The attribute lets the compiler check the arguments against the format. It needs this separate
// declaration, because GCC does not accept it in this position on a definition.
void line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vline(format, args);
    va_end(args);
}

// Six hexadecimal digits for an opaque colour, eight otherwise.
const char* colorText(uint32_t color, char* out, int size) {
    // 0xff102030 gives "102030" and 0x80102030 gives "80102030". The caller's buffer is returned,
    // so a call can stand directly among the arguments of a format.
    if ((color >> 24) == 0xffu)
        bufPrintf(out, size, "%06x", color & 0xffffffu);
    else
        bufPrintf(out, size, "%08x", color);
    return out;
}

std::string vecText(const Vec3 v) {
    std::string text;
    char number[128];
    for (int i = 0; i < 3; ++i) {
        if (i) text += ' ';
        text += prettyPrintFloat(number, v[i], sizeof number);
    }
    return text;
}

// The angles are derived from the rotation matrix, by the same function that the camera step uses
// for the camera.
void entityPyr(Entity* entity, Vec3 pyr) {
    Mat3 rotation;
    svcEntities().rotation(entity, rotation);
    getMat3PYR(rotation, pyr);
}

// Angles written once count as changed at any difference.
bool sameVec3(const Vec3 a, const Vec3 b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Compares with the current subject, so the answer is right only after the subject was set for the
// entity in question. Without a controlled entity it is false.
bool controlledIsSubject() {
    Entity* controlled = svcEntities().controlled();
    return controlled && svcDemo().serverId(controlled) == g_rec.subject;
}

// Writes one effect as an FX line and a line for each detail that is set. The detail lines do not
// repeat the effect's id, so they have to stay directly behind their FX line.
void writeFx(const DemoFxEvent* e) {
    if (e->kind == kDemoFxDestroy) {
        line("FXDESTROY %d", e->id);
        return;
    }
    // A kind that is neither of the two gives an empty word, which is written as "" and keeps the
    // id in its place.
    const char* kind = e->kind == kDemoFxOneShot      ? "OneShot"
                       : e->kind == kDemoFxMaintained ? "Maintained"
                                                      : "";
    // An unknown definition writes "(null)", which no reader finds: playback drops it.
    line("FX \"%s\" %d \"%s\" %d", kind, e->id, svcDemo().fxName(e->definition), e->value);
    // One of the two values is enough: a scale of 0 with the number 3 writes "FXSCALE 0.000000 3".
    if (e->scale != 0 || e->scaleNumber != 0)
        line("FXSCALE %f %d", double(e->scale), e->scaleNumber);
    if (e->debris) line("FXDEBRIS %d", e->debris);
    if (e->tinted) line("FXTINT %d %d", e->tint[0], e->tint[1]);
    const DemoFxPlace& o = e->origin;
    if (o.kind == kDemoFxPlacePosition)
        line("ORIGIN POS %f %f %f", double(o.position[0]), double(o.position[1]),
             double(o.position[2]));
    else if (o.kind == kDemoFxPlaceEntity)
        line("ORIGIN ENT %d %d", o.entity, o.bone);
    // Works like the origin, except that an entity's bone is written as 0. A place of another kind
    // writes no line in either case.
    const DemoFxPlace& t = e->target;
    if (t.kind == kDemoFxPlacePosition)
        line("TARGET POS %f %f %f", double(t.position[0]), double(t.position[1]),
             double(t.position[2]));
    else if (t.kind == kDemoFxPlaceEntity)
        line("TARGET ENT %d %d", t.entity, 0);
}

void writeBase() {
    const DemoServices& svc = svcDemo();
    const void* base = svc.baseRecord();
    const ParseTableRow* table = svc.baseTable();
    // Without a base there is simply no Base line, and no alert.
    if (!base || !table) return;
    char* text = nullptr;
    // A failed conversion costs only the Base line: the alert is shown and the recording goes on.
    // The text is destroyed on both ways out.
    if (ParserWriteTextString(&text, table, base)) {
        line("Base \"%s\"", zipStringEscaped(text ? text : ""));
    } else {
        char alert[128];
        bufPrintf(alert, sizeof alert, "couldn't convert %i base to string", svc.baseNumber());
        winMsgAlert(alert);
    }
    estrDestroy(&text);
}

// Writes the full state of one entity as the recording starts. It has the form of a callback for
// forEachEntity, and its second argument is unused.
void writeEntity(Entity* entity, void*) {
    const DemoServices& svc = svcDemo();
    int id = svc.serverId(entity);
    // Ids of 0 and below are left out. The sort in writeFile treats such subjects as the demo
    // itself, so they cannot stand for an entity.
    if (id <= 0) return;
    // Must come before the first line, since every call below writes under this subject. It also
    // decides whether demoRecordPos and demoRecordPyr stay silent.
    g_rec.subject = id;
    const char* name = svcEntities().name(entity);
    line("NEW \"%s\"", name ? name : "");
    demoRecordCostume(entity);
    Vec3 v;
    svcEntities().position(entity, v);
    // For the controlled entity under prediction this and the angles below write nothing; the
    // camera step at the end of demoRecordStart supplies both.
    demoRecordPos(v);
    entityPyr(entity, v);
    demoRecordPyr(v);
    const char* move = nullptr;
    int number = 0;
    if (svc.currentMove(entity, &move, &number) && move) line("MOV \"%s\" %d", move, number);
    svc.forEachActiveFx(
        entity, [](const DemoFxEvent* e, void*) { writeFx(e); }, nullptr);
    // The table was emptied when the recording started, so the entity's first values are compared
    // with -1 and get written.
    demoRecordHp(entity);
}

void writeFile() {
    std::vector<RecordedLine>& lines = g_rec.lines;
    // Stays 0 without lines, in which case an empty file is written.
    uint32_t first = 0;
    if (!lines.empty())
        first = std::min_element(
                    lines.begin(), lines.end(),
                    [](const RecordedLine& a, const RecordedLine& b) { return a.time < b.time; })
                    ->time;
    // Ordered by the millisecond the file gives each line, so that the order is the one a reader
    // of the file sees again: within one the special subjects count as the demo itself, then
    // entities by id; equal keys keep their recording order.
    auto step = [first](const RecordedLine& l) { return (l.time - first) / 3; };
    // Stability matters: lines such as FX and its details share a step and a subject, and only
    // their recording order keeps them together.
    std::stable_sort(lines.begin(), lines.end(), [&](const RecordedLine& a, const RecordedLine& b) {
        if (step(a) != step(b)) return step(a) < step(b);
        return std::max(a.subject, 0) < std::max(b.subject, 0);
    });
    std::string out;
    uint32_t previous = 0;
    char head[64];
    for (const RecordedLine& l : lines) {
        // Counted from the first line and not from the line before, so that rounding does not add
        // up. Times 100, 101 and 106 give the values 1, 1 and 3 and are written as the steps 1, 0
        // and 2.
        uint32_t value = (l.time - first) / 3 + 1;
        // Never negative, because the sort used the same division by 3.
        int step = int(value - previous);
        previous = value;
        switch (l.subject) {
            case kDemoSubjectCamera:
                bufPrintf(head, sizeof head, "%-3d CAM ", step);
                break;
            case kDemoSubjectDynGroups:
                bufPrintf(head, sizeof head, "%-3d DYNGROUPS ", step);
                break;
            case kDemoSubjectSky:
                bufPrintf(head, sizeof head, "%-3d SKYFILE ", step);
                break;
            default:
                // Entities and the demo itself are written with their number, the special subjects
                // above with a word in its place.
                bufPrintf(head, sizeof head, "%-3d %-3d ", step, l.subject);
                break;
        }
        out += head;
        out += l.text;
        out += '\n';
    }
    // The file is written in one go from memory. A failure is only reported: stopRecording clears
    // the lines whatever the result.
    if (!fileWriteReplacing(g_rec.path.c_str(), out.data(), out.size())) {
        char alert[kDemoPathSize + 64];
        bufPrintf(alert, sizeof alert, "can't write %s!", g_rec.path.c_str());
        winMsgAlert(alert);
    }
}

// Does nothing outside a recording, so demoStop may be called at any time. The file comes first,
// because it needs the lines and the path that are cleared below.
void stopRecording() {
    if (!g_rec.recording) return;
    writeFile();
    g_rec.recording = false;
    g_rec.lines.clear();
    // clear() keeps the vector's memory; this asks for it to be given back after a long recording.
    g_rec.lines.shrink_to_fit();
    g_rec.hitPoints.clear();
    g_rec.path.clear();
}

}  // namespace

// Playback's side of demoStop (demoplay.cpp).
void demoPlaybackStop();

bool demoPath(const char* name, char* out) {
    // Emptied before any check, so that after a refused name the caller can tell from the first
    // character that there is no path.
    out[0] = '\0';
    // Everything a demo name reaches stays inside the game folder.
    if (!name || !cmdPlayerFileNameSafe(name)) return false;
    return demoPathAnywhere(name, out);
}

// Builds the path as demoPath does, but without its check of the name.
bool demoPathAnywhere(const char* name, char* out) {
    out[0] = '\0';
    if (!name || !*name) return false;
    // A name that starts with a dot is used as it stands, with neither the demo folder nor an
    // extension added.
    if (name[0] == '.') return bufPrintf(out, kDemoPathSize, "%s", name) < kDemoPathSize;
    std::string folder = fileDataDir();
    // The demo folder lies beside the data folder: with the data in "/games/x/data" the parent is
    // "/games/x". A data folder without a slash gives the current folder.
    std::size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);
    if (folder.empty()) folder = ".";
    // A dot anywhere in the name counts as an extension: "run" gets the default one, "run.old"
    // stays as it is.
    const char* extension = std::strchr(name, '.') ? "" : kDemoExtension;
    if (bufPrintf(out, kDemoPathSize, "%s/%s/%s%s", folder.c_str(), kDemoFolder, name, extension) >=
        kDemoPathSize) {
        out[0] = '\0';
        return false;
    }
    // Asking for a path has a side effect: mkdirtree gets it before the caller opens anything.
    mkdirtree(out);
    return true;
}

void demoRecordStart(const char* name) {
    // Finishes a running recording under its own path before the state below is overwritten, and
    // ends playback.
    demoStop();
    g_rec.starting = true;
    char path[kDemoPathSize];
    // Tested now because the file itself is written only when the recording stops, when it would
    // be too late to choose another name.
    if (!demoPath(name, path) || !fileCanWriteBeside(path)) {
        char alert[kDemoPathSize + 64];
        bufPrintf(alert, sizeof alert, "can't open %s for writing!",
                  path[0] ? path : (name ? name : ""));
        winMsgAlert(alert);
        g_rec.starting = false;
        return;
    }
    const DemoServices& svc = svcDemo();
    // Has to be set before the first line, since vline drops everything while it is false.
    g_rec.recording = true;
    g_rec.path = path;
    g_rec.lines.clear();
    g_rec.hitPoints.clear();
    g_rec.timeBase = 0;
    // Makes the camera step at the end write full positions and angles, even where they equal
    // those of an earlier recording.
    resetLastWritten();
    g_rec.subject = kDemoSubjectWhole;
    line("Version %d", kDemoVersion);
    line("Map \"%s\"", svc.mapName());
    writeBase();
    line("Time %f", double(svc.timeOfDay()));
    // Marks the entity under control with a line under that entity's own id.
    if (Entity* controlled = svcEntities().controlled()) {
        g_rec.subject = svc.serverId(controlled);
        line("Player");
    }
    svc.forEachEntity(&writeEntity, nullptr);
    demoRecordDynArray();
    // Comes while starting is still set, so the timer cannot suppress it. Under prediction it also
    // writes the controlled entity's position and angles.
    demoRecordCamera();
    g_rec.starting = false;
}

void demoStop() {
    stopRecording();
    demoPlaybackStop();
}

bool demoIsRecording() {
    return g_rec.recording;
}

// The subject holds until it is set again, and the recorder changes it too: the sky, dynamic group
// and camera functions leave their own behind. Set it before each batch of lines.
void demoSetSubject(int subject) {
    g_rec.subject = subject;
}

// A null entity selects the demo as a whole.
void demoSetEntity(Entity* entity) {
    g_rec.subject = entity ? svcDemo().serverId(entity) : kDemoSubjectWhole;
}

void demoPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vline(format, args);
    va_end(args);
}

// Writes under the current subject, not under the entity passed in, so the caller selects that
// entity first.
void demoRecordCostume(Entity* entity) {
    if (!g_rec.recording || !entity) return;
    DemoEntityLook el{};
    if (!svcDemo().look(entity, &el)) return;
    const DemoLook& look = el.look;
    // Four buffers, because one PARTSNAME line can hold four colours at once.
    char color[4][16];
    if (look.kind == kDemoLookNpc) {
        const char* npc = look.npcName ? look.npcName : "";
        if (look.costumeNumber)
            line("NPC \"%s\" %d", npc, look.costumeNumber);
        else
            line("NPC \"%s\"", npc);
    } else if (look.kind == kDemoLookCostume && look.partCount > 0 && look.parts) {
        char* text = nullptr;
        estrConcatf(&text, "COSTUME %d %s", look.bodyType,
                    colorText(look.skinColor, color[0], sizeof color[0]));
        for (float scale : look.scales)
            estrConcatf(&text, " %f", double(scale));
        // Passed as an argument, so that the text built above is not read as a format.
        line("%s", text);
        estrDestroy(&text);
        for (int i = 0; i < look.partCount; ++i) {
            const DemoCostumePart& p = look.parts[i];
            for (int c = 0; c < 4; ++c)
                colorText(p.colors[c], color[c], sizeof color[c]);
            const char* g = p.geometry ? p.geometry : "";
            const char* t1 = p.texture1 ? p.texture1 : "";
            const char* t2 = p.texture2 ? p.texture2 : "";
            // Only a part with an effect gets all four colours and the effect's name. An empty
            // name or "none" in any case counts as no effect and gives the short line with two
            // colours.
            if (p.effect && *p.effect && !nocase::equal(p.effect, "none"))
                line("PARTSNAME \"%s\" \"%s\" \"%s\" %s %s %s %s \"%s\"", g, t1, t2, color[0],
                     color[1], color[2], color[3], p.effect);
            else
                line("PARTSNAME \"%s\" \"%s\" \"%s\" %s %s", g, t1, t2, color[0], color[1]);
        }
    } else {
        // Also reached by a costume without parts.
        line("SEQ \"%s\"", look.sequencer ? look.sequencer : "");
    }
    if (el.dynLib && *el.dynLib) line("DYNLIB \"%s\"", el.dynLib);
    // Written only when it differs from 1, so a line without it leaves that value implied.
    if (el.translucency != 1.0f) line("XLU %f", double(el.translucency));
}

void demoRecordHp(Entity* entity) {
    if (!g_rec.recording || !entity) return;
    float hp = 0, max = 0;
    if (!svcDemo().hitPoints(entity, &hp, &max)) return;
    // Creates the entry on first use with -1 in both fields, so that ordinary first values count
    // as changed. The full values are compared, not the two decimals written.
    EntityDemoRecordInfo& info = g_rec.hitPoints[entity];
    if (hp != info.hitPoints) line("HP %1.2f", double(hp));
    if (max != info.maxHitPoints) line("HPMAX %1.2f", double(max));
    info.hitPoints = hp;
    info.maxHitPoints = max;
}

void demoRecordFx(const DemoFxEvent* event) {
    if (g_rec.recording && event) writeFx(event);
}

void demoRecordMove(Entity* entity, int moveIndex, int number) {
    if (!g_rec.recording || !entity) return;
    // A move without a name writes nothing.
    if (const char* name = svcDemo().moveName(entity, moveIndex))
        line("MOV \"%s\" %d", name, number);
}

// Under prediction the camera step writes the controlled entity's motion.
void demoRecordPos(const Vec3 position) {
    if (!g_rec.recording || (svcDemo().predicting() && controlledIsSubject())) return;
    line("POS %s", vecText(position).c_str());
}

// Under the same condition as demoRecordPos, so that an entity's position and angles come from the
// same source.
void demoRecordPyr(const Vec3 pyr) {
    if (!g_rec.recording || (svcDemo().predicting() && controlledIsSubject())) return;
    line("PYR %s", vecText(pyr).c_str());
}

void demoRecordDynArray() {
    if (!g_rec.recording) return;
    // Set before the count is tested, so the subject changes even when there are no groups to
    // write.
    g_rec.subject = kDemoSubjectDynGroups;
    const DemoServices& svc = svcDemo();
    int count = svc.dynGroupCount();
    if (count <= 0) return;
    std::string text = "DYNARRAY ";
    char pair[32];
    for (int i = 0; i < count; ++i) {
        int health = 0, flag = 0;
        svc.dynGroup(i, &health, &flag);
        // Health keeps its low seven bits, 0 to 127, and the flag one bit. The pairs follow each
        // other without blanks: 100 with 1 and 0 with 0 give "|100,1|0,0".
        bufPrintf(pair, sizeof pair, "|%d,%d", health & 0x7f, flag & 1);
        text += pair;
    }
    line("%s", text.c_str());
}

void demoRecordSky(int sky1, int sky2, float fade) {
    if (!g_rec.recording) return;
    g_rec.subject = kDemoSubjectSky;
    line("SKY %d %d %f", sky1, sky2, double(fade));
}

// Samples the camera and, under prediction, the controlled entity, and writes only what changed
// since it was last written.
void demoRecordCamera() {
    if (!g_rec.recording) return;
    if (g_rec.cameraTimer == kTimerIdNone) g_rec.cameraTimer = timerAlloc(__FILE__, __LINE__);
    if (!g_rec.starting && timerElapsed(g_rec.cameraTimer) < kCameraSeconds) return;
    timerStart(g_rec.cameraTimer);
    const DemoServices& svc = svcDemo();
    const EntityServices& ents = svcEntities();
    Vec3 position, pyr;
    Entity* controlled = ents.controlled();
    if (controlled && svc.predicting()) {
        // The controlled entity's predicted motion is shifted by the lead. The shift stays in
        // force for the camera lines below, so that both keep the same time.
        if (!g_rec.starting) g_rec.timeBase = uint32_t(svc.predictionLead());
        g_rec.subject = svc.serverId(controlled);
        ents.position(controlled, position);
        entityPyr(controlled, pyr);
        if (distance3Squared(position, g_rec.controlledPosition) > kMovedSquared) {
            line("POS %s", vecText(position).c_str());
            copyVec3(g_rec.controlledPosition, position);
        }
        if (!sameVec3(pyr, g_rec.controlledPyr)) {
            line("PYR %s", vecText(pyr).c_str());
            copyVec3(g_rec.controlledPyr, pyr);
        }
    }
    g_rec.subject = kDemoSubjectCamera;
    Mat4 camera;
    svcGraphics().cameraMatrix(camera);
    // The first three rows of the matrix are the rotation; the fourth, camera[3], is the position.
    getMat3PYR(camera, pyr);
    if (distance3Squared(camera[3], g_rec.cameraPosition) > kMovedSquared) {
        line("POS %s", vecText(camera[3]).c_str());
        copyVec3(g_rec.cameraPosition, camera[3]);
    }
    if (!sameVec3(pyr, g_rec.cameraPyr)) {
        line("PYR %s", vecText(pyr).c_str());
        copyVec3(g_rec.cameraPyr, pyr);
    }
    // Lines that others report after this carry the plain clock again.
    g_rec.timeBase = 0;
}

// Removes only the remembered hit points; lines already recorded for the entity stay.
void demoForgetEntity(Entity* entity) {
    g_rec.hitPoints.erase(entity);
}

// Drops a recording without writing its file, and also gives back the camera timer, which an
// ordinary stop keeps.
void demoRecorderResetForTests() {
    g_rec.recording = g_rec.starting = false;
    g_rec.path.clear();
    g_rec.lines.clear();
    g_rec.hitPoints.clear();
    g_rec.subject = kDemoSubjectWhole;
    g_rec.timeBase = 0;
    resetLastWritten();
    if (g_rec.cameraTimer != kTimerIdNone) timerFree(g_rec.cameraTimer);
    g_rec.cameraTimer = kTimerIdNone;
}
