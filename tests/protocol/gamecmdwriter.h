// A test-only writer of the map server's game commands and of the group blocks of the player's
// update, field by field as the server writes them, independent of the client's readers; also
// of the client commands the tests expect the client to send.
#pragma once

#include "net/packet.h"
#include "net/pktfield.h"
#include "protocol/mapcmds.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace gcw {

// Describes wire data as lists of typed fields and sends them into a packet in list order. Small
// helpers make single fields, the command builders pair an id with the fields that follow it, and
// the block builders return bare fields with no id. Commands go through write, which sends the id
// and leaves the fields to put; a block's fields can be given to put directly. Nothing on the wire
// names a field or gives a command's length, so the order, kind and width in each builder are the
// layout itself. Counts, widths and optional parts are taken as the caller gives them, without
// checks.
struct Field {
    // Decides which of the members below put looks at. The helpers fill the struct by position, so
    // the order of its members must stay as it is.
    enum Kind { kBits, kPack, kAuto, kStr, kF32, kOptPack, kArray32, kZipped, kByteBlock } kind;
    // The exact number of bits for kBits, but only the width of the first group for kPack and
    // kOptPack. put does not read it for kArray32, which is fixed at 32 bits.
    int width = 0;
    // The number to send, except for kByteBlock, where it is the tag and the content is in text.
    uint32_t value = 0;
    float real = 0;
    // Also holds raw bytes for kZipped and kByteBlock. Those are sent by size and may contain zero
    // bytes, while kStr goes by its terminator and ends at the first one.
    std::string text;
};
using Fields = std::vector<Field>;

inline Field bits(int n, uint32_t v) { return Field{Field::kBits, n, v, 0, {}}; }
// A value below the first group's maximum takes just n bits: 300 with n = 16 is 16 bits. 34 with n
// = 1 needs four groups, 15 bits in all.
inline Field pack(int n, uint32_t v) { return Field{Field::kPack, n, v, 0, {}}; }
// No width is given because the sent form carries its own size selector: 3 costs 2 + 2 bits, 7
// costs 2 + 10.
inline Field au(uint32_t v) { return Field{Field::kAuto, 0, v, 0, {}}; }
// The text is copied into the field, so a temporary may be passed.
inline Field str(const std::string& s) { return Field{Field::kStr, 0, 0, 0, s}; }
inline Field f32(float x) { return Field{Field::kF32, 0, 0, x, {}}; }
// A presence bit and, when the value is not 0, the packed value.
inline Field optPack(int n, uint32_t v) { return Field{Field::kOptPack, n, v, 0, {}}; }
// A bit array of 32 bits: from the next byte boundary, the word's bytes low first.
inline Field array32(uint32_t v) { return Field{Field::kArray32, 32, v, 0, {}}; }
// A byte block of the zlib stream of the text, tagged with its size.
inline Field zipped(const std::string& text) { return Field{Field::kZipped, 0, 0, 0, text}; }
// A byte block of the bytes as they are, with the tag given.
inline Field byteBlock(const std::string& bytes, uint32_t tag) { return Field{Field::kByteBlock, 0, tag, 0, bytes}; }

