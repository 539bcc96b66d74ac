// Locales the message stores can be built for, the region that selects European legal texts,
// the remembered locale setting, and message stores of several locales with English fallback.
#pragma once

#include <cstdarg>

struct ArrayOld;
struct MessageStore;
struct ScriptVarsTable;

inline constexpr int kLocaleCount = 8;
inline constexpr int LOCALE_ENGLISH = 0;
inline constexpr int LOCREGION_DEFAULT = 0;
inline constexpr int LOCREGION_EU = 1;
// The setting under the application key that remembers the chosen locale.
inline constexpr char kLocaleRegistryValue[] = "Locale";
inline constexpr int kLocalizePathSize = 512;

// ---- The locale table; ids that are not enabled read as English ----

const char* locGetName(int locale);
const char* locGetCode(int locale);
int locGetWindowsLocale(int locale);   // any id 0..7; others read row 0
bool locIsEuropean(int locale);        // id 0 also while the region is LOCREGION_EU
bool locIsEuropeanEnabled(int locale);
int locGetSupportedFlag(int locale);
int locGetSelectableFlag(int locale);
bool locIsImplemented(int locale);
bool locIsSelectable(int locale);
int locGetIDByName(const char* name);               // 0 when unknown
int locGetIDByWindowsLocale(int windowsLocale);     // 0 when unknown
int locGetIDByNameOrNumber(const char* text);
int locGetCount();

int locGetRegion();
void locSetRegion(int region);
void locSetRegistryLocale(int locale);
// The remembered locale (0 when none is stored).
int locGetRegistryLocale();
// Start-up, before the message stores load: a remembered locale that cannot be selected is
// rewritten as English.
void locCheckRegistryLocale();
// "-setlocale N": N is a Windows locale id; its locale is remembered when it can be selected.
void locApplySetLocaleOption(const char* windowsLocaleText);
// "-setregion WORD": "EU" selects the European region, any other word the default.
void locApplySetRegionOption(const char* word);
// Reports "Unsupported locale '%d' for servers!" and keeps the old value for a locale that is
// not enabled and selectable.
void locSetServerLocale(int locale);
int locGetServerLocale();

// ---- Message stores of several locales ----

using MultiMessageStoreLoadFn = void (*)(MessageStore* store);

struct MultiMessageStore {
    MessageStore* stores[kLocaleCount];
    char** files;        // a growable array of pairs {message file, types file or null}, locale-neutral
    char* prefix;
    char* binName;
    char* sharedName;
    int loadFlags;
    MultiMessageStoreLoadFn onLoad;
};

MultiMessageStore* multiMessageStoreAlloc();
void multiMessageStoreDestroy(MultiMessageStore* store);
// Replaces the record in *slot; files (flat pairs ended by a null message file) and folders
// fill the file list unless there is a bin name; then the locale is loaded.
MultiMessageStore* multiMessageStoreCreate(MultiMessageStore** slot, const char* binName, const char* sharedName,
                                           int locale, const char* prefix, const char* const* files,
                                           const char* const* folders, MultiMessageStoreLoadFn onLoad,
                                           int loadFlags);
void multiMessageStoreLoadLocale(MultiMessageStore* store, int locale, bool mustBeLoaded);
void multiMessageStoreEnsureLocale(MultiMessageStore* store, int locale);
MessageStore* multiMessageStoreGet(MultiMessageStore* store, int locale);

const char* mmsFindMessage(int locale, MultiMessageStore* store, const char* key);
bool mmsFindMessageCopy(int locale, MultiMessageStore* store, const char* key, char* buffer, int size);
int mmsVPrintf(int locale, MultiMessageStore* store, char* buffer, int size, const char* key, ArrayOld* params,
               ScriptVarsTable* vars, int flags, va_list args);
int mmsPrintf(int locale, MultiMessageStore* store, char* buffer, int size, const char* key, ArrayOld* params,
              ScriptVarsTable* vars, int flags, ...);

void mmsAddFile(MultiMessageStore* store, const char* messageFile, const char* typesFile);
void mmsAddFolder(const char* folder, MultiMessageStore* store);
bool mmsHasFile(const MultiMessageStore* store, const char* messageFile);
// For locale 0 the path with the locale's folder inserted after its "texts" folder, in a buffer
// every call reuses; null for other locales and for a path without a texts folder.
const char* mmsLocalizePath(const char* path, int locale);
