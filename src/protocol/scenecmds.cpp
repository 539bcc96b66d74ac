// Floaters, attention texts, sounds, desaturation, visited-map fog, waypoints, cutscenes,
// facing and the client state.
#include "protocol/scenecmds.h"

#include "app/demo.h"
#include "app/framesteps.h"
#include "app/lights.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "core/nocase.h"
#include "core/tokenize.h"
#include "file/conprint.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/gamecmdutil.h"
#include "protocol/mapcmds.h"
#include "system/timing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Indexed by the state number, so the order matters: state 3 is "DEAD". Code that indexes it
// checks for 0 to 5 first, because the number comes from the server.
const char* const kClientStateNames[kClientStateCount] = {
    "SIMPLE", "CREATE_TEAM_CONTAINER", "CREATE_TEAM_CONTAINER_WAIT_MAPSVRR_RESPONSE",
    "DEAD",   "RESURRECT",             "AWAITING_GURNEY_XFER",
};

constexpr int kSpatialParameters[5] = {100, 100000, 1, 1, 5};
constexpr float kInterfaceVolume = 1.0f;
constexpr float kOtherEntitySize = 1.8f;
constexpr float kStatusSizeFactor = 2.0f;   // taunted or confused
constexpr float kStatusScaleFactor = 2.5f;
constexpr int kMusicDeferredFlag = 1;       // a sound definition's flag: played later
constexpr uint64_t kMapCellsMax = 1000 * 1000;  // the largest fog grid, 1000 cells a side

int g_state = 0;
int g_stateFlag = 0;
// False until the first state arrives. Until then g_statePacket means nothing and must not be
// compared with a packet id.
bool g_stateSet = false;
uint32_t g_statePacket = 0;
// Replaced as a whole by the next list message, which ends the life of any pointer that
// taskVisitLocation gave out.
std::vector<std::string> g_visitLocations;
// Held by pointer so that a VisitedMap* handed out stays valid while the vector grows. It dies
// when its record is erased, as receiveAllStaticMapCells does for a whole player.
std::vector<std::unique_ptr<VisitedMap>> g_visited;
// Its music string comes from malloc, so it must be released through freeMusic before the pointer
// or the whole struct is overwritten.
CutsceneState g_cutscene{};

void playInterface(const char* sound) {
    gameCall<&GameCmdServices::play>(sound, kSoundOwnerInterface, kInterfaceVolume);
}

// The factors start at 1, so a service that writes nothing leaves sizes and durations unscaled.
FloaterScales floaterScales() {
    FloaterScales scales{1, 1, 1};
    gameCall<&GameCmdServices::floaterScales>(&scales);
    return scales;
}

// Clearing the pointer makes a second call harmless, since free accepts null. The cutscene handler
// can call this twice for one message.
void freeMusic() {
    std::free(g_cutscene.music);
    g_cutscene.music = nullptr;
}

// Appends without looking for a record of the same player and map. With a duplicate,
// visitedMapFind would go on returning the earlier one, so the receive handlers search first. The
// new record's cells are all 0.
VisitedMap* addVisited(int player, int map, int flag) {
    auto record = std::make_unique<VisitedMap>();
    *record = VisitedMap{};
    record->playerDbId = player;
    record->mapId = map;
    record->flag = flag;
    g_visited.push_back(std::move(record));
    return g_visited.back().get();
}

// ---- Floaters

