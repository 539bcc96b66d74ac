// Animation lists: loading, the table by name, setting a list into a state set, variation
// draws and substitutions.
#include "anim/animlist.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/earray.h"
#include "core/nocase.h"
#include "core/stashtable.h"
#include "file/foldercache.h"
#include "system/error.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {

constexpr uint32_t kVariationSeed = 0xF244F343u;
constexpr float kVariationLow = -0.33f;
constexpr float kVariationHigh = 0.33f;

// Parameters fill the rows in this order: the first token after "AnimList:" becomes name and the
// rest of the line collects in words.
const ParseTableRow kAnimListLine[] = {
    {"Name", TOK_FIXEDSTRING | INDIRECT | STRUCTPARAM, offsetof(AnimList, name), 0, nullptr, 0},
    {"Words", TOK_FIXEDSTRING | INDIRECT | EARRAY | STRUCTPARAM, offsetof(AnimList, words), 0, nullptr, 0},
    {"FileName", TOK_CURRENTFILE_X | INDIRECT, offsetof(AnimList, fileName), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

AnimListFiles g_files{};
bool g_filesInit = false;
StashTable g_table = nullptr;
// Borrows the name strings held by g_files, so it has to be refilled or emptied whenever the lists
// are reparsed or freed.
std::vector<const char*> g_names;
uint32_t g_variation = kVariationSeed;
bool g_watching = false;

void ensureFiles() {
    if (!g_filesInit) {
        StructInitFields(sizeof g_files, &g_files, ParseAnimListFiles);
        g_filesInit = true;
    }
}

void rebuild() {
    if (g_table) stashTableDestroy(g_table);
    g_names.clear();
    g_table = stashTableCreateWithStringKeys(eaSize(&g_files.lists) * 3 / 2 + 1, kStashCreateCopyKeys, __FILE__, __LINE__);
    for (int i = 0; i < eaSize(&g_files.lists); ++i) {
        AnimList* list = g_files.lists[i];
        if (!list->name) continue;
        // The first list of a name wins; a duplicate is reported and also kept out of g_names, so
        // the names and the table stay in step.
        if (!stashAddPointer(g_table, list->name, list, false)) {
            ErrorFilenamef(list->fileName, "Duplicate AnimList name: %s\n", list->name);
            continue;
        }
        g_names.push_back(list->name);
    }
    std::sort(g_names.begin(), g_names.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
}

const AnimList* findList(const char* name) {
    void* found = nullptr;
    if (!g_table || !name || !*name || !stashFindPointer(g_table, name, &found)) return nullptr;
    return static_cast<const AnimList*>(found);
}

uint32_t rotr(uint32_t v) { return (v >> 1) | (v << 31); }
uint32_t rotl(uint32_t v) { return (v << 1) | (v >> 31); }

// The old string is freed before the new one is copied, so name must not point into *slot.
// seqSetAnimList returns early for an equal name and so never passes the slot's own pointer.
void replaceName(char** slot, const char* name) {
    std::free(*slot);
    *slot = name && *name ? strdup(name) : nullptr;
}

void clearLists() {
    if (g_filesInit) StructClearFields(ParseAnimListFiles, &g_files);
    g_files = {};
    g_filesInit = false;
    if (g_table) stashTableDestroy(g_table);
    g_table = nullptr;
    g_names.clear();
    g_variation = kVariationSeed;
}

void onListFileChanged(const char* path, int) { animListReload(path); }

}  // namespace

const ParseTableRow ParseAnimListFiles[] = {
    {"AnimList:", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(AnimListFiles, lists), sizeof(AnimList),
     kAnimListLine, 0},
    {},
};

void animListLoadAll() {
    clearLists();
    ensureFiles();
    ParserLoadFiles("sequencers/AnimLists", ".al", "animlists.bin", 0, ParseAnimListFiles, &g_files, nullptr, nullptr,
                    nullptr);
    rebuild();
    // A list file changed on disk is read again while the game runs.
    if (!g_watching) {
        FolderCacheSetCallback(kFolderCacheReasonUpdated, "sequencers/AnimLists/*.al", &onListFileChanged);
        g_watching = true;
    }
}

void animListReload(const char* path) {
    ensureFiles();
    errorLogFileReload(path);
    if (!ParserReloadFile(path, ParseAnimListFiles, &g_files, sizeof g_files, nullptr))
        ErrorFilenamef(path, "Reload error for Behavior Aliases");
    // Runs after a failed reload too, since the table and g_names point into lists that the parser
    // may have replaced.
    rebuild();
}

float animListVariationRand() {
    // Each draw mixes the state with its one-bit rotations. From the start seed the state becomes
    // 0x0FEF8E66, which scales to about -0.876, so a first "variation" word picks VARIATIONA.
    // State 0 maps to itself, so seed 0 gives -1 on every draw.
    g_variation = rotr(g_variation) ^ (rotl(g_variation) | g_variation);
    return float(double(g_variation) * (1.0 / 2147483648.0) - 1.0);
}

void animListSetVariationSeed(uint32_t seed) { g_variation = seed; }

void seqApplyAnimList(const char* listName, uint32_t* state) {
    const AnimList* list = findList(listName);
    if (!list) return;
    for (int i = eaSize(&list->words) - 1; i >= 0; --i) {
        const char* word = list->words[i];
        if (!word) continue;
        if (nocase::equal(word, "variation")) {
            // Each "variation" word takes its own draw. The cuts at -0.33 and 0.33 split the range
            // into near thirds: -0.5 gives VARIATIONA, 0.1 gives VARIATIONB and 0.6 sets nothing.
            float r = animListVariationRand();
            if (r < kVariationLow) seqSetState(state, seqGetStateNumberFromName("VARIATIONA"));
            else if (r < kVariationHigh) seqSetState(state, seqGetStateNumberFromName("VARIATIONB"));
        } else {
            seqSetState(state, seqGetStateNumberFromName(word));
        }
    }
}

bool seqSetAnimList(uint32_t* state, char** nameSlot, const char* newName) {
    if (newName && !*newName) newName = nullptr;
    const char* current = *nameSlot;
    if (!newName && !current) return false;
    // Only the names are compared: asking for the current list again neither restores states
    // changed since nor draws a new variation.
    if (newName && current && nocase::equal(newName, current)) return false;
    seqClearAllStates(state);
    replaceName(nameSlot, newName);
    // A name with no list is still stored, and leaves the state set cleared with nothing set.
    if (*nameSlot) seqApplyAnimList(*nameSlot, state);
    return true;
}

void entSetAnimList(EntAnimLists* entity, const char* newName) {
    entity->changed = seqSetAnimList(entity->state, &entity->animList, newName);
}

const char* animListLookup(const char* listName, const char* key) {
    const AnimList* list = findList(listName);
    if (!list || !key) return nullptr;
    const size_t n = std::strlen(key);
    for (int i = 0; i < eaSize(&list->words); ++i) {
        const char* word = list->words[i];
        // The prefix match alone is not enough: key "fx" matches the start of "FXA:1", but word[2]
        // is 'A', so that word is passed over, while "FX:Spark" yields "Spark". The result points
        // into the list's own word and is valid only while that list stays loaded.
        if (word && nocase::compareN(word, key, n) == 0 && word[n] == ':') return word + n + 1;
    }
    return nullptr;
}

int animListCount() { return int(g_names.size()); }

const char* animListName(int index) {
    return index >= 0 && index < int(g_names.size()) ? g_names[size_t(index)] : nullptr;
}

void animListResetForTests() {
    clearLists();
    // With the flag down, the next animListLoadAll registers the callback again.
    g_watching = false;
}
