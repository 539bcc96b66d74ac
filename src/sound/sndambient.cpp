// Ambient spheres and sound scripts: collection, weighing, exclusion, merge, stable slots.
#include "sound/sndambient.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unordered_map>

#include "file/file.h"
#include "sound/sndchannel.h"
#include "sound/sndfiles.h"
#include "sound/sndhost.h"
#include "sound/sndsettings.h"
#include "sound/sound.h"
#include "system/rand.h"

namespace {

// With no ramp given, the fade band is half the radius, held between 25 and 45 units.
constexpr float kRampShare = 0.5f;
constexpr float kRampMin = 25.0f;
constexpr float kRampMax = 45.0f;
constexpr float kDueWindowHours = 23.5f;
constexpr float kVolumeSteps = 128.0f;
constexpr int kVolumeByteMax = 255;
constexpr int kSerialMax = 65535;
constexpr int kChildHidden = 8;
constexpr int kChildShownAnyway = 0x80;
constexpr const char* kScriptFolder = "sound/scripts/";

// The parsed script of one group definition. While loaded is false each visit tries the file
// again; volumeByte stays -1, meaning the group keeps its own volume, when the name was refused or
// the parse reported errors.
struct DefScript {
    bool loaded = false;
    std::vector<SoundScriptEntry> entries;
    int volumeByte = -1;   // from the entries' largest maxVolume, once loaded without errors
};

// State carried between frames. Candidates point into the entries held in scripts, so the map and
// its vectors must not change while a candidate list that points into them is still in use.
struct Ambient {
    // Keyed by definition, so all placements of one definition share the same entries, along with
    // their current name, drawn volume and next time.
    std::unordered_map<const void*, DefScript> scripts;
    std::vector<std::string> slots;   // the names kept last frame, by slot
    int slotsCounter = 0;
    bool haveSlots = false;
    std::vector<std::string> changedScripts;
    int serial = 0;
};
Ambient g_ambient;
// Raised by the world's receive, read by the next update.
std::atomic<bool> g_worldChanged{false};

// Linear between the two ends: 0 from crtRand gives low and 32767 gives high, so a script that
// sets one value for both gets exactly that value.
float draw(float low, float high) { return low + float(crtRand()) / 32767.0f * (high - low); }

float distance(const float a[3], const float b[3]) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Serials run from 1 to 65535 and then start at 1 again, so 0 is never handed out. play adds the
// serial to kSndIdScriptEntry to give each entry its own sound id.
int nextSerial() {
    g_ambient.serial = g_ambient.serial >= kSerialMax ? 1 : g_ambient.serial + 1;
    return g_ambient.serial;
}

// A once-until-recognised report of unknown tokens.
struct Reporter {
    std::string* errors;
    bool quiet = false;
    // Only the first of a run of unknown tokens is written. The next known word calls recognised,
    // which lets a later run be reported again. A null errors string drops the text but still
    // keeps the quiet state.
    void unknown(const std::string& token) {
        if (!quiet && errors) *errors += "Unrecognized token \"" + token + "\"\n";
        quiet = true;
    }
    void recognised() { quiet = false; }
};

struct Tokens {
    std::vector<std::string> list;
    size_t at = 0;
    bool next(std::string* out) {
        if (at >= list.size()) return false;
        *out = list[at++];
        return true;
    }
    // Takes the next word whatever it is: text that is not a number reads as 0 through atof, and
    // so does the end of the list.
    float number() {
        std::string t;
        return next(&t) ? float(std::atof(t.c_str())) : 0.0f;
    }
};

// Splits on spaces, tabs and line ends. A # starts a comment that runs to the end of the line,
// even in the middle of a word: "wind#loud" gives "wind".
Tokens tokenize(const char* text) {
    Tokens t;
    std::string current;
    bool comment = false;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c == '\n' || c == '\r') comment = false;
        if (c == '#') comment = true;
        const bool blank = comment || c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (blank) {
            if (!current.empty()) t.list.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // Text that ends without a blank still has its last word pending here.
    if (!current.empty()) t.list.push_back(current);
    return t;
}

// Reads the words after the kind up to "end" or the end of the text. Words apply in order, so
// "period 2" followed by "maxPeriod 5" leaves a range of 2 to 5. The entry takes a serial only
// when it is accepted.
bool parseEntry(Tokens& tokens, int kind, Reporter& report, std::string* errors, SoundScriptEntry* out) {
    SoundScriptEntry e;
    e.kind = kind;
    // Window entries carry the interrupt flag from the start, and "interrupt 0" does not clear it,
    // because the word can only set the flag.
    if (kind == kSndScriptWindow) e.flags |= kSndScriptInterrupt;
    bool lastUnknown = false;
    std::string word;
    while (tokens.next(&word)) {
        if (strcasecmp(word.c_str(), "end") == 0) break;
        const char* w = word.c_str();
        bool known = true;
        if (!strcasecmp(w, "name")) {
            std::string name;
            tokens.next(&name);
            if (e.names.size() >= size_t(kSndScriptMaxNames)) {
                if (errors) {
                    char line[96];
                    std::snprintf(line, sizeof line, "Too many names in script, max count is %d.\n", kSndScriptMaxNames);
                    *errors += line;
                }
            } else {
                // A name that cannot be found is reported but still kept. Any report, this one
                // included, stops loadScript from deriving a volume from the script.
                if (sndFindSound(name.c_str()) < 0 && errors) *errors += "Could not find sound " + name + "\n";
                e.names.push_back(name);
            }
        } else if (!strcasecmp(w, "period")) {
            e.minPeriod = e.maxPeriod = tokens.number();
        } else if (!strcasecmp(w, "minPeriod")) {
            e.minPeriod = tokens.number();
        } else if (!strcasecmp(w, "maxPeriod")) {
            e.maxPeriod = tokens.number();
        } else if (!strcasecmp(w, "start")) {
            e.start = tokens.number();
        } else if (!strcasecmp(w, "stop")) {
            e.stop = tokens.number();
        } else if (!strcasecmp(w, "volume")) {
            e.minVolume = e.maxVolume = tokens.number();
        } else if (!strcasecmp(w, "minVolume")) {
            e.minVolume = tokens.number();
        } else if (!strcasecmp(w, "maxVolume")) {
            e.maxVolume = tokens.number();
        } else if (!strcasecmp(w, "radius")) {
            e.radius = tokens.number();
        } else if (!strcasecmp(w, "ramp")) {
            e.ramp = tokens.number();
        } else if (!strcasecmp(w, "randomize")) {
            if (tokens.number() != 0.0f) e.flags |= kSndScriptRandomize;
        } else if (!strcasecmp(w, "interrupt")) {
            if (tokens.number() != 0.0f) e.flags |= kSndScriptInterrupt;
        } else if (!strcasecmp(w, "dimension")) {
            const float d = tokens.number();
            // Values other than 2 and 3 are ignored and leave the dimension as it was, 0 by
            // default.
            if (d == 2.0f || d == 3.0f) e.dimension = uint8_t(d);
        } else {
            known = false;
            report.unknown(word);
        }
        if (known) report.recognised();
        lastUnknown = !known;
    }
    // An entry whose last word before the end was unknown is dropped whole; unknown words followed
    // by a known one only cost a report.
    if (lastUnknown) return false;
    // Starts on the last name because collect steps before the name is used: with three names
    // current is 2, and (2 + 1) % 3 plays the first one first.
    e.current = uint8_t(e.names.empty() ? 0 : e.names.size() - 1);
    e.volume = draw(e.minVolume, e.maxVolume);
    e.period = draw(e.minPeriod, e.maxPeriod);
    e.serial = nextSerial();
    // -1 marks a periodic entry not yet scheduled; sndScriptIsDue picks its first time.
    e.next = -1.0f;
    *out = std::move(e);
    return true;
}

bool endsWith(const std::string& path, const char* name) {
    const size_t n = std::strlen(name);
    if (n == 0 || n > path.size()) return false;
    return strcasecmp(path.c_str() + path.size() - n, name) == 0;
}

// Resets the script when a changed path ends with its name, ignoring case, and consumes that path.
// The caller then finds loaded false and reads the file in the same visit. Paths that match
// nothing stay listed until a group with such a script is walked or the world changes.
void dropStale(const SoundGroupView& view, DefScript& script) {
    for (size_t i = 0; i < g_ambient.changedScripts.size(); ++i) {
        if (!endsWith(g_ambient.changedScripts[i], view.scriptName)) continue;
        script = DefScript{};
        g_ambient.changedScripts.erase(g_ambient.changedScripts.begin() + std::ptrdiff_t(i));
        return;
    }
}

void loadScript(const SoundGroupView& view, DefScript& script) {
    // Leaves loaded false, so scripts are read once audio is on.
    if (sndSettings().noaudio.load()) return;
    std::string errors;
    // The check runs on the raw name, before it is joined to the folder and its backslashes are
    // turned round, which is why it has to know both separators.
    if (!sndScriptNameIsSafe(view.scriptName)) {
        // Refused for good: a map may not name a file outside the script folder.
        script.loaded = true;
        errors = std::string("Refused script name \"") + view.scriptName + "\"\n";
        sndHost().scriptErrors("Sound Script Errors", errors.c_str());
        return;
    }
    std::string path = std::string(kScriptFolder) + view.scriptName;
    for (char& c : path)
        if (c == '\\') c = '/';
    int length = 0;
    char* text = static_cast<char*>(fileAlloc(path.c_str(), &length));
    if (!text) return;   // tried again next time
    std::string body(text, size_t(length));
    std::free(text);
    // Set before parsing, so a file with errors is reported once and not on each frame.
    script.loaded = true;
    script.entries = sndParseScript(body.c_str(), &errors);
    if (!errors.empty()) {
        const std::string shown = "File: " + path + "\n" + errors;
        sndHost().scriptErrors("Sound Script Errors", shown.c_str());
        // The entries that did parse stay in use; only the derived volume is skipped.
        return;
    }
    float loudest = 0.0f;
    for (const SoundScriptEntry& e : script.entries) loudest = std::max(loudest, e.maxVolume);
    // The byte scale puts 1.0 at 128: a loudest maxVolume of 0.5 gives 64, and 2.0 would give 256
    // and is held at 255.
    script.volumeByte = std::clamp(int(loudest * kVolumeSteps), 0, kVolumeByteMax);
}

struct Collect {
    const float* listener;
    float timeOfDay;
    std::vector<AmbientCandidate>* list;
};

void collect(const void* tracker, Collect& c);

void collectChild(const void* child, int entryFlags, void* context) {
    // A child with bit 8 set is skipped unless bit 0x80 is set too: 0x08 is passed over, 0x88 is
    // walked.
    if ((entryFlags & kChildHidden) && !(entryFlags & kChildShownAnyway)) return;
    collect(child, *static_cast<Collect*>(context));
}

// Walks a group and, through collectChild, the groups below it, adding one candidate for the
// group's own sound and one for each script entry that is due.
void collect(const void* tracker, Collect& c) {
    SoundGroupView view;
    if (!sndHost().groupView(tracker, &view)) return;
    // The radius encloses all sound radii below this group, so a listener outside it rules out the
    // whole subtree at once. It is measured from the centre of the bounds, not from the tracker's
    // position.
    if (view.radius == 0.0f || distance(c.listener, view.centre) > view.radius) return;
    // Children are walked first, so they come before their parent in the list and take places
    // first when it nears its limit of 200.
    sndHost().groupChildren(tracker, &collectChild, &c);
    std::vector<AmbientCandidate>& list = *c.list;
    DefScript* script = nullptr;
    if (view.scriptName && view.scriptName[0]) {
        script = &g_ambient.scripts[view.def];
        if (!g_ambient.changedScripts.empty()) dropStale(view, *script);
        if (!script->loaded) loadScript(view, *script);
        // Must come before view is copied into the candidates, as sndAmbientWeigh reads the volume
        // from that copy. A script volume of 0 counts as an override too.
        if (script->volumeByte >= 0) view.volumeByte = script->volumeByte;
    }
    if (view.hasSound && list.size() < size_t(kSndAmbientMaxCandidates) && !view.noAmbient) {
        AmbientCandidate a;
        a.tracker = tracker;
        std::memcpy(a.position, view.position, sizeof a.position);
        a.view = view;
        list.push_back(a);
    }
    if (!script) return;
    for (size_t i = 0; i < script->entries.size(); ++i) {
        SoundScriptEntry& e = script->entries[i];
        // The limit is tested after the due check, so a periodic entry gets its first time even
        // when the list is full.
        if (e.names.empty() || !sndScriptIsDue(e, c.timeOfDay) || list.size() >= size_t(kSndAmbientMaxCandidates)) {
            e.flags &= uint8_t(~kSndScriptActive);
            continue;
        }
        AmbientCandidate a;
        a.tracker = tracker;
        std::memcpy(a.position, view.position, sizeof a.position);
        // The candidate holds a pointer, not a copy, so the name, volume and period chosen just
        // below are what the later steps see.
        a.entry = &e;
        a.entryIndex = int32_t(i);
        a.view = view;
        list.push_back(a);
        e.flags |= kSndScriptActive;
        const int n = int(e.names.size());
        if (n > 1) e.current = uint8_t((e.flags & kSndScriptRandomize) ? randIntCrt(n) : (e.current + 1) % n);
        if (e.kind == kSndScriptPeriodic) {
            e.volume = draw(e.minVolume, e.maxVolume);
            e.period = draw(e.minPeriod, e.maxPeriod);
            // Times are hours of the day: at 23.75 with a period of 0.5 the sum is 24.25, which
            // wraps to 0.25.
            e.next = e.period + c.timeOfDay;
            if (e.next >= 24.0f) e.next -= 24.0f;
        }
    }
}

// Debug view of the list at one column, before or after the merge.
void printList(const std::vector<AmbientCandidate>& list, int column, bool post) {
    char line[256];
    std::snprintf(line, sizeof line, "%s-Merge Count: %d", post ? "Post" : "Pre", int(list.size()));
    sndHost().debugText(column, 23, line);
    int row = 24;
    const int spheres = sndSphereCount();
    for (size_t i = 0; i < list.size(); ++i) {
        const AmbientCandidate& c = list[i];
        // The line is drawn only when the list is longer than the sphere count. It shows the
        // volume order, before slots are kept, so a sound listed below it may still play.
        if (post && int(i) == spheres) {
            std::snprintf(line, sizeof line, "--------------- MAX SOUND SPHERES = %d -----------------", spheres);
            sndHost().debugText(column, row++, line);
        }
        const bool scripted = c.view.scriptName && c.view.scriptName[0];
        std::snprintf(line, sizeof line, "%s%s (def %s) %.2f", scripted ? c.view.scriptName : c.name.c_str(),
                      scripted ? "(SCR)" : "", c.view.defName ? c.view.defName : "", double(c.volume));
        sndHost().debugText(column, row++, line);
    }
}

// Sends one request for each filled slot. A slot's sound id comes from its index, so a sound that
// keeps its slot keeps its id from frame to frame; script entries use their serial instead and do
// not depend on the slot.
void play(const std::vector<AmbientCandidate>& list, int spheres) {
    for (int i = 0; i < spheres && i < int(list.size()); ++i) {
        const AmbientCandidate& c = list[size_t(i)];
        // Blank candidates that pad the list up to the sphere count have no tracker.
        if (!c.tracker) continue;
        const SoundScriptEntry* e = c.entry;
        if (!e) {
            // For a scripted group the entries make the sound; its own sphere stays silent even
            // when it holds a slot.
            if (c.view.scriptName && c.view.scriptName[0]) continue;
            sndPlaySpatial(c.position, c.view.soundName, kSndIdAmbientSlot + i, kSndDimensionById, c.innerRadius,
                           c.outerRadius, c.volume * c.exclusion, c.volume, kSndFlagRestart, c.tracker, c.spread);
            continue;
        }
        if (!(e->flags & kSndScriptActive)) continue;
        // An entry volume of 0 means none was set, and the candidate's own volume stands in.
        const float base = e->volume != 0.0f ? e->volume : c.volume;
        float inner = c.innerRadius, outer = c.outerRadius;
        // An entry's own radius replaces the group's radii: radius 100 with the default ramp of 30
        // gives an inner radius of 70. A ramp longer than the radius gives 0.
        if (e->radius != 0.0f) {
            outer = e->radius;
            inner = std::max(0.0f, e->radius - e->ramp);
        }
        sndPlaySpatial(c.position, e->names[e->current].c_str(), kSndIdScriptEntry + e->serial, e->dimension, inner,
                       outer, base * c.exclusion, base, (e->flags & kSndScriptInterrupt) ? kSndFlagRestart : 0,
                       c.tracker, c.spread);
    }
}

}  // namespace