// Combat notices: the key's sound, and the notices about the player's state drawn larger.
void combatNotice(int entity, const char* text, float duration, uint32_t colour) {
    // The text doubles as the lookup key. A notice that is not listed here is still shown, just
    // without a sound.
    static const struct {
        const char* key;
        const char* sound;
    } kSounds[] = {{"FloatNotEnoughEndurance", "endurance6"},
                   {"FloatOutOfRange", "range1"},
                   {"FloatRecharging", "recharge"},
                   {"FloatNoEndurance", "Energy2"}};
    const FloaterScales scales = floaterScales();
    const bool own = gameCall<&GameCmdServices::isControlled>(entity);
    FloaterDesc f{};
    f.entity = entity;
    f.text = text;
    // A colour of 0 means none was sent, so the standard notice colour is used.
    f.colour = colour ? colour : kCombatNoticeColour;
    f.colours[0] = int(f.colour);
    // Notices over the controlled entity and over others differ in both size and scale: 1.0 with
    // ownScale against 1.8 with otherScale.
    f.size = own ? 1.0f : kOtherEntitySize;
    f.scale = own ? scales.ownScale : scales.otherScale;
    f.combat = true;
    for (const auto& row : kSounds)
        if (nocase::equal(text, row.key)) playInterface(row.sound);
    // These factors multiply what was chosen above. Over another entity the size becomes 1.8 * 2 =
    // 3.6 and the scale otherScale * 2.5.
    if (nocase::equal(text, "FloatTaunted") || nocase::equal(text, "FloatConfused")) {
        f.size *= kStatusSizeFactor;
        f.scale *= kStatusScaleFactor;
    }
    f.duration = duration * scales.otherScale;
    gameCall<&GameCmdServices::addFloater>(static_cast<const FloaterDesc*>(&f));
}

// The fields are read in wire order and to the end before anything is rejected. Returning earlier
// would leave the cursor inside this command, and the next one would be read from the wrong bit.
void receiveFloatingDamage(Packet* packet, int) {
    const int source = int(pktGetBitsPack(packet, 1));
    const int target = int(pktGetBitsPack(packet, 1));
    const int amount = int(pktGetBitsPack(packet, 1));
    // The string is on the wire only when the amount is 0. Reading it for any other amount would
    // shift the fields that follow.
    const std::string text = amount == 0 ? gcmdGetString(packet) : std::string();
    FloatNumber number{};
    number.hasPosition = pktGetBits(packet, 1) != 0;
    if (number.hasPosition)
        for (float& v : number.position) v = pktGetF32(packet);
    number.flag = int(pktGetBits(packet, 1));
    // The index range is tested first, so the existence query only sees a valid index. The source
    // gets no such check and is passed on as received.
    if (!gcmdEntityIndexValid(target) || !gameCall<&GameCmdServices::entityExists>(target)) return;
    if (amount == 0 && text.empty()) return;
    // Recorded only after the checks, so dropped numbers do not reach the demo. The line is filed
    // under the source, while the target is written as its first value.
    if (demoIsRecording()) {
        demoSetSubject(source);
        demoPrintf("floatdmg %d %d \"%s\"", target, amount, text.c_str());
    }
    number.source = source;
    number.target = target;
    number.amount = amount;
    // Points into the local string, so the receiver may use it only during the call below.
    number.text = text.c_str();
    gameCall<&GameCmdServices::floatNumber>(static_cast<const FloatNumber*>(&number));
}

// The wire order is entity, text, kind, duration, colour, which differs from floaterShow's
// parameter order. The entity index is checked there, after everything has been read.
void receiveFloatingInfo(Packet* packet, int) {
    const int entity = int(pktGetBitsPack(packet, 1));
    const std::string text = gcmdGetString(packet);
    const int kind = int(pktGetBitsPack(packet, 2));
    const float duration = pktGetF32(packet);
    const uint32_t colour = pktGetBitsPack(packet, 32);
    floaterShow(entity, text.c_str(), duration, colour, kind);
}

// ---- Sound, desaturation, facing

void receivePlaySound(Packet* packet, int) {
    const std::string name = gcmdGetString(packet);
    const int owner = int(pktGetBitsAuto(packet));
    const float volume = pktGetF32(packet);
    gameCall<&GameCmdServices::play>(name.c_str(), owner, volume);
}

void receiveFadeSound(Packet* packet, int) {
    const int owner = int(pktGetBitsAuto(packet));
    const float fade = pktGetF32(packet);
    // Both fields are already read at this point, so skipping the fade when sound is off does not
    // disturb the rest of the packet.
    if (!gameCall<&GameCmdServices::soundDisabled>()) gameCall<&GameCmdServices::fadeOwner>(owner, fade);
}