// Sends the fields in order with nothing between them. A kind added to the enum needs its own case
// here, or its fields would be left out without any error.
inline void put(Packet* p, const Fields& fields) {
    for (const Field& f : fields) {
        switch (f.kind) {
            case Field::kBits: pktSendBits(p, f.width, f.value); break;
            case Field::kPack: pktSendBitsPack(p, f.width, f.value); break;
            case Field::kAuto: pktSendBitsAuto(p, f.value); break;
            case Field::kStr: pktSendString(p, f.text.c_str()); break;
            case Field::kF32: pktSendF32(p, f.real); break;
            case Field::kOptPack:
                pktSendBits(p, 1, f.value ? 1 : 0);
                // The value goes out whole, not reduced by one for the presence bit. Zero stops
                // after that bit, so it costs one bit whatever the width.
                if (f.value) pktSendBitsPack(p, f.width, f.value);
                break;
            case Field::kZipped: pktSendZipped(p, f.text.data(), int(f.text.size())); break;
            case Field::kByteBlock: pktSendByteBlock(p, f.text.data(), int(f.text.size()), int(f.value)); break;
            case Field::kArray32: {
                // Shifts rather than a memory copy fix the byte order whatever the host's own is:
                // 0x01020304 is sent as 04 03 02 01.
                const uint8_t bytes[4] = {uint8_t(f.value), uint8_t(f.value >> 8), uint8_t(f.value >> 16),
                                          uint8_t(f.value >> 24)};
                pktSendBitsArray(p, 32, bytes);
                break;
            }
        }
    }
}

// Builds a new list from copies of the parts, so a caller may pass the list it then assigns to, as
// in f = join({f, more}).
inline Fields join(std::initializer_list<Fields> parts) {
    Fields out;
    for (const Fields& f : parts) out.insert(out.end(), f.begin(), f.end());
    return out;
}

// A game command (or a client command): its id as pack(1), then its fields.
struct Command {
    int id;
    Fields fields;
};

// An empty list still writes the closing 0. With endWithZero false the packet stays open, and more
// can be written behind the last command.
inline void write(Packet* p, const std::vector<Command>& commands, bool endWithZero = true) {
    for (const Command& c : commands) {
        pktSendBitsPack(p, 1, uint32_t(c.id));
        put(p, c.fields);
    }
    // Stands where a reader expects the next id and takes a single bit, so 0 cannot serve as a
    // command's id.
    if (endWithZero) pktSendBitsPack(p, 1, 0);
}

// ---- Server text, dialogs and prompts

inline Command chatMsg(uint32_t source, uint32_t type, float value, const std::string& text, float a, float b) {
    // 812 fits the ten-bit first group of the source; 1023, being all ones, would already pass on
    // to a second group.
    return {SERVER_SEND_CHAT_MSG, {pack(10, source), pack(3, type), f32(value), str(text), f32(a), f32(b)}};
}
inline Command consoleOutput(const std::string& t) { return {SERVER_SEND_CONSOLE_OUTPUT, {str(t)}}; }
inline Command conPrintfCmd(const std::string& t) { return {SERVER_CON_PRINTF, {str(t)}}; }
inline Command plaque(const std::string& t) { return {SERVER_PLAQUE_DIALOG, {str(t)}}; }
inline Command dialog(const std::string& t) { return {SERVER_RECEIVE_DIALOG, {str(t)}}; }
inline Command sendDialog(const std::string& t) { return {SERVER_SEND_DIALOG, {str(t)}}; }
inline Command dialogWidth(const std::string& t, float w) { return {SERVER_RECEIVE_DIALOG_WIDTH, {str(t), f32(w)}}; }
// Up to 14 seconds take four bits; 15 fills the group and brings in the next one.
inline Command dialogNag(const std::string& t, uint32_t s) { return {SERVER_RECEIVE_DIALOG_NAG, {str(t), pack(4, s)}}; }
inline Command dialogIgnorable(const std::string& t, uint32_t index) {
    return {SERVER_RECEIVE_DIALOG_IGNORABLE, {str(t), pack(16, index)}};
}
inline Command dialogPowreq(const std::string& t, uint32_t id, uint32_t seconds) {
    return {SERVER_RECEIVE_DIALOG_POWREQ, {str(t), pack(16, id), pack(10, seconds)}};
}
inline Command teamLevel(uint32_t level, uint32_t other) {
    return {SERVER_RECEIVE_DIALOG_TEAMLEVEL, {au(level), au(other)}};
}
inline Command moralChoice(const std::string& l, const std::string& r, const std::string& i1, const std::string& i2,
                           uint32_t confirm) {
    // All four strings are always written, so an empty one still costs its zero byte and the
    // confirm value keeps its place.
    return {SERVER_SEND_MORAL_CHOICE, {str(l), str(r), str(i1), str(i2), au(confirm)}};
}
inline Command renameBuild() { return {SERVER_RENAME_BUILD, {}}; }
inline Command confirmSgPromote(const std::string& n) { return {SERVER_CONFIRM_SG_PROMOTE, {str(n)}}; }
inline Command popHelpTag(const std::string& t) { return {SERVER_SEND_POP_HELP_TAG, {str(t)}}; }
inline Command popHelpByTag(const std::string& t) { return {SERVER_POPHELP_EVENT_HAPPENED_BY_TAG, {str(t)}}; }
// Plain 32 bits, unlike the article id below, which takes the auto form; the two are not
// interchangeable even for equal numbers.
inline Command popHelpN(uint32_t n) { return {SERVER_SEND_POP_HELP_N, {bits(32, n)}}; }
inline Command supportKb(uint32_t id) { return {SERVER_SUPPORT_KB, {au(id)}}; }

