// Locales: the fixed locale table with its enabled set, the region, the remembered locale, and
// message stores of several locales loaded on demand with English as the fallback.
#include "core/language/locale.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "core/language/msinternal.h"
#include "core/nocase.h"
#include "core/strtable.h"
#include "core/tokenize.h"
#include "system/error.h"
#include "system/registry.h"

namespace {

// One row of the locale table. supported and selectable are reported only for an enabled locale,
// while windowsLocale and european can be read from any row.
struct LocaleInfo {
    const char* name;
    const char* code;
    int windowsLocale;
    int supported;
    int selectable;
    bool european;
};

// A row's position is its locale id, and kLocaleEnabled and MultiMessageStore::stores are indexed
// by the same number. Reordering rows would also change the meaning of an id already remembered in
// the registry.
constexpr LocaleInfo kLocales[kLocaleCount] = {
    {"English", "en", 1033, 1, 1, false},
    {"Test", "test", 1337, 0, 0, false},
    {"ChineseTraditional", "zh", 1028, 0, 0, false},
    {"Korean", "ko", 1042, 0, 0, false},
    {"Japanese", "ja", 1041, 0, 0, false},
    {"German", "de", 1031, 1, 1, true},
    {"French", "fr", 1036, 1, 1, true},
    {"Spanish", "es", 1034, 0, 0, true},
};

// This client is built for English alone; every other row is known but not enabled.
constexpr bool kLocaleEnabled[kLocaleCount] = {true, false, false, false, false, false, false, false};

int g_region = LOCREGION_DEFAULT;
int g_serverLocale = LOCALE_ENGLISH;
char g_localizedPath[kLocalizePathSize];

// The range test comes first, so any integer may be passed without indexing outside the table.
bool isEnabled(int locale) { return locale >= 0 && locale < kLocaleCount && kLocaleEnabled[locale]; }
// German (5) is a known row but not enabled, so it turns into 0 here; rowOf, in contrast, would
// still return the German row.
int enabledOrEnglish(int locale) { return isEnabled(locale) ? locale : LOCALE_ENGLISH; }
const LocaleInfo& rowOf(int locale) { return kLocales[locale >= 0 && locale < kLocaleCount ? locale : 0]; }

// Accepts digits only. An empty text or one with a sign, such as "-1", is not a number and is then
// looked up as a name.
bool isDecimal(const char* text) {
    if (!*text) return false;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
    }
    return true;
}

// Appends one pair and keeps a closing null entry. The first pair makes 3 entries; the second
// drops the old null and adds 3, making 5. Readers therefore get the pair count from size / 2,
// which rounds the extra entry away. The strings are copies owned by the store.
void addPair(MultiMessageStore* store, const char* messageFile, const char* typesFile) {
    // The list keeps one null entry after the last pair.
    if (eaSize(&store->files)) eaPop(&store->files);
    eaPush(&store->files, strdup(messageFile));
    eaPush(&store->files, typesFile ? strdup(typesFile) : nullptr);
    eaPush(&store->files, static_cast<char*>(nullptr));
}

// These two carry the target store and the locale folder's name from mmsAddFolder to addFoundFile.
// They hold for one scan at a time, so a second scan must not start inside or beside the first.
MultiMessageStore* g_folderTarget = nullptr;
std::string g_folderLocaleName;

// Called for each file found by a folder scan. It turns the path back into its locale-neutral
// form, because multiMessageStoreLoadLocale inserts the locale folder again when it loads.
void addFoundFile(const char* path, void*) {
    std::string neutral(path);
    size_t at = neutral.find(g_folderLocaleName);
    if (at != std::string::npos) {
        size_t n = g_folderLocaleName.size() + (at + g_folderLocaleName.size() < neutral.size() ? 1 : 0);
        neutral.erase(at, n);
    }
    if (!mmsHasFile(g_folderTarget, neutral.c_str())) addPair(g_folderTarget, neutral.c_str(), nullptr);
}

}  // namespace

// ---- The locale table ----

const char* locGetName(int locale) { return kLocales[enabledOrEnglish(locale)].name; }
const char* locGetCode(int locale) { return kLocales[enabledOrEnglish(locale)].code; }
// Reads the row even when the locale is not enabled, so id 5 gives 1031 although locGetName(5)
// gives "English".
int locGetWindowsLocale(int locale) { return rowOf(locale).windowsLocale; }