// After the delay the value moves to the target over the fade time (the frame loop runs it).
void receiveDesaturateInfo(Packet* packet, int) {
    const float delay = pktGetF32(packet);
    const float current = pktGetF32(packet);
    const float target = pktGetF32(packet);
    const float fade = pktGetF32(packet);
    desaturateSet(delay, current, target, fade);
}

void receiveFaceEntity(Packet* packet, int) {
    const int entity = int(pktGetBitsPack(packet, 3));
    // An index out of range is turned into 0 instead of being dropped, so the service is called
    // either way.
    gameCall<&GameCmdServices::faceEntity>(gcmdEntityIndexValid(entity) ? entity : 0);
}

void receiveFaceLocation(Packet* packet, int) {
    float position[3];
    for (float& v : position) v = pktGetF32(packet);
    gameCall<&GameCmdServices::faceLocation>(static_cast<const float*>(position));
}

void receiveSetClientState(Packet* packet, int) {
    const int state = int(pktGetBitsPack(packet, 1));
    const int flag = int(pktGetBitsPack(packet, 1));
    // Packets can be handled out of order. With a state from packet 12 in place, one from packet
    // 10 is ignored, while a second one from packet 12 still applies because only a smaller id is
    // refused. Both fields are read before this return, so the cursor is already past the command.
    if (g_stateSet && packet->id < g_statePacket) return;  // an older packet than the state's
    // Both numbers must be in the name table before it is indexed. A state outside 0 to 5 is still
    // stored and reported below; it only goes without the console line.
    const bool named = [](int a, int b) {
        return a >= 0 && a < kClientStateCount && b >= 0 && b < kClientStateCount;
    }(g_state, state);
    if (named) conPrintf("Switching from state %s to state %s.\n", kClientStateNames[g_state], kClientStateNames[state]);
    g_state = state;
    g_stateFlag = flag;
    g_stateSet = true;
    g_statePacket = packet->id;
    gameCall<&GameCmdServices::clientStateChanged>(state, flag);
}

void receiveTaskVisitLocations(Packet* packet, int) {
    const uint32_t count = pktGetBitsPack(packet, 1);
    g_visitLocations.clear();
    // The count comes from the packet, so the error test is what ends the loop when fewer strings
    // arrive than were announced.
    for (uint32_t i = 0; i < count && !packet->stream.errorFlags; ++i) g_visitLocations.push_back(gcmdGetString(packet));
}

// ---- Map fog and waypoints

void receiveVisitedMapCells(Packet* packet, int) {
    const int map = int(pktGetBitsPack(packet, 1));
    // Map 0 stands for the current static map: its fog follows as a bit count and 32-bit words,
    // goes straight to the display and is not kept in g_visited.
    if (map == 0) {
        const uint32_t bits = pktGetBitsPack(packet, 1);
        // Rounds up to whole words: 33 bits take (33 + 31) / 32 = 2. The sum is done in 64 bits so
        // that a count near the 32-bit limit cannot wrap to a small one.
        const uint64_t words = (uint64_t(bits) + 31) / 32;
        // No grid has more cells than this: words past it are read and dropped.
        const uint64_t kept = std::min<uint64_t>(words, (kMapCellsMax + 31) / 32);
        std::vector<uint32_t> fog;
        // Words beyond the kept limit are still read, so that the cursor reaches the end of the
        // command, but they take no memory. The limit works out at 31250 words, which is 1,000,000
        // cells.
        for (uint64_t i = 0; i < words && !packet->stream.errorFlags; ++i) {
            const uint32_t word = pktGetBits(packet, 32);
            if (i < kept) fog.push_back(word);
        }
        // Never more bits than words came.
        const uint64_t shown = std::min<uint64_t>(bits, uint64_t(fog.size()) * 32);
        // The count matches what was stored: if 100 bits were announced and only 2 words are held,
        // 64 is passed.
        gameCall<&GameCmdServices::staticMapFog>(static_cast<const uint32_t*>(fog.data()), int(shown));
        return;
    }
    const int flag = int(pktGetBits(packet, 1));
    const bool all = pktGetBits(packet, 1) != 0;
    const int player = gameCall<&GameCmdServices::playerDbId>();
    VisitedMap* record = visitedMapFind(player, map);
    if (!record) {
        // The received flag goes only into a new record; one that is already known keeps its own.
        record = addVisited(player, map, flag);
        gameCall<&GameCmdServices::visitedMapSave>(static_cast<const VisitedMap*>(record));
    }
    // The "all" bit reveals the whole map by setting each cell bit. Without it the stored cells
    // are applied unchanged, since this command carries no cells for a numbered map.
    if (all) std::fill(std::begin(record->bits), std::end(record->bits), 0xffffffffu);
    gameCall<&GameCmdServices::visitedMapApply>(static_cast<const VisitedMap*>(record));
    gameCall<&GameCmdServices::visitedMapSave>(static_cast<const VisitedMap*>(record));
}