// ---- Offers, invitations and kick prompts

inline Command teamOffer(uint32_t id, const std::string& name, uint32_t kind) {
    // The kind has two bits, so it can be 0 to 3.
    return {SERVER_TEAM_OFFER, {bits(32, id), str(name), bits(2, kind)}};
}
inline Command leagueOffer(uint32_t id, const std::string& name, uint32_t kind) {
    return {SERVER_LEAGUE_OFFER, {bits(32, id), str(name), bits(2, kind)}};
}
inline Command supergroupOffer(uint32_t id, const std::string& name) {
    return {SERVER_SUPERGROUP_OFFER, {bits(32, id), str(name)}};
}
inline Command allianceOffer(uint32_t first, uint32_t id, const std::string& name, const std::string& sg) {
    // Two 32-bit numbers come before the name here, so the id that leads the other offers is the
    // second field.
    return {SERVER_ALLIANCE_OFFER, {bits(32, first), bits(32, id), str(name), str(sg)}};
}
inline Command tradeOffer(uint32_t id, const std::string& name) {
    return {SERVER_TRADE_OFFER, {bits(32, id), str(name)}};
}
inline Command arenaOffer(uint32_t id, const std::string& name, uint32_t event, uint32_t unique) {
    return {SERVER_ARENA_OFFER, {bits(32, id), str(name), bits(32, event), bits(32, unique)}};
}
inline Command pactInvite(uint32_t inviter, const std::string& name) {
    // The inviter takes the auto form, where the offers above use 32 fixed bits.
    return {SERVER_LEVELINGPACT_INVITE, {au(inviter), str(name)}};
}
inline Command taskforceKick(const std::string& name, uint32_t id, uint32_t trial) {
    // The name comes before the id, the reverse of the offers.
    return {SERVER_TASKFORCE_KICK, {str(name), bits(32, id), bits(1, trial)}};
}
inline Command taskforceQuit() { return {SERVER_TASKFORCE_QUIT, {}}; }
inline Command leagueTeamKick(const std::string& name, uint32_t id, uint32_t kind) {
    return {SERVER_LEAGUE_TEAM_KICK, {str(name), bits(32, id), bits(1, kind)}};
}
inline Command leagueErQuit() { return {SERVER_LEAGUE_ER_QUIT, {}}; }
inline Command arenaError(uint32_t code, uint32_t event, uint32_t unique, const std::string& key) {
    return {SERVER_ARENA_ERROR, {pack(1, code), pack(1, event), pack(1, unique), str(key)}};
}

// ---- Combat messages

