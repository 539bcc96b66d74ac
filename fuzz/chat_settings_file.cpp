// Fuzzes the "chat.txt" reader: any text either is refused or gives a record whose names fit
// their fields and whose text reads back to the same text.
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
        fuzz::check(t.pane == 1 || t.pane == 2);
        fuzz::check(t.defaultKind >= 0 && t.defaultKind <= 2);
    }
    for (const ChatChannelSettings& c : r.channels) fuzz::check(std::strlen(c.name) <= size_t(kChatSettingsChannelName));
    for (const ChatWindowSettings& w : r.windows) fuzz::check(w.divider >= 0.0f && w.divider <= 1.0f);
    const std::string first = chatSettingsToText(r);
    ChatSettings again{};
    fuzz::check(chatSettingsFromText(first.c_str(), &again));
    fuzz::check(chatSettingsToText(again) == first);
    return 0;
}
