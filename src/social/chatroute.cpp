// Chat routing: raw lines to formatted tab lines, bubbles, sounds, the daily log and the away
// reply.
#include "social/chatroute.h"
#include "core/standin.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>

#include "app/cmdparse.h"
#include "app/demo.h"
#include "core/estring.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/stringutil.h"
#include "core/tokenize.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "font/smfutil.h"
#include "protocol/chatclient.h"
#include "protocol/gamecmdutil.h"
#include "social/chatmodel.h"
#include "social/chattypes.h"
#include "social/textlink.h"
#include "system/hash.h"
#include "system/log.h"
#include "ui/uiwindows.h"
#include "widgets/uistdbutton.h"

namespace {

// Starts with no hooks installed until chatSetRouteHooks copies a set in; optional members go
// through VTR_CALL_HOOK or are tested with VTR_HOOK_INSTALLED before a direct call.
ChatRouteHooks g_hooks;
// Null means the steady clock; chatRouteSetClockForTests puts another source here.
double (*g_now)() = nullptr;
bool (*g_localTime)(struct tm*) = nullptr;
// Name of the last player who sent an incoming tell. chatFormatSpeech writes it and awayReply
// reads it later in the same addChatMsgEx call, so formatting must come first.
char g_lastTell[kChatLastTellSize] = {};
bool g_logKnown = false;
// An entry stays until chatRouteReset, and the time in it is that of the last reply sent, not of
// the last tell received.
std::map<std::string, double> g_awayReplied;  // lower-case sender -> time of the reply

constexpr int kArenaEventWindow = 43;

double nowSeconds() {
    if (g_now) return g_now();
    using namespace std::chrono;
    // A steady clock keeps the reply interval right when the system time is changed.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = char(nocase::fold(static_cast<unsigned char>(c)));
    return out;
}

bool hasCi(const std::string& text, const char* needle) { return strstri(text.c_str(), needle) != nullptr; }

// The same, encoded to show exactly that text.
std::string encodedPlain(const char* text) { return smfEncodeSpaces(strEscapeMarkup(chatPlainText(text))); }

void appendStaticColour(std::string* out, const std::string& name) {
    // The hash ignores case, so a name gets the same colour however it is typed. Dark results are
    // then brightened in steps of 5 until they reach a brightness of 127.
    uint32_t h = hashStringNoCase(name.c_str());
    while (chatBrightness(h) < 127.0f) colorAddRGB(&h, 5);
    char tags[64];
    // Colours carry alpha in the low byte, which the shift drops: 0xff8800ff gives #ff8800. Both
    // tags stay open here, and the caller must close them with </link></color2>.
    std::snprintf(tags, sizeof tags, "<link #%06x><color2 #%06x>", h >> 8, h >> 8);
    *out += tags;
}

std::string prefixOf(int type, uint32_t c1 = 0, uint32_t c2 = 0, uint32_t hover = 0, uint32_t sel = 0,
                     uint32_t link = 0) {
    // The prefix arrives in an estring that this function has to free, so it is copied into a
    // std::string first.
    char* e = nullptr;
    chatColorPrefix(&e, type, c1, c2, hover, sel, link);
    std::string s = e ? e : "";
    estrDestroy(&e);
    return s;
}

std::string interactLink(const std::string& rawName) {
    // A leading '@' marks a global name. "@Foo" shows as "@Foo", but its command gets "Foo"
    // without the sign, in quotes and followed by 0.
    const bool global = !rawName.empty() && rawName[0] == '@';
    const std::string shown = strEscapeMarkup(rawName);
    if (global)
        return "<a href='cmd:link_interact_global \"" + chatLinkArg(rawName.c_str() + 1) + "\" 0'>" + shown + "</a>";
    return "<a href='cmd:link_interact " + chatLinkArg(rawName.c_str()) + "'>" + shown + "</a>";
}

Entity* player() { return entPlayerPtr(); }

// An incoming tell that is itself an away reply: it begins with the fixed words of the reply.
bool isAwayReply(const std::string& message) {
    // The reply text is localized, so its fixed words are found by formatting it with two control
    // characters as sender and message and taking what lies between them. A format of "\x01, Away:
    // \x02" would give "Away: ".
    const std::string t = localizedPrintf("AutoReplyString", "\x01", "\x02");
    const size_t a = t.find('\x01'), b = t.find('\x02');
    // A translation that puts the message before the name has no usable marker, and then no tell
    // counts as an away reply.
    if (a == std::string::npos || b == std::string::npos || b < a) return false;
    std::string marker = t.substr(a + 1, b - a - 1);
    // The separator after the recipient's name belongs to the command, not to the text the other
    // player receives, so it is cut off the marker.
    size_t start = marker.find_first_not_of(", \t");
    // An empty marker would match every tell and silence all away replies.
    if (start == std::string::npos) return false;
    marker = marker.substr(start);
    // The stored message is still encoded and may start with the blank that followed the colon, so
    // it is decoded and its leading blanks are skipped before comparing.
    const std::string plain = smfDecodeEntities(message);
    const size_t m = plain.find_first_not_of(' ');
    return m != std::string::npos && nocase::startsWith(plain.c_str() + m, marker.c_str());
}

// Kept in encoded form and set together with g_lastTell, so the two describe the same tell.
std::string g_lastMessage;  // the message part of the last incoming tell

void awayReply(int type, const std::string& formatted) {
    Entity* e = player();
    if (!e || !e->pl || (type != kChatPrivate && type != kChatPrivateCurrentTab)) return;
    // "-->" stands in the formatted line of an outgoing tell, so the player's own tells get no
    // reply. Bit 1 of afk must be set as well.
    if (!g_lastTell[0] || hasCi(formatted, "-->") || !(e->pl->afk & 1)) return;
    // Without this check two players who are both away would answer each other's replies.
    if (isAwayReply(g_lastMessage)) return;
    const std::string key = lower(g_lastTell);
    const double now = nowSeconds();
    auto at = g_awayReplied.find(key);
    // One reply per sender within kChatAwayReplySeconds. Tells that arrive in between do not renew
    // the time, so a steady writer still gets another reply once it has run out.
    if (at != g_awayReplied.end() && now - at->second < kChatAwayReplySeconds) return;
    g_awayReplied[key] = now;
    // Both values go into a command line that is parsed next, so they are quoted and stripped of
    // characters that could end the quotes early.
    const std::string sender = chatQuotedArg(g_lastTell);
    const std::string away = chatQuotedArg(e->pl->afkMessage);
    cmdParseDefault(localizedPrintf("AutoReplyString", sender.c_str(), away.c_str()));
}

}  // namespace