bool locIsEuropean(int locale) {
    // Tests the id as passed. With the European region set, id 0 is European but an unknown id
    // such as 99 is not; locIsEuropeanEnabled maps 99 to 0 first and so answers true.
    if (locale == LOCALE_ENGLISH && g_region == LOCREGION_EU) return true;
    return rowOf(locale).european;
}

bool locIsEuropeanEnabled(int locale) { return locIsEuropean(enabledOrEnglish(locale)); }
int locGetSupportedFlag(int locale) { return isEnabled(locale) ? kLocales[locale].supported : 0; }
int locGetSelectableFlag(int locale) { return isEnabled(locale) ? kLocales[locale].selectable : 0; }
bool locIsImplemented(int locale) { return isEnabled(locale); }
bool locIsSelectable(int locale) { return isEnabled(locale) && kLocales[locale].selectable; }

int locGetIDByName(const char* name) {
    if (!name) return LOCALE_ENGLISH;
    for (int i = 0; i < kLocaleCount; ++i) {
        if (nocase::equal(kLocales[i].name, name)) return i;
    }
    return LOCALE_ENGLISH;
}

int locGetIDByWindowsLocale(int windowsLocale) {
    for (int i = 0; i < kLocaleCount; ++i) {
        if (kLocales[i].windowsLocale == windowsLocale) return i;
    }
    return LOCALE_ENGLISH;
}

// A number counts only if that locale is enabled, so "5" gives 0. A name is matched against all
// rows, so "German" gives 5, and callers that need a usable locale must test the result.
int locGetIDByNameOrNumber(const char* text) {
    if (!text) return LOCALE_ENGLISH;
    if (isDecimal(text)) {
        int id = strToIntSimple(text);
        return isEnabled(id) ? id : LOCALE_ENGLISH;
    }
    return locGetIDByName(text);
}

int locGetCount() { return kLocaleCount; }
int locGetRegion() { return g_region; }
void locSetRegion(int region) { g_region = region; }

void locSetRegistryLocale(int locale) { regSetAppInt(locale, kLocaleRegistryValue); }
int locGetRegistryLocale() { return regGetAppInt(kLocaleRegistryValue); }

void locCheckRegistryLocale() {
    // The stored value may be any integer; locIsSelectable rejects those outside the table as well
    // as rows that are not enabled.
    if (!locIsSelectable(locGetRegistryLocale())) locSetRegistryLocale(LOCALE_ENGLISH);
}

void locApplySetLocaleOption(const char* windowsLocaleText) {
    // An unknown id, or a null text read as 0, maps to English, which is selectable and is
    // therefore stored. A known locale that cannot be selected, such as 1031, leaves the setting
    // as it was.
    int locale = locGetIDByWindowsLocale(windowsLocaleText ? strToIntSimple(windowsLocaleText) : 0);
    if (locIsSelectable(locale)) locSetRegistryLocale(locale);
}

void locApplySetRegionOption(const char* word) {
    locSetRegion(word && nocase::equal(word, "EU") ? LOCREGION_EU : LOCREGION_DEFAULT);
}

void locSetServerLocale(int locale) {
    if (!locIsSelectable(locale)) {
        Errorf("Unsupported locale '%d' for servers!", locale);
        return;
    }
    g_serverLocale = locale;
}

int locGetServerLocale() { return g_serverLocale; }

// ---- Message stores of several locales ----

MultiMessageStore* multiMessageStoreAlloc() {
    // Zeroed memory is the valid empty state: a null entry in stores means that the locale is not
    // loaded yet.
    return static_cast<MultiMessageStore*>(std::calloc(1, sizeof(MultiMessageStore)));
}

// Releases the record and everything it owns. Pointers obtained from multiMessageStoreGet are dead
// afterwards.
void multiMessageStoreDestroy(MultiMessageStore* store) {
    if (!store) return;
    for (MessageStore*& locale : store->stores) {
        destroyMessageStore(locale);
        locale = nullptr;
    }
    // The list also holds null entries, for absent types files and for the end mark; free ignores
    // them.
    for (int i = 0; i < eaSize(&store->files); ++i) std::free(store->files[i]);
    eaDestroy(&store->files);
    std::free(store->prefix);
    std::free(store->binName);
    std::free(store->sharedName);
    std::free(store);
}

