// The editor's search and the "search_visible" tabulation.
#include "devtools/editsearch.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "anim/model.h"
#include "anim/trick.h"
#include "app/mainloop.h"
#include "core/mempool.h"
#include "core/stashtable.h"
#include "devtools/editlib.h"
#include "devtools/editpick.h"
#include "devtools/editsel.h"
#include "devtools/editselops.h"
#include "devtools/editstate.h"
#include "devtools/tkpanel.h"
#include "file/conprint.h"
#include "graphics/groupdraw.h"
#include "platform/fileio.h"
#include "platform/fs.h"
#include "renderer/modelsetup.h"
#include "renderer/texbind.h"
#include "renderer/texture.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/objlib.h"
#include "world/tracker.h"

namespace {

// One row of a tabulation, made by count() for a distinct name and read by tabulate(). A model
// count sets model and leaves texture null, a texture count does the reverse, and count is the
// number of times the name was reported.
struct VisModel {
    Model* model;
    BasicTexture* texture;
    int count;
};

EditSearchSettings g_settings{0, 0, 1, ""};
// The latest list built, by a search or by the pass over visible pieces. editSearchPicked takes an
// index into it, so window lines must be made from it in the same order.
std::vector<EditSearchResult> g_results;
int g_searchWindow = 0;
int g_resultsWindow = 0;
int g_visibleWindow = 0;
bool g_searched = false;
int g_picked = 0;
char g_title[kEditorUITitleMax + 1];

bool g_collecting = false;
// The mode the running collection was started with: 1 lists pieces, 2 counts models, 3 counts
// textures. The draw callback branches on this copy.
int g_collectMode = 0;
long long g_tris = 0;
MemoryPool* g_visPool = nullptr;
StashTable g_visNames = nullptr;
// The rows in the order first met. The pool owns them, so these pointers die with mpFreeAll.
std::vector<VisModel*> g_visList;
std::string g_tabulation;
std::string g_folder;

// Ignores case either way. With partial set, "tree" is found in "OakTree_01"; without it the whole
// candidate must be equal. A null candidate does not match.
bool textMatches(const char* candidate, const char* text, bool partial) {
    if (!candidate) return false;
    return partial ? strcasestr(candidate, text) != nullptr : strcasecmp(candidate, text) == 0;
}

// Walks the def's property table and stops at the first hit, so a group with several matching
// properties still gives one result.
bool propertiesMatch(const GroupDef* def, bool values) {
    if (!def->properties) return false;
    StashTableIterator it;
    stashGetIterator(def->properties, &it);
    StashElement e;
    while (stashGetNextElement(&it, &e)) {
        const auto* p = static_cast<const PropertyEnt*>(stashElementGetValue(e));
        if (!p) continue;
        if (textMatches(values ? p->value : p->name, g_settings.text, g_settings.partial != 0)) return true;
    }
    return false;
}

bool defMatches(const GroupDef* def, int uid) {
    switch (g_settings.criterion) {
    case kSearchObjectNames: return textMatches(def->name, g_settings.text, g_settings.partial != 0);
    case kSearchPropertyNames: return propertiesMatch(def, false);
    case kSearchPropertyValues: return propertiesMatch(def, true);
    // The uid test keeps scopes that pass -1 from matching when the user types "-1".
    case kSearchUids: return uid >= 0 && uid == std::atoi(g_settings.text);
    default: return false;
    }
}

// Takes the path by value because it appends the -1 that ends a stored path; the caller's copy
// stays usable for the rest of the walk. The line number comes from the list size, so the third
// result reads "3. name".
void addResult(const char* name, std::vector<int> path, bool library) {
    char text[kEditSearchResultTextMax + 1];
    std::snprintf(text, sizeof text, "%d. %s", int(g_results.size()) + 1, name ? name : "");
    path.push_back(-1);
    g_results.push_back({text, std::move(path), library});
}

// uid -1: unique ids are not counted in this scope.
void searchTracker(DefTracker* t, int uid, std::vector<int>& path) {
    if (!t || !t->def) return;
    if (defMatches(t->def, uid)) {
        addResult(t->def->name, path, false);
        // A hit ends this branch: groups below a matching group are not listed separately.
        return;
    }
    // A path may grow to kEditSearchPathMax - 1 indexes, which leaves room for the closing -1.
    if (t->def->count <= 0 || int(path.size()) >= kEditSearchPathMax - 1) return;
    // A closed tracker has no child trackers to visit, so it is opened for the walk and closed
    // again at the end. One that was already open is left open. Results therefore keep index paths
    // instead of tracker pointers, which would not outlive the close.
    const bool opened = !t->entries;
    if (opened) trackerOpen(t);
    // Unique ids number the tree with a parent before its children. If the parent is 0 and its
    // first child has a subtreeCount of 2, that child is 1, its descendants are 2 and 3, and the
    // next child is 4.
    int childUid = uid < 0 ? -1 : uid + 1;
    for (int i = 0; i < t->count; ++i) {
        DefTracker* child = &t->entries[i];
        path.push_back(i);
        searchTracker(child, childUid, path);
        path.pop_back();
        // Skips the child and its whole subtree, whether or not the recursion went down into it,
        // so the numbering does not depend on where the search stopped.
        if (childUid >= 0) childUid += 1 + (child->def ? child->def->subtreeCount : 0);
    }
    if (opened) trackerClose(t);
}

int rootIndexOf(const DefTracker* root) {
    const GroupInfo* g = groupInfo();
    for (int i = 0; i < g->refCount; ++i)
        if (g->refs[i] == root) return i;
    return -1;
}

// The path from the world root down to the tracker: the root's index, then the child indexes.
bool pathOf(const DefTracker* t, std::vector<int>* out) {
    const DefTracker* root = t;
    while (root->parent) root = root->parent;
    const int r = rootIndexOf(root);
    int indexes[kEditSearchPathMax];
    // A root has no steps below itself, so its depth is 0 without asking for a path.
    const int depth = t == root ? 0 : trackerGetPath(t, indexes, nullptr, false);
    if (r < 0 || depth < 0 || depth >= kEditSearchPathMax - 1) return false;
    out->assign(1, r);
    out->insert(out->end(), indexes, indexes + depth);
    return true;
}

// Replaces the window behind the handle with a new one listing g_results. The title is kept in
// g_title even if the window can not be created.
void openResultsWindow(int* handle, const char* title, const char* label) {
    if (*handle) editorUIWindowDestroy(*handle);
    std::snprintf(g_title, sizeof g_title, "%s", title);
    *handle = editorUIWindowCreate(title);
    if (!*handle) return;
    std::vector<std::string> lines;
    for (const EditSearchResult& r : g_results) lines.push_back(r.text);
    // Nothing is picked at first; editSearchPicked ignores -1.
    g_picked = -1;
    editorUIAddList(*handle, &g_picked, label, [](int) { editSearchPicked(g_picked); }, lines);
}

// Feeds a %c, so the singular is a blank and not an empty string: 3 gives "3 Hits", 1 gives "1 Hit
// " with a trailing space.
char plural(size_t n) { return n == 1 ? ' ' : 's'; }

// ---- Statistics of models and textures

void statsClear() {
    if (g_visPool) mpFreeAll(g_visPool);
    g_visList.clear();
    if (g_visNames) stashTableClear(g_visNames);
}

// Adds one to the row for this name, creating the row at its first appearance. Rows are keyed by
// name alone: two models with the same name share a row, which keeps the pointer of the first.
void count(Model* model, BasicTexture* texture, const char* name) {
    if (!name) return;
    if (!g_visPool) {
        g_visPool = createMemoryPool("VisModel", __FILE__, __LINE__);
        initMemoryPool(g_visPool, sizeof(VisModel), kVisModelChunk);
        // A new row's count must start at 0, because the increment at the end also serves the
        // first appearance.
        mpSetMode(g_visPool, kMemoryPoolModeZero);
        g_visNames = stashTableCreateWithStringKeys(kVisModelNameSlots, kStashCreateCopyKeys, __FILE__, __LINE__);
    }
    void* found = nullptr;
    if (!stashFindPointer(g_visNames, name, &found)) {
        auto* v = static_cast<VisModel*>(mpAlloc(g_visPool));
        v->model = model;
        v->texture = texture;
        stashAddPointer(g_visNames, name, v, false);
        g_visList.push_back(v);
        found = v;
    }
    ++static_cast<VisModel*>(found)->count;
}

// Counts uses, not distinct textures: a texture found in two binds, or in two layers of one bind,
// adds 2.
void countTextures(TexBind* const* binds, int n) {
    for (int i = 0; i < n; ++i) {
        if (!binds[i]) continue;
        for (BasicTexture* layer : binds[i]->layers)
            if (layer && layer->name) count(nullptr, layer, layer->name);
    }
}

void countModelTextures(Model* model) {
    if (model && model->render) countTextures(model->render->binds, model->render->count);
}

int textureBytes(const BasicTexture* t) { return t ? t->memory[0] + t->memory[1] : 0; }
int subObjects(const Model* m) { return m ? m->texCount : 0; }

// Turns the counted rows into text, keeps it for editSearchTabulation, prints it to the console
// and then writes it to a file. The text is stored before the file is tried, so a missing folder
// or a failed write does not lose it.
void tabulate(bool models) {
    std::vector<VisModel*> rows = g_visList;
    // Sorts ascending, so the most used entries stand last, next to the totals. Equal counts go by
    // radius or bytes, and the stable sort leaves remaining ties in the order found.
    std::stable_sort(rows.begin(), rows.end(), [models](const VisModel* a, const VisModel* b) {
        if (a->count != b->count) return a->count < b->count;
        if (models) return (a->model ? a->model->radius : 0) < (b->model ? b->model->radius : 0);
        return textureBytes(a->texture) < textureBytes(b->texture);
    });
    std::string header = models ? "Count, Radius, Model Name\n" : "Count, Bytes Used, Texture Name\n";
    std::string body;
    long long total = 0, subs = 0, memory = 0;
    char line[512];
    for (const VisModel* v : rows) {
        if (models) {
            std::snprintf(line, sizeof line, "%d, %.2f, %s\n", v->count, double(v->model->radius), v->model->name);
            // Sub-objects are multiplied by the uses: a model with 4 of them drawn 3 times adds
            // 12.
            subs += (long long)v->count * subObjects(v->model);
        } else {
            std::snprintf(line, sizeof line, "%d, %d, %s\n", v->count, textureBytes(v->texture), v->texture->name);
            // Memory is added once per texture whatever its count. Textures of 1024 and 2048 bytes
            // used 3 times and once give a total of 4, 2 unique and 3072 bytes.
            memory += textureBytes(v->texture);
        }
        total += v->count;
        body += line;
    }
    if (models) {
        std::snprintf(line, sizeof line, "Total Models: %lld\nTotal Subs: %lld\nUnique Models: %d\n", total, subs,
                      int(rows.size()));
    } else {
        std::snprintf(line, sizeof line, "Total Textures: %lld\nUnique Textures: %d\nTotal Memory Usage: %lld\n",
                      total, int(rows.size()), memory);
    }
    body += line;
    g_tabulation = header + body;
    conPrintf("\n\n%s", g_tabulation.c_str());
    // A developer's file in their own state folder; a link planted at its name is not followed.
    char folder[1024];
    if (!g_folder.empty())
        std::snprintf(folder, sizeof folder, "%s", g_folder.c_str());
    else if (!fsStateDir(folder, sizeof folder))
        return;
    const std::string path = std::string(folder) + "/" + kSearchTabulationFile;
    const int fd = fioOpen(path.c_str(), kFioWrite | kFioNoFollow, FioCreate::CreateAlways, FioHint::None);
    if (fd < 0) {
        conPrintf("Unable to write %s\n", path.c_str());
        return;
    }
    if (fioWrite(fd, g_tabulation.data(), g_tabulation.size()) != int64_t(g_tabulation.size()))
        conPrintf("Unable to write %s\n", path.c_str());
    fioClose(fd);
}

// The def tree below a root, every placement counted; a def's own model only when the editor
// alone does not show it.
void countWorld(const GroupDef* def, bool models, int depth) {
    if (!def || depth > kEditSearchPathMax) return;
    Model* m = def->model;
    if (m && !(m->trick && (m->trick->flags1 & kTrickEditorVisible))) {
        if (models)
            count(m, nullptr, m->name);
        else
            countModelTextures(m);
    }
    for (int i = 0; i < def->count; ++i) countWorld(def->entries[i].def, models, depth + 1);
}

}  // namespace