void receiveAllStaticMapCells(Packet* packet, int) {
    const int player = int(pktGetBitsAuto(packet));
    const uint32_t count = pktGetBitsAuto(packet);
    // The message replaces the player's whole set, so the old records go first, even when the
    // count is 0. Other players' records stay. Pointers to the erased records are invalid from
    // here on.
    std::erase_if(g_visited, [player](const std::unique_ptr<VisitedMap>& m) { return m->playerDbId == player; });
    for (uint32_t i = 0; i < count && !packet->stream.errorFlags; ++i) {
        // Read into a local copy first, so that a packet that breaks off in the middle never
        // leaves a half-filled record in the store.
        VisitedMap received{};
        received.playerDbId = player;
        received.mapId = int(pktGetBitsAuto(packet));
        // A map id of 0 comes alone: no flag and no cells follow it.
        if (received.mapId == 0) continue;
        received.flag = int(pktGetBits(packet, 1));
        for (uint32_t& word : received.bits) word = pktGetBits(packet, 32);
        // A record cut short is dropped; the loop condition then ends the loop.
        if (packet->stream.errorFlags) continue;
        // Finds something only when the same map came earlier in this message; the later copy then
        // overwrites it instead of adding a duplicate.
        VisitedMap* record = visitedMapFind(player, received.mapId);
        if (!record) record = addVisited(player, received.mapId, received.flag);
        *record = received;
        gameCall<&GameCmdServices::visitedMapSave>(static_cast<const VisitedMap*>(record));
    }
}

void receiveResendWaypointRequest(Packet*, int) { gameCall<&GameCmdServices::waypointsResend>(); }

void receiveUpdateWaypoint(Packet* packet, int) {
    const int id = int(pktGetBitsPack(packet, 1));
    float position[3];
    for (float& v : position) v = pktGetF32(packet);
    gameCall<&GameCmdServices::waypointMove>(id, static_cast<const float*>(position));
}

// ---- Cutscenes

void readCamera(Packet* packet, Mat4 out, int positionValues, float* extra) {
    // The wire carries pitch, yaw and roll first and the position after them. The rotation is
    // built into the matrix's first three rows, and the position then fills row 3.
    Vec3 pyr;
    for (float& v : pyr) v = pktGetF32(packet);
    createMat3PYR(out, pyr);
    for (float& v : out[3]) v = pktGetF32(packet);
    // With positionValues of 3 the extra pointer is not touched, so that caller may pass null.
    // With 4, one more float is on the wire and must be read.
    if (positionValues > 3) *extra = pktGetF32(packet);
}

void playCutsceneSound(const std::string& name, int owner) {
    gameCall<&GameCmdServices::playSpatial>(name.c_str(), owner, kSpatialParameters);
}

