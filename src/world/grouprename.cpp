// Def renaming and pruning.
#include "world/grouprename.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/earray.h"
#include "core/nocase.h"
#include "core/tokenize.h"
#include "file/conprint.h"
#include "world/group.h"

// Gives the "grp" names in a map file replacements that do not clash with loaded defs, and
// separately deletes unreferenced editor copies. A context serves one file: the first mention of a
// name settles its replacement, and later mentions read the same answer back from the table until
// the context is freed. Pruning needs no context; it repeats passes over the loaded group files
// until one removes nothing.
RenameContext* renameContextCreate(const char* filePath) {
    auto* c = static_cast<RenameContext*>(std::calloc(1, sizeof(RenameContext)));
    c->oldToNew =
        stashTableCreateWithStringKeys(kRenameTableSlots, kStashCreateCopyKeys, __FILE__, __LINE__);
    std::string path = filePath ? filePath : "";
    for (char& ch : path)
        if (ch == '\\') ch = '/';
    // Keeps the part below the library root, or from "maps" on:
    // "C:\data\object_library\city\doors\d.txt" ends up as "city/doors". A path without a slash
    // after this step gives an empty folder.
    if (const char* lib = strstri(path.c_str(), "object_library/"))
        path = lib + std::strlen("object_library/");
    else if (const char* maps = strstri(path.c_str(), "maps"))
        path = maps;
    const size_t slash = path.rfind('/');
    path = slash == std::string::npos ? std::string() : path.substr(0, slash);
    std::snprintf(c->folder, sizeof c->folder, "%s", path.c_str());
    return c;
}

void renameContextFree(RenameContext* c) {
    if (!c) return;
    for (int i = 0; i < eaSize(&c->newNames); ++i)
        std::free(c->newNames[i]);
    eaDestroy(&c->newNames);
    stashTableDestroy(c->oldToNew);
    std::free(c);
}

const char* groupRenameName(const char* name, RenameContext* c, char* out, size_t size) {
    if (!out || !size) return nullptr;
    const char* base = name ? name : "";
    if (const char* slash = std::strrchr(base, '/'))
        base = slash + 1;
    else if (const char* back = std::strrchr(base, '\\'))
        base = back + 1;
    std::snprintf(out, size, "%s", base);
    if (!c || !nocase::startsWith(base, "grp")) return out;
    int index = 0;
    // The table holds index + 1, so a stored 1 means newNames[0].
    if (stashFindInt(c->oldToNew, base, &index)) {
        std::snprintf(out, size, "%s", c->newNames[index - 1]);
        return out;
    }
    // A placeholder is the def this file is about to fill in, not a collision.
    const GroupDef* existing = groupDefFind(base);
    if (existing && !(existing->stateFlags & kGroupStateNotLoaded)) {
        conPrintf(
            "%s Needed to be renamed. Only should happen when you're importing a file or hand "
            "editing a mapfile.\n",
            base);
        // The leading letters seed the new name: "grp12" gives "grp", "grpdoor7_2" gives
        // "grpdoor".
        std::string prefix;
        for (const char* p = base; *p && std::isalpha(static_cast<unsigned char>(*p)); ++p)
            prefix += *p;
        groupMakeUniqueName(out, size, prefix.c_str(), base);
    }
    // Unchanged names are recorded too. Otherwise a later mention, made after this file has filled
    // in the def, would look like a collision and get a different name.
    index = eaPush(&c->newNames, strdup(out));
    stashAddInt(c->oldToNew, base, index + 1, true);
    return out;
}

namespace {

// First gathers the names of defs placed in in-use defs, then frees the '&' defs whose names are
// not among them. Matching is by name, not by pointer.
int prunePass(bool includeLibraryDefs) {
    GroupInfo* g = groupInfo();
    StashTable children = stashTableCreateWithStringKeys(10 * (g->fileCount + 1),
                                                         kStashCreateCopyKeys, __FILE__, __LINE__);
    for (int f = 0; f < g->fileCount; ++f) {
        GroupFile* file = g->files[f];
        for (int i = 0; i < file->count; ++i) {
            const GroupDef* def = file->defs[i];
            if (!groupDefInUse(def)) continue;
            for (int e = 0; e < def->count; ++e)
                if (def->entries[e].def && def->entries[e].def->name)
                    stashAddInt(children, def->entries[e].def->name, 1, false);
        }
    }
    int removed = 0;
    for (int f = 0; f < g->fileCount; ++f) {
        GroupFile* file = g->files[f];
        // Runs backwards so the indices still to be visited hold even if freeing takes an entry
        // out of the list.
        for (int i = file->count - 1; i >= 0; --i) {
            GroupDef* def = file->defs[i];
            if (!groupDefInUse(def) || !def->name || !nocase::endsWith(def->name, "&")) continue;
            if (!includeLibraryDefs && groupDefIsObjectLibrary(def)) continue;
            int dummy = 0;
            if (stashFindInt(children, def->name, &dummy)) continue;
            char path[kGroupPathSize * 2];
            const char* shown = groupDefFullName(path, sizeof path, def);
            conPrintf("pruning: %s\n", shown ? shown : def->name);
            groupDefFree(def, true);
            ++removed;
        }
    }
    stashTableDestroy(children);
    return removed;
}

}  // namespace

int groupPruneDefs(bool includeLibraryDefs) {
    int total = 0;
    // If an unreferenced A& holds B&, pass 1 frees A&, pass 2 frees B& and pass 3 finds nothing,
    // so the total is 2.
    for (int pass = 1;; ++pass) {
        const int n = prunePass(includeLibraryDefs);
        if (!n) break;
        conPrintf("%d defs removed in pruning pass %d\n", n, pass);
        total += n;
    }
    return total;
}