EditSearchSettings& editSearchSettings() { return g_settings; }
const std::vector<EditSearchResult>& editSearchResultList() { return g_results; }
const char* editSearchResultsTitle() { return g_title; }
int editSearchWindow() { return g_searchWindow; }
int editSearchResultsWindow() { return g_resultsWindow; }
int& editSearchVisibleMode() { return g_searchVisible; }
bool editSearchVisibleCollecting() { return g_collecting; }
const std::string& editSearchTabulation() { return g_tabulation; }
// Null or an empty folder brings back the default, the state folder.
void editSearchSetTabulationFolder(const char* folder) { g_folder = folder ? folder : ""; }

void editSearchOpen() {
    editState().search = 0;
    if (g_searchWindow) editorUIWindowDestroy(g_searchWindow);
    g_searchWindow = editorUIWindowCreate("Search");
    if (!g_searchWindow) return;
    const int h = g_searchWindow;
    // Partial matching is switched on at every opening, while the criterion, scope and text keep
    // their last values.
    g_settings.partial = 1;
    editorUIAddStaticText(h, "Search For:");
    // The chosen number is compared with the kSearch constants in defMatches, so the order of
    // these labels must agree with them. The same holds for the scope list below.
    editorUIAddRadioList(h, &g_settings.criterion, nullptr,
                         {"Object Names", "Property Names", "Property Values", "UIDs"});
    editorUIAddStaticText(h, "Search within:");
    editorUIAddRadioList(h, &g_settings.scope, nullptr, {"Everywhere", "Current Selection", "Object Library"});
    editorUIAddCheckbox(h, &g_settings.partial, nullptr, "Partial Matches");
    editorUIAddTextField(h, g_settings.text, kEditSearchTextMax, nullptr, "Search String:");
    // Both buttons share one handler, which tells them apart by the text "Done"; changing that
    // label means changing the comparison in editSearchRun too.
    editorUIAddButtons(h, nullptr, {{"Search", &editSearchRun}, {"Done", &editSearchRun}});
    // Forgets the handle when the window closes, so the next opening does not destroy a window
    // that is already gone.
    editorUIWindowSetCloseCallback(h, [] { g_searchWindow = 0; });
}