// The message is an active bit, then optional camera, music and sound sections, each behind its
// own bit, then a focus value that is always present. The sections are read even when the active
// bit is 0, because they are on the wire regardless.
void receiveCutsceneUpdate(Packet* packet, int) {
    CutsceneState& c = g_cutscene;
    c.active = pktGetBits(packet, 1) != 0;
    // The end of a cutscene drops music that was still waiting to be played.
    if (!c.active) freeMusic();
    if (pktGetBits(packet, 1)) {
        readCamera(packet, c.camera, 3, nullptr);
        const uint32_t duration = pktGetBitsAuto(packet);
        // A duration above 0 means a camera move, and only then does a second camera follow on the
        // wire.
        if (duration) {
            // The move starts from the graphics frame's present camera, not from the one just
            // received.
            svcGraphics().cameraMatrix(c.start);
            c.startTime = timerSecondsSince2000();
            // Times are whole seconds: a move of 5 seconds begun at 1000 ends at 1005.
            c.endTime = c.startTime + duration;
            readCamera(packet, c.target, 4, &c.targetExtra);
        } else {
            // Zero in both times marks that there is no move, which also cancels one begun by an
            // earlier update.
            c.startTime = c.endTime = 0;
        }
    }
    if (pktGetBits(packet, 1)) {
        const std::string music = gcmdGetString(packet);
        // At most one piece waits at a time, so the old one is released before a new one can take
        // its place. "EndMusic" goes no further than this.
        freeMusic();
        if (!nocase::equal(music.c_str(), "EndMusic")) {
            if (gameCall<&GameCmdServices::soundFlags>(music.c_str()) & kMusicDeferredFlag) {
                // Allocated with malloc because freeMusic releases it with free; the extra byte
                // holds the terminator.
                c.music = static_cast<char*>(std::malloc(music.size() + 1));
                std::memcpy(c.music, music.c_str(), music.size() + 1);
            } else {
                playCutsceneSound(music, kSoundOwnerMusic);
            }
        }
    }
    if (pktGetBits(packet, 1)) playCutsceneSound(gcmdGetString(packet), kSoundOwnerInterface);
    const float focus = pktGetF32(packet);
    CutsceneFocus& f = c.focus;
    f.focus = f.focusValue = focus;
    // A focus of 0 ends a running effect by setting only the state back. The distances and weights
    // keep their last values, so readers must look at the state first.
    if (focus == 0) {
        if (f.state == 1 || f.state == 2) f.state = 0;
    } else {
        const bool useDefault = focus == kFocusDefault;
        f.state = 2;
        f.distance = focus;
        // The near and far limits follow from the distance: a focus of 10 gives 3 and 20. The
        // default marker is copied and not multiplied, since -0.3 or -2 would no longer be
        // recognised as the marker.
        f.nearDistance = useDefault ? kFocusDefault : focus * kFocusNearFactor;
        f.farDistance = useDefault ? kFocusDefault : focus * kFocusFarFactor;
        f.nearWeight = f.farWeight = 1;
        f.time = kFocusTime;
    }
    setGameState(kGameStatePlay);
}

}  // namespace

// Ties each server command to its reader. A reader must consume exactly the bits its command
// carries, because the commands share one packet cursor.
void sceneCmdsInstallHandlers() {
    commSetGameCmdHandler(SERVER_SEND_FLOATING_DAMAGE, &receiveFloatingDamage);
    commSetGameCmdHandler(SERVER_SEND_FLOATING_INFO, &receiveFloatingInfo);
    commSetGameCmdHandler(SERVER_SEND_PLAY_SOUND, &receivePlaySound);
    commSetGameCmdHandler(SERVER_SEND_FADE_SOUND, &receiveFadeSound);
    commSetGameCmdHandler(SERVER_SEND_DESATURATE_INFO, &receiveDesaturateInfo);
    commSetGameCmdHandler(SERVER_FACE_ENTITY, &receiveFaceEntity);
    commSetGameCmdHandler(SERVER_FACE_LOCATION, &receiveFaceLocation);
    commSetGameCmdHandler(SERVER_SET_CLIENT_STATE, &receiveSetClientState);
    commSetGameCmdHandler(SERVER_TASK_VISITLOCATION_UPDATE, &receiveTaskVisitLocations);
    commSetGameCmdHandler(SERVER_VISITED_MAP_CELLS, &receiveVisitedMapCells);
    commSetGameCmdHandler(SERVER_ALL_STATIC_MAP_CELLS, &receiveAllStaticMapCells);
    commSetGameCmdHandler(SERVER_RESEND_WAYPOINT_REQUEST, &receiveResendWaypointRequest);
    commSetGameCmdHandler(SERVER_UPDATE_WAYPOINT, &receiveUpdateWaypoint);
    commSetGameCmdHandler(SERVER_CUTSCENE_UPDATE, &receiveCutsceneUpdate);
}