// Accepts relative names only. Null, empty, a leading slash or backslash, and a drive form such as
// "c:" are refused before the path elements are looked at.
bool sndScriptNameIsSafe(const char* name) {
    if (!name || !name[0]) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    if (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return false;
    // ".." as a whole path element, with either separator.
    const char* p = name;
    // Takes one element at a time, the last one included: "a/../b" and "a/.." are refused, while
    // "a..b" passes because the dots are not a whole element.
    while (*p) {
        const char* end = p;
        while (*end && *end != '/' && *end != '\\') ++end;
        if (end - p == 2 && p[0] == '.' && p[1] == '.') return false;
        p = *end ? end + 1 : end;
    }
    return true;
}

// Reads blocks that start with "sound" and a kind. Parsing stops at the first word that is not
// "sound" where a block should start, and the entries read so far are returned. Null text gives an
// empty list.
std::vector<SoundScriptEntry> sndParseScript(const char* text, std::string* errors) {
    std::vector<SoundScriptEntry> entries;
    if (!text) return entries;
    Tokens tokens = tokenize(text);
    Reporter report{errors};
    std::string word;
    while (tokens.next(&word) && strcasecmp(word.c_str(), "sound") == 0) {
        if (!tokens.next(&word)) break;
        int kind = 0;
        if (!strcasecmp(word.c_str(), "periodic")) kind = kSndScriptPeriodic;
        else if (!strcasecmp(word.c_str(), "window")) kind = kSndScriptWindow;
        if (!kind) {
            report.unknown(word);
            continue;
        }
        report.recognised();
        SoundScriptEntry e;
        if (parseEntry(tokens, kind, report, errors, &e)) entries.push_back(std::move(e));
    }
    return entries;
}

// Both ends of the window are exclusive, and equal start and stop are never due. A start after the
// stop spans midnight: 22 to 4 covers 23 and 2 but not 12. The entry is not const because the
// first check of a periodic one sets its next time.
bool sndScriptIsDue(SoundScriptEntry& e, float t) {
    bool inWindow = false;
    if (e.stop > e.start) inWindow = e.start < t && t < e.stop;
    else if (e.stop < e.start) inWindow = t > e.start || t < e.stop;
    if (!inWindow) return false;
    if (e.kind == kSndScriptWindow) return true;
    if (e.kind != kSndScriptPeriodic) return false;
    if (e.next == -1.0f) {
        // The first time falls at a random point within one period, so entries loaded together do
        // not all fire at once.
        e.next = draw(0.0f, 1.0f) * e.period + t;
        if (e.next >= 24.0f) e.next -= 24.0f;
    }
    const float since = t - e.next;
    // The upper bound tells a time that wrapped past midnight from one already passed: at 23.8
    // with next at 0.1 the difference is 23.7, so the entry waits.
    return since > 0.0f && since < kDueWindowHours;
}

// A ramp of 0 picks a default band: radius 40 gives half, 20, raised to 25, so the inner radius is
// 15; radius 200 gives 100, cut to 45, so 155. The result never drops below 0.
float sndAmbientInnerRadius(float radius, float ramp) {
    float inner;
    if (ramp == 0.0f) inner = radius - std::clamp(radius * kRampShare, kRampMin, kRampMax);
    else inner = radius - ramp;
    return std::max(inner, 0.0f);
}

// Runs twice a frame. The first pass sets volumes, names and radii; the second, after the merge,
// leaves the merged volumes alone by passing withVolumes as false.
void sndAmbientWeigh(std::vector<AmbientCandidate>& list, const float listener[3], bool withVolumes) {
    for (AmbientCandidate& c : list) {
        if (!c.tracker) continue;
        const SoundGroupView& d = c.view;
        const SoundScriptEntry* e = c.entry;
        const float inner = sndAmbientInnerRadius(d.radius, d.ramp);
        if (withVolumes) {
            c.volume = sndDistanceVolumeFrom(listener, c.position, inner, d.radius);
            const float m = e ? e->volume : float(d.volumeByte) / kVolumeSteps;
            // A multiplier of 0 counts as unset and leaves the plain distance volume; a volume
            // byte of 64 halves it.
            if (m != 0.0f) c.volume *= m;
        }
        if (e) c.name = e->names[e->current];
        else c.name = (d.scriptName && d.scriptName[0]) ? "" : (d.soundName ? d.soundName : "");
        // Taking the larger value keeps the radii a merge has widened, which the group's own view
        // would otherwise shrink again.
        c.innerRadius = std::max(inner, c.innerRadius);
        c.outerRadius = std::max(d.radius, c.outerRadius);
    }
}

// Silences what the listener cannot hear, then lets the nearest excluding sphere mute the sounds
// outside it. Needs the volumes and outer radii from sndAmbientWeigh.
void sndAmbientExclude(std::vector<AmbientCandidate>& list, const float listener[3]) {
    const AmbientCandidate* q = nullptr;
    float nearest = 0.0f;
    for (AmbientCandidate& c : list) {
        if (!sndHost().canHear(listener, c.position)) c.volume = 0.0f;
        c.exclusion = 1.0f;
        if (!c.view.exclude) continue;
        const float d = distance(listener, c.position);
        if (!q || d < nearest) {
            q = &c;
            nearest = d;
        }
    }
    if (q) {
        const float s = q->view.volumeByte ? float(q->view.volumeByte) / kVolumeSteps : 1.0f;
        // Dividing by the sphere's own level leaves just the distance part. With a byte of 64, s
        // is 0.5; at volume 0.25 the listener is halfway through the fade and the others keep 0.5,
        // and at volume 0.5 they keep nothing.
        const float f = 1.0f - q->volume / s;
        const float reach = q->outerRadius;
        float centre[3];
        std::memcpy(centre, q->position, sizeof centre);
        for (AmbientCandidate& c : list)
            if (distance(centre, c.position) > reach) c.exclusion = f;
    }
    // Applied last, so the excluding sphere's volume is still unscaled when f is worked out from
    // it.
    for (AmbientCandidate& c : list) c.volume *= c.exclusion;
}

// Joins candidates that share a name into one source at their volume-weighted midpoint. The first
// of a run supplies the tracker, view and entry of the result, and the list is left in name order.
void sndAmbientMerge(std::vector<AmbientCandidate>& list, const float listener[3]) {
    // Sorting without regard to case brings equal names together, so one forward scan finds each
    // run.
    std::stable_sort(list.begin(), list.end(), [](const AmbientCandidate& a, const AmbientCandidate& b) {
        return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    // Unnamed candidates and periodic entries are never joined to others.
    auto alone = [](const AmbientCandidate& c) {
        return c.name.empty() || (c.entry && c.entry->kind == kSndScriptPeriodic);
    };
    std::vector<AmbientCandidate> merged;
    for (size_t i = 0; i < list.size();) {
        size_t end = i + 1;
        if (!alone(list[i]))
            while (end < list.size() && !alone(list[end]) &&
                   strcasecmp(list[end].name.c_str(), list[end - 1].name.c_str()) == 0)
                ++end;
        AmbientCandidate run = list[i];
        if (end - i > 1) {
            // The weights are summed uncapped: a capped sum would pull the centre off the
            // emitters' weighted midpoint once they are loud together.
            double w = 0.0, sum[3] = {}, squares[3] = {};
            for (size_t k = i; k < end; ++k) {
                const AmbientCandidate& m = list[k];
                w += m.volume;
                for (int a = 0; a < 3; ++a) {
                    const double o = double(m.position[a]) - double(listener[a]);
                    sum[a] += m.volume * o;
                    squares[a] += m.volume * o * o;
                }
                run.innerRadius = std::max(run.innerRadius, m.innerRadius);
                run.outerRadius = std::max(run.outerRadius, m.outerRadius);
            }
            // With no volume at all the sums are zero too, so the factor only avoids a division by
            // zero: the mean comes out as 0 and the source sits on the listener. The frame step
            // drops silent candidates beforehand.
            const double factor = w > 0.0 ? 1.0 / w : double(kSndMergeNoVolumeFactor);
            double spread = 0.0;
            for (int a = 0; a < 3; ++a) {
                const double mean = sum[a] * factor;
                run.position[a] = float(double(listener[a]) + mean);
                // Spread is the weighted variance of the positions, in squared units. Offsets 10
                // and 20 on one axis with volumes 0.75 and 0.25 give a mean of 12.5 and a spread
                // of 175 - 156.25 = 18.75.
                spread += squares[a] * factor - mean * mean;
            }
            // Rounding can take the variance of coinciding emitters just below zero.
            run.spread = float(std::max(spread, 0.0));
            run.volume = float(std::min(w, 1.0));
        }
        merged.push_back(std::move(run));
        i = end;
    }
    list = std::move(merged);
}

// Loudest first. Ties keep the name order left by the merge: 0.5 and 0.5004 both fall in step 512,
// so small changes in volume do not make them trade places.
void sndAmbientSort(std::vector<AmbientCandidate>& list) {
    // Volumes within the same 1/1024 step count as equal and keep their order: a strict weak
    // order, which a comparator of truncated differences is not.
    std::stable_sort(list.begin(), list.end(), [](const AmbientCandidate& a, const AmbientCandidate& b) {
        return std::floor(a.volume * 1024.0f) > std::floor(b.volume * 1024.0f);
    });
}

// Puts each name kept last frame back in its old slot. If wind and river were kept and the list is
// now river, birds, wind with two spheres, the swaps give wind, river, birds: birds waits although
// it is louder than wind.
void sndAmbientKeepSlots(std::vector<AmbientCandidate>& list, int spheres, int loadCounter) {
    // Names remembered from another world load must not claim slots in this one.
    if (!g_ambient.haveSlots || g_ambient.slotsCounter != loadCounter) g_ambient.slots.clear();
    // Padding guarantees that there is an element for each slot, for the swaps and for the names
    // saved below.
    if (int(list.size()) < spheres) list.resize(size_t(spheres));
    for (int i = 0; i < spheres && i < int(g_ambient.slots.size()); ++i) {
        for (size_t j = 0; j < list.size(); ++j) {
            if (list[j].name != g_ambient.slots[size_t(i)]) continue;
            if (j != size_t(i)) std::swap(list[size_t(i)], list[j]);
            break;
        }
    }
    g_ambient.slots.clear();
    for (int i = 0; i < spheres; ++i) g_ambient.slots.push_back(list[size_t(i)].name);
    g_ambient.slotsCounter = loadCounter;
    g_ambient.haveSlots = true;
}

// The steps build on one another: weighing supplies the volumes, radii and names that exclusion
// and merging read, sorting must follow the merge because that leaves name order, and slots are
// settled last, just before play.
void sndAmbientUpdate(const float listener[3]) {
    const SoundHost& host = sndHost();
    const int counter = host.worldLoadCounter();
    // The exchange comes first so that the flag is always consumed, even when the load counter
    // alone would have shown the change.
    if (g_worldChanged.exchange(false) || (g_ambient.haveSlots && counter != g_ambient.slotsCounter)) {
        // A new world: its definitions are not the ones the scripts were read for.
        g_ambient.scripts.clear();
        g_ambient.changedScripts.clear();
        g_ambient.slots.clear();
    }
    for (std::string& path : sndTakeScriptReloads()) g_ambient.changedScripts.push_back(std::move(path));
    // The list lives for this call only, so its entry pointers are gone before the next update may
    // clear or reload the scripts.
    std::vector<AmbientCandidate> list;
    Collect c{listener, host.timeOfDay(), &list};
    host.worldRoots([](const void* tracker, void* context) { collect(tracker, *static_cast<Collect*>(context)); },
                    &c);
    sndAmbientWeigh(list, listener, true);
    sndAmbientExclude(list, listener);
    // The negated test also drops a volume that is not a number. Removing silent candidates here
    // keeps them from taking slots or pulling on a merged position.
    list.erase(std::remove_if(list.begin(), list.end(), [](const AmbientCandidate& a) { return !(a.volume > 0.0f); }),
               list.end());
    const bool debug = sndSettings().soundInfo > 1;
    if (debug) printList(list, 5, false);
    sndAmbientMerge(list, listener);
    sndAmbientWeigh(list, listener, false);
    sndAmbientSort(list);
    if (debug) printList(list, 60, true);
    const int spheres = std::clamp(sndSphereCount(), 0, kSndMaxSpheres);
    sndAmbientKeepSlots(list, spheres, counter);
    play(list, spheres);
}

// Only raises the flag, which is atomic; the maps are cleared later by the update itself, so they
// are not touched from the caller's thread.
void sndAmbientWorldChanged() { g_worldChanged.store(true); }

void sndAmbientResetForTests() {
    // The serial counter goes back to 0 as well, so the next entry parsed gets 1.
    g_ambient = Ambient{};
    g_worldChanged.store(false);
}
