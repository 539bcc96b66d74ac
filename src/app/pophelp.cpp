// Pop-up help: definitions and their numbers, activation and the queue of five, the server's
// reset, the per-frame checks and the two windows.
#include "app/pophelp.h"
#include "core/standin.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "app/cmdgame.h"
#include "app/services.h"
#include "core/earray.h"
#include "core/language/locale.h"
#include "core/language/msgformat.h"
#include "core/stashtable.h"
#include "core/tokenize.h"
#include "file/conprint.h"
#include "file/file.h"
#include "system/error.h"
#include "system/timing.h"
#include "textparser/parserload.h"
#include "textparser/scriptvars.h"
#include "textparser/structops.h"

namespace {
// Shared by the four rows below whose fields are char* in PopHelpDef.
constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
}  // namespace

// Each row ties a token to a field through offsetof, so the token type must match the field's C
// type: TOK_INT64 goes with the int64_t timeTriggered. The empty row ends the table.
const ParseTableRow ParsePopHelpDef[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"DisplayTitle", kString, offsetof(PopHelpDef, displayTitle), 0, nullptr, 0},
    {"DisplayText", kString, offsetof(PopHelpDef, displayText), 0, nullptr, 0},
    {"Tag", kString, offsetof(PopHelpDef, tag), 0, nullptr, 0},
    {"SoundName", kString, offsetof(PopHelpDef, soundName), 0, nullptr, 0},
    {"InYourFace", TOK_BOOLFLAG, offsetof(PopHelpDef, inYourFace), 0, nullptr, 0},
    {"TimeTriggered", TOK_INT64, offsetof(PopHelpDef, timeTriggered), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The list holds pointers to separately allocated PopHelpDef structs, which is why byNumber can
// point straight at them.
const ParseTableRow ParsePopHelpDefList[] = {
    {"PopHelp", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(PopHelpDefList, defs),
     sizeof(PopHelpDef), ParsePopHelpDef, 0},
    {},
};

namespace {

constexpr const char kDefSource[] = "defs/PopHelp.def";
constexpr const char kAttributeFile[] = "server/db/templates/pophelp.attribute";
constexpr const char kAttributeFileName[] = "pophelp.attribute";
constexpr const char kIconOn[] = "Pop_Help_Icon_On_Alert";
constexpr const char kIconOff[] = "Pop_Help_Icon_Off_Blue";
constexpr const char kIconGlow[] = "Pop_Help_Icon_On_Alert_Glow";
constexpr int kSlideFrames = 6;
// Frames popHelpCheck lets pass on a changed map before it triggers that map's help.
constexpr int kMapDelayFrames = 5;
constexpr int kTutorialMap = 41;
constexpr int kChatTypeInfo = 3;

PopHelpServices g_services;
std::string g_attributeFallbackFolder;

// The module's whole client state apart from the services and the fallback folder. The list owns
// the definitions and byNumber only borrows them, so the two must be cleared together.
struct Client {
    bool loaded = false;
    PopHelpDefList list{};
    StashTable names = nullptr;
    // Highest number known so far, from the attribute file or handed out here; the next unnamed
    // definition gets one more.
    int highest = 0;
    const PopHelpDef* byNumber[kPopHelpEntries] = {};
    PopHelpClient shown{0, -1, 0, 0};
    bool queueInitialised = false;
    const uint32_t* queueOwner = nullptr;  // the player data the count was taken from
    // In-your-face entries triggered while another text was current, oldest first. They hold no
    // queue slot until closeAndNext appends them.
    std::deque<int> pending;
    float lastHealth = 0;
    int lastEntity = -1;
    int lastMap = -1;
    int mapDelay = 0;
};
Client g_client;

// Clears the record before the hook fills it, so a failure leaves null pointers rather than stale
// ones. True guarantees that states and queue are both usable; callers index them without another
// check.
bool player(PopHelpPlayer* out) {
    *out = PopHelpPlayer{};
    return VTR_CALL_HOOK(g_services, player, out) && out->states && out->queue;
}

// Without an options service every option reads as off.
bool optionOn(int id) { return VTR_HOOK_INSTALLED(svcOptions(), get) && svcOptions().get(id) != 0; }

void play(const char* name) {
    if (name && name[0] && VTR_HOOK_INSTALLED(g_services, playSound)) g_services.playSound(name);
}

// Sends all five slots, empty ones as 0, so the receiver gets the whole queue and not a change to
// it.
void sendLatest(const PopHelpPlayer& p) {
    if (!VTR_HOOK_INSTALLED(g_services, sendLatest)) return;
    int queue[kPopHelpQueueSize];
    for (int i = 0; i < kPopHelpQueueSize; ++i) queue[i] = int(p.queue[i]);
    g_services.sendLatest(queue);
}

// The local record changes first, then the server is told. popHelpSetState ignores a bad number
// silently, so the range is tested again here to keep such a number from being sent.
void setAndSend(PopHelpPlayer* p, int number, int state) {
    popHelpSetState(number, state, p);
    if (number >= 0 && number < kPopHelpEntries && VTR_HOOK_INSTALLED(g_services, sendState)) g_services.sendState(number, state);
}

void showText() {
    VTR_CALL_HOOK(g_services, windowShow, "pophelptext");
}
void closeText() {
    VTR_CALL_HOOK(g_services, windowClose, "pophelptext");
}

// Does nothing on a full queue and does not report it, so callers that go on to mark the entry
// seen make room or check the count first.
void append(PopHelpPlayer* p, int number) {
    if (g_client.shown.queueCount >= kPopHelpQueueSize) return;
    p->queue[g_client.shown.queueCount++] = uint32_t(number);
}

// Removes a queue position: later slots move up and the last becomes empty; the icons slide.
void removeAt(PopHelpPlayer* p, int position) {
    // A reference, so the decrement below changes the shared count. With five slots 7, 9, 12, 15,
    // 0 and a count of 4, removing position 1 leaves 7, 12, 15, 0, 0 and a count of 3.
    int& count = g_client.shown.queueCount;
    if (position < 0 || position >= count) return;
    for (int i = position; i < kPopHelpQueueSize - 1; ++i) p->queue[i] = p->queue[i + 1];
    p->queue[kPopHelpQueueSize - 1] = 0;
    --count;
    // Starts the slide popHelpDrawIcons plays: icons from this position on are drawn lower at
    // first and settle into their new places.
    g_client.shown.slideCountdown = kSlideFrames;
    g_client.shown.slidePosition = position;
}

// The key a definition is numbered and looked up by: the tag, else the title's message key. Null
// when both are missing or empty, and the definition then gets no number.
const char* nameOf(const PopHelpDef* def) {
    if (def->tag && def->tag[0]) return def->tag;
    if (def->displayTitle && def->displayTitle[0]) return def->displayTitle;
    return nullptr;
}

// (number, name) pairs from the attribute file: every line of exactly two words.
void readAttributeFile() {
    char* bytes = static_cast<char*>(fileAlloc(kAttributeFile, nullptr));
    if (!bytes && !g_attributeFallbackFolder.empty()) {
        const std::string alt = g_attributeFallbackFolder + "/" + kAttributeFileName;
        bytes = static_cast<char*>(fileAlloc(alt.c_str(), nullptr));
    }
    if (!bytes) {
        conPrintf("ERROR: Can't open %s\n", kAttributeFile);
        return;
    }
    char* line = bytes;
    while (line) {
        // Room for three words, so that a line with one word too many is not mistaken for a pair.
        char* words[3] = {};
        char* rest = nullptr;
        const int count = tokenizeLine(line, words, 3, &rest);
        if (count == 2) {
            char* end = nullptr;
            const long number = std::strtol(words[0], &end, 10);
            // The whole first word must be a number that fits a non-negative int: "12" passes,
            // "12a" and "-3" are skipped.
            if (end != words[0] && *end == 0 && number >= 0 && number <= 0x7FFFFFFF) {
                stashAddInt(g_client.names, words[1], int(number), true);
                g_client.highest = std::max(g_client.highest, int(number));
            }
        }
        line = rest;
    }
    std::free(bytes);
}

// Gives each named definition its number. If the file's highest is 40, the first name it lacks
// gets 41 and the next 42, so these numbers depend on the order of the definitions. Two
// definitions with one name share a number, and the later one takes the slot.
void numberDefinitions() {
    for (int i = 0; i < eaSize(&g_client.list.defs); ++i) {
        const PopHelpDef* def = g_client.list.defs[i];
        const char* name = nameOf(def);
        if (!name) continue;
        int number = -1;
        if (!stashFindInt(g_client.names, name, &number)) {
            // Incremented before use, so a number made here starts at 1 and does not collide with
            // 0, which marks an empty queue slot.
            number = ++g_client.highest;
            stashAddInt(g_client.names, name, number, true);
        }
        // A number past the array keeps its name but can never show.
        if (number >= 0 && number < kPopHelpEntries) g_client.byNumber[number] = def;
    }
}

// Frees the definitions and the names, then nulls the borrowed pointers in byNumber, which would
// otherwise dangle. What is shown, queued or pending is left alone, so a reload keeps it.
void unload() {
    StructClearFields(ParsePopHelpDefList, &g_client.list);
    g_client.list = PopHelpDefList{};
    if (g_client.names) stashTableDestroy(g_client.names);
    g_client.names = nullptr;
    g_client.highest = 0;
    std::fill(std::begin(g_client.byNumber), std::end(g_client.byNumber), nullptr);
    g_client.loaded = false;
}

// "defs/PopHelp.def" caches as "PopHelp.bin".
std::string binNameOf(const char* source) {
    const char* slash = std::strrchr(source, '/');
    std::string name = slash ? slash + 1 : source;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name + ".bin";
}

void reloadCommand(Cmd*, CmdContext*) { popHelpReload(); }

// Close and next, after the close button.
void closeAndNext(PopHelpPlayer* p) {
    removeAt(p, g_client.shown.current);
    g_client.shown.current = -1;
    if (!g_client.pending.empty()) {
        const int next = g_client.pending.front();
        g_client.pending.pop_front();
        append(p, next);
        g_client.shown.current = g_client.shown.queueCount - 1;
        showText();
        setAndSend(p, next, kPopHelpSeen);
        return;
    }
    // Waiting is a stored state, so this scan also finds entries that were bumped or that met a
    // full queue, neither of which is in the pending list.
    for (int n = 0; n < kPopHelpEntries; ++n) {
        if (popHelpGetState(p, n) != kPopHelpWaiting) continue;
        if (g_client.shown.queueCount < kPopHelpQueueSize) {
            append(p, n);
            setAndSend(p, n, kPopHelpSeen);
        }
        break;
    }
}

const char* translated(const char* key) { return key ? localizedPrintf(key) : ""; }

}  // namespace

const PopHelpServices& popHelpServices() { return g_services; }
void popHelpSetServices(const PopHelpServices& table) { g_services = table; }

void popHelpSetAttributeFallbackFolder(const char* folder) { g_attributeFallbackFolder = folder ? folder : ""; }

void popHelpLoad() {
    // A second call costs nothing; popHelpReload has to drop the flag to get past this.
    if (g_client.loaded) return;
    unload();
    // The table copies its keys, because the names read from the attribute file lie in a buffer
    // that is freed after reading.
    g_client.names = stashTableCreateWithStringKeys(256, kStashCreateCopyKeys, __FILE__, __LINE__);
    const std::string bin = binNameOf(kDefSource);
    if (!ParserLoadFiles(nullptr, kDefSource, bin.c_str(), 0, ParsePopHelpDefList, &g_client.list, nullptr,
                         nullptr, nullptr)) {
        conPrintf("Couldn't load pop-help.\n");
    }
    readAttributeFile();
    numberDefinitions();
    // Set even when the definitions failed to load, so the load is not tried again until
    // popHelpReload.
    g_client.loaded = true;
}

void popHelpReload() {
    g_client.loaded = false;
    popHelpLoad();
}

bool popHelpLoaded() { return g_client.loaded; }

int popHelpFindIndex(const char* name) {
    int number = -1;
    if (!name || !g_client.names || !stashFindInt(g_client.names, name, &number)) return -1;
    return number;
}

const PopHelpDef* popHelpEntry(int number) {
    if (!g_client.loaded || number < 0 || number >= kPopHelpEntries) return nullptr;
    return g_client.byNumber[number];
}

// Eight entries share a word, four bits each. Entry 13 is in word 13 / 8 = 1 at shift 4 * (13 % 8)
// = 20, so its state is bits 20 to 23.
int popHelpGetState(const PopHelpPlayer* p, int number) {
    if (!p || !p->states || number < 0 || number >= kPopHelpEntries) return -1;
    return int((p->states[number / 8] >> (4 * (number % 8))) & 0xF);
}

void popHelpSetState(int number, int state, PopHelpPlayer* p) {
    if (!p || !p->states || number < 0 || number >= kPopHelpEntries) return;
    const int shift = 4 * (number % 8);
    uint32_t& word = p->states[number / 8];
    // Clears the entry's four bits before setting them, leaving the other seven entries of the
    // word as they were. The mask on state keeps a larger value from spilling into a neighbour.
    word = (word & ~(0xFu << shift)) | (uint32_t(state & 0xF) << shift);
}

// Moves an entry out of the never state, so each one activates once until its state is reset. The
// result is shown, seen as an icon, or waiting, depending on the queue, the current text and the
// options.
bool popHelpActivate(int number) {
    PopHelpPlayer p;
    if (!player(&p) || number < 0 || number >= kPopHelpEntries) return false;
    if (popHelpGetState(&p, number) != kPopHelpNever) return false;
    // With pop-up help switched off the call still answers true, but the state stays never, so the
    // entry can activate later if the option is turned off.
    if (optionOn(kOptionPopHelpDisable)) return true;
    // The entry is handed out const, but the activation time is kept in the definition itself,
    // where the icon's glow reads it.
    PopHelpDef* def = const_cast<PopHelpDef*>(popHelpEntry(number));
    if (!def) return false;
    def->timeTriggered = timerMsecsSince2000();

    PopHelpClient& s = g_client.shown;
    // This option makes an in-your-face entry behave like an ordinary one: it neither bumps
    // another entry nor opens its text.
    const bool forced = optionOn(kOptionForcedPopHelpDisable);
    // An in-your-face entry takes the last slot of a full queue. The count drops from 5 to 4, the
    // old entry goes back to waiting, and the code below then finds room.
    if (def->inYourFace && s.queueCount >= kPopHelpQueueSize && !forced) {
        const int last = s.queueCount - 1;
        const int bumped = int(p.queue[last]);
        // The bumped entry's text must not stay open over an empty slot.
        if (s.current == last) {
            s.current = -1;
            closeText();
        }
        p.queue[last] = 0;
        --s.queueCount;
        setAndSend(&p, bumped, kPopHelpWaiting);
    }
    // Reached only by an entry that may not bump another. The queue has not changed on this path,
    // so sendLatest is not needed.
    if (s.queueCount >= kPopHelpQueueSize) {
        setAndSend(&p, number, kPopHelpWaiting);
    } else {
        if (!def->inYourFace || forced) {
            append(&p, number);
            setAndSend(&p, number, kPopHelpSeen);
        } else if (s.current == -1) {
            append(&p, number);
            s.current = s.queueCount - 1;
            showText();
            setAndSend(&p, number, kPopHelpShown);
            play(def->soundName);
        } else {
            // Another text is current, so this one must not replace it. closeAndNext opens it when
            // the close button is used on the current text.
            g_client.pending.push_back(number);
            setAndSend(&p, number, kPopHelpWaiting);
        }
        sendLatest(p);
    }

    // The sound and chat line come for waiting entries too, so the player hears of help that has
    // no icon yet.
    play("clue1");
    if (VTR_HOOK_INSTALLED(svcChat(), systemMessage)) {
        char text[1024];
        msPrintf(localizedGetMainStore(), text, sizeof text, "PopHelpReceived", translated(def->displayTitle));
        svcChat().systemMessage(text, kChatTypeInfo);
    }
    return true;
}

// Activates by name. An unknown name is reported and answers false; names starting with CODEPH, in
// either case, are reported against the definitions' spreadsheet.
bool popHelpTrigger(const char* name) {
    if (!name) return false;
    const int number = popHelpFindIndex(name);
    if (number >= 0) return popHelpActivate(number);
    if (strncasecmp(name, "CODEPH", 6) == 0) {
        errorFilenamef("pophelp.xls", "POP HELP:  Missing pop help '%s' ", name);
    } else {
        errorFilenamef(nullptr, "POP HELP:  Bad pop help '%s'", name);
    }
    return false;
}

// Zero is both the never state and an empty slot, so clearing the words lets every entry trigger
// again. The count and current position must follow the emptied queue.
void receivePopHelpReset() {
    PopHelpPlayer p;
    if (player(&p)) {
        std::memset(p.states, 0, sizeof(uint32_t) * kPopHelpStateWords);
        std::memset(p.queue, 0, sizeof(uint32_t) * kPopHelpQueueSize);
    }
    g_client.shown.current = -1;
    g_client.shown.queueCount = 0;
}

void popHelpResetCurrent() {
    g_client.shown.current = -1;
}

// Runs once a frame, in order: take the queue count for a new player, watch for lost health, then
// handle a changed map. The map part returns early on most frames, so a new check belongs above
// it.
void popHelpCheck() {
    PopHelpPlayer p;
    const bool gameView = VTR_CALL_HOOK(svcUi(), gameViewActive);
    if (!g_client.loaded || !gameView || !player(&p) || !p.hasCharacter) {
        // Leaving the game view forgets the map, so coming back counts as entering one. Entries
        // already triggered are refused by popHelpActivate and do not repeat.
        g_client.lastMap = -1;
        g_client.mapDelay = 0;
        return;
    }
    // A new player record is a new login: its stored queue gives the count.
    if (!g_client.queueInitialised || g_client.queueOwner != p.queue) {
        // Counts up to the first empty slot: 12, 40, 0, 0, 0 gives 2. The queue must therefore
        // have no gaps, which removeAt keeps true by moving later slots up.
        int count = 0;
        while (count < kPopHelpQueueSize && p.queue[count]) ++count;
        g_client.shown.queueCount = count;
        g_client.shown.current = -1;
        g_client.queueInitialised = true;
        g_client.queueOwner = p.queue;
    }

    const int hp = popHelpFindIndex("CODEPH_HP");
    if (hp >= 0 && popHelpGetState(&p, hp) == kPopHelpNever) {
        // Health is compared only within one entity. The first frame, or a new entity, just
        // records a baseline; 100 followed by 95 triggers, while a rise moves the baseline up.
        if (p.entityId == g_client.lastEntity && p.health < g_client.lastHealth) {
            popHelpTrigger("CODEPH_HP");
        } else {
            g_client.lastHealth = p.health;
            g_client.lastEntity = p.entityId;
        }
    }

    const int map = VTR_CALL_HOOK(g_services, mapId);
    if (map == g_client.lastMap) return;
    // Frames 1 to 4 on a changed map return here and the fifth triggers. lastMap is set only after
    // that, so each change is handled once.
    if (++g_client.mapDelay < kMapDelayFrames) return;
    g_client.mapDelay = 0;
    if (p.roreduzaro) {
        popHelpTrigger("CODEPH_New_Roreduzaro");
        const int intro = popHelpFindIndex("CODEPH_POP_HELP");
        // Marks the general introduction dismissed, so that popHelpActivate refuses it on a later
        // map.
        if (intro >= 0) setAndSend(&p, intro, kPopHelpDismissed);
    } else if (map == kTutorialMap) {
        popHelpTrigger("CODEPH_NTUTORIAL1");
    } else {
        popHelpTrigger("CODEPH_POP_HELP");
    }
    g_client.lastMap = map;
}

void popHelpDrawIcons() {
    PopHelpPlayer p;
    PopHelpWindowDims w{};
    if (!VTR_HOOK_INSTALLED(g_services, windowOpen) || !g_services.windowOpen(kPopHelpWindowIcons)) return;
    if (!player(&p) || optionOn(kOptionPopHelpDisable)) return;
    if (!VTR_HOOK_INSTALLED(g_services, windowDims) || !g_services.windowDims(kPopHelpWindowIcons, &w)) return;
    PopHelpClient& s = g_client.shown;
    const float iconHeight = VTR_CALL_HOOK(g_services, spriteHeight, kIconOff);
    float slideOffset = 0;
    if (s.slideCountdown > 0) {
        // Starts a full icon height low and shrinks each frame. With a height of 60 at scale 1 the
        // six offsets are 60, 50, 40, 30, 20 and 0.
        slideOffset = float(s.slideCountdown) * iconHeight * w.scale / kSlideFrames;
        if (--s.slideCountdown <= 0) slideOffset = 0;
    }
    // Read once before the loop, so the icons are all handled against the same window state even
    // if a click opens or closes the text.
    const bool textOpen = g_services.windowOpen(kPopHelpWindowText);
    const int64_t now = timerMsecsSince2000();
    for (int i = 0; i < s.queueCount; ++i) {
        const int number = int(p.queue[i]);
        const PopHelpDef* def = popHelpEntry(number);
        const float x = w.x;
        float y = w.y + float(i) * (iconHeight + 10) * w.scale;
        if (i >= s.slidePosition) y += slideOffset;
        const float size = iconHeight * w.scale;
        // Only an unread entry gets the alert icon. A number without a definition still draws its
        // icon, but has no glow or title.
        const char* icon = popHelpGetState(&p, number) == kPopHelpSeen ? kIconOn : kIconOff;
        VTR_CALL_HOOK(g_services, drawSprite, icon, x, y, w.z, w.scale, 255);
        if (def) {
            const double age = double(now - def->timeTriggered) / 1000.0;
            if (age >= 0 && age < 2 && VTR_HOOK_INSTALLED(g_services, drawSprite)) {
                // The glow lasts two seconds: it shrinks from three times the size to normal in
                // the first and fades in the second. At age 0.5 it has scale 2 and alpha 255; at
                // 1.5, scale 1 and alpha 127.
                const int alpha = int(std::min(255.0, (2 - age) * 255));
                const float scale = float(std::max(1.0, 3 - 2 * age));
                g_services.drawSprite(kIconGlow, x, y, w.z + 1, w.scale * scale, alpha);
            }
        }
        if (def && VTR_CALL_HOOK(g_services, mouseOver, x, y, size, size) && VTR_HOOK_INSTALLED(g_services, drawTitle))
            g_services.drawTitle(translated(def->displayTitle), x, y, w.z + 2, w.scale, textOpen);
        if (!VTR_HOOK_INSTALLED(g_services, mouseClicked) || !g_services.mouseClicked(x, y, size, size)) continue;
        const char* sound = def ? def->soundName : nullptr;
        if (i == s.current) {
            if (textOpen) {
                closeText();
                play("next");
            } else {
                showText();
                play("help2");
                play(sound);
            }
            s.current = -1;
        } else {
            showText();
            play("help2");
            play(sound);
            s.current = i;
        }
        setAndSend(&p, number, kPopHelpShown);
    }
}

void popHelpDrawText() {
    PopHelpPlayer p;
    PopHelpWindowDims w{};
    PopHelpClient& s = g_client.shown;
    if (!VTR_HOOK_INSTALLED(g_services, windowOpen) || !g_services.windowOpen(kPopHelpWindowText)) return;
    if (optionOn(kOptionPopHelpDisable) || s.current < 0 || s.current >= kPopHelpQueueSize) return;
    if (!player(&p) || !VTR_HOOK_INSTALLED(g_services, windowDims) || !g_services.windowDims(kPopHelpWindowText, &w)) return;
    const int number = int(p.queue[s.current]);
    const PopHelpDef* def = popHelpEntry(number);

    char text[4096];
    if (def && def->displayText) {
        ScriptVarsTable vars{};
        if (p.heroName) {
            // The name goes in under two variable names, so a message may use either one.
            scriptVarsPush(&vars, "HeroName", p.heroName);
            scriptVarsPush(&vars, "Hero", p.heroName);
        }
        msPrintfEx(localizedGetMainStore(), text, sizeof text, def->displayText, &vars, 0);
        scriptVarsTableClear(&vars);
    } else {
        std::snprintf(text, sizeof text, "internal error");
    }
    VTR_CALL_HOOK(g_services, drawFrame, w.x, w.y, w.z, w.width, w.height, w.scale);
    if (VTR_HOOK_INSTALLED(g_services, drawText))
        g_services.drawText(text, w.x + 3 * w.scale, w.y + 6 * w.scale, w.z + 1, w.width - 6 * w.scale, w.scale);

    const float buttonY = w.y + w.height;
    if (VTR_CALL_HOOK(g_services, button, "ClosePopHelpButton", w.x + w.width * 2 / 3, buttonY, w.z + 1, w.scale)) {
        // The order matters: number was read before removeAt shifts the slots, closeText comes
        // before closeAndNext because that may open the window again for the next entry, and
        // sendLatest comes last so that it sends the final queue.
        setAndSend(&p, number, kPopHelpDismissed);
        closeText();
        closeAndNext(&p);
        play("next");
        sendLatest(p);
        VTR_CALL_HOOK(g_services, clickUsed);
        return;
    }
    if (VTR_CALL_HOOK(g_services, button, "HidePopHelpButton", w.x + w.width / 3, buttonY, w.z + 1, w.scale)) {
        // Hiding keeps the entry's slot and state, so its icon stays. With no text current, the
        // next in-your-face entry can open at once.
        closeText();
        s.current = -1;
        VTR_CALL_HOOK(g_services, clickUsed);
    }
}

const PopHelpClient* popHelpClient() { return &g_client.shown; }

void popHelpInstall() {
    // Copies the shell table, sets one member and stores it back, so members set by others
    // survive.
    ShellServices shell = svcShell();
    shell.popHelpCheck = &popHelpCheck;
    svcSetShell(shell);
    cmdGameSetHandler(547, &reloadCommand);
}

void popHelpResetForTests() {
    // Must come before the state is replaced, since the fresh Client would drop the pointers to
    // the loaded definitions and names without freeing them.
    unload();
    g_client.pending.clear();
    g_client = Client{};
    g_services = PopHelpServices{};
    g_attributeFallbackFolder.clear();
}
