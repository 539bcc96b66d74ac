// Global chat requests, hide settings, chat options, bug reports, tagged screenshots and the
// location and time reports.
#include "protocol/uicmds.h"

#include "app/cmdcontrol.h"
#include "app/cmdgame.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/services.h"
#include "core/language/msgformat.h"
#include "core/memmonitor.h"
#include "core/standin.h"
#include "file/conprint.h"
#include "file/file.h"
#include "net/netlink.h"
#include "net/packet.h"
#include "net/sock.h"
#include "platform/media/dialogbox.h"
#include "protocol/chatclient.h"
#include "protocol/clientcmds.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/economycmds.h"
#include "protocol/gamecmdservices.h"
#include "protocol/groups.h"
#include "protocol/mapservices.h"
#include "protocol/mapcmds.h"
#include "protocol/playercmds.h"
#include "protocol/authclient.h"
#include "system/osutil.h"
#include "system/strprintf.h"
#include "system/sysinfo.h"
#include "system/timing.h"
#include "system/version.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// These three values go as the type argument of line(), which passes them to the chat service's
// systemMessage.
constexpr int kChatTypeInfoLine = 3;
constexpr int kChatTypeError = 15;
constexpr int kChatTypeReport = 16;
// iptcDataset writes this marker and the record number in front of each dataset, and the constants
// below them tell the datasets apart.
constexpr uint8_t kIptcTag = 0x1C;
constexpr uint8_t kIptcRecord = 2;
constexpr uint8_t kIptcKeyword = 25;
constexpr uint8_t kIptcObjectName = 5;
constexpr uint8_t kIptcCaption = 120;
// The option index that logChat reads through svcOptions and writes through setOption; both calls
// must use the same one.
constexpr int kOptionChatLog = 24;

// The three accessors make no copy. The result refers to the shared g_cmdArgs, so it holds only as
// long as the arguments of the current command stay in place.
const char* text1() { return g_cmdArgs.text1; }
const char* text2() { return g_cmdArgs.text2; }
const char* text3() { return g_cmdArgs.text3; }

void line(const char* text, int type) { svcChat().systemMessage(text, type); }

// ---- Global chat requests: the word first, then the arguments.

struct ChatRequest {
    // The command id that uiCmdsInstallHandlers registers the row under; a row's place in the
    // table has no meaning.
    int id;
    CmdGameIdHandler send;
};

// Each format string is the request word with its argument specifiers joined on, without a space.
// "denyinvite%s%s" carries two texts, "ChanSetTimeout%s%d" a text and an integer, and "watching"
// nothing. The specifiers must match the arguments in number, order and type, because they are
// passed variadically.
const ChatRequest kChatRequests[] = {
    {346, [](Cmd*, CmdContext*) {
         // Only creating and joining put the name to this check. When it answers true the handler
         // ends here and no request goes out.
         if (playerCall<&PlayerCmdServices::chatChannelNameRefused>(text1())) return;
         shardcommSend("create%s", text1());
     }},
    {347, [](Cmd*, CmdContext*) {
         if (playerCall<&PlayerCmdServices::chatChannelNameRefused>(text1())) return;
         shardcommSend("join%s", text1());
     }},
    {348, [](Cmd*, CmdContext*) { shardcommSend("leave%s", text1()); }},
    {349, [](Cmd*, CmdContext*) { shardcommSend("denyinvite%s%s", text1(), text2()); }},
    {350, [](Cmd*, CmdContext*) { shardcommSend("usermode%s%s%s", text1(), text2(), text3()); }},
    {351, [](Cmd*, CmdContext*) { shardcommSend("chanmode%s%s", text1(), text2()); }},
    {352, [](Cmd*, CmdContext*) { shardcommSend("chanlist%s", text1()); }},
    {356, [](Cmd*, CmdContext*) { shardcommSend("chanmotd%s%s", text1(), text2()); }},
    {357, [](Cmd*, CmdContext*) { shardcommSend("chandesc%s%s", text1(), text2()); }},
    {358, [](Cmd*, CmdContext*) { shardcommSend("ChanSetTimeout%s%d", text1(), int(g_cmdArgs.int1)); }},
    {355, [](Cmd*, CmdContext*) { shardcommSend("watching"); }},
    {359, [](Cmd*, CmdContext*) { shardcommSend("ignoring"); }},
    {360, [](Cmd*, CmdContext*) { shardcommSend("name%s", text1()); }},
    {362, [](Cmd*, CmdContext*) { shardcommSend("GetLocal%s", text1()); }},
    {363, [](Cmd*, CmdContext*) { shardcommSend("GetLocalInvite%s", text1()); }},
    {364, [](Cmd*, CmdContext*) { shardcommSend("GetLocalLeagueInvite%s", text1()); }},
};


// Channel invitations: the channel and 1, then each member's database id or friend's handle.
void chanInviteTeam(Cmd*, CmdContext*) {
    const char* channel = text1();
    // A refused channel ends the command before any list is built, and this handler prints nothing
    // of its own for it.
    if (!chatChannelCheckInvite(channel)) return;
    const PlayerGroups* groups = gameCall<&GameCmdServices::playerGroups>();
    // Having no group record and having no team are treated alike: both print the same message.
    if (!groups || !groups->teamup) {
        line(localizedPrintf("CommandRequiresTeamOrTaskForce"), kChatTypeError);
        return;
    }
    const int own = gameCall<&GameCmdServices::playerDbId>();
    // The channel and the "1" are always present, so a list of exactly two words below means that
    // nobody was found to invite.
    std::vector<std::string> words = {channel, "1"};
    // The player's own id is left out. With own id 12 and members 12, 40 and 41, the words become
    // the channel, "1", "40" and "41".
    for (int i = 0; i < groups->teamup->memberCount; ++i)
        if (groups->teamup->memberIds[i] != own) words.push_back(std::to_string(groups->teamup->memberIds[i]));
    if (words.size() == 2) {
        line(localizedPrintf("NoTeamMembersToInvite"), kChatTypeError);
        return;
    }
    // args holds pointers into the strings of words. It is filled only after words has stopped
    // growing, because a reallocation would leave the pointers dangling, and words must outlive
    // the send.
    std::vector<const char*> args;
    for (const std::string& w : words) args.push_back(w.c_str());
    shardcommSendWords("Invite", args.data(), int(args.size()));
}

