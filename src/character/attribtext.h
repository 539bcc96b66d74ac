// A developer's view of a character's attributes as one block of text: a header row and one
// row per attribute with its current, maximum, strength and resistance values, each number
// coloured by how it compares with its neutral or class value ("^<digit>" starts a colour, "^0"
// ends it, "^t<column>t" is a tab stop). Also a single strength set against the class's
// strength maximum.
#pragma once

struct Character;
struct CharacterAttributes;

// Each appends at `at`, never writing past `end` (the text stays terminated; what does not fit
// is cut), and returns the position after what it wrote.

// "^7" when b < c, "^2" when b > c, "^4" when equal; then a as "%6.2f^0".
char* attribText_Cell(char* at, char* end, float a, float b, float c);
char* character_AttribsText(char* at, char* end, const Character* c);
char* character_StrengthsText(char* at, char* end, const CharacterAttributes* strengths,
                              const Character* c);
