// Speech balloons, plain text with bad words bleeped, "%" escaping and paragraph drawing.
#include "widgets/uiballoon.h"
#include "core/standin.h"

#include "app/services.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "font/smf.h"
#include "font/smfutil.h"
#include "font/ttformat.h"
#include "system/rand.h"
#include "ui/uifont.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "widgets/uiclipper.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// Turns SMF markup into plain text and chat lines into balloons. Both go through parse, which
// walks the markup with the balloon tag table: text runs gather in g_text, and the style tags
// write g_style. chatBalloonBuild resets the style, sets the colours of the chat type, parses,
// strips the channel and speaker prefix and decides whether to show the result; chatBalloonAdd
// passes it to the installed sink. The parse state and the returned strings are shared statics, so
// parses must not overlap and a returned pointer lasts until the same function runs again.
// Paragraph drawing at the end stands apart from this.
BalloonStyle g_style;
std::string g_text;      // the text runs of the parse in progress
bool g_filtering = false;
std::string g_plain;     // smfToPlainText's result
std::string g_escaped;   // strEscapePercent's result
uint32_t g_randState = 1;
BalloonFloaterFn g_floaterSink = nullptr;

// ---- The balloon tag table: the five style tags, every other SMF tag accepted and ignored.
SMBlock* setColour(SMBlock* c, int, SmfAttribList a) {
    // Like the other style handlers, it hands back the block it was given and adds none; its whole
    // effect is on g_style.
    g_style.textColour = smf_ParseColor(a, "val");
    return c;
}
SMBlock* setBackground(SMBlock* c, int, SmfAttribList a) {
    g_style.backgroundColour = smf_ParseColor(a, "val");
    return c;
}
SMBlock* setBorder(SMBlock* c, int, SmfAttribList a) {
    g_style.borderColour = smf_ParseColor(a, "val");
    return c;
}
float number(const SmfAttrib* a) {
    // a[0] is "val", the one attribute the five style rows define. Text that is no number reads as
    // 0 and ends at the caller's lower clamp; infinity and NaN become 1.
    const float v = std::strtof(a[0].value, nullptr);
    return std::isfinite(v) ? v : 1.0f;
}
SMBlock* setScale(SMBlock* c, int, SmfAttribList a) {
    g_style.scale = std::clamp(number(a), 0.6f, 1.25f);
    return c;
}
SMBlock* setDuration(SMBlock* c, int, SmfAttribList a) {
    // Seconds to ticks at 30 a second: "2" gives 60, and the clamp keeps the result within 45 ..
    // 600.
    g_style.duration = 30 * std::clamp(number(a), 1.5f, 20.0f);
    return c;
}

struct BalloonTags {
    SMFTagDef rows[kSmfTagCount + 6];
    BalloonTags() {
        // The zeroed rows also supply the end mark: the loops fill at most kSmfTagCount + 5 rows,
        // so the last one keeps a null name.
        std::memset(rows, 0, sizeof rows);
        const struct {
            const char* name;
            const char* value;
            SmfTagHandler handler;
        } own[] = {{"color", "black", &setColour},     {"bgcolor", "white", &setBackground},
                   {"bordercolor", "black", &setBorder}, {"scale", "1.0", &setScale},
                   {"duration", "1.0", &setDuration}};
        int n = 0;
        for (const auto& o : own) {
            SMFTagDef& r = rows[n++];
            r.name = o.name;
            r.handler = o.handler;
            r.attribs[0] = {"val", o.value};
        }
        for (int i = 0; smfTagTable[i].name && n < kSmfTagCount + 5; ++i) {
            bool mine = false;
            // A shared tag with the name of a style tag is dropped, so that the name isn't in the
            // table twice.
            for (const auto& o : own) mine = mine || strcasecmp(o.name, smfTagTable[i].name) == 0;
            if (mine) continue;
            rows[n] = smfTagTable[i];
            rows[n].handler = nullptr;  // accepted, changes nothing
            rows[n].indexStep = 0;
            ++n;
        }
    }
};
const SMFTagDef* balloonTags() {
    static const BalloonTags tags;
    return tags.rows;
}

uint32_t nextRandom() { return uint32_t(qrandState15(&g_randState)); }

bool badWordFilterOn() {
    const auto& h = uiFrontendHooks();
    // Without the option hook the filter counts as on.
    return !VTR_HOOK_INSTALLED(h, optionGet) || h.optionGet(kOptionAllowProfanity) == 0;
}

// One text run: with the filter on, every bad word becomes one of the two bleeps.
void appendRun(const char* s, int length) {
    std::string run(s, size_t(length));
    if (!g_filtering || !badWordFilterOn()) {
        g_text += run;
        return;
    }
    // The copy serves to find word bounds, with punctuation turned to blanks; it keeps the run's
    // length, so its indexes hold for run too. If "darn" is a bad word, "oh darn, ok" matches at 3
    // .. 7: "oh " is copied, a bleep added, and ", ok" follows from the original with its comma.
    std::string copy = run;
    strReplaceChars(copy.data(), "-_?.,!", ' ');
    size_t i = 0, last = 0;
    while (i < copy.size()) {
        while (i < copy.size() && copy[i] == ' ') ++i;
        size_t j = i;
        while (j < copy.size() && copy[j] != ' ') ++j;
        if (j > i && (profanityIsBadWord(int(j - i), copy.c_str() + i) || profanityIsBadWord(int(j - i), run.c_str() + i))) {
            g_text.append(run, last, i - last);
            g_text += (nextRandom() & 1) ? "<bleep!>" : "<@*&$@#!>";
            last = j;
        }
        i = j;
    }
    // Copies what follows the last bleep, or the whole run when nothing matched.
    g_text.append(run, last, std::string::npos);
}