// Invites global friends by handle, leaving out those who are already members of the channel. The
// member list comes from the chat client's own record of the channels it has joined.
void chanInviteFriends(Cmd*, CmdContext*) {
    const char* channel = text1();
    if (!chatChannelCheckInvite(channel)) return;
    const ChatClientState* chat = chatClientState();
    // Stays null when the named channel is not among the client's channels. No friend is then
    // filtered out, and all of them are invited.
    const ChatClientChannel* joined = nullptr;
    for (const ChatClientChannel& c : chat->channels)
        if (c.name == channel) joined = &c;
    std::vector<const char*> args = {channel, "1"};
    const ChatClientHooks& hooks = chatClientHooks();
    ChatFriendInfo f{};
    // friendAt is asked for index 0, 1, 2 and so on until it answers false. The hook is tested
    // first in the condition, so without one the loop body never runs and the list counts as
    // empty.
    for (int i = 0; VTR_HOOK_INSTALLED(hooks, friendAt) && hooks.friendAt(i, &f); ++i) {
        bool member = false;
        if (joined)
            for (const ChatMember& m : joined->members) member = member || m.handle == f.handle;
        // The pointer is kept and not the text, so the handle's text has to last until the send at
        // the end of the function.
        if (!member) args.push_back(f.handle);
    }
    // Two entries are just the channel and the "1": there are no friends, or all of them are in
    // the channel already.
    if (args.size() == 2) {
        line(localizedPrintf("NoGlobalFriendsToInvite"), kChatTypeError);
        return;
    }
    shardcommSendWords("Invite", args.data(), int(args.size()));
}

void gfriends(Cmd*, CmdContext*) {
    conPrintf("%s\n", localizedPrintf("GlobalFriendsListStr"));
    const ChatClientHooks& hooks = chatClientHooks();
    ChatFriendInfo f{};
    for (int i = 0; VTR_HOOK_INSTALLED(hooks, friendAt) && hooks.friendAt(i, &f); ++i) {
        // Status 0 is offline and anything else is online. Only status 2 adds the name and map
        // after the dash; another non-zero status, such as 1, prints the online word with nothing
        // behind the dash.
        if (f.status) {
            const std::string status = f.status == 2 ? std::string(f.name) + " " + f.mapName : "";
            conPrintf("@%s: %s - %s\n", f.handle, localizedPrintf("OnlineStr"), status.c_str());
        } else {
            conPrintf("@%s: %s\n", f.handle, localizedPrintf("OfflineStr"));
        }
    }
}

void myHandle(Cmd*, CmdContext*) {
    const ChatClientState* chat = chatClientState();
    // The handle is reported only while connected; otherwise the player gets the error line
    // instead of a stored handle.
    if (chat->connected) line(localizedPrintf("YourChatHandleIs", chat->handle.c_str()), kChatTypeInfoLine);
    else line(localizedPrintf("NotConnectedToChatServer"), kChatTypeError);
}

// ---- Hide settings: "hideset" with the word's bit set or cleared.

void sendHideWord(int word) { cmdParsef("hideset %i", word); }

// Maps a command id to its bit in the hide word. The hiding and the showing command of a setting
// share one bit, so 491 and 497 both give bit 1. Ids not listed fall to bit 6, so a newly added
// pair needs its own case here.
int hideBitOf(int id) {
    switch (id) {
        case 490: case 496: return 0;
        case 491: case 497: return 1;
        case 492: case 498: return 2;
        case 493: case 499: return 3;
        case 494: case 500: return 4;
        case 503: case 504: return 5;
        default: return 6;  // 505, 506
    }
}

void hideSet(Cmd* row, CmdContext*) {
    // The current word is fetched first because the command carries the whole word: the other
    // settings must travel along unchanged.
    const int word = playerCall<&PlayerCmdServices::hideWord>();
    // True for the hiding half of each pair: 490 to 494, 503 and 505. The comparison with 494 is
    // enough because 490 is the lowest id installed for this handler. The rest, 496 to 500, 504
    // and 506, clear their bit.
    const bool hide = row->id <= 494 || row->id == 503 || row->id == 505;
    const int bit = 1 << hideBitOf(row->id);
    // With a word of 5, id 491 sets bit value 2 and sends 7. With a word of 7, id 498 clears bit
    // value 4 and sends 3.
    sendHideWord(hide ? word | bit : word & ~bit);
}

void hideAll(Cmd* row, CmdContext*) {
    // A mask of the lowest kHideBits bits. Bits above it are kept as they are, both when setting
    // and when clearing.
    const int all = (1 << kHideBits) - 1;
    const int word = playerCall<&PlayerCmdServices::hideWord>();
    // Id 501 sets all the hide bits and 502, the other id installed here, clears them.
    const int changed = row->id == 501 ? word | all : word & ~all;
    // The new word is stored through the hook as well as sent, so both get the same value.
    playerCall<&PlayerCmdServices::hideWordSet>(changed);
    sendHideWord(changed);
}

// ---- Chat options

void chatOptions(Cmd*, CmdContext*) {
    const int window = g_cmdArgs.int1;
    // Windows are counted from 0, so kChatWindows itself is already out of range. A bad number
    // prints an error and opens nothing.
    if (window < 0 || window >= kChatWindows) {
        line(localizedPrintf("BadWindowRange"), kChatTypeError);
        return;
    }
    playerCall<&PlayerCmdServices::chatOptionsOpen>(window);
}

// ---- Bug reports

std::string mapFromMaps() {
    // Cuts the path down to start at the first "maps" in it: "c:/data/maps/city/a.txt" gives
    // "maps/city/a.txt". The match is a plain, case-sensitive substring search. A path without it
    // is returned whole, and a null path gives an empty string.
    const char* map = playerCall<&PlayerCmdServices::mapFileName>();
    if (!map) return std::string();
    const char* maps = std::strstr(map, "maps");
    return maps ? maps : map;
}