inline Command combat(uint32_t chatType, uint32_t form, uint32_t victim, uint32_t power, uint32_t mod,
                      const std::string& other, float value, float roll, const std::string* pet = nullptr) {
    // The last bit says whether a pet's name follows. A null pointer sends 0 and nothing more; a
    // pointer to an empty string sends 1 and a zero byte, which is a different shape.
    Fields f = {au(chatType), au(form),    bits(1, victim), au(power), au(mod),
                str(other),   f32(value), f32(roll),       bits(1, pet ? 1 : 0)};
    if (pet) f.push_back(str(*pet));
    return {SERVER_COMBAT_MESSAGE, f};
}

// ---- Supergroup commands

inline Command registerSupergroup(const std::string& t) { return {SERVER_REGISTER_SUPERGROUP, {str(t)}}; }
// A refusal carries nothing more; an acceptance is followed by a costume (the costume's own
// writer, here a stand-in of one packed field).
inline Command sgCreateReply(bool accepted, uint32_t costume = 0) {
    Fields f = {bits(1, accepted ? 1 : 0)};
    // On a refusal the costume argument is ignored and the command is the single 0 bit behind its
    // id.
    if (accepted) f.push_back(pack(1, costume));
    return {SERVER_SGROUP_CREATE_REPLY, f};
}
inline Command supergroupCostume(uint32_t costume) { return {SERVER_SUPERGROUP_COSTUME, {pack(1, costume)}}; }
inline Command updatePrestige(uint32_t spent) { return {SERVER_UPDATE_PRESTIGE, {bits(32, spent)}}; }
inline Command sgPermissions(uint32_t yes) { return {SERVER_SG_PERMISSIONS, {bits(1, yes)}}; }

// ---- Script widgets and karma

inline Command scriptUiAdd(uint32_t id, uint32_t type, uint32_t hidden, const std::vector<std::string>& params) {
    // The bit after the id tells adding from removing, as both share one command id. The count
    // comes from the list, so no parameters means a count of 0 and no strings.
    Fields f = {pack(1, id), bits(1, 1), pack(1, type), bits(1, hidden), pack(1, uint32_t(params.size()))};
    for (const std::string& s : params) f.push_back(str(s));
    return {SERVER_SCRIPT_UI, f};
}
inline Command scriptUiRemove(uint32_t id) { return {SERVER_SCRIPT_UI, {pack(1, id), bits(1, 0)}}; }
struct WidgetUpdate {
    uint32_t id;
    uint32_t hidden;
    // Pairs of a parameter's index and its new text. Only the listed ones are sent, so each has to
    // carry its index.
    std::vector<std::pair<uint32_t, std::string>> params;
};
// Uses a 1 bit before each item and a 0 bit after the last in place of counts, for the widgets and
// again for the parameters inside each.
inline Command scriptUiUpdate(const std::vector<WidgetUpdate>& widgets) {
    Fields f;
    for (const WidgetUpdate& w : widgets) {
        f.push_back(bits(1, 1));
        f.push_back(pack(1, w.id));
        f.push_back(bits(1, w.hidden));
        for (const auto& p : w.params) {
            f.push_back(bits(1, 1));
            f.push_back(pack(1, p.first));
            f.push_back(str(p.second));
        }
        // Ends this widget's parameters and is needed even when it has none; without it the next
        // widget's leading 1 would look like another parameter.
        f.push_back(bits(1, 0));
    }
    // Ends the widgets. An empty update consists of this bit alone.
    f.push_back(bits(1, 0));
    return {SERVER_SCRIPT_UI_UPDATE, f};
}
inline Command karma(const std::vector<uint32_t>* values) {
    // Null and an empty list differ on the wire: null is a lone 0 bit, an empty list is a 1 bit
    // followed by a count of 0.
    if (!values) return {SERVER_SEND_KARMA_STATS, {bits(1, 0)}};
    Fields f = {bits(1, 1), au(uint32_t(values->size()))};
    for (uint32_t v : *values) f.push_back(au(v));
    return {SERVER_SEND_KARMA_STATS, f};
}

// ---- Contacts, prompts, levels and travel