MultiMessageStore* multiMessageStoreCreate(MultiMessageStore** slot, const char* binName, const char* sharedName,
                                           int locale, const char* prefix, const char* const* files,
                                           const char* const* folders, MultiMessageStoreLoadFn onLoad,
                                           int loadFlags) {
    if (!slot) return nullptr;
    bool hadStore = *slot != nullptr;
    // The old record goes before the arguments are copied, so none of them may point into it.
    multiMessageStoreDestroy(*slot);
    MultiMessageStore* store = multiMessageStoreAlloc();
    *slot = store;
    store->prefix = prefix ? strdup(prefix) : nullptr;
    store->binName = binName ? strdup(binName) : nullptr;
    store->sharedName = sharedName ? strdup(sharedName) : nullptr;
    // Replacing an existing record marks this first load as a reload. The plain flags are put back
    // after the load, so locales loaded later do not carry the mark.
    store->loadFlags = loadFlags | (hadStore ? MSLOAD_RELOAD : 0);
    store->onLoad = onLoad;
    if (!binName) {
        if (files) {
            // Files are read in steps of two, message file and then types file; only a null
            // message file ends the list, so a null types file is fine.
            for (int i = 0; files[i]; i += 2) mmsAddFile(store, files[i], files[i + 1]);
        }
        if (folders) {
            for (const char* const* folder = folders; *folder; ++folder) mmsAddFolder(*folder, store);
        }
    }
    multiMessageStoreLoadLocale(store, locale < 0 ? 0 : locale, false);
    store->loadFlags = loadFlags;
    return store;
}

// Loads a locale once: a filled entry returns at once, which also means that mustBeLoaded reports
// only when a load really happens this late. The load still goes ahead after the report.
void multiMessageStoreLoadLocale(MultiMessageStore* store, int locale, bool mustBeLoaded) {
    if (!store || locale < 0 || locale >= kLocaleCount || store->stores[locale]) return;
    if (mustBeLoaded) Errorf("MessageStore locales should already be loaded at this point");
    // The locale's own paths; a path that cannot be localised is left out.
    std::vector<std::string> paths;
    int pairs = eaSize(&store->files) / 2;
    for (int i = 0; i < pairs; ++i) {
        const char* localized = mmsLocalizePath(store->files[2 * i], locale);
        if (!localized) continue;
        // Copied at once because the next mmsLocalizePath call overwrites the buffer it returned.
        paths.emplace_back(localized);
        paths.emplace_back(store->files[2 * i + 1] ? store->files[2 * i + 1] : "");
    }
    // The pointers are collected in a second pass, when paths no longer grows. Growth moves the
    // strings, and a short string keeps its characters inside itself, so earlier pointers would be
    // left dangling.
    std::vector<const char*> list;
    for (size_t i = 0; i < paths.size(); i += 2) {
        list.push_back(paths[i].c_str());
        list.push_back(paths[i + 1].empty() ? nullptr : paths[i + 1].c_str());
    }
    // The list is closed by a whole null pair. With no usable path, as when a bin name was given,
    // it consists of this pair alone.
    list.push_back(nullptr);
    list.push_back(nullptr);
    loadMessageStore(&store->stores[locale], list.data(), nullptr, locale, store->prefix, store->binName,
                     store->sharedName, store->loadFlags);
    if (store->onLoad) store->onLoad(store->stores[locale]);
}

void multiMessageStoreEnsureLocale(MultiMessageStore* store, int locale) {
    multiMessageStoreLoadLocale(store, locale, false);
}

MessageStore* multiMessageStoreGet(MultiMessageStore* store, int locale) {
    if (!store) return nullptr;
    locale = enabledOrEnglish(locale);
    multiMessageStoreLoadLocale(store, locale, true);
    return store->stores[locale];
}

const char* mmsFindMessage(int locale, MultiMessageStore* store, const char* key) {
    if (!store) return key;
    locale = enabledOrEnglish(locale);
    const char* text = msFindMessage(multiMessageStoreGet(store, locale), key);
    // The lookup signals a missing message by handing back the key pointer itself, so the test
    // compares addresses, not text. A translation spelled like its key still counts as found. If
    // English lacks it too, the caller gets the key.
    if (text == key && locale != LOCALE_ENGLISH) text = msFindMessage(multiMessageStoreGet(store, 0), key);
    return text;
}