// Builds and sends one report. The order of the fields and their bit widths form the message
// layout: mode, text, version, map, specifications, memory account, position, angles, camera
// distance and the view bit. Changing any of them changes what the receiver has to read.
void sendBugReport(int mode, const char* text) {
    NetLink* link = commMapLink();
    // Without a socket no packet is created and the report is dropped.
    if (link->socket <= 0) return;
    Packet* packet = pktCreateEx(link, CLIENT_BUG_REPORT);
    pktSendBitsPack(packet, 2, uint32_t(mode));
    pktSendString(packet, text);
    pktSendString(packet, getClientVersionDefault());
    // The temporary string lives until the end of this statement, so its c_str() is valid for the
    // whole call.
    pktSendString(packet, mapFromMaps().c_str());
    const char* specs = playerCall<&PlayerCmdServices::systemSpecs>();
    // A missing text is sent as an empty string rather than left out, so the fields after it keep
    // their places.
    pktSendString(packet, specs ? specs : "");
    // The memory monitor's accounts of 1 MB and more; empty while it is not running.
    pktSendString(packet, memMonitorIsActive() ? memMonitorReportToString() : "");
    // The result of playerPosition is not looked at. If the hook writes nothing, the report
    // carries 0, 0, 0.
    float position[3] = {};
    playerCall<&PlayerCmdServices::playerPosition>(static_cast<float*>(position));
    const auto& pyr = g_controlState.pyr;
    for (float v : position) pktSendF32(packet, v);
    for (float v : pyr) pktSendF32(packet, v);
    pktSendF32(packet, g_gameVars.camdist);
    const int* firstPerson = cmdFirstPersonFlag();
    // The bit is the inverse of the first-person flag: 1 for third person, 0 for first person. A
    // null flag pointer counts as third person.
    pktSendBitsPack(packet, 1, firstPerson && *firstPerson ? 0 : 1);
    pktSend(&packet, link);
}

void bugInternal(Cmd*, CmdContext*) {
    std::string text;
    // An argument that lacks one of its tags, or the end of the summary or description, sends no
    // report and prints nothing.
    if (!bugInternalText(text1(), &text)) return;
    // A non-zero number argument chooses the mode with a category and is also what makes the
    // confirmation line appear.
    const bool category = g_cmdArgs.int1 != 0;
    sendBugReport(category ? kBugModeCategory : kBugModeNoCategory, text.c_str());
    if (category) line(localizedPrintf("BugLogged"), kChatTypeInfoLine);
}

void cbug(Cmd*, CmdContext*) {
    sendBugReport(kBugModeCbug, text1());
    line(localizedPrintf("CBugLogged"), kChatTypeInfoLine);
}

void qaBug(Cmd*, CmdContext*) {
    sendBugReport(kBugModeQa, text1());
    line(localizedPrintf("QABug"), kChatTypeInfoLine);
}

// ---- Screenshots

void screenshot(const char* title) {
    // Value initialisation leaves the position at zero in case the hook below does not fill it.
    ScreenshotTags tags{};
    playerCall<&PlayerCmdServices::playerPosition>(static_cast<float*>(tags.position));
    const char* map = playerCall<&PlayerCmdServices::mapFileName>();
    // Hooks may hand back null, and a std::string must not be assigned from a null pointer, so
    // each text is replaced by an empty one first.
    tags.mapFile = map ? map : "";
    const char* shown = playerCall<&PlayerCmdServices::mapNameShown>();
    tags.mapNameShown = shown ? shown : "";
    // The command without a title passes null here. The empty string that results makes
    // screenshotTagBlock use the current date as the object name.
    tags.title = title ? title : "";
    const MapLinkServices& m = commMapServices();
    const char* player = m.playerName();
    tags.playerName = player ? player : "";
    // The player's own entry is not skipped, unlike in chanInviteTeam. screenshotTagBlock takes
    // the list for the caption only when it has more than one name.
    if (const PlayerGroups* groups = gameCall<&GameCmdServices::playerGroups>(); groups && groups->teamup)
        for (int i = 0; i < groups->teamup->memberCount; ++i) tags.teamNames.emplace_back(groups->teamup->memberNames[i]);
    const std::vector<uint8_t> block = screenshotTagBlock(tags);
    // Only a pointer and a length are passed, and block is destroyed when this function returns.
    playerCall<&PlayerCmdServices::screenshotJpeg>(block.data(), int(block.size()));
}

// ---- Location and time

void loc(Cmd*, CmdContext*) {
    float p[3] = {};
    // Without a position nothing is printed, so the zeros above are never shown as a real place.
    if (!playerCall<&PlayerCmdServices::playerPosition>(static_cast<float*>(p))) return;
    char text[128];
    bufPrintf(text, sizeof text, "%1.1f %1.1f %1.1f", double(p[0]), double(p[1]), double(p[2]));
    line(text, kChatTypeReport);
}

void showVersion(Cmd*, CmdContext*) {
    const char* version = getClientVersionDefault();
    // The null and empty tests come before strcmp, which must not be given null. A build that
    // carries only the placeholder text prints nothing.
    if (version && *version && std::strcmp(version, kNoVersionText) != 0) conPrintf("%s\n", version);
}

void showInfo(Cmd*, CmdContext*) {
    conPrintf("dbid: %d\n", gameCall<&GameCmdServices::playerDbId>());
    const PlayerGroups* groups = gameCall<&GameCmdServices::playerGroups>();
    // The database id above is printed in any case; the supergroup lines need both a group record
    // and a supergroup.
    if (!groups || !groups->supergroup) return;
    conPrintf("sgid: %d\n", groups->supergroupId);
    conPrintf("rank: %d\n", groups->ownStats.rank);
}

void comeToMe(Cmd*, CmdContext*) {
    float p[3] = {};
    // The position is read before either command is issued, so a failure here leaves the access
    // level command unissued too.
    if (!playerCall<&PlayerCmdServices::playerPosition>(static_cast<float*>(p))) return;
    cmdParseDefault("b @accesslevel 9");
    // Follows the access level command and gives the position with three decimals.
    cmdParsef("b @setpos %1.3f %1.3f %1.3f", double(p[0]), double(p[1]), double(p[2]));
}

