// Texts an entity owns (pet, rank and debug names, status effects): copies taken from named
// pools by size, so that entities made and freed again and again take nothing from the heap
// once the pools have grown.
#pragma once

// An owned copy of text (null for null).
char* entTextDup(const char* text);
void entTextFree(char* text);
// *slot becomes a copy of text: the old copy is reused when text fits in it, else freed.
// Null text frees it and leaves null.
void entTextSet(char** slot, const char* text);
