// The channel search window (70, "chansearch"): the chat service's channels that the player
// belongs to, the game's default ones, the most popular ones or those whose names hold a text,
// one result line at a time; joining and leaving them, and an operator's description, message
// of the day and public switch. At most one search goes out every 6 seconds. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kChannelSearchWindow = 70;
inline constexpr int kChannelLineNameMax = 20;
inline constexpr int kChannelLineDescMax = 126;
inline constexpr int kChannelSearchFieldMax = 21;
inline constexpr int kChannelSearchModeMax = 63;
inline constexpr int kChannelSearchTextMax = 511;
inline constexpr int kChannelSearchQuietSeconds = 5;  // a request within this many is dropped
inline constexpr int kChannelDescEditMax = 127;
inline constexpr int kChannelMotdEditMax = 1000;
inline constexpr uint32_t kChannelJoinedColour = 0x63e1fcffu;

// One result, from the pool "ChannelLine".
struct ChannelLine {
    std::string name;
    std::string description;
    int members = 0;
    int online = 0;
};

int channelSearchWindow();
// A search (mode "memberof", "list" or "substring"); with neither text nor mode the last one
// again. Nothing within 5 seconds of the previous request.
void chatChannelFind(const char* text, const char* mode);
// One result of a search answer (the chat client's "ChanInfo").
void channelLineCreate(const char* name, const char* description, int members, int online);
// The game's default channels, the server's and the class's (mode "list").
void channelSearchDefaults();
// The last search again while the window is not closed (a join, leave or description change).
void channelSearchRefresh();
// The comma-separated list of default channel names channelSearchDefaults asks for.
std::string channelSearchDefaultList();

const std::vector<ChannelLine*>& channelSearchResults();
ChannelLine* channelSearchSelected();
void channelSearchSelect(ChannelLine* line);
// The search field's key: Escape empties it, Enter searches its text; both take the focus away.
void channelSearchFieldKey(int key);
void channelSearchSetFieldText(const char* text);
// The buttons: "ChanMine", "ChanDefaults", "TopChannels", "SearchString", "LeaveChannelButton",
// "ChanSetDescription", "ChanSetMOTD", "MakeChannelPrivate", "MakeChannelPublic", "JoinChannel".
std::vector<std::string> channelSearchButtons();
void channelSearchPress(const char* key);

void channelSearchResetForTests();
void channelSearchSetClockForTests(uint32_t (*seconds)());