// A command file from the data folders, as typed or with ".txt"; lines beginning with "#" are
// comments.
void execFile(Cmd*, CmdContext*) {
    int length = 0;
    char* text = static_cast<char*>(fileAlloc(text1(), &length));
    if (!text) {
        // The second attempt appends ".txt" to the name exactly as typed, so "setup.cfg" is tried
        // next as "setup.cfg.txt".
        const std::string withTxt = std::string(text1()) + ".txt";
        text = static_cast<char*>(fileAlloc(withTxt.c_str(), &length));
    }
    if (!text) {
        conPrintf("Can't exec command file: %s\n", text1());
        return;
    }
    // The file's bytes are copied by length and the buffer is freed at once. From here the loop
    // uses only local data, so a command that changes g_cmdArgs, or runs another command file,
    // does not disturb it.
    std::string all(text, size_t(length));
    std::free(text);
    size_t start = 0;
    while (start < all.size()) {
        // Either line-break character ends a piece. "a\r\n#b\nc" is cut into "a", an empty piece
        // between \r and \n, "#b" and "c"; only "a" and "c" are run.
        size_t end = all.find_first_of("\r\n", start);
        // The last line needs no line break: it runs to the end of the text.
        if (end == std::string::npos) end = all.size();
        const std::string one = all.substr(start, end - start);
        // The "#" counts only as the very first character. A line with a space before it is passed
        // on as a command.
        if (!one.empty() && one[0] != '#') cmdParseDefault(one.c_str());
        start = end + 1;
    }
}

void emailSend(Cmd*, CmdContext* c) {
    // With a full mailbox the player gets a dialog and the command is not sent.
    if (playerCall<&PlayerCmdServices::mailboxFull>()) {
        MapDialog d{kMapDialogOk, localizedPrintf("EmailInboxFull"), nullptr, nullptr, 0};
        commMapServices().dialogQueue(&d);
        return;
    }
    // The command's whole line is forwarded, not just its parsed arguments. Without a context or a
    // line nothing is sent.
    if (c && c->line) commSendCmdString(c->line);
}

void logChat(Cmd*, CmdContext*) {
    // Turns the stored option round: any non-zero value becomes 0 and 0 becomes 1. The message
    // below follows the new value, not the old one.
    const int on = svcOptions().get(kOptionChatLog) ? 0 : 1;
    gameCall<&GameCmdServices::setOption>(kOptionChatLog, on);
    line(localizedPrintf(on ? "ChatNowLogging" : "ChatNotLogging"), kChatTypeInfoLine);
}

// ---- Windows and menus

void windowScale(Cmd*, CmdContext*) {
    const int width = playerCall<&PlayerCmdServices::screenWidth>();
    // The largest scale allowed depends on the screen width: exactly 1 at 800 pixels, changed by
    // kWindowScalePerPixel for each pixel of difference.
    const float max = 1 + float(width - 800) * kWindowScalePerPixel;
    // The upper limit is applied first and the lower one last, so kWindowScaleMin wins even on a
    // screen so narrow that max falls below it.
    const float scale = std::max(kWindowScaleMin, std::min(g_cmdArgs.float1, max));
    playerCall<&PlayerCmdServices::windowSetScale>(text1(), scale);
}

void uiSkin(Cmd*, CmdContext*) {
    const int skin = g_cmdArgs.int1;
    // Numbers outside 0 to 2 are ignored without a message, and so is the skin already in use,
    // which spares a needless change.
    if (skin >= 0 && skin <= 2 && skin != playerCall<&PlayerCmdServices::uiSkin>())
        playerCall<&PlayerCmdServices::setUISkin>(skin);
}

void auctionHouse(Cmd*, CmdContext*) {
    // Without a player name the command does nothing and gives no message.
    if (!commMapServices().playerName()) return;
    if (playerCall<&PlayerCmdServices::remoteAuctionUnavailable>()) {
        line(localizedPrintf("RemoteAuctionUnavailable"), kChatTypeError);
        return;
    }
    // By id: the name table keeps "auction" from being opened by name.
    if (gcmdWindowShown(kWindowAuction)) gcmdWindowClose(kWindowAuction);
    else gameCall<&GameCmdServices::windowOpen>(kWindowAuction);
}

void webMenu(Cmd*, CmdContext*) {
    // Started only from another menu, so repeating the command does not start the browser menu
    // again.
    if (playerCall<&PlayerCmdServices::currentMenu>() != kMenuWebBrowser) gameCall<&GameCmdServices::startMenu>(kMenuWebBrowser);
}

// An odd value sets the switch with bit value 2 added; an even one clears it.
void architectValidation(Cmd*, CmdContext*) {
    const int v = g_cmdArgs.int1;
    // An input of 1 gives 3, 3 stays 3, and 2 or 0 gives 0.
    playerCall<&PlayerCmdServices::architectSetValidationSwitch>(v & 1 ? v | 2 : 0);
}

void mmScrollSet(Cmd* row, CmdContext*) {
    std::string name = text1();
    const size_t dot = name.find('.');
    // Cuts at the first dot, so "a.b.txt" becomes "a", whereas zoneOf cuts at the last one.
    if (dot != std::string::npos) name.resize(dot);
    // Both commands share this handler; the flag is true for id 522 and false for 521.
    playerCall<&PlayerCmdServices::mmScrollSet>(row->id == 522, name.c_str());
}

void whereAmI(Cmd*, CmdContext*) {
    const char* server = playerCall<&PlayerCmdServices::serverNameShown>();
    const char* zone = playerCall<&PlayerCmdServices::mapZoneName>();
    char text[1024];
    // n is where the second part is appended, so that part starts right behind the last line
    // break.
    int n = bufPrintf(text, sizeof text, "Server: %s\nZone/Mission: %s\n", server ? server : "", zone ? zone : "");
    float p[3] = {};
    // The position and server address are added only from access level 1 up. The range test on n
    // keeps the offset and the remaining size below meaningful; when it fails, the first part is
    // shown alone.
    if (accessLevel() >= 1 && n > 0 && n < int(sizeof text)) {
        playerCall<&PlayerCmdServices::playerPosition>(static_cast<float*>(p));
        const MapServerAddress* a = commMapServerAddress();
        bufPrintf(text + n, sizeof text - size_t(n), "Position: %1.1f %1.1f %1.1f\nServer IP: %s:%d", double(p[0]),
                  double(p[1]), double(p[2]), ipToString(a->ip), a->port);
    }
    line(text, kChatTypeInfoLine);
}