struct Response {
    uint32_t link;
    uint32_t value;
    // Both strings are sent for each response, an empty one as its zero byte.
    std::string caption, second;
};
inline Command contactOpen(uint32_t kind, const std::string& text, const std::vector<Response>& responses) {
    Fields f = {pack(1, kind), str(text), pack(1, uint32_t(responses.size()))};
    for (const Response& r : responses) {
        f.push_back(pack(1, r.link));
        // The value is in the auto form although the link before it is packed, so the two calls
        // cannot be swapped.
        f.push_back(au(r.value));
        f.push_back(str(r.caption));
        f.push_back(str(r.second));
    }
    return {SERVER_CONTACT_DIALOG_OPEN, f};
}
inline Command contactClose() { return {SERVER_CONTACT_DIALOG_CLOSE, {}}; }
// The number is written whatever its value, since the layout has no bit to mark it as absent.
inline Command contactOk(const std::string& t, uint32_t unused) { return {SERVER_CONTACT_DIALOG_OK, {str(t), pack(1, unused)}}; }
inline Command contactYesNo(const std::string& t, uint32_t unused) {
    return {SERVER_CONTACT_DIALOG_YESNO, {str(t), pack(1, unused)}};
}
inline Command missionEntry(const std::string& t) { return {SERVER_MISSION_ENTRY, {str(t)}}; }
inline Command missionExit(const std::string& t) { return {SERVER_MISSION_EXIT, {str(t)}}; }
inline Command brokerContact(const std::string& t) { return {SERVER_BROKER_CONTACT, {str(t)}}; }
inline Command teamCompletePrompt() { return {SERVER_TEAMCOMPLETE_PROMPT, {}}; }
inline Command deadNoGurney() { return {SERVER_DEAD_NOGURNEY, {}}; }
inline Command levelUp(uint32_t flag, uint32_t level) { return {SERVER_LEVEL_UP, {bits(1, flag), pack(4, level)}}; }
inline Command levelUpRespec(uint32_t unused, uint32_t level) {
    return {SERVER_LEVEL_UP_RESPEC, {bits(1, unused), pack(4, level)}};
}
inline Command newTitle(uint32_t a, uint32_t b) { return {SERVER_NEW_TITLE, {bits(1, a), bits(1, b)}}; }
// Fixed widths without any escape to a longer form: the build has room for 0 to 15 and the level
// for 0 to 63.
inline Command selectBuild(uint32_t build, uint32_t level) { return {SERVER_SELECT_BUILD, {bits(4, build), bits(6, level)}}; }
inline Command visitorData(const std::string& name, uint32_t a, uint32_t b, uint32_t cookie, uint32_t c, uint32_t d) {
    // The cookie is the third of the five numbers, after b and before c, in the order of the
    // parameters.
    return {SERVER_VISITOR_SHARD_XFER_DATA, {str(name), au(a), au(b), au(cookie), au(c), au(d)}};
}
inline Command visitorJump() { return {SERVER_VISITOR_SHARD_XFER_JUMP, {}}; }
// The array parameter is really a pointer, so the compiler does not check its length; the caller
// must supply four strings.
inline Command contactFinder(uint32_t npc, const std::string t[4], uint32_t a, uint32_t b, uint32_t c) {
    return {SERVER_SHOW_CONTACT_FINDER_WINDOW, {au(npc), str(t[0]), str(t[1]), str(t[2]), str(t[3]), au(a), au(b), au(c)}};
}
inline Command bugReport(const std::string& t) { return {SERVER_BUG_REPORT, {str(t)}}; }

// ---- Floaters, sound, map, cutscenes and state

