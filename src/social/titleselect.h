// The title select window (31): the map server opens it with two permissions (origin words,
// veteran words); the player picks an article, an adjective and an origin word from the title
// list that applies, and two colours, sees the result and sends it or chooses later.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Entity;
struct TitleSection;

inline constexpr int kTitleSelectWindow = 31;
inline constexpr uint32_t kTitleSelectDefaultColour = 0x00DEFFFF;

struct TitleSelectLine {
    const char* text;  // the ChooseList entry
    int index;         // the value the choice takes
    int titlePos;      // its place in the section's Titles
};

struct TitleSelectState {
    const TitleSection *base = nullptr, *common = nullptr, *veteran = nullptr, *origin = nullptr;
    bool originAllowed = false, veteranAllowed = false;
    int article = 0, adjective = 0, originWord = 0;
    int adjectivePos = -1, originPos = -1;  // -1: nothing chosen for the preview
    uint32_t colour1 = kTitleSelectDefaultColour, colour2 = kTitleSelectDefaultColour;
};

TitleSelectState* titleSelectState();
void titleSelectResetForTests();

// SERVER_NEW_TITLE's action (the two flags in wire order). Nothing happens without a title list.
void titleSelectOpen(int originAllowed, int veteranAllowed);
// The four sections the window needs are there.
bool titleSelectDrawable();

std::vector<TitleSelectLine> titleSelectArticleLines();
// The adjective column: the "Common" block for the chosen article's gender, then (veteran words
// allowed) the "Veteran" block numbered on from the count of "Common" titles.
std::vector<TitleSelectLine> titleSelectAdjectiveLines();
std::vector<TitleSelectLine> titleSelectOriginLines();
void titleSelectChooseAdjective(const TitleSelectLine& line);
void titleSelectChooseOrigin(const TitleSelectLine& line);

// The preview: the title line and the name line under it.
std::string titleSelectPreviewTitle();
std::string titleSelectPreviewName(const char* name);

// "TitleSelectSetTitle": the choice to the server and the player, the window closed; then, as
// for "TitleSelectChooseLater", the contact dialog opened again and answered with 1.
void titleSelectSetTitle(Entity* player);
void titleSelectChooseLater();

// Window 31's draw function, and the left edges (in units from the window's left) of the three
// columns: centred together, the origin column (-1) absent when origin words are not allowed.
int titleSelectWindow();
void titleSelectColumnsX(float width, float* article, float* adjective, float* origin);
void titleSelectDrawResetForTests();