// The lines that bring a developer back to this place.
void copyDebugPos(Cmd*, CmdContext*) {
    // Gathers the map, position, angles, camera distance and view flag as four command lines, one
    // per line, and puts them on the clipboard. csrBug formats its position part the same way, so
    // the two should change together.
    float p[3] = {};
    const auto& pyr = g_controlState.pyr;
    playerCall<&PlayerCmdServices::playerPosition>(static_cast<float*>(p));
    const char* map = playerCall<&PlayerCmdServices::mapFileName>();
    const int* firstPerson = cmdFirstPersonFlag();
    char text[1024];
    bufPrintf(text, sizeof text, "loadmap %s\nsetpospyr %1.2f %1.2f %1.2f %1.4f %1.4f %1.4f\ncamdist %1.4f\nthird %d\n",
              map ? map : "", double(p[0]), double(p[1]), double(p[2]), double(pyr[0]), double(pyr[1]), double(pyr[2]),
              double(g_gameVars.camdist), firstPerson && *firstPerson ? 0 : 1);
    platClipboardSetText(text);
}

void localTime(Cmd*, CmdContext*) { line(localizedPrintf("LocalTime", timeCurrentDateString()), kChatTypeInfoLine); }

// Appends one dataset: marker, record, dataset number, a two-byte length with the high byte first,
// then the text. A 300-byte value gets the length bytes 1 and 44, since 1 * 256 + 44 is 300.
void iptcDataset(std::vector<uint8_t>* out, uint8_t number, const std::string& value) {
    // An empty or overlong value is left out entirely and not shortened, so no header is written
    // without its full text.
    if (value.empty() || value.size() >= size_t(kIptcMaxLength)) return;
    out->insert(out->end(), {kIptcTag, kIptcRecord, number, uint8_t(value.size() >> 8), uint8_t(value.size())});
    out->insert(out->end(), value.begin(), value.end());
}

