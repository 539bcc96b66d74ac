// Speech balloons and chat text utilities: a chat line's balloon over its speaker (tags, prefix
// and name stripped, colours and kind by chat type), formatted text as plain text with bad words
// bleeped, "%" escaping for printf-style use, and the drawing of wrapped paragraphs.
#pragma once

#include <cstdint>
#include <string>

struct FormattedText;

struct BalloonStyle {
    int entity = 0;
    uint32_t textColour = 0x000000FF;
    uint32_t backgroundColour = 0xFFFFFFFF;
    uint32_t borderColour = 0x000000FF;
    float scale = 1.0f;
    float duration = 240;  // thirtieths of a second
};

// What a balloon would show: its text, colours, scale and kind; shown false when nothing is.
struct BalloonResult {
    bool shown = false;
    std::string text;
    uint32_t colours[3] = {};
    float scale = 1;
    float duration = 0;  // thirtieths of a second
    int kind = 1;
};

inline constexpr int kBalloonEntityMax = 10239;
inline constexpr int kOptionAllowProfanity = 11;
inline constexpr int kOptionShowBalloons = 12;

// Where balloons go: the speaker's floating texts, which player movement keeps (the program's
// wiring installs them). Unset: balloons are built and dropped.
using BalloonFloaterFn = void (*)(int entityId, const char* text, const uint32_t colours[3], float scale,
                                  float duration, int kind, const float* point);
void balloonSetFloaterSink(BalloonFloaterFn sink);

// Shows a balloon (through the entity's floaters); point is used by kind 9 only.
void chatBalloonAdd(const char* text, int chatType, float seconds, int entityId, const float* point);
// The same decision without showing it (what chatBalloonAdd hands to the floater).
BalloonResult chatBalloonBuild(const char* text, int chatType, float seconds, int entityId);
const BalloonStyle& balloonStyle();  // of the last balloon built
int balloonKindForChatType(int chatType);

// The plain text of formatted text, bad words replaced when filter is set. Reused buffer.
const char* smfToPlainText(const char* text, bool filter);
// Every "%" doubled. Reused buffer; null for null.
const char* strEscapePercent(const char* text);

// Draws the paragraphs' last lines that fit the height budget, each paragraph in its colour.
void formattedTextListDraw(float x, float y, float z, float xScale, float yScale, float heightBudget,
                           float lineHeight, FormattedText* const* paragraphs, int count, const uint32_t* colours);

// The bleep's generator (even odds between the two words).
void balloonSeedRandom(uint32_t seed);