void chatSetRouteHooks(const ChatRouteHooks& hooks) { g_hooks = hooks; }
const ChatRouteHooks& chatRouteHooks() { return g_hooks; }

int chatOption(const char* name) {
    const WindowHooks& w = windowHooks();
    return VTR_CALL_HOOK(w, optionGet, name);
}

// Gives the largest length up to room that does not split a UTF-8 character. While the byte at the
// cut is a continuation byte (10xxxxxx), the cut moves back: "aé" is 61 C3 A9, so room 2 lands on
// A9 and the result is 1, leaving "a".
size_t chatCutPoint(const std::string& text, size_t room) {
    if (text.size() <= room) return text.size();
    size_t n = room;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xc0u) == 0x80u) --n;
    return n;
}

std::string chatCutText(const char* text, size_t room) {
    std::string s = text ? text : "";
    s.resize(chatCutPoint(s, room));
    return s;
}

// Characters that would break the quoting are dropped, not escaped, so the result is one quoted
// argument whatever the input; null gives an empty pair of quotes. Bytes from 0x80 up pass, which
// keeps UTF-8 text whole.
std::string chatQuotedArg(const char* text) {
    std::string out = "\"";
    for (const char* p = text ? text : ""; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\' || c < 0x20 || c == 0x7f) continue;
        out += char(c);
    }
    return out + "\"";
}

// Stricter than chatQuotedArg, because the result sits inside an href attribute as well as a
// command: quotes of both kinds, markup characters, '$' and '%' are dropped too. Blanks stay and
// no quotes are added, so the caller adds them where the command needs them.
std::string chatLinkArg(const char* text) {
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7f || std::strchr("'\"\\<>&$%", c)) continue;
        out += char(c);
    }
    return out;
}

std::string chatPlainText(const char* text) {
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        // A tag runs from '<' to the next '>'. A '<' with no '>' after it is ordinary text, so
        // "<b>hi</b> 3 < 4" becomes "hi 3 < 4".
        if (*p == '<') {
            if (const char* close = std::strchr(p, '>')) {
                p = close;
                continue;
            }
        }
        out += *p;
    }
    // Entities are decoded only after the tags are gone, so "&lt;b&gt;" survives as the visible
    // text "<b>". The result may therefore contain markup characters and must be encoded again
    // before it goes into a line, as encodedPlain does.
    out = smfDecodeEntities(out);
    if (!chatOption("AllowProfanity") && !out.empty()) profanityCensor(out.data());
    return out;
}