void floaterShow(int entity, const char* text, float duration, uint32_t colour, int kind) {
    // Tested before anything else, so an invalid entity produces neither a demo line nor a sound.
    if (!gcmdEntityIndexValid(entity)) return;
    if (!text) text = "";
    // Written before the kind is examined, so a kind that shows nothing below is recorded as well.
    // Only the kind and text are kept, not the duration or colour.
    if (demoIsRecording()) {
        demoSetSubject(entity);
        demoPrintf("float %d \"%s\"", kind, text);
    }
    switch (kind) {
        case kFloaterKindPlain:
        case kFloaterKindPlainToo: {
            FloaterDesc f{};
            f.entity = entity;
            f.text = text;
            f.colours[0] = 255;
            f.colours[1] = -1;
            f.colours[2] = 255;
            // The plain kinds take the default size from the service and the duration as sent; the
            // sent colour is not used.
            f.size = floaterScales().defaultSize;
            f.scale = 1;
            f.duration = duration;
            gameCall<&GameCmdServices::addFloater>(static_cast<const FloaterDesc*>(&f));
            break;
        }
        case kFloaterKindCombat: combatNotice(entity, text, duration, colour); break;
        // The found and alert kinds are not tied to the entity: they get only the colour and text,
        // without the duration.
        case kFloaterKindFound: floaterShowFound(colour, text); break;
        case kFloaterKindAlert: gameCall<&GameCmdServices::priorityAlert>(text, colour); break;
        default: break;
    }
}

void floaterShowFound(uint32_t colour, const char* key) {
    enum Effect { kNone, kLeveled, kMissionDone, kBadge };
    // Colour 0: the sent colour. Hide option 0: never hidden.
    static const struct Row {
        const char* key;
        uint32_t colour;
        int style;
        const char* sound;
        int hideOption;
        Effect effect;
    } kRows[] = {
        {"FloatLeveled", 0xffff00ff, 1, nullptr, 0, kLeveled},
        {"FloatFoundClue", 0x00deffff, 18, "Clue1", 0, kNone},
        {"FloatFoundEnhancement", 0x00deffff, 3, "Enhance1", 0, kNone},
        {"FloatFoundBaseDetail", 0x00deffff, 3, "Enhance1", 0, kNone},
        {"FloatEnhancementsFull", 0, 3, nullptr, kOptionHideEnhancementsFull, kNone},
        {"FloatFoundRecipe", 0, 81, "Enhance1", 0, kNone},
        {"FloatRecipesFull", 0, 81, nullptr, kOptionHideRecipesFull, kNone},
        {"FloatFoundSalvage", 0, 53, "Enhance1", 0, kNone},
        {"FloatFoundInventSalvage", 0, 53, "Enhance1", 0, kNone},
        {"FloatSalvageFull", 0, 53, nullptr, kOptionHideSalvageFull, kNone},
        {"FloatInspirationsFull", 0, 12, nullptr, kOptionHideInspirationsFull, kNone},
        {"FloatMissionComplete", 0x22cc33ff, 17, nullptr, 0, kMissionDone},
        {"FloatTaskForceComplete", 0x22cc33ff, 17, nullptr, 0, kMissionDone},
        {"FloatMissionFailed", 0xcc0000ff, 17, "MissionFailed1", 0, kNone},
        {"FloatEarnedBadge", 0x00deffff, 36, "Clue1", 0, kBadge},
        {"TreatFloat", 0xffa500ff, 3, "Happy2", 0, kNone},
        {"TrickFloat", 0xff0000ff, 1, "Reject1", 0, kNone},
        {"ArenaFight", 0, 1, "MatchStart", 0, kNone},
        {"HaveWinner", 0, 1, "EndMatch", 0, kNone},
        {"FloatCreateEnhancement", 0, 3, "EnhanceComplete", 0, kNone},
        {"FloatArchitectTicket", 0, 7, nullptr, 0, kNone},
    };
    constexpr int kLeveledDisplayState = 2;
    constexpr int kConvertedStyle = 126;
    if (!key) key = "";
    // Only a missing colour is replaced here. A row with a colour of its own overrides it below,
    // whatever was sent.
    if (colour == 0) colour = kFoundTextColour;
    // Handled before the table so that neither the text nor the keyboard light pulse further down
    // is reached, although the key starts with "FloatFound".
    if (nocase::equal(key, "FloatFoundInspiration")) {
        playInterface("Inspiration1");  // a sound, no text
        return;
    }
    const Row* row = nullptr;
    for (const Row& r : kRows)
        if (nocase::equal(key, r.key)) row = &r;
    int style = 1;
    if (row) {
        // Must come before the sound and the effect, so that a hidden notice is fully silent. With
        // option 41 set, for example, "FloatInspirationsFull" ends here.
        if (row->hideOption && svcOptions().get(row->hideOption)) return;
        // A row colour of 0 keeps the one chosen above: "FloatFoundRecipe" shows in the sent
        // colour, "FloatFoundClue" always in 0x00deffff.
        if (row->colour) colour = row->colour;
        style = row->style;
        if (row->sound) playInterface(row->sound);
        switch (row->effect) {
            case kLeveled: gameCall<&GameCmdServices::levelUpDisplayAtLeast>(kLeveledDisplayState); break;
            case kMissionDone: {
                // Side 1 or 2 decides the sound first; the villain test is asked only for other
                // sides.
                const int side = gameCall<&GameCmdServices::playerSide>();
                playInterface(side == 1 || side == 2                           ? "P_MissionComplete1"
                              : gameCall<&GameCmdServices::playerIsVillain>() ? "V_MissionComplete1"
                                                                              : "MissionComplete1");
                gameCall<&GameCmdServices::missionDisplayRefresh>();
                break;
            }
            case kBadge: gameCall<&GameCmdServices::badgeDisplayRefresh>(); break;
            case kNone: break;
        }
    } else if (strstri(key, "EnhancementConverted")) {
        // Reached only when no row matched. The key needs to contain the phrase anywhere, so
        // longer keys built around it count too.
        style = kConvertedStyle;
        playInterface("Enhance1");
    }
    // A key unknown to the table still appears, in the sent or default colour with style 1.
    gameCall<&GameCmdServices::attentionText>(key, colour, style);
    // The keyboard lights pulse with the found and level-up texts.
    if (nocase::startsWith(key, "FloatFound") || nocase::equal(key, "FloatLeveled")) lightsPulse();
}