void editSearchRun(const char* button) {
    if (button && std::strcmp(button, "Done") == 0) {
        if (g_searchWindow) editorUIWindowClose(g_searchWindow);
        g_searchWindow = 0;
        return;
    }
    g_results.clear();
    if (g_settings.scope == kSearchEverywhere) {
        GroupInfo* g = groupInfo();
        int uid = 0;
        for (int i = 0; i < g->refCount; ++i) {
            DefTracker* root = g->refs[i];
            if (!root) continue;
            // A hidden root is not searched, but its ids are still counted below. With a
            // subtreeCount of 4 it takes 5 ids, and the next root starts after them.
            if (!editIsHidden(root)) {
                std::vector<int> path{i};
                searchTracker(root, uid, path);
            }
            if (root->def) uid += root->def->subtreeCount + 1;
        }
    } else if (g_settings.scope == kSearchSelection) {
        const EditSel& sel = editSel();
        for (int i = 0; i < sel.count; ++i) {
            std::vector<int> path;
            // The path starts at the world root, not at the selected group, so that a pick can be
            // replayed the same way as for a search of everything. Ids are not counted here, so
            // the "UIDs" criterion finds nothing in this scope.
            if (sel.entries[i].tracker && pathOf(sel.entries[i].tracker, &path))
                searchTracker(sel.entries[i].tracker, -1, path);
        }
    } else if (g_settings.scope == kSearchLibrary) {
        // Library pieces are searched by name alone. Another criterion ends the run here, without
        // opening a results window.
        if (g_settings.criterion != kSearchObjectNames) return;
        for (int i = 0; i < objectLibraryNameCount(); ++i)
            if (strcasestr(objectLibraryNameAt(i), g_settings.text)) addResult(objectLibraryNameAt(i), {i}, true);
    }
    char title[kEditorUITitleMax + 1], label[64];
    std::snprintf(title, sizeof title, "Search Results: %d Hit%c", int(g_results.size()), plural(g_results.size()));
    std::snprintf(label, sizeof label, "%d Hit%c", int(g_results.size()), plural(g_results.size()));
    if (!g_searched) g_resultsWindow = 0;
    g_searched = true;
    openResultsWindow(&g_resultsWindow, title, label);
}