const char* chatLastTellSender() { return g_lastTell; }
void chatSetLastTellSender(const char* name) {
    // A longer name is cut to fit the buffer, and null clears it, which also keeps awayReply from
    // answering.
    std::snprintf(g_lastTell, sizeof g_lastTell, "%s", name ? name : "");
}

// ---- Filing

namespace {

// The stripping of chatStripScaleTags, done on s in place.
void stripScaleTags(std::string& s) {
    // Each removal starts the search again from the beginning, because taking out one tag can join
    // the pieces of another: "<sc</scale>ale 2>" first becomes "<scale 2>" and then nothing. Every
    // pass shortens the text or ends the loop.
    for (;;) {
        const size_t open = s.find("<scale");
        if (open != std::string::npos) {
            const size_t close = s.find('>', open);
            // An opening tag without '>' is left in place, and the search goes on to the closing
            // tags.
            if (close != std::string::npos) {
                s.erase(open, close - open + 1);
                continue;
            }
        }
        const size_t end = s.find("</scale>");
        if (end == std::string::npos) break;
        s.erase(end, 8);
    }
}

}  // namespace

std::string chatStripScaleTags(const char* text) {
    std::string s = text ? text : "";
    stripScaleTags(s);
    return s;
}

void chatFilterAddText(ChatFilter* tab, const char* text, int type) {
    // Null means the current tab; with no current tab either, the text is dropped. The tab's type
    // mask is not consulted here.
    if (!tab) tab = chatCurrentTab();
    if (!tab) return;
    ChatLine line;
    line.type = type;
    line.text = chatStripScaleTags(text);
    chatFilterAddLine(tab, line);
}

void chatRouteToFilters(int type, const char* line) {
    // Stripped once into a buffer kept from line to line (main thread only); each tab gets its
    // own copy.
    static ChatLine stored;
    bool made = false;
    for (ChatFilter* tab : chatFilters()) {
        // Admin lines reach every tab whatever its mask, and kChatPrivateOther also reaches tabs
        // that show kChatPrivate.
        if (type == kChatAdmin || chatTypeMaskHas(tab->typeMask, type) ||
            (type == kChatPrivateOther && chatTypeMaskHas(tab->typeMask, kChatPrivate))) {
            // The text is prepared only when a first tab wants it, so a line that no tab shows
            // costs no copy or stripping.
            if (!made) {
                stored.type = type;
                stored.text.assign(line ? line : "");
                stripScaleTags(stored.text);
                made = true;
            }
            chatFilterAddLine(tab, stored);
        }
    }
}

// ---- The log