void bigEndian32(std::vector<uint8_t>* out, uint32_t v) {
    // The most significant byte goes first: 300 is written as 0, 0, 1, 44.
    out->insert(out->end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
}

// The format must take exactly one double, and the finished text has to fit 64 bytes with its
// terminator.
std::string formatted(const char* format, double v) {
    char text[64];
    bufPrintf(text, sizeof text, format, v);
    return text;
}

// The map file name without its folders and extension.
std::string zoneOf(const std::string& map) {
    // The folders go first, so a dot in a folder name cannot be taken for the extension.
    // "maps/v1.2/zone_01.b.txt" becomes "zone_01.b": only the last dot and what follows it are
    // removed.
    const size_t slash = map.find_last_of("/\\");
    std::string name = slash == std::string::npos ? map : map.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}


// ---- CSR bug reports on another player

bool sameName(const char* a, const char* b) {
    // A null name matches nothing, not even another null. In csrBug an unknown own name therefore
    // does not count as the reported player.
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // The loop stops when either name ends, so they are equal only if both ended together. "Ann"
    // and "anna" agree for three letters and then differ here, a terminator against an "a".
    return *a == *b;
}

// Line breaks and angle brackets become spaces, and so do quotes: the three texts travel as
// quoted arguments of one command line.
std::string csrFlattened(std::string text) {
    // Works on its own copy, replacing one character by one, so the length does not change and the
    // caller's text stays as it was.
    for (char& c : text)
        if (c == '\r' || c == '\n' || c == '<' || c == '>' || c == '"') c = ' ';
    return text;
}

void csrBug(Cmd*, CmdContext*) {
    const char* own = commMapServices().playerName();
    // Reporting oneself is refused before anything is gathered; letter case makes no difference.
    if (sameName(text1(), own)) {
        line(localizedPrintf("UseCSROnOther"), kChatTypeError);
        return;
    }
    float p[3] = {};
    const auto& pyr = g_controlState.pyr;
    playerCall<&PlayerCmdServices::playerPosition>(static_cast<float*>(p));
    const char* zone = playerCall<&PlayerCmdServices::mapZoneName>();
    const char* map = playerCall<&PlayerCmdServices::mapFileName>();
    const int* firstPerson = cmdFirstPersonFlag();
    // The line breaks put in here and below do not reach the command: csrFlattened turns them into
    // spaces, and the report becomes one line.
    std::string info = std::string(localizedPrintf("PlayerNameColon")) + " " + (own ? own : "") + "\n";
    info += std::string(localizedPrintf("AuthNameColon")) + " " + authLastAccountName() + "\n";
    char position[1024];
    bufPrintf(position, sizeof position,
              "\n%s\nloadmap %s\nsetpospyr %1.2f %1.2f %1.2f %1.4f %1.4f %1.4f\ncamdist %1.4f\nthird %d\n",
              zone ? zone : "", map ? map : "", double(p[0]), double(p[1]), double(p[2]), double(pyr[0]),
              double(pyr[1]), double(pyr[2]), double(g_gameVars.camdist), firstPerson && *firstPerson ? 0 : 1);
    // position begins with a line break of its own, so no space is added after the label.
    info += std::string(localizedPrintf("PositionColon")) + position;
    // Each text is flattened into a temporary that lives until cmdParsef returns. The quotes
    // written here are thus the only ones in the line, and they mark where each argument starts
    // and ends.
    cmdParsef("csrbug_internal \"%s\" \"%s\" \"%s\"", csrFlattened(text1()).c_str(), csrFlattened(info).c_str(),
              csrFlattened(text2()).c_str());
}

// ---- The process console: a terminal has no window, so showing it makes the output unbuffered
// and titles it.

void console(Cmd*, CmdContext*) {
    if (isTransgaming()) return;
    // The handler reads the state from g_gameVars.console and not from g_cmdArgs: non-zero shows
    // the console and zero hides it.
    if (g_gameVars.console) {
        newConsoleWindow();
        showConsoleWindow();
        // Room for kConsoleTitleMax characters and the terminator.
        char title[kConsoleTitleMax + 1];
        bufPrintf(title, sizeof title, "VTR Console: %s", getExecutablePath());
        setConsoleTitle(title);
    } else {
        hideConsoleWindow();
    }
}

// ---- The embedded browser's web reset data, handed to the new-features window

void webResetDataReceived(int item, const char* name) {
    // A plain function with the signature webGetResetData takes as its callback; it passes each
    // item on to the new-features window.
    playerCall<&PlayerCmdServices::newFeaturesWebResetDataReceived>(item, name);
}

void webResetData(Cmd*, CmdContext*) {
    // The browser is started on demand, before the request is made, and is left alone when it
    // already runs.
    if (!playerCall<&PlayerCmdServices::webBrowserStarted>()) playerCall<&PlayerCmdServices::webBrowserInit>();
    playerCall<&PlayerCmdServices::webGetResetData>(text1(), &webResetDataReceived);
}

// ---- Settings files. A named file lies in the player's folder unless a trusted caller names
// another; without a name the owner's default file is used.

using SettingsFileFn = bool (*)(const char*);
// Turns a hook member chosen at compile time into an ordinary function. Each instance has the same
// type, so the table below can hold them all as SettingsFileFn.
template <auto Member>
bool settingsCall(const char* path) {
    return playerCall<Member>(path);
}

struct SettingsFileRow {
    int id;
    SettingsFileFn fn;
    // True when the command takes a file name in its first text argument; otherwise the function
    // gets a null path.
    bool named;
};

// The ids come in pairs: the even one uses the default file and the odd one after it a named file,
// with the same function for both.
const SettingsFileRow kSettingsFiles[] = {
    {56, &settingsCall<&PlayerCmdServices::windowsLoad>, false},      {57, &settingsCall<&PlayerCmdServices::windowsLoad>, true},
    {58, &settingsCall<&PlayerCmdServices::windowsSave>, false},      {59, &settingsCall<&PlayerCmdServices::windowsSave>, true},
    {60, &settingsCall<&PlayerCmdServices::chatLoadSettings>, false}, {61, &settingsCall<&PlayerCmdServices::chatLoadSettings>, true},
    {62, &settingsCall<&PlayerCmdServices::chatSaveSettings>, false}, {63, &settingsCall<&PlayerCmdServices::chatSaveSettings>, true},
    {64, &settingsCall<&PlayerCmdServices::optionsLoad>, false},      {65, &settingsCall<&PlayerCmdServices::optionsLoad>, true},
    {66, &settingsCall<&PlayerCmdServices::optionsSave>, false},      {67, &settingsCall<&PlayerCmdServices::optionsSave>, true},
};

// One handler serves every id in kSettingsFiles; it finds its row again by the id of the command
// that was run.
void settingsFile(Cmd* row, CmdContext*) {
    for (const SettingsFileRow& r : kSettingsFiles) {
        if (r.id != row->id) continue;
        if (!r.named) {
            r.fn(nullptr);
            return;
        }
        char path[kCmdArgTextSize];
        // The function runs only on a path that cmdResolvePlayerFile accepted. Otherwise the name
        // is reported and no file is loaded or saved.
        if (!cmdResolvePlayerFile(text1(), path, sizeof path)) {
            conPrintf("Not a file in your game folder: %s\n", text1());
            return;
        }
        // path is a local buffer, so the called function can use it only until it returns.
        r.fn(path);
        return;
    }
}

struct HandlerRow {
    // uiCmdsInstallHandlers registers this table, the chat requests, the settings files and the
    // hide ids one after another, so an id belongs in just one of them.
    int id;
    CmdGameIdHandler handler;
};

// The commands whose handler is one call, by id.
const HandlerRow kHandlers[] = {
    // Chat input and tabs
    {153, &copyDebugPos},
    {144, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::chatStartInput>((const char*)nullptr); }},
    {145, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::chatStartInput>(text1()); }},
    {147, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::chatStartInput>("/"); }},
    {146, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::chatSendInput>(text1()); }},
    {255, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::chatStartTellReply>(); }},
    {342, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::chatCycleChannel>(); }},
    {343, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::chatSetChannel>(text1()); }},
    {344, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::chatResizePrimary>(); }},
    {319, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::chatCopyTab>(text1()); }},
    {467, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::chatClear>(); }},
    {257, [](Cmd*, CmdContext*) {
         // While quick chat is blocked the command does nothing and prints no message.
         if (!playerCall<&PlayerCmdServices::quickChatBlocked>())
             playerCall<&PlayerCmdServices::contextMenuOpen>("QuickChat", true);
     }},
    {256, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::contextMenuOpen>(text1(), false); }},
    {366, [](Cmd*, CmdContext*) {
         playerCall<&PlayerCmdServices::chatTabCreate>(int(g_cmdArgs.int1), int(g_cmdArgs.int2), text1());
     }},
    {367, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::chatTabClose>(text1()); }},
    {373, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::chatTabSelect>(text1()); }},
    {368, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::chatTabToggle>(); }},
    {369, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::chatTabStep>(int(g_cmdArgs.int1), 1); }},
    {370, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::chatTabStep>(int(g_cmdArgs.int1), -1); }},
    {371, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::chatTabStep>(-1, 1); }},
    {372, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::chatTabStep>(-1, -1); }},
    {361, &gfriends},
    {365, &myHandle},
    {501, &hideAll},
    {502, &hideAll},
    {489, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::hideOptionsOpen>(); }},
    {314, &chatOptions},
    {320, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::petitionOpen>(true, text1()); }},
    {339, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::petitionOpen>(false, text1()); }},
    {321, &bugInternal},
    {322, &cbug},
    {324, &qaBug},
    {277, [](Cmd*, CmdContext*) { screenshot(nullptr); }},
    {449, [](Cmd*, CmdContext*) { screenshot(text1()); }},
    {345, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::screenshotTga>(); }},
    {234, &loc},
    {353, &chanInviteTeam},
    {354, &chanInviteFriends},
    {420, &showVersion},
    {540, &showInfo},
    {233, &comeToMe},
    {119, &execFile},
    {550, &emailSend},
    {551, &emailSend},
    {376, &logChat},
    {533, [](Cmd*, CmdContext*) { uiNet_sendMissionserverArcdataViewarc(g_cmdArgs.int1); }},
    {375, &windowScale},
    {546, &uiSkin},
    {258, &auctionHouse},
    {244, &webMenu},
    {535, &architectValidation},
    {521, &mmScrollSet},
    {522, &mmScrollSet},
    {235, &whereAmI},
    {241, [](Cmd*, CmdContext*) { gameCall<&GameCmdServices::startMenu>(int(g_cmdArgs.int1)); }},
    {179, [](Cmd*, CmdContext*) { gameCall<&GameCmdServices::startMenu>(kMenuLevel); }},
    {276, [](Cmd*, CmdContext*) { gameCall<&GameCmdServices::startMenu>(kMenuManage); }},
    {478, [](Cmd*, CmdContext*) {
         // The hook is tested first because the command has a fallback: without it the
         // "storedsalvage" window is shown by name.
         if (VTR_HOOK_INSTALLED(commPlayerCmdServices(), personalStorageOpen)) playerCall<&PlayerCmdServices::personalStorageOpen>();
         else playerCall<&PlayerCmdServices::windowShowByName>("storedsalvage");
     }},
    {259, [](Cmd*, CmdContext*) { gameCall<&GameCmdServices::architectOpenWindow>(); }},
    {239, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::contextMenuActivate>(int(g_cmdArgs.int1)); }},
    {466, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::returnToGame>(); }},
    {236, [](Cmd*, CmdContext*) { gameCall<&GameCmdServices::contactDialogClose>(); }},
    {508, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::sgKickConfirm>(text1()); }},
    {523, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::levelingPactLeaveConfirm>(); }},
    {308, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::windowToggleByName>("chat"); }},
    {309, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::windowToggleByName>("tray"); }},
    {310, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::windowToggleByName>("target"); }},
    {311, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::windowToggleByName>("nav"); }},
    {312, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::windowToggleByName>("map"); }},
    {316, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::windowToggleByName>("powerlist"); }},
    {541, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::windowToggleByName>("help"); }},
    {539, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::windowToggleByName>("cvg"); }},
    {301, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::windowShowByName>(text1()); }},
    {303, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::windowCloseByName>(text1()); }},
    {304, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::windowToggleByName>(text1()); }},
    {436, &localTime},
    {323, &csrBug},
    {120, &console},
    {246, &webResetData},
    {302, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::windowShowDebug>(text1()); }},
    {306, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::windowListNames>(); }},
    {300, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::windowResetDefaults>(); }},
    {307, [](Cmd*, CmdContext*) {
         // The four colour values are read from g_gameVars, not from g_cmdArgs, and are passed on
         // in array order.
         const int32_t* c = g_gameVars.windowColor;
         playerCall<&PlayerCmdServices::windowSetAllColors>(int(c[0]), int(c[1]), int(c[2]), int(c[3]));
     }},
    {431, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::simpleStatsToggle>(); }},
    {313, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::dockMenuOpen>(); }},
    {243, [](Cmd* row, CmdContext*) { playerCall<&PlayerCmdServices::tailorCommand>(row->id, 0); }},
    {537, [](Cmd* row, CmdContext*) { playerCall<&PlayerCmdServices::tailorCommand>(row->id, int(g_cmdArgs.int1)); }},
    {245, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::browserOpenUrl>(text1()); }},
    {419, [](Cmd*, CmdContext*) {
         // Non-zero adds the button and zero removes it. Both calls name the same window and
         // button, so the removal refers to what was added.
         if (g_cmdArgs.int1) playerCall<&PlayerCmdServices::windowAddChildButton>("inventory", "Inventory");
         else playerCall<&PlayerCmdServices::windowRemoveChildButton>("inventory", "Inventory");
     }},
    {518, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::customWindowCreate>(text1()); }},
    {519, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::customWindowToggle>(text1()); }},
    {380, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::dialogAnswer>(kDialogAnswerYes, (const char*)nullptr); }},
    {381, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::dialogAnswer>(kDialogAnswerNo, (const char*)nullptr); }},
    {382, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::dialogAnswer>(kDialogAnswerText, text1()); }},
    {512, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::optionList>(); }},
    {513, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::optionSetByName>(text1(), text2()); }},
    {514, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::optionToggleByName>(text1()); }},
    {575, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::windowShowByName>("options"); }},
    {260, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::missionMakerEnter>(); }},
    {261, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::missionMakerEnter>(); }},
    {240, [](Cmd*, CmdContext*) { gameCall<&GameCmdServices::supergroupModeSwitch>(); }},
    {515, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::playerNoteOpen>(text1(), true); }},
    {516, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::playerNoteOpen>(text1(), false); }},
    {484, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::textLinkInteract>(text1()); }},
    {485, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::textLinkOpenInfo>(text1()); }},
    {487, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::textLinkInteractGlobal>(text1()); }},
    {488, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::textLinkChannel>(text1(), text2()); }},
    {305, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::emailView>(text1()); }},
    {552, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::turnstileRequestEventList>(); }},
    {553, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::turnstileQueueForEvents>(text1()); }},
    {554, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::turnstileLeaveQueue>(); }},
    {555, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::turnstileSendAccept>(text1()); }},
    {480, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::combatMonitorAttribute>(text1(), true); }},
    {481, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::combatMonitorAttribute>(text1(), false); }},
    {524, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::architectFileNamePrompt>(kArchitectPromptTest); }},
    {525, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::architectFileNamePrompt>(kArchitectPromptExit); }},
    {526, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::architectEditorAction>(kArchitectFixErrors); }},
    {527, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::architectEditorAction>(kArchitectExit); }},
    {528, [](Cmd*, CmdContext*) { playerCall<&PlayerCmdServices::architectEditorAction>(kArchitectRepublish); }},
    {534, [](Cmd*, CmdContext*) {
         // The setting is taken from g_gameVars, where the command's value is kept, and not from
         // g_cmdArgs.
         playerCall<&PlayerCmdServices::architectSetCompressedCostumes>(int(g_gameVars.architectSaveCompressedCostumes));
     }},
};

}  // namespace

