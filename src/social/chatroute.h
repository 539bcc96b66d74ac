// Chat routing: every line the servers send and every system message of the client becomes
// formatted text (colours, label, a clickable sender, item links) filed into each tab that shows
// its type, with bubbles, sounds, the daily log, the last tell's sender and the away reply.
// Main thread only.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <ctime>
#include <string>

struct ChatFilter;
struct Entity;

inline constexpr float kChatBubbleSeconds = 8.0f;
inline constexpr int kChatLastTellSize = 64;
inline constexpr int kChatLinkRunMax = 4095;
// The away reply goes to one sender at most this often.
inline constexpr double kChatAwayReplySeconds = 600.0;

// What routing needs of the subsystems above chat and of the arena (each does nothing, or
// answers false, until installed).
struct ChatRouteHooks {
    void (*playSound)(const char* name) = nullptr;  // the interface's notification sound
    // The sender's private log line (sender without "@").
    void (*privateLogWrite)(const char* sender, const char* message, bool global, bool outgoing) = nullptr;
    void (*arenaChatAdd)(const char* line) = nullptr;  // the arena event window's chat list
    bool (*arenaEventActive)() = nullptr;              // the player takes part in an arena event
    bool (*isPet)(int serverId) = nullptr;             // one of the player's pets
    // The sender's bubble (its look follows the chat type) and the screen caption (type 45).
    void (*showBubble)(int serverId, const char* text, int type, float seconds) = nullptr;
    void (*showCaption)(const char* text, float seconds, int serverId, const float* captionArg) = nullptr;
    // Whether the player and the sender (either may be null) see the same vision phase; unset:
    // they do.
    bool (*visionPhasesMatch)(const Entity* player, const Entity* sender) = nullptr;
};
void chatSetRouteHooks(const ChatRouteHooks& hooks);
const ChatRouteHooks& chatRouteHooks();

void addChatMsgEx(const char* text, int type, float seconds, int sender, const float* captionArg);
void addSystemChatMsg(const char* text, int type, int sender);
// A message key with its parameters, translated.
void addSystemChatMsgf(int type, const char* key, ...);
void addSystemChatMsgv(int type, const char* key, va_list args);

// Formatting (the body of one line) and its parts.
void chatFormatSpeech(const char* text, std::string* out, int type);
void chatInsertItemLinks(std::string* out, const char* text);
void chatFormatChannelMessage(const char* channel, const char* sender, const char* text, int type);

void chatRouteToFilters(int type, const char* line);
// Files the text into the tab (null: the current tab), scale tags removed.
void chatFilterAddText(ChatFilter* tab, const char* text, int type = 0);
std::string chatStripScaleTags(const char* text);

// The local time the logs stamp (the test clock when one is set).
struct tm chatLocalTime();
std::string chatTimeStamp(const struct tm& t);  // "MM-DD-YYYY HH:MM:SS"
// The daily log (only while "EnableChatLog" is on).
void chatLogLine(const char* text);
std::string chatLogName(const struct tm& t);

void chatClearAll();
void chatClearWindowTabs();

const char* chatLastTellSender();
void chatSetLastTellSender(const char* name);

// The length of the longest start of the text within room bytes that ends on a whole UTF-8
// character, and that start.
size_t chatCutPoint(const std::string& text, size_t room);
std::string chatCutText(const char* text, size_t room);

// Console-line text that stays one double-quoted argument.
std::string chatQuotedArg(const char* text);
// A name made safe to stand inside a cmd: link's single-quoted attribute and its command line.
std::string chatLinkArg(const char* text);

// Formatted text as plain text: tags dropped, entities decoded, listed words masked (unless
// "AllowProfanity" is on).
std::string chatPlainText(const char* text);

// An option of the options table by name, 0 while that table is not there.
int chatOption(const char* name);

void chatRouteReset();
// Tests fix the clock of the away reply (seconds) and the log's local time; null: the system's.
void chatRouteSetClockForTests(double (*now)(), bool (*localTime)(struct tm* out));
