// What the auction window's panels share inside the economy: the edit-field frame and its keys,
// the frame time, and the few calls one panel makes into another.
#pragma once

#include <string>

struct UIEdit;

struct AuctionKey {
    int code = 0;  // Enter, keypad Enter, Escape, Tab, the arrows; 0 for none
    int modifiers = 0;
};

// A framed single-line field: drawn, fed the frame's keys while it has the keyboard, focused by
// a click. Answers the first navigation key of the frame while it had the keyboard.
AuctionKey auctionEditField(UIEdit* field, float x, float y, float z, float width, float height, float scale);
// The frame time in thirtieths of a second.
float auctionFrameTicks();
void auctionFocusOfferPrice();
// The selected row's offer fields (0 price, 1 quantity), made on first use.
UIEdit* auctionOfferField(int which);
// Empties both offer fields and their texts.
void auctionOfferFieldsClear();
void auctionFocusLevelMax();
void auctionFocusSearchText();
UIEdit* auctionSearchField(int which);  // 0 search text, 1 minimum, 2 maximum
int auctionOriginCount();
// The number a digits field holds, at most 2147483647 (other characters skipped).
int auctionDigitsValue(const std::string& text);
// A catalogue id: "%i %s %i" of kind, definition name and level.
std::string auctionItemIdOf(int kind, const char* name, int level);
std::string auctionTr(const char* key);
const struct Character* auctionPlayer();
void auctionSearchResetForTests();
void auctionResultsResetForTests();
void auctionOwnResetForTests();
void auctionItemResetForTests();