// Builds the metadata block in two layers: first the IPTC datasets in iptc, then the Photoshop
// image resource around them. The inner part has to be complete first, since its size is written
// into the outer header.
std::vector<uint8_t> screenshotTagBlock(const ScreenshotTags& tags) {
    // Written out by hand because the value is binary: dataset 0, length 2, value 2. It stands
    // ahead of the other datasets of the record.
    std::vector<uint8_t> iptc = {kIptcTag, kIptcRecord, 0x00, 0x00, 0x02, 0x00, 0x02};  // record version 2
    iptcDataset(&iptc, kIptcKeyword, "Vantara");
    iptcDataset(&iptc, kIptcKeyword, "vtr");
    iptcDataset(&iptc, kIptcKeyword, "vtrtagged");
    // Coordinates are rounded to whole numbers: 12.7 is written as 13.
    iptcDataset(&iptc, kIptcKeyword, formatted("vtr:x=%1.0f\n", double(tags.position[0])));
    iptcDataset(&iptc, kIptcKeyword, formatted("vtr:y=%1.0f\n", double(tags.position[1])));
    iptcDataset(&iptc, kIptcKeyword, formatted("vtr:z=%1.0f\n", double(tags.position[2])));
    // The prefix keeps this keyword from being empty, so it is written even when the map file is
    // unknown.
    iptcDataset(&iptc, kIptcKeyword, "vtr:zone=" + zoneOf(tags.mapFile) + "\n");
    // A shown name with a slash in it is left out, and iptcDataset drops an empty one.
    if (tags.mapNameShown.find('/') == std::string::npos) iptcDataset(&iptc, kIptcKeyword, tags.mapNameShown);
    iptcDataset(&iptc, kIptcObjectName, tags.title.empty() ? std::string(timeCurrentDateString()) : tags.title);
    std::string caption = tags.playerName;
    // With two or more names the caption is the joined list, such as "Ann, Bob", in place of the
    // player's name. With one name or none the player's name stays.
    if (tags.teamNames.size() > 1) {
        caption.clear();
        for (size_t i = 0; i < tags.teamNames.size(); ++i) caption += (i ? ", " : "") + tags.teamNames[i];
    }
    // A joined list of kIptcMaxLength bytes or more is not cut: the block then simply has no
    // caption.
    iptcDataset(&iptc, kIptcCaption, caption);

    static const char kPhotoshop[] = "Photoshop 3.0";  // with its NUL: 14 bytes
    // sizeof counts the terminator, which belongs to the signature, so it is copied too.
    std::vector<uint8_t> out(kPhotoshop, kPhotoshop + sizeof kPhotoshop);
    // The resource signature, resource id 0x0404 for IPTC data, and an empty resource name padded
    // to two bytes.
    out.insert(out.end(), {'8', 'B', 'I', 'M', 0x04, 0x04, 0x00, 0x00});
    // This is the size before padding. With 45 bytes of data it says 45, while the zero byte added
    // below makes 46 bytes follow.
    bigEndian32(&out, uint32_t(iptc.size()));
    out.insert(out.end(), iptc.begin(), iptc.end());
    if (iptc.size() % 2) out.push_back(0);
    return out;
}

