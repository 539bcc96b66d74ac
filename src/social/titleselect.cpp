/*
 * Runs the title choice from opening the window to sending the result, all through one shared
 * g_state. Opening looks up the sections of the list that applies, translates the player's current
 * title words back into positions and replaces the whole state. The column functions then turn the
 * chosen article's gender into selectable lines, and a clicked line's two numbers are stored back.
 * The previews read only that state. Confirming sends it, copies it into the shared title choice
 * and applies it to the player.
 */
#include "social/titleselect.h"

#include <algorithm>

#include "core/earray.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "protocol/contactcmds.h"
#include "protocol/playersettings.h"
#include "social/socialhooks.h"
#include "social/titles.h"
#include "ui/uiwindows.h"

namespace {

constexpr int kContactDialogWindow = 11;

TitleSelectState g_state;

int count(const char* const* list) { return eaSize(&list); }
int count(const int* list) { return eaSize(&list); }

// The result points into the list itself, so g_state's section pointers hold only while that list
// stays loaded.
const TitleSection* section(const TitleList* list, const char* name) {
    for (int i = 0; name && i < eaSize(&list->sections); ++i) {
        const TitleSection* s = list->sections[i];
        if (s->name && nocase::equal(s->name, name)) return s;
    }
    return nullptr;
}

// Position of word among the section's Titles, case ignored; -1 when absent.
int titlePos(const TitleSection* s, const char* word) {
    if (!s || !word || !*word) return -1;
    for (int i = 0; i < count(s->titles); ++i)
        if (s->titles[i] && nocase::equal(s->titles[i], word)) return i;
    return -1;
}

// Any position outside the titles, including the -1 of "nothing chosen", gives null, which the
// previews read as no word.
const char* titleAt(const TitleSection* s, int pos) {
    return s && pos >= 0 && pos < count(s->titles) ? s->titles[pos] : nullptr;
}

bool articleAttaches() {
    const TitleSection* b = g_state.base;
    return b && g_state.article >= 0 && g_state.article < count(b->attachArticle) && b->attachArticle[g_state.article] == 1;
}

// The gender the adjective and origin blocks follow for the chosen article.
int blockGender() {
    // Adjective genders, when the section has them, replace the article genders entirely. An
    // article index outside the array in use gives -1.
    const TitleSection* b = g_state.base;
    const int a = g_state.article;
    if (count(b->adjectiveGenders) > 0) return a >= 0 && a < count(b->adjectiveGenders) ? b->adjectiveGenders[a] : -1;
    return a >= 0 && a < count(b->gender) ? b->gender[a] : -1;
}

// The choose list is cut into equal blocks, one per entry of listGenders, and the first block of
// the wanted gender is added. With 12 entries and 3 genders a block has 4; entry 2 of the second
// block gets index 2 + offset and titlePos 6. The position is used to read Titles, so both arrays
// must run in the same order.
void appendBlock(std::vector<TitleSelectLine>* out, const TitleSection* s, int gender, int offset) {
    const int blocks = count(s ? s->listGenders : nullptr);
    if (blocks <= 0) return;
    const int size = count(s->chooseList) / blocks;
    for (int k = 0; k < blocks; ++k) {
        if (s->listGenders[k] != gender) continue;
        for (int i = 0; i < size; ++i) out->push_back({s->chooseList[k * size + i], i + offset, k * size + i});
        return;
    }
}

void answerContact() {
    windowSetMode(kContactDialogWindow, kWdwOpen);
    uiNet_sendContactDialogResponse(1);
}

}  // namespace

TitleSelectState* titleSelectState() { return &g_state; }
void titleSelectResetForTests() { g_state = TitleSelectState{}; }

void titleSelectOpen(int originAllowed, int veteranAllowed) {
    const Entity* e = entOwnPlayer();
    const TitleList* list = titleListFor(e);
    // Leaves before g_state is touched, so a failed opening keeps the earlier state and moves no
    // window.
    if (!list || eaSize(&list->sections) == 0) return;
    TitleSelectState s;
    s.originAllowed = originAllowed != 0;
    s.veteranAllowed = veteranAllowed != 0;
    s.base = section(list, "Base");
    s.common = section(list, "Common");
    s.veteran = section(list, "Veteran");
    const SocialCharacterHooks& characters = socialCharacterHooks();
    // Without the hook or a player the origin section stays null, and titleSelectDrawable then
    // refuses the contents even when origin words are not allowed.
    s.origin = section(list, VTR_HOOK_INSTALLED(characters, originName) && e ? characters.originName(e) : nullptr);

    const EntPlayer* pl = e ? e->pl : nullptr;
    // Both colours must be non-zero; if either is 0, both defaults stay.
    if (pl && pl->titleColor1 && pl->titleColor2) {
        s.colour1 = uint32_t(pl->titleColor1);
        s.colour2 = uint32_t(pl->titleColor2);
    }
    if (pl) {
        // A prefix not found in the section gives -1, raised to 0 so that the first article is
        // selected.
        s.article = std::max(titlePos(s.base, pl->titlePrefix), 0);
        s.adjectivePos = titlePos(s.common, pl->commonTitle);
        if (s.adjectivePos >= 0) {
            s.adjective = s.adjectivePos;
        } else if (s.veteranAllowed && (s.adjectivePos = titlePos(s.veteran, pl->commonTitle)) >= 0) {
            // Veteran positions are numbered on after all Common titles: with 30 of those, veteran
            // position 2 becomes 32.
            s.adjective = count(s.common ? s.common->titles : nullptr) + s.adjectivePos;
        }
        if (s.originAllowed) {
            s.originPos = titlePos(s.origin, pl->originTitle);
            s.originWord = std::max(s.originPos, 0);
        }
    }
    g_state = s;
    // Makes the colour pickers load again from the new state; otherwise the window would write the
    // previous opening's picker colours over it.
    titleSelectDrawResetForTests();
    windowSetMode(kTitleSelectWindow, kWdwOpen);
    windowBringToFront(kTitleSelectWindow);
    windowSetMode(kContactDialogWindow, kWdwShrinking);
}