// Text runs with the five entities read back.
SMBlock* textRun(SMBlock*, const char* s, int length, int, int*, bool) {
    static const struct {
        const char* entity;
        char c;
    } entities[] = {{"&nbsp;", ' '}, {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&#37;", '%'}};
    std::string decoded;
    for (int i = 0; i < length;) {
        bool hit = false;
        if (s[i] == '&')
            for (const auto& e : entities) {
                const int n = int(std::strlen(e.entity));
                // The length test comes first because the run may end in the middle of an entity.
                // Decoding is a single pass: "&amp;lt;" yields "&lt;", not "<".
                if (i + n <= length && strncasecmp(s + i, e.entity, size_t(n)) == 0) {
                    decoded.push_back(e.c);
                    i += n;
                    hit = true;
                    break;
                }
            }
        if (!hit) decoded.push_back(s[i++]);
    }
    // Decoding comes before filtering, so words are judged as the reader sees them and "&nbsp;"
    // separates them like a blank.
    appendRun(decoded.data(), int(decoded.size()));
    return nullptr;
}

// Clears the text but not g_style; a caller that wants a fresh style resets it beforehand.
void parse(const char* text, bool filter) {
    g_text.clear();
    g_filtering = filter;
    SMBlock* root = smblock_Create();
    root->isContainer = true;
    root->tagIndex = -1;
    sm_Parse(&textRun, root, text, balloonTags());
    sm_DestroyBlock(root);
    g_filtering = false;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void skipBlanks(std::string* s) {
    size_t i = 0;
    while (i < s->size() && isBlank((*s)[i])) ++i;
    s->erase(0, i);
}

// "Name", blanks, a colon and blanks off the start.
void stripName(std::string* s, const char* name) {
    // An empty name would match any text and cost it a leading colon.
    if (!name || !name[0]) return;
    const size_t n = std::strlen(name);
    // The comparison ignores case, and a text that doesn't start with the name is left as it is.
    if (s->size() < n || strncasecmp(s->c_str(), name, n) != 0) return;
    s->erase(0, n);
    skipBlanks(s);
    if (!s->empty() && (*s)[0] == ':') s->erase(0, 1);
    skipBlanks(s);
}

// Types in none of the lists keep the colours that st already has.
void typeColours(int type, BalloonStyle* st) {
    static const int blue[] = {4, 5, 27, 28, 29, 45, 48, 49};
    static const int black[] = {6, 9, 10, 11, 12, 13, 17, 30, 31};
    static const int grey[] = {7, 8, 20, 46, 52};
    auto in = [type](const int* list, size_t n) { return std::find(list, list + n, type) != list + n; };
    if (in(blue, std::size(blue))) {
        st->textColour = 0x0000FFFF, st->backgroundColour = 0xFFFFFFFF, st->borderColour = 0x000000FF;
    } else if (in(black, std::size(black))) {
        st->textColour = 0x000000FF, st->backgroundColour = 0xFFFFFFFF, st->borderColour = 0x000000FF;
    } else if (in(grey, std::size(grey))) {
        st->textColour = 0x000000FF, st->backgroundColour = 0xDDDDDDFF, st->borderColour = 0x000000FF;
    }
}

uint32_t fadeAlpha(uint32_t rgba) {
    // Scales alpha to 80 percent, rounding down: 255 becomes 204, 128 becomes 102.
    const uint32_t a = (rgba & 0xFF) * 204 / 255;
    return (rgba & 0xFFFFFF00u) | a;
}

}  // namespace

// Two kinds matter further on: chatBalloonBuild fades kind 2 for the player's own lines, and
// chatBalloonAdd passes the point along for kind 9 alone.
int balloonKindForChatType(int type) {
    switch (type) {
    case 6: case 33: return 8;
    case 17: return 4;
    case 45: return 9;
    case 7: case 8: case 9: case 13: case 20: case 30: case 31: case 46: case 49: case 52: return 2;
    default: return 1;
    }
}

const BalloonStyle& balloonStyle() { return g_style; }

BalloonResult chatBalloonBuild(const char* text, int chatType, float seconds, int entityId) {
    BalloonResult r;
    g_style = BalloonStyle{};
    g_style.entity = entityId;
    // Must come before the parse, so that colour tags in the text override those of the chat type.
    typeColours(chatType, &g_style);
    parse(text ? text : "", false);
    std::string s = g_text;
    // Drops a leading channel prefix: "[Local] Bob: hi" becomes "Bob: hi", and the name step below
    // leaves "hi" when Bob speaks. Without the closing character the text stays whole.
    if (!s.empty() && s[0] == '[') {
        const size_t close = s.find(chatType == 6 ? ')' : ']');
        if (close != std::string::npos) {
            s.erase(0, close + 1);
            skipBlanks(&s);
        }
    }
    // An id out of range isn't looked up; the balloon can still show, with no name stripped.
    Entity* speaker = entityId >= 1 && entityId <= kBalloonEntityMax ? entFromId(entityId) : nullptr;
    if (speaker) {
        stripName(&s, speaker->displayName);
        stripName(&s, speaker->name);
    }
    const auto& options = uiFrontendHooks();
    const bool showOption = VTR_HOOK_INSTALLED(options, optionGet) && options.optionGet(kOptionShowBalloons) != 0;
    const bool cutscene = VTR_CALL_HOOK(svcEntities(), cutsceneRunning);
    // A running cutscene shows balloons even with the option off. On this return r is not shown,
    // yet g_style already holds the parsed style.
    if (s.empty() || entityId == 0 || !(showOption || cutscene)) return r;
    r.kind = balloonKindForChatType(chatType);
    r.colours[0] = g_style.textColour;
    r.colours[1] = g_style.backgroundColour;
    r.colours[2] = g_style.borderColour;
    Entity* self = VTR_CALL_HOOK(svcEntities(), controlled);
    if (r.kind == 2 && self && speaker == self)
        for (uint32_t& c : r.colours) c = fadeAlpha(c);
    r.shown = true;
    r.text = s;
    r.scale = g_style.scale;
    // The floater takes the caller's duration; the "duration" tag only fills the style.
    r.duration = seconds * 30;
    return r;
}

void chatBalloonAdd(const char* text, int chatType, float seconds, int entityId, const float* point) {
    const BalloonResult r = chatBalloonBuild(text, chatType, seconds, entityId);
    if (!r.shown) return;
    // The text belongs to the local r, so a sink that keeps it beyond the call has to copy it.
    if (g_floaterSink)
        g_floaterSink(entityId, r.text.c_str(), r.colours, r.scale, r.duration, r.kind, r.kind == 9 ? point : nullptr);
}

// "50%" becomes "50%%", and null stays null. The text must not be an earlier result of this
// function, since the buffer is cleared before the text is read.
const char* strEscapePercent(const char* text) {
    if (!text) return nullptr;
    const size_t n = std::strlen(text);
    g_escaped.clear();
    g_escaped.reserve(std::max<size_t>(256, 2 * n + 1));
    for (const char* p = text; *p; ++p) {
        g_escaped.push_back(*p);
        if (*p == '%') g_escaped.push_back('%');
    }
    return g_escaped.c_str();
}

const char* smfToPlainText(const char* text, bool filter) {
    // Null is replaced by "" first, because strEscapePercent would return null and a std::string
    // can't be built from that.
    const std::string escaped = strEscapePercent(text ? text : "");
    parse(escaped.c_str(), filter);
    // Kept apart from g_text, so a balloon built later doesn't change the string handed out here.
    g_plain = g_text;
    return g_plain.c_str();
}

void formattedTextListDraw(float x, float y, float z, float xScale, float yScale, float heightBudget,
                           float lineHeight, FormattedText* const* paragraphs, int count, const uint32_t* colours) {
    const float step = lineHeight * yScale;
    // Also guards the division below against a zero step.
    if (step <= 0 || !paragraphs) return;
    const int fit = int(heightBudget / step);
    int total = 0;
    for (int p = 0; p < count; ++p) total += paragraphs[p] ? paragraphs[p]->lineCount : 0;
    // When the lines don't fit, the first ones go and the end of the list stays: a budget of 100
    // with steps of 20 fits 5, so of 8 lines the first 3 are skipped, counted across paragraphs.
    int skip = std::max(0, total - fit);
    const bool clipTest = menuCurrent() == MENU_GAME;
    float ly = y;
    for (int p = 0; p < count; ++p) {
        const FormattedText* t = paragraphs[p];
        if (!t) continue;
        const uint32_t c = colours ? colours[p] : 0xFFFFFFFF;
        const uint32_t rgba[4] = {c, c, c, c};
        for (int i = 0; i < t->lineCount; ++i) {
            if (skip > 0) {
                --skip;
                continue;
            }
            // Advanced before the empty-line test, so a blank line still takes up its height. The
            // first line shown is drawn at y + step, and its box reaches up from there.
            ly += step;
            const FormattedLine* line = t->lines[i];
            if (!line || line->count <= 0) continue;
            if (clipTest) {
                UIBox box{x, ly - step, float(line->width) * xScale, step};
                if (clipperGetCurrent() && !clipperIntersects(&box)) continue;
            }
            ttFontDrawStringAligned(0, fontGet(), x, ly, z, xScale, yScale, line->start, line->count, rgba);
        }
    }
}

// The same seed gives the same sequence of bleeps.
void balloonSeedRandom(uint32_t seed) { g_randState = seed; }
void balloonSetFloaterSink(BalloonFloaterFn sink) { g_floaterSink = sink; }
