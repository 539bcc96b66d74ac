// Fuzzes chat routing: lines of player speech and channel messages (a type byte, then the text)
// go through the router into a tab that shows every type. No line may carry a command link other
// than the router's own, nor a "$$", quote or apostrophe inside one of their arguments.
#include <cstdint>
#include <string>

#include "chatfuzz.h"
#include "fuzzutil.h"
#include "social/chatmodel.h"
#include "social/chatroute.h"
#include "social/chattypes.h"

namespace {

ChatFilter* g_all = nullptr;

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    ChatChannel* plaza = nullptr;
    g_all = fuzz::chatStart(&plaza);
    g_all->typeMask[0] = g_all->typeMask[1] = 0xffffffffu;
}

// Every link of the line is one of the router's, whose argument holds nothing that could end the
// attribute or start another command.
void checkLinks(const std::string& line) {
    static const char* const allowed[] = {"link_interact_global ", "link_interact ", "link_channel ", "link_info "};
    // Player text has its "<" encoded: every "<a href=" is the router's own.
    for (size_t at = line.find("<a href="); at != std::string::npos; at = line.find("<a href=", at + 8)) {
        const char quote = line[at + 8];
        fuzz::check(quote == '\'' || quote == '"');
        const size_t start = at + 9, end = line.find(quote, start);
        fuzz::check(end != std::string::npos);
        const std::string target = line.substr(start, end - start);
        bool ok = false;
        for (const char* a : allowed) ok = ok || target.rfind(std::string("cmd:") + a, 0) == 0;
        fuzz::check(ok);
        fuzz::check(target.find("$$") == std::string::npos);
        fuzz::check(target.find('<') == std::string::npos);
        fuzz::check(target.find('\'') == std::string::npos);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string line = text.c_str();
    const int pick = data[0] % 8;
    static const int kSpeech[] = {kChatPrivate, kChatPrivateCurrentTab, kChatPrivateOther, kChatTeam,
                                  kChatSuperGroup, kChatLocal, kChatBroadcast};
    g_all->lines.clear();
    if (pick == 7) {
        const size_t split = line.find('\n');
        const std::string sender = line.substr(0, split);
        const std::string body = split == std::string::npos ? "" : line.substr(split + 1);
        chatFormatChannelMessage("Plaza", sender.c_str(), body.c_str(), -1);
    } else {
        addChatMsgEx(line.c_str(), kSpeech[pick], 8.0f, 0, nullptr);
    }
    for (const ChatLine& l : g_all->lines) checkLinks(l.text);
    return 0;
}
