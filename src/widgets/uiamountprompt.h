// The prompt for how many of something to buy, sell, trade or move: window 84 with a label,
// the owner's icon, a slider, a numeric field and an OK button; the chosen amount goes to the
// owner's callback. One prompt at a time.
#pragma once

#include <cstdint>

inline constexpr int kAmountPromptWindow = 84;

using AmountResultFn = void (*)(int amount, void* owner);
using AmountIconFn = void (*)(void* owner, float x, float y, float z, float scale, uint32_t colour);

// Always 1. A max of 1 answers 1 at once without opening.
int amountPromptOpen(void* owner, AmountResultFn result, int max, AmountIconFn icon, int allowLarge);
// The content of window 84.
int amountPromptWindow();

// The amount a field text means: commas dropped, clamped to min .. max; not a number: max.
int amountPromptParse(const char* text, int min, int max);
// Decimal with a comma after the first digit when it has four digits.
void amountPromptFormat(int amount, char* out, int size);

struct UIEdit;
UIEdit* amountPromptField();  // null before the first draw
void amountPromptResetForTests();