const CutsceneState* cutsceneState() { return &g_cutscene; }

// The flag pointer may be null when only the state is wanted. Before the first state message both
// values are 0.
int clientStateCurrent(int* flag) {
    if (flag) *flag = g_stateFlag;
    return g_state;
}

const char* clientStateName(int state) {
    return state >= 0 && state < kClientStateCount ? kClientStateNames[state] : "";
}

int taskVisitLocationCount() { return int(g_visitLocations.size()); }

// An index outside the list gives null. The pointer lasts until the next list message or a reset.
const char* taskVisitLocation(int index) {
    return index >= 0 && index < int(g_visitLocations.size()) ? g_visitLocations[size_t(index)].c_str() : nullptr;
}

// A linear search that returns the first match. The store keeps ownership, and the caller may
// change the record through the pointer.
VisitedMap* visitedMapFind(int playerDbId, int mapId) {
    for (const auto& m : g_visited)
        if (m->playerDbId == playerDbId && m->mapId == mapId) return m.get();
    return nullptr;
}

int visitedMapCount() { return int(g_visited.size()); }

VisitedMap* visitedMapAdd(const VisitedMap& record) {
    // The whole record is copied over the new one, because addVisited takes only the ids and the
    // flag and leaves the cells at 0.
    VisitedMap* added = addVisited(record.playerDbId, record.mapId, record.flag);
    *added = record;
    return added;
}

void sceneCmdsResetForTests() {
    g_state = g_stateFlag = 0;
    g_stateSet = false;
    g_statePacket = 0;
    g_visitLocations.clear();
    g_visited.clear();
    // Must run before the cutscene state is overwritten, or the only pointer to the waiting music
    // would be lost.
    freeMusic();
    g_cutscene = CutsceneState{};
}