void editSearchPicked(int index) {
    if (index < 0 || index >= int(g_results.size())) return;
    const EditSearchResult& r = g_results[size_t(index)];
    // For a library result path[0] is an index into the object library, not a world root, so this
    // must be settled before the path is read as a tracker path.
    if (r.library) {
        editPlaceLibraryPiece(objectLibraryNameAt(r.path[0]));
        return;
    }
    GroupInfo* g = groupInfo();
    // The world may have changed since the search, so the stored root index is checked again.
    if (r.path.empty() || r.path[0] < 0 || r.path[0] >= g->refCount || !g->refs[r.path[0]]) return;
    EditSel& sel = editSel();
    // Removes from the end, so that the indexes still to be visited do not shift.
    for (int i = sel.count - 1; i >= 0; --i) editSelRemoveAt(i);
    DefTracker* t = g->refs[r.path[0]];
    editSelectTracker(t, trackerGetRootId(t), kEditSelAdd, 0);
    editSetLastClicked(t);
    // Replays the path one level at a time. For {3, 0, 2, -1} root 3 is selected and opened, then
    // its child 0, then child 2 of that, and the -1 ends the loop.
    for (size_t k = 1; k < r.path.size() && r.path[k] >= 0; ++k) {
        editOpenSelection();
        // If the group did not open or no longer has that child, the walk stops and the deepest
        // group reached stays the last one clicked.
        if (!t->entries || r.path[k] >= t->count) break;
        t = &t->entries[r.path[k]];
        editSelectTracker(t, trackerGetRootId(t), kEditSelAdd, 0);
        editSetLastClicked(t);
    }
    editState().setview = 1;
}