// Turns an argument such as "<cat=3><summary=Stuck><desc=In a wall>" into three labelled lines:
// Category: 3, Summary: Stuck, Description: In a wall. On failure it returns false and leaves
// *text untouched. A null argument is treated as empty and so fails.
bool bugInternalText(const char* argument, std::string* text) {
    const std::string a = argument ? argument : "";
    // Each tag is searched for from the beginning, so they may come in any order, and the first
    // occurrence counts.
    const size_t cat = a.find("<cat=");
    const size_t summary = a.find("<summary=");
    const size_t desc = a.find("<desc=");
    if (cat == std::string::npos || summary == std::string::npos || desc == std::string::npos) return false;
    // Returns the text from the given place up to the next ">", so a value cannot contain that
    // character itself.
    auto until = [&a](size_t from) {
        const size_t end = a.find('>', from);
        return end == std::string::npos ? std::string() : a.substr(from, end - from);
    };
    // Only the two texts need their closing ">". The category does without, because atoi stops at
    // the first character that is not a digit.
    if (a.find('>', summary) == std::string::npos || a.find('>', desc) == std::string::npos) return false;
    // 5 is the length of "<cat=", just as 9 and 6 below are the lengths of the other two tags. A
    // category without digits gives 0.
    const int category = std::atoi(a.c_str() + cat + 5);
    char out[4096];
    bufPrintf(out, sizeof out, "Category: %d\nSummary: %s\nDescription: %s\n", category, until(summary + 9).c_str(),
              until(desc + 6).c_str());
    *text = out;
    return true;
}

// Connects the command ids to the handlers above. Until it has run, the tables have no effect.
void uiCmdsInstallHandlers() {
    for (const HandlerRow& row : kHandlers) cmdGameSetHandler(row.id, row.handler);
    for (const ChatRequest& r : kChatRequests) cmdGameSetHandler(r.id, r.send);
    for (const SettingsFileRow& r : kSettingsFiles) cmdGameSetHandler(r.id, &settingsFile);
    // These ids must agree with hideBitOf and with the test in hideSet. Ids 501 and 502 are
    // missing on purpose: they belong to hideAll and are in kHandlers.
    for (int id : {490, 491, 492, 493, 494, 496, 497, 498, 499, 500, 503, 504, 505, 506}) cmdGameSetHandler(id, &hideSet);
    // The architect's searches of kinds 3 to 6 and its file request.
    for (int id = 529; id <= 532; ++id)
        cmdGameSetHandler(id, [](Cmd* row, CmdContext*) {
            // The 16 extra bytes hold the number, at most 11 characters for a 32-bit int, the
            // space and the terminator.
            char text[kCmdArgTextSize + 16];
            bufPrintf(text, sizeof text, "%d %s", int(g_cmdArgs.int1), text1());
            // The kind is worked out from the command id: 529 gives 3 and 532 gives 6. It uses
            // row->id and not the loop variable because a lambda must capture nothing to serve as
            // a plain function pointer.
            uiNet_sendMissionserverSearchpage(row->id - 529 + 3, text, 0, 0, 0, 0);
        });
    // Starts the menu first and then asks for the supergroup colours.
    cmdGameSetHandler(242, [](Cmd*, CmdContext*) {
        gameCall<&GameCmdServices::startMenu>(kMenuTailorSg);
        uiNet_sendRequestSgColors();
    });
}
