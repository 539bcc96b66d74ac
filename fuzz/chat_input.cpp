// Fuzzes the chat input line: a type byte picks the input channel, the rest is the typed line.
// What leaves must be one console line (no "$$" outside quotes) of at most 286 bytes, cut on a
// whole character when the typed text was valid UTF-8; a leading "/" is the player's own command
// and is not checked. The member requests carry a foreign handle as one quoted argument.
#include <cstdint>
#include <string>
#include <vector>

#include "core/stringutil.h"
#include "chatfuzz.h"
#include "fuzzutil.h"
#include "social/chatinput.h"
#include "social/chatmembers.h"
#include "social/chatmodel.h"
#include "social/chatsettings.h"
#include "social/chattypes.h"

namespace {

std::vector<std::string> g_lines;
int record(const char* line) { return g_lines.push_back(line), 1; }

ChatChannel* g_plaza = nullptr;

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    ChatFilter* t = fuzz::chatStart(&g_plaza);
    chatInputSetRunnerForTests(&record);
    channelMembersSetRunnerForTests(&record);
    t->defaultKind = kChatDefaultChannel;
    t->defaultChannel = g_plaza;
}

// No "$$" outside double quotes: the console would run what follows as another command.
bool oneCommand(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (!quoted && line.compare(i, 2, "$$") == 0) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    if (size < 1) return 0;
    static const int kTypes[] = {8, 9, 10, 11, 12, 13, 21, 26, 29, 30, 35, 46, 48, 49, 51};
    const int type = kTypes[data[0] % (sizeof kTypes / sizeof kTypes[0])];
    const std::string typed = std::string(reinterpret_cast<const char*>(data) + 1, size - 1).c_str();
    g_lines.clear();
    chatSetInputChannelType(type);
    chatSetInputChannelName("Plaza");
    chatInputSetText(typed.c_str());
    chatInputEnter();
    const bool command = !typed.empty() && typed[0] == '/';
    for (const std::string& line : g_lines) {
        if (command) continue;
        fuzz::check(oneCommand(line));
        fuzz::check(line.size() <= size_t(kChatSendBufferSize - 1) || typed[0] == ';');
        if (utf8IsValid(typed.c_str())) fuzz::check(utf8IsValid(line.c_str()));
    }
    // A member's handle from the chat server, in every request that names it.
    g_lines.clear();
    channelMembersShow(g_plaza);
    channelSetUserMode("-send", typed.c_str());
    channelInviteByName("Plaza", typed.c_str());
    channelSetMode("+join", typed.c_str());
    for (const std::string& line : g_lines) {
        fuzz::check(oneCommand(line));
        size_t quotes = 0;
        for (char c : line) quotes += c == '"';
        fuzz::check(quotes % 2 == 0);
    }
    channelMembersShow(nullptr);
    return 0;
}