std::string chatLogName(const struct tm& t) {
    char name[96];
    // tm counts months from 0 and years from 1900, so month 0, day 5, year 124 gives "chatlog
    // 01-05-2024". The date in the name starts a new log file each local day.
    std::snprintf(name, sizeof name, "chatlog %02d-%02d-%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
    return std::string(logGetDir()) + name;
}

struct tm chatLocalTime() {
    struct tm t = {};
    // The installed time source may decline by returning false; the system's local time is used
    // then.
    if (!g_localTime || !g_localTime(&t)) {
        const time_t now = time(nullptr);
        localtime_r(&now, &t);
    }
    return t;
}

std::string chatTimeStamp(const struct tm& t) {
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d %02d:%02d:%02d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return stamp;
}

void chatLogLine(const char* text) {
    if (!chatOption("EnableChatLog")) return;
    // The time is read once, so the stamp and the file name agree even when the line falls at
    // midnight.
    const struct tm t = chatLocalTime();
    if (!g_logKnown) {
        logGetDir();
        g_logKnown = true;
    }
    const std::string line = chatTimeStamp(t) + " " + (text ? text : "") + "\n";
    logQueueBytes(line.c_str(), int(line.size() + 1), chatLogName(t).c_str(), true);
}

// ---- Formatting

void chatInsertItemLinks(std::string* out, const char* text) {
    const std::string s = text ? text : "";
    size_t run = 0;
    size_t i = 0;
    // A stretch of plain text longer than kChatLinkRunMax is cut to that length, and the rest of
    // it is dropped.
    auto copyRun = [&](size_t from, size_t to) { out->append(s, from, std::min(to - from, size_t(kChatLinkRunMax))); };
    while (i < s.size()) {
        if (s[i] != '[') {
            ++i;
            continue;
        }
        const size_t close = s.find(']', i + 1);
        if (close == std::string::npos) break;
        const std::string key = s.substr(i + 1, close - i - 1);
        // Only a known key becomes a link. In "see [Foo] now" the run "see " is copied, the markup
        // follows, and run moves to 9, so " now" is copied at the end. For an unknown key run
        // stays put and the brackets remain as text.
        if (key.size() <= size_t(kChatLinkRunMax) && textLinkExists(key.c_str())) {
            copyRun(run, i);
            *out += textLinkMarkup(key.c_str());
            run = close + 1;
        }
        // The scan goes on after the ']', so in "[a [Foo]]" the key tried is "a [Foo" and the
        // inner name is not tried by itself.
        i = close + 1;
    }
    copyRun(run, s.size());
}

void chatFormatSpeech(const char* text, std::string* out, int type) {
    // Other types keep the markup in their text; only speech is reduced to plain text.
    if (!chatIsSpeechType(type)) {
        *out += prefixOf(type);
        chatInsertItemLinks(out, text);
        return;
    }
    const std::string plain = encodedPlain(text);
    *out += prefixOf(type);
    // Speech keeps only its plain text: markup of other players never reaches a tab.
    const std::string safeRaw = plain;
    if (type == kChatEmote) {
        chatInsertItemLinks(out, plain.c_str());
        return;
    }
    if (type == kChatSuperGroup) {
        // A super group line counts as "sender: message" only if its first colon comes before any
        // "--"; otherwise it is shown whole, with no name link.
        const size_t colon = plain.find(':'), dash = plain.find("--");
        if (colon == std::string::npos || (dash != std::string::npos && dash < colon)) {
            chatInsertItemLinks(out, plain.c_str());
            return;
        }
    }
    // Leading colons are skipped, so in "::Foo:hi" the sender is "Foo" and not empty.
    size_t start = plain.find_first_not_of(':');
    if (start == std::string::npos) start = plain.size();
    const size_t colon = plain.find(':', start);
    // With no colon, or nothing after it, there is no message to split off and the line is shown
    // whole.
    if (colon == std::string::npos || colon + 1 >= plain.size()) {
        chatInsertItemLinks(out, safeRaw.c_str());
        return;
    }
    std::string sender = plain.substr(start, colon - start);
    const std::string message = plain.substr(colon + 1);
    std::string groupPrefix;
    // This type can carry a group name before the sender: "(Red) Foo" gives the prefix "Red" and
    // the sender "Foo".
    if (type == 31) {
        const size_t open = sender.find('('), close = sender.find(')');
        if (open != std::string::npos && close != std::string::npos && open + 1 < sender.size()) {
            groupPrefix = sender.substr(open + 1, close > open ? close - open - 1 : 0);
            sender = sender.substr(close + 1);
            const size_t nb = sender.find_first_not_of(' ');
            sender = nb == std::string::npos ? std::string() : sender.substr(nb);
        }
    }
    // The text is already encoded, so the arrow of an outgoing tell reads "--&gt;" here, six bytes
    // long.
    const bool outgoing = sender.rfind("--&gt;", 0) == 0;
    // interactLink escapes the name itself, so it needs the decoded form; an encoded one would be
    // escaped twice.
    std::string rawName = smfDecodeEntities(outgoing ? sender.substr(6) : sender);
    const bool staticColours = chatOption("StaticColorsPerName") != 0;
    if (staticColours) appendStaticColour(out, rawName);
    if (type == kChatPrivate || type == kChatPrivateOther) {
        const ChatClientState* cs = chatClientState();
        if (cs && cs->tellsHidden) *out += localizedPrintf("HiddenTellAddition");
    }
    if (outgoing) {
        *out += "-->" + interactLink(rawName) + ": ";
    } else {
        // Only tells addressed to the player count as the last tell. Outgoing ones took the other
        // branch, and kChatPrivateOther is left out.
        if (type == kChatPrivate || type == kChatPrivateCurrentTab) {
            chatSetLastTellSender(rawName.c_str());
            g_lastMessage = message;
        }
        if (!groupPrefix.empty()) *out += "(" + strEscapeMarkup(groupPrefix) + ") ";
        *out += interactLink(rawName) + ": ";
    }
    if (staticColours) *out += "</link></color2>";
    if ((type == kChatPrivate || type == kChatPrivateCurrentTab || type == kChatPrivateOther) &&
        VTR_HOOK_INSTALLED(g_hooks, privateLogWrite)) {
        // The private log gets the name without '@' and is told separately that it is global; the
        // message is passed decoded, not as markup.
        const bool global = !rawName.empty() && rawName[0] == '@';
        g_hooks.privateLogWrite(global ? rawName.c_str() + 1 : rawName.c_str(), smfDecodeEntities(message).c_str(),
                                global, outgoing);
    }
    chatInsertItemLinks(out, message.c_str());
}

void chatFormatChannelMessage(const char* channel, const char* sender, const char* text, int type) {
    if (!channel || !text) return;
    if (VTR_CALL_HOOK(g_hooks, arenaEventActive)) return;
    ChatChannel* c = chatJoinedChannelFind(channel);
    if (!c) return;
    std::string log = "[" + std::string(channel) + "]" + (sender ? sender : "") + ": " + text;
    // Logged before any tab is looked at, so the message reaches the log even when no tab shows
    // the channel.
    chatLogLine(log.c_str());
    std::string out;
    // A negative type asks for the channel's own type and colours: kChatUserChannelFirst plus its
    // settings slot, so slot 2 gives kChatUserChannelFirst + 2.
    if (type < 0) {
        const int t = kChatUserChannelFirst + c->slot;
        out += prefixOf(t, c->colour, c->colour2, c->colour, c->colour, c->colour);
    } else {
        out += prefixOf(type);
    }
    const std::string shownChannel = strEscapeMarkup(channel);
    out += "[<a href='cmd:link_channel " + chatLinkArg(channel) + "'>" + shownChannel + "</a>]";
    if (sender && *sender) {
        const bool staticColours = chatOption("StaticColorsPerName") != 0;
        if (staticColours) appendStaticColour(&out, sender);
        out += "<a href='cmd:link_interact_global \"" + chatLinkArg(sender) + "\" \"" + chatLinkArg(channel) + "\"'>" +
               strEscapeMarkup(sender) + "</a>: ";
        if (staticColours) out += "</link></color2>";
    }
    chatInsertItemLinks(&out, encodedPlain(text).c_str());
    // Looping over a copy keeps the iteration valid if the channel's tab list changes meanwhile.
    // The channel's own tabs decide where the line goes, not their type masks.
    const std::vector<ChatFilter*> tabs = c->tabs;
    for (ChatFilter* tab : tabs) chatFilterAddText(tab, out.c_str(), type < 0 ? kChatUserChannelFirst + c->slot : type);
}

// ---- The router

void addChatMsgEx(const char* text, int type, float seconds, int ref, const float* captionArg) {
    if (!text) return;
    Entity* sender = nullptr;
    // For these types ref is a server id; for the others it is looked up as a database id. Once a
    // sender in use is found, ref holds its server id.
    if (type == 4 || type == 5 || type == 33 || type == 6) {
        if (entServerIdValid(ref)) sender = entFromServerId[ref];
    } else {
        sender = entFromDbId(ref);
    }
    if (sender && entSlotInUse(sender->slot)) ref = sender->serverId;
    else sender = nullptr;

    switch (type) {
        case kChatPrivate:
        case kChatPrivateCurrentTab:
        case kChatPrivateOther:
            VTR_CALL_HOOK(g_hooks, playSound, "type");
            break;
        case kChatTeam:
            VTR_CALL_HOOK(g_hooks, playSound, "m2");
            break;
        case kChatLeague:
            VTR_CALL_HOOK(g_hooks, playSound, "LeagueChat");
            break;
        // System lines end here: they are routed and logged with their colour prefix, and get no
        // bubble, censoring, name link or away reply.
        case kChatSystemPlain: {
            const std::string line = prefixOf(kChatSystemPlain) + text;
            chatRouteToFilters(kChatSystemPlain, line.c_str());
            chatLogLine(line.c_str());
            return;
        }
        case 33:
            // Returning here drops the pet's line entirely, before the log, the bubble and the
            // tabs.
            if (chatOption("ChatDisablePetSay") || !sender) return;
            if (!chatOption("ChatEnablePetTeamSay") && !(VTR_CALL_HOOK(g_hooks, isPet, ref))) return;
            break;
        default: break;
    }

    // This copy feeds the bubble, the caption and the demo. The tab line is built from text, and
    // chatPlainText censors it there for speech types.
    std::string censored = text;
    if (!chatOption("AllowProfanity") && !censored.empty()) profanityCensor(censored.data());
    Entity* self = player();
    // Without the hook the phases count as matching. A mismatch holds back only the bubble, the
    // caption and their demo entries; the line is still logged and shown in the tabs.
    const bool phases = !VTR_HOOK_INSTALLED(g_hooks, visionPhasesMatch) || g_hooks.visionPhasesMatch(self, sender);
    if (phases) {
        if (self && ref != 0 && type != 30 && type != 31 &&
            (chatIsSpeechType(type) || type == 4 || type == 33 || type == 5 || type == 6)) {
            VTR_CALL_HOOK(g_hooks, showBubble, ref, censored.c_str(), type, seconds);
            demoSetEntity(sender);
            demoPrintf("Chat %d %d \"%s\"", type, 0, gcmdQuotedArg(censored.c_str()).c_str());
        }
        if (type == 45) {
            VTR_CALL_HOOK(g_hooks, showCaption, censored.c_str(), seconds, ref, captionArg);
            demoSetEntity(sender);
            demoPrintf("Chat %d %d \"%s\"", 45, 0, gcmdQuotedArg(censored.c_str()).c_str());
        }
    }

    chatLogLine((std::string(chatTypeLabel(type)) + text).c_str());

    std::string line;
    if (type == kChatEmote) line += "<i>";
    chatFormatSpeech(text, &line, type);
    if (type == kChatEmote) line += "</i>";

    // With neither a player nor tabs there is nothing to route to, so only the current tab is
    // tried, and no away reply follows.
    if (!self && chatFilters().empty()) {
        chatFilterAddText(nullptr, line.c_str(), type);
        return;
    }
    if (type == 28) {
        // The arena window takes the line while it is open. Otherwise it is routed as kChatError,
        // so tabs showing errors get it, though its colour prefix was already made for type 28.
        if (windowGetMode(kArenaEventWindow) == kWdwOpen && VTR_HOOK_INSTALLED(g_hooks, arenaChatAdd)) {
            g_hooks.arenaChatAdd(line.c_str());
        } else {
            type = kChatError;
            chatRouteToFilters(type, line.c_str());
        }
    } else if (type == 27) {
        VTR_CALL_HOOK(g_hooks, arenaChatAdd, line.c_str());
    } else if (type == kChatPrivateCurrentTab) {
        // Goes to the current tab alone, even if that tab's mask leaves out private chat.
        chatFilterAddText(nullptr, line.c_str(), type);
    } else {
        chatRouteToFilters(type, line.c_str());
    }
    // Must follow chatFormatSpeech, which has just recorded the sender and message this reply
    // depends on.
    awayReply(type, line);
}

void addSystemChatMsg(const char* text, int type, int sender) {
    addChatMsgEx(text, type, kChatBubbleSeconds, sender, nullptr);
}

void addSystemChatMsgv(int type, const char* key, va_list args) {
    const char* text = localizedVPrintf(0, key, args);
    if (!text) return;
    // Plain system text needs no player and is sent with reference 0; any other type is dropped
    // while there is no player.
    if (type == kChatSystemPlain) {
        addSystemChatMsg(text, type, 0);
        return;
    }
    Entity* e = player();
    if (!e) return;
    addSystemChatMsg(text, type, e->serverId);
}

void addSystemChatMsgf(int type, const char* key, ...) {
    va_list args;
    va_start(args, key);
    addSystemChatMsgv(type, key, args);
    va_end(args);
}

// ---- Clearing

void chatClearAll() {
    for (ChatFilter* tab : chatFilters()) {
        tab->lines.clear();
        // The stored total height and scroll offset are not touched here; the flag asks for the
        // tab to be laid out afresh.
        tab->layoutAgain = true;
    }
}

void chatClearWindowTabs() {
    for (int i = 0; i < kChatWindowCount; ++i) {
        ChatWindow* w = chatWindowByIndex(i);
        for (ChatFilter* tab : chatFilters()) {
            // A tab is emptied only when it sits in the window being visited, unlike chatClearAll,
            // which does not look at windows.
            if (chatWindowOfFilter(tab) != w) continue;
            tab->lines.clear();
            tab->layoutAgain = true;
        }
    }
}

void chatRouteSetClockForTests(double (*now)(), bool (*localTime)(struct tm* out)) {
    // Passing null for either one brings back the system's own clock or local time.
    g_now = now;
    g_localTime = localTime;
}

void chatRouteReset() {
    g_lastTell[0] = 0;
    g_lastMessage.clear();
    // Forgetting the times lets a sender be answered again at once. The hooks and the clock
    // sources survive a reset.
    g_awayReplied.clear();
}
