// The game commands of the interface that end in the server connections: global chat
// requests, hide settings, chat options, bug reports, tagged screenshots and location reports.
// The screenshot's tag block and the bug report message are built here in full; the pieces of
// the player, the map and the screen they need come through the player commands' services.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kHideBits = 7;  // search, supergroup, friends, global friends, channels, tells, invitations
inline constexpr int kChatWindows = 5;
inline constexpr int kBugModeCategory = 0;
inline constexpr int kBugModeCbug = 1;
inline constexpr int kBugModeQa = 2;
inline constexpr int kBugModeNoCategory = 4;
inline constexpr int kIptcMaxLength = 65535;  // a dataset of this length or more is left out

// What a screenshot's tags say.
struct ScreenshotTags {
    float position[3];
    std::string mapFile;        // the map file name, with folders
    std::string mapNameShown;   // translated; left out when it holds a "/"
    std::string title;          // empty: the current date and time
    std::vector<std::string> teamNames;  // more than one: the caption
    std::string playerName;
};

// The APP13 block of a JPEG: "Photoshop 3.0", the IPTC resource and its IPTC-IIM record 2.
std::vector<uint8_t> screenshotTagBlock(const ScreenshotTags& tags);

// The text of a bug_internal argument: false (nothing to send) without "<cat=", "<summary=" and
// "<desc=".
bool bugInternalText(const char* argument, std::string* text);

void uiCmdsInstallHandlers();