inline Command floatingDamage(uint32_t source, uint32_t target, uint32_t amount, const std::string& text,
                              const float* position, uint32_t flag) {
    Fields f = {pack(1, source), pack(1, target), pack(1, amount)};
    // The text is sent only for an amount of 0. With 30 and a text, the text is dropped and the
    // position bit follows the amount at once.
    if (amount == 0) f.push_back(str(text));
    // Null sends a 0 bit; otherwise three floats are read through the pointer, so it must point to
    // at least three.
    f.push_back(bits(1, position ? 1 : 0));
    if (position)
        for (int i = 0; i < 3; ++i) f.push_back(f32(position[i]));
    f.push_back(bits(1, flag));
    return {SERVER_SEND_FLOATING_DAMAGE, f};
}
inline Command floatingInfo(uint32_t entity, const std::string& text, uint32_t kind, float duration, uint32_t colour) {
    return {SERVER_SEND_FLOATING_INFO, {pack(1, entity), str(text), pack(2, kind), f32(duration), pack(32, colour)}};
}
inline Command playSound(const std::string& name, uint32_t owner, float volume) {
    return {SERVER_SEND_PLAY_SOUND, {str(name), au(owner), f32(volume)}};
}
inline Command fadeSound(uint32_t owner, float fade) { return {SERVER_SEND_FADE_SOUND, {au(owner), f32(fade)}}; }
inline Command desaturate(float delay, float current, float target, float fade) {
    return {SERVER_SEND_DESATURATE_INFO, {f32(delay), f32(current), f32(target), f32(fade)}};
}
inline Command faceEntity(uint32_t e) { return {SERVER_FACE_ENTITY, {pack(3, e)}}; }
inline Command faceLocation(float x, float y, float z) { return {SERVER_FACE_LOCATION, {f32(x), f32(y), f32(z)}}; }
// The flag is packed, not a single bit: 1 fills the first group and goes out as 1 00, three bits.
inline Command clientState(uint32_t state, uint32_t flag) { return {SERVER_SET_CLIENT_STATE, {pack(1, state), pack(1, flag)}}; }
inline Command visitLocations(const std::vector<std::string>& names) {
    Fields f = {pack(1, uint32_t(names.size()))};
    for (const std::string& n : names) f.push_back(str(n));
    return {SERVER_TASK_VISITLOCATION_UPDATE, f};
}
inline Command staticFog(uint32_t nbits, const std::vector<uint32_t>& words) {
    // The leading 0 takes the place of a map id and marks this shape of the command. The words
    // must match nbits: 40 bits need two words, the second holding the last eight.
    Fields f = {pack(1, 0), pack(1, nbits)};
    for (uint32_t w : words) f.push_back(bits(32, w));
    return {SERVER_VISITED_MAP_CELLS, f};
}
// Shares its command id with the static fog above, so the map must not be 0 here.
inline Command visitedCells(uint32_t map, uint32_t flag, uint32_t all) {
    return {SERVER_VISITED_MAP_CELLS, {pack(1, map), bits(1, flag), bits(1, all)}};
}
struct MapCells {
    uint32_t map;
    uint32_t flag;
    uint32_t fill;  // every word of the bitmap
};
inline Command allStaticCells(uint32_t player, const std::vector<MapCells>& maps) {
    // The count covers each entry, including those with id 0 that send nothing but their id.
    Fields f = {au(player), au(uint32_t(maps.size()))};
    for (const MapCells& m : maps) {
        f.push_back(au(m.map));
        if (m.map == 0) continue;  // a map of id 0 comes alone
        f.push_back(bits(1, m.flag));
        // The bitmap has a fixed size of 256 words, 8192 bits, so no length is sent with it.
        for (int i = 0; i < 256; ++i) f.push_back(bits(32, m.fill));
    }
    return {SERVER_ALL_STATIC_MAP_CELLS, f};
}
inline Command resendWaypoints() { return {SERVER_RESEND_WAYPOINT_REQUEST, {}}; }
inline Command updateWaypoint(uint32_t id, float x, float y, float z) {
    return {SERVER_UPDATE_WAYPOINT, {pack(1, id), f32(x), f32(y), f32(z)}};
}
struct Cutscene {
    bool active = true;
    bool camera = false;
    float pyr[3] = {}, pos[3] = {};
    // 0 means that no target is sent, and the target arrays below are then ignored.
    uint32_t duration = 0;
    // The target position has four floats, one more than the starting position, and all four are
    // sent.
    float targetPyr[3] = {}, targetPos[4] = {};
    // Null leaves the string out, while an empty string is announced and sent. The struct keeps
    // only the pointer, so the text must live until the command has been built.
    const char* music = nullptr;
    const char* sound = nullptr;
    float focus = 0;
};
// The active bit does not cut anything short: an inactive cutscene still sends its camera, music
// and sound bits and the focus.
inline Command cutscene(const Cutscene& c) {
    Fields f = {bits(1, c.active ? 1 : 0), bits(1, c.camera ? 1 : 0)};
    if (c.camera) {
        for (float v : c.pyr) f.push_back(f32(v));
        for (float v : c.pos) f.push_back(f32(v));
        f.push_back(au(c.duration));
        if (c.duration) {
            for (float v : c.targetPyr) f.push_back(f32(v));
            for (float v : c.targetPos) f.push_back(f32(v));
        }
    }
    f.push_back(bits(1, c.music ? 1 : 0));
    if (c.music) f.push_back(str(c.music));
    f.push_back(bits(1, c.sound ? 1 : 0));
    if (c.sound) f.push_back(str(c.sound));
    f.push_back(f32(c.focus));
    return {SERVER_CUTSCENE_UPDATE, f};
}