// Installed as the drawing's visibleObject hook during a collection; stores what the current mode
// needs from each reported piece.
void editSearchVisibleObject(DefTracker* tracker, int triangles, Model* model, TexBind* const* binds, int bindCount) {
    if (!g_collecting) return;
    if (g_collectMode == 1) {
        // A piece inside a closed group has no tracker, so no path to pick it by.
        std::vector<int> path;
        if (!tracker || !tracker->def || !pathOf(tracker, &path)) return;
        char name[kEditSearchResultTextMax + 1];
        std::snprintf(name, sizeof name, "(%d) %s", triangles, tracker->def->name);
        addResult(name, path, false);
        // Triangles are summed for listed pieces only, so the total in the title agrees with the
        // lines.
        g_tris += triangles;
    } else if (g_collectMode == 2) {
        if (model) count(model, nullptr, model->name);
    } else if (g_collectMode == 3) {
        countTextures(binds, bindCount);
    }
}

// Carries out the mode set through editSearchVisibleMode: 1 lists visible pieces, 2 and 3 tabulate
// visible models and textures, 4 and 5 the models and textures of the whole map. Modes 1 to 3 need
// two calls with a drawing between them; resetting the mode to 0 marks the job as done.
void editSearchResults() {
    int& visible = g_searchVisible;
    const int mode = visible;
    if (mode < 1 || mode > 5) {
        visible = 0;
        return;
    }
    // The whole map is read from the definitions, with no drawing involved, so one call is enough.
    if (mode >= 4) {
        statsClear();
        GroupInfo* g = groupInfo();
        for (int i = 0; i < g->refCount; ++i)
            if (g->refs[i]) countWorld(g->refs[i]->def, mode == 4, 0);
        tabulate(mode == 4);
        visible = 0;
        return;
    }
    if (!g_collecting) {
        // First frame: the drawing reports every piece it draws through the callback.
        g_results.clear();
        statsClear();
        g_tris = 0;
        g_collecting = true;
        g_collectMode = mode;
        groupDrawHooks().visibleObject = &editSearchVisibleObject;
        groupDrawState().flags |= kGroupDrawSearchVisible;
        // The mode is left set on purpose, so that the next call comes back here and finishes the
        // collection.
        return;
    }
    // Second call: the hook and flag are removed before the results are shown, so later drawing
    // adds nothing to them.
    g_collecting = false;
    groupDrawState().flags &= ~kGroupDrawSearchVisible;
    groupDrawHooks().visibleObject = nullptr;
    if (mode == 1) {
        char title[kEditorUITitleMax + 1], label[96];
        std::snprintf(title, sizeof title, "Search Results: %d Hit%c, %lld Tris", int(g_results.size()),
                      plural(g_results.size()), g_tris);
        std::snprintf(label, sizeof label, "%d Hit%c, %lld Tris", int(g_results.size()), plural(g_results.size()),
                      g_tris);
        openResultsWindow(&g_visibleWindow, title, label);
    } else {
        tabulate(mode == 2);
    }
    visible = 0;
}

void editSearchResetForTests() {
    statsClear();
    g_results.clear();
    g_settings = EditSearchSettings{0, 0, 1, ""};
    // The window handles are only forgotten here; no window is destroyed.
    g_searchWindow = g_resultsWindow = g_visibleWindow = 0;
    g_searched = false;
    g_searchVisible = 0;
    g_collecting = false;
    groupDrawState().flags &= ~kGroupDrawSearchVisible;
    groupDrawHooks().visibleObject = nullptr;
    g_tabulation.clear();
    g_folder.clear();
    g_title[0] = 0;
}