bool titleSelectDrawable() { return g_state.base && g_state.common && g_state.veteran && g_state.origin; }

std::vector<TitleSelectLine> titleSelectArticleLines() {
    std::vector<TitleSelectLine> out;
    const TitleSection* b = g_state.base;
    for (int i = 0; b && i < count(b->chooseList); ++i) out.push_back({b->chooseList[i], i, i});
    return out;
}

std::vector<TitleSelectLine> titleSelectAdjectiveLines() {
    std::vector<TitleSelectLine> out;
    if (!titleSelectDrawable()) return out;
    const int gender = blockGender();
    appendBlock(&out, g_state.common, gender, 0);
    if (g_state.veteranAllowed) {
        // The offset is the count of all Common titles, not the length of the block shown, because
        // adjectiveWord uses that same count to tell the two sections apart.
        appendBlock(&out, g_state.veteran, gender, count(g_state.common->titles));
    }
    return out;
}

std::vector<TitleSelectLine> titleSelectOriginLines() {
    std::vector<TitleSelectLine> out;
    if (titleSelectDrawable() && g_state.originAllowed) appendBlock(&out, g_state.origin, blockGender(), 0);
    return out;
}

// Both numbers must change together: the index is what gets sent, the position is what the preview
// reads its text from.
void titleSelectChooseAdjective(const TitleSelectLine& line) {
    g_state.adjective = line.index;
    g_state.adjectivePos = line.titlePos;
}

void titleSelectChooseOrigin(const TitleSelectLine& line) {
    g_state.originWord = line.index;
    g_state.originPos = line.titlePos;
}

namespace {

// Indices past the "Common" titles name "Veteran" words.
const char* adjectiveWord() {
    // Index 0 means no adjective, so the first line of the column adds no word to the preview.
    if (g_state.adjective <= 0) return nullptr;
    const bool common = g_state.adjective < count(g_state.common ? g_state.common->titles : nullptr);
    return titleAt(common ? g_state.common : g_state.veteran, g_state.adjectivePos);
}

const char* originWord() { return g_state.originWord > 0 ? titleAt(g_state.origin, g_state.originPos) : nullptr; }

}  // namespace

// Joins the words with spaces, except after an attached article: "The", "Mighty", "Mutant" give
// "The Mighty Mutant", while an attached "L'" with "Ancien" gives "L'Ancien". An attached article
// with no word after it is left to the name line.
std::string titleSelectPreviewTitle() {
    const char* adjective = adjectiveWord();
    const char* origin = originWord();
    const bool attach = articleAttaches();
    std::string line;
    const char* article = titleAt(g_state.base, g_state.article);
    if (article && !(attach && !adjective && !origin)) line = article;
    if (adjective) {
        if (!line.empty() && !attach) line += ' ';
        line += adjective;
    }
    if (origin) {
        // The space is dropped only when the origin word directly follows an attached article.
        if (!line.empty() && (adjective || !attach)) line += ' ';
        line += origin;
    }
    return line;
}

// Takes the article in exactly the case where the title line leaves it out, so it never shows
// twice.
std::string titleSelectPreviewName(const char* name) {
    std::string out;
    const char* article = titleAt(g_state.base, g_state.article);
    if (article && articleAttaches() && !adjectiveWord() && !originWord()) out = article;
    return out + (name ? name : "");
}

void titleSelectSetTitle(Entity* player) {
    uiNet_sendTitles(g_state.article, g_state.adjective, g_state.originWord, g_state.colour1, g_state.colour2);
    // The shared choice must be filled before titleApplyChoice, which builds the player's title
    // fields from it.
    TitleChoice* c = titleChoice();
    *c = TitleChoice{g_state.article, g_state.adjective, g_state.originWord, g_state.colour1, g_state.colour2};
    titleApplyChoice(player);
    windowSetMode(kTitleSelectWindow, kWdwShrinking);
    answerContact();
}

void titleSelectChooseLater() {
    windowSetMode(kTitleSelectWindow, kWdwShrinking);
    answerContact();
}