// ---- The group blocks of the player's update

struct Member {
    uint32_t id;
    // When true, the member ends after this bit, and details, name and map are ignored.
    bool knownHere;
    // Read only when knownHere is false, and then decides whether the two strings follow.
    bool details = false;
    std::string name = {}, map = {};
};
inline Fields member(const Member& m) {
    Fields f = {bits(32, m.id), bits(1, m.knownHere ? 1 : 0)};
    if (!m.knownHere) {
        f.push_back(bits(1, m.details ? 1 : 0));
        if (m.details) {
            f.push_back(str(m.name));
            f.push_back(str(m.map));
        }
    }
    return f;
}
// With a team id of 0 the presence bit is 0, but the mode and the lfg value still follow before
// the block ends. Passing a count replaces the number of members announced, though the members
// written stay those in the list; UINT32_MAX means the list's own size.
inline Fields teamBlock(uint32_t teamId, uint32_t tfMode, uint32_t lfg, uint32_t leader, uint32_t level,
                        uint32_t valueB, uint32_t active, const std::vector<Member>& members,
                        uint32_t count = UINT32_MAX) {
    Fields f = {optPack(22, teamId), bits(2, tfMode), bits(10, lfg)};
    if (!teamId) return f;
    f.push_back(pack(32, leader));
    f.push_back(pack(1, count == UINT32_MAX ? uint32_t(members.size()) : count));
    f.push_back(au(level));
    f.push_back(au(valueB));
    f.push_back(au(active));
    for (const Member& m : members) f = join({f, member(m)});
    return f;
}
struct LeagueMember {
    Member m;
    uint32_t team, flagB;
};
// Unlike the team block, a league id of 0 leaves a single 0 bit and nothing else.
inline Fields leagueBlock(uint32_t leagueId, uint32_t leader, const std::vector<LeagueMember>& members) {
    Fields f = {optPack(22, leagueId)};
    if (!leagueId) return f;
    f.push_back(pack(32, leader));
    f.push_back(pack(1, uint32_t(members.size())));
    for (const LeagueMember& m : members) {
        f = join({f, member(m.m)});
        // These two words follow each member in full, after its optional strings, so where they
        // start depends on the member's shape.
        f.push_back(bits(32, m.team));
        f.push_back(bits(32, m.flagB));
    }
    return f;
}
struct SgStatsEntry {
    std::string name;
    uint32_t id, rank, level, lastOnline, online;
    std::string archetype, origin;
    uint32_t joined, prestige, side;
    // Sent only for an entry whose online value is not 0.
    std::string zone = {};
};
struct SgBlock {
    uint32_t influence = 0, fieldC = 0, prestige = 0, fieldD = 0, fieldE = 0, rent = 0, rentDue = 0, type = 0;
    // Chooses where the member count comes from, and whether anything is sent after the eight
    // leading numbers and this bit.
    bool details = false;
    std::vector<SgStatsEntry> stats;  // their count is the block's member count
    uint32_t memberCount = 0;         // without details
    std::string name, motto, motd, emblem, description;
    uint32_t colour1 = 0, colour2 = 0, valueH = 0, mounts = 0, demote = 0;
    std::string rankTitles[7];
    uint32_t rankPermissions[7] = {};
    uint32_t baseEntry = 0;
    std::vector<std::pair<uint32_t, uint32_t>> roster;
    // There are always ten slots and no count; an id of 0 marks an empty one.
    struct Ally {
        uint32_t id = 0, noSend = 0, minTalk = 0;
        std::string name;
    } allies[10];
    uint32_t allianceMinTalk = 0;
};
inline Fields supergroupBlock(const SgBlock& b) {
    // With details, memberCount is ignored. If stats is then empty, the count is 0 and the whole
    // block is one 0 bit, whatever else is set.
    const uint32_t n = b.details ? uint32_t(b.stats.size()) : b.memberCount;
    Fields f = {pack(1, n)};
    if (!n) return f;
    for (uint32_t v : {b.influence, b.fieldC, b.prestige, b.fieldD, b.fieldE, b.rent, b.rentDue, b.type})
        f.push_back(pack(1, v));
    f.push_back(bits(1, b.details ? 1 : 0));
    if (!b.details) return f;
    for (const SgStatsEntry& s : b.stats) {
        f = join({f, {str(s.name), pack(1, s.id), pack(1, s.rank), pack(1, s.level), bits(32, s.lastOnline),
                      bits(1, s.online), str(s.archetype), str(s.origin), bits(32, s.joined), bits(32, s.prestige),
                      pack(1, s.side)}});
        // The zone comes last, behind the side, although the online bit that announces it is in
        // the middle of the entry.
        if (s.online) f.push_back(str(s.zone));
    }
    f = join({f, {str(b.name), str(b.motto), str(b.motd), str(b.emblem), str(b.description), pack(1, b.colour1),
                  pack(1, b.colour2), pack(1, b.valueH), pack(1, b.mounts), bits(32, b.demote)}});
    // Title and permissions alternate for each rank. The permission array starts on a byte
    // boundary, so the padding before it, and with it the size of the block, depends on where the
    // block starts in the packet.
    for (int i = 0; i < 7; ++i) {
        f.push_back(str(b.rankTitles[i]));
        f.push_back(array32(b.rankPermissions[i]));
    }
    f.push_back(au(b.baseEntry));
    f.push_back(pack(1, uint32_t(b.roster.size())));
    for (const auto& r : b.roster) {
        // Ids up to 4194302 fit the 22-bit first group; the number beside each starts from a
        // one-bit group.
        f.push_back(pack(22, r.first));
        f.push_back(pack(1, r.second));
    }
    for (const SgBlock::Ally& a : b.allies) {
        f.push_back(bits(32, a.id));
        // An empty slot is only its 32 zero bits, so the noSend, minTalk and name of such an ally
        // are ignored.
        if (a.id) f = join({f, {bits(1, a.noSend), au(a.minTalk), str(a.name)}});
    }
    f.push_back(au(b.allianceMinTalk));
    return f;
}

// ---- Client commands

inline Command serverLine(const std::string& line) { return {CLIENTINP_SVRCMD, {str(line)}}; }

}  // namespace gcw