bool mmsFindMessageCopy(int locale, MultiMessageStore* store, const char* key, char* buffer, int size) {
    const char* text = mmsFindMessage(locale, store, key);
    if (!text || !buffer || size <= 0) return false;
    size_t n = std::strlen(text);
    // Longer text is cut to leave room for the closing zero: 10 characters into a buffer of 8 give
    // 7 and the zero. The result is still true.
    if (n >= size_t(size)) n = size_t(size) - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return true;
}

int mmsVPrintf(int locale, MultiMessageStore* store, char* buffer, int size, const char* key, ArrayOld* params,
               ScriptVarsTable* vars, int flags, va_list args) {
    if (!store) return -1;
    locale = enabledOrEnglish(locale);
    MessageStore* localeStore = multiMessageStoreGet(store, locale);
    if (!localeStore) return -1;
    va_list retry;
    // The first formatting call uses up args, so the copy for the English attempt must be taken
    // beforehand. It is made after the early returns, which therefore have nothing to end.
    va_copy(retry, args);
    int length = msPrintfInternal(localeStore, buffer, size, key, params, vars, 0, flags, args);
    // Read straight after the call that sets it, since the next formatting call may change it. The
    // English attempt writes over the same buffer and replaces the length.
    if (msMessageMissing && locale != LOCALE_ENGLISH) {
        if (MessageStore* english = multiMessageStoreGet(store, LOCALE_ENGLISH)) {
            length = msPrintfInternal(english, buffer, size, key, params, vars, 0, flags, retry);
        }
    }
    va_end(retry);
    return length;
}

int mmsPrintf(int locale, MultiMessageStore* store, char* buffer, int size, const char* key, ArrayOld* params,
              ScriptVarsTable* vars, int flags, ...) {
    va_list args;
    va_start(args, flags);
    int length = mmsVPrintf(locale, store, buffer, size, key, params, vars, flags, args);
    va_end(args);
    return length;
}

void mmsAddFile(MultiMessageStore* store, const char* messageFile, const char* typesFile) {
    // The duplicate test compares message files only, so adding a known file again with another
    // types file keeps the first pair.
    if (!store || !messageFile || mmsHasFile(store, messageFile)) return;
    addPair(store, messageFile, typesFile);
}

void mmsAddFolder(const char* folder, MultiMessageStore* store) {
    if (!store || !folder) return;
    const char* localized = mmsLocalizePath(folder, LOCALE_ENGLISH);
    if (!localized) return;
    // Keeps its own copy, since the path lies in the buffer that mmsLocalizePath reuses.
    std::string scanFolder(localized);
    g_folderTarget = store;
    g_folderLocaleName = locGetName(LOCALE_ENGLISH);
    msScanDataFolders(scanFolder.c_str(), addFoundFile, nullptr);
    g_folderTarget = nullptr;
}

bool mmsHasFile(const MultiMessageStore* store, const char* messageFile) {
    if (!store || !messageFile) return false;
    // The closing null entry is not part of a pair and drops out of the division. Paths are
    // compared without regard to case, but the two kinds of slash count as different.
    int pairs = eaSize(&store->files) / 2;
    for (int i = 0; i < pairs; ++i) {
        if (store->files[2 * i] && nocase::equal(store->files[2 * i], messageFile)) return true;
    }
    return false;
}

const char* mmsLocalizePath(const char* path, int locale) {
    if (!path || locale != LOCALE_ENGLISH) return nullptr;
    const char* back = strstri(path, "texts\\");
    const char* forward = strstri(path, "texts/");
    // Takes whichever form occurs first in the path, or the only one present.
    const char* at = !back ? forward : !forward ? back : (back < forward ? back : forward);
    if (!at) {
        Errorf("Message file path %s holds no texts folder", path);
        return nullptr;
    }
    size_t head = size_t(at - path) + std::strlen("texts\\");
    std::string out(path, head);
    out += locGetName(locale);
    out += '\\';
    out += path + head;
    // Room is needed for the closing zero, so 511 characters is the longest result; a longer one
    // returns null and leaves the buffer untouched.
    if (out.size() >= sizeof g_localizedPath) return nullptr;
    std::memcpy(g_localizedPath, out.c_str(), out.size() + 1);
    return g_localizedPath;
}
