// Reference dictionaries: handles that name an object by a stable description and follow it as
// it is loaded, unloaded and moved.
//
// A handle is a pointer-sized slot inside some record (void* field). Setting it registers the
// slot's address, and every later change of the referent is written into every registered slot
// of it. Slots own nothing; a record that holds one must clear it (refClearHandle) before it
// goes away and report a move (refMoveHandle) when it is copied elsewhere.
//
// Main thread only: nothing here is locked.
#pragma once

#include <cstdint>

struct RefDictionary;

inline constexpr int kRefMaxDictionaries = 64;
inline constexpr int kRefDictionaryNameMax = 31;   // characters of a dictionary name
inline constexpr int kRefInfoPerChunk = 256;
inline constexpr int kRefHandleTableSize = 64;
inline constexpr const char kRefNullDictionaryName[] = "nullDictionary";
inline constexpr const char kRefVersionPrefix[] = "REFVER:";

// What a find callback answers for reference data that can never name an object.
inline void* const kRefInvalidReferent = reinterpret_cast<void*>(intptr_t(-1));

// data -> referent; kRefInvalidReferent for invalid data, null while the referent does not exist.
using RefFindFunc = void* (*)(const void* data);
// referent -> its version number.
using RefVersionFunc = int (*)(const void* referent);

// ---- Dictionaries (registered once, never removed; indices run from 1) ----

// Clears the table and registers "nullDictionary"; every entry point runs it when needed.
void refSystemInit();
// The built-in dictionary whose reference data are the referent's address itself. Its index.
int refRegisterNullDictionary();
// Texts naming objects that find looks up (case-sensitive or not). The new index, or 0 when
// the name is too long or the table is full.
int refRegisterStringDictionary(const char* name, RefFindFunc find, bool caseSensitive);
// Texts naming objects that their owners announce with refReferentAdded.
int refRegisterStringDictionaryNoLookup(const char* name, bool caseSensitive);
void refSetDictionaryVersionCallback(RefDictionary* dictionary, RefVersionFunc version);
RefDictionary* refGetDictionary(int index);          // null outside 1..count
RefDictionary* refGetDictionary(const char* name);   // names compare without regard to case
bool refDictionaryExists(const char* name);
int refGetDictionaryIndex(const char* name);         // 0 when not registered

// ---- Handles ----

// Sets the slot at handle to the referent described by data and registers it: a tracking
// handle (oneShot false) even while the referent does not exist, a one-shot handle only when
// it does. A non-zero requiredVersion must equal the referent's. False (slot null) when the
// data are refused. A slot registered before is cleared first.
bool refSetHandle(RefDictionary* dictionary, const void* data, void** handle, bool oneShot,
                  int requiredVersion);
// A tracking handle from the reference's text.
bool refSetHandleFromText(RefDictionary* dictionary, const char* text, void** handle);
// Unregisters the slot; its value stays for the caller to overwrite.
void refClearHandle(void** handle);
// When source is registered, sets destination to the same reference with the same kind.
void refCopyHandle(void** destination, void** source);
// The record holding the slot moved from oldAddress to newAddress.
void refMoveHandle(void** newAddress, void** oldAddress);
bool refHandleIsSet(void** handle);   // registered
RefDictionary* refGetHandleDictionary(void** handle);
const void* refGetHandleData(void** handle);   // the dictionary's stored copy
// Appends the reference's text to the growable string; false for an unregistered slot.
bool refHandleToText(char** text, void** handle);
// Append a slot to (insert a slot into) an EArray of handles and set it as a tracking handle;
// slots the growth or the shift moves stay registered at their new addresses.
bool refPushHandle(void*** handles, RefDictionary* dictionary, const void* data);
bool refInsertHandle(void*** handles, int index, RefDictionary* dictionary, const void* data);

// ---- Referent events, from the owners of referents ----

void refReferentAdded(RefDictionary* dictionary, const void* data, void* referent);
// forgetAll also unregisters the tracking handles and forgets the reference.
void refReferentRemoved(void* referent, bool forgetAll);
void refReferentMoved(void* newAddress, void* oldAddress);
// The referent when the data are already known, else null.
void* refLookupReferent(RefDictionary* dictionary, const void* data);

// "REFVER:<digits>_name": stores the version and leaves *text at the '_'. Other texts are left
// alone with version 0. True when the prefix was read.
bool refParseVersionPrefix(const char** text, int* version);
