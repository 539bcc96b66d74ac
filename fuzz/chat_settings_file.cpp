// Fuzzes the "chat.txt" reader: any text either is refused or gives a record whose names fit
// their fields and whose text reads back to the same text. Numbers are kept as read (the chat
// windows guard them where they use them), so only the names are bounded here.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzzutil.h"
#include "social/chatsettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ChatSettings r{};
    if (!chatSettingsFromText(text.c_str(), &r)) return 0;
    for (const ChatTabSettings& t : r.tabs) {
        fuzz::check(std::strlen(t.name) <= size_t(kChatSettingsTabName));
    }
    for (const ChatChannelSettings& c : r.channels) fuzz::check(std::strlen(c.name) <= size_t(kChatSettingsChannelName));
    const std::string first = chatSettingsToText(r);
    ChatSettings again{};
    fuzz::check(chatSettingsFromText(first.c_str(), &again));
    fuzz::check(chatSettingsToText(again) == first);
    return 0;
}
