// The texture swap menu of the one selected group.
#include "devtools/editswap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "anim/model.h"
#include "core/earray.h"
#include "devtools/editmsg.h"
#include "devtools/editprompt.h"
#include "devtools/editsel.h"
#include "devtools/editselops.h"
#include "devtools/editstate.h"
#include "devtools/tklist.h"
#include "devtools/tkmenu.h"
#include "file/file.h"
#include "file/fileops.h"
#include "renderer/modelsetup.h"
#include "renderer/texbind.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "renderer/twedit.h"
#include "app/winmsg.h"
#include "system/rand.h"
#include "world/group.h"
#include "world/texswap.h"
#include "world/tracker.h"

namespace {

// Runs the menu that replaces textures and materials on the one selected group.
// editTextureSwapStep drives it: it builds the menu while textureSwap is set and frees it once the
// flag falls or the selection's first tracker changes. A click sends a copy of the def with a
// changed swap list, clears the flag and sets reopen. When a later step finds a newer def version,
// it raises the flag again, and the step after that rebuilds the menu. The steps and the menu
// callbacks share their state through g_swap, while g_hooks can stand in for the lookups.
EditSwapState g_swap;
EditSwapHooks g_hooks;

constexpr const char* kSkipped[] = {"white", "grey", "invisible", "dummy_bump"};

// Compares without case and counts a null name as skipped, so callers may pass a texture's name
// unchecked.
bool skippedName(const char* name) {
    if (!name) return true;
    for (const char* s : kSkipped)
        if (!strcasecmp(name, s)) return true;
    return false;
}

BasicTexture* findTexture(const char* name) { return g_hooks.findTexture ? g_hooks.findTexture(name) : texFind(name); }
TexBind* findBind(const char* name) { return g_hooks.findBind ? g_hooks.findBind(name) : texFindComposite(name); }
int randomBelow(int n) { return g_hooks.randomBelow ? g_hooks.randomBelow(n) : randInt(n); }

const std::vector<std::string>& listFolder(const char* folder) {
    if (g_hooks.listFolder) return g_hooks.listFolder(folder);
    // The result is a reference to one static list that the next call clears, so it must be used
    // or copied before then.
    static std::vector<std::string> out;
    out.clear();
    for (int i = 0; i < fileDataDirCount(); ++i) {
        const char* dir = fileDataDirAt(i);
        if (!dir || !*dir) continue;
        int count = 0;
        char** list = fileGetDirList((std::string(dir) + "/" + folder).c_str(), kDirListFiles, &count);
        for (int k = 0; k < count; ++k) {
            // Names from all data directories are joined without removing duplicates, so a file
            // present in two of them is listed twice. Each name and then the array is freed here,
            // after the copy.
            out.emplace_back(list[k]);
            std::free(list[k]);
        }
        std::free(list);
    }
    return out;
}

DefTracker* firstSelected() {
    const EditSel& s = editSel();
    return s.count > 0 ? s.entries[0].tracker : nullptr;
}

// Whether the pointer is a tracker of the open world (never dereferenced before it is found).
bool liveIn(const DefTracker* t, const DefTracker* want) {
    if (t == want) return true;
    for (int i = 0; t->entries && i < t->count; ++i)
        if (liveIn(&t->entries[i], want)) return true;
    return false;
}
bool trackerIsLive(const DefTracker* want) {
    if (!want) return false;
    // Searches every root by comparing addresses. This lets a tracker kept from an earlier step be
    // tested even if it is gone, since the wanted pointer itself is never read.
    const GroupInfo* info = groupInfo();
    for (int i = 0; info && i < info->refCount; ++i)
        if (info->refs[i] && liveIn(info->refs[i], want)) return true;
    return false;
}

// The swap of the def for a name (without case) of the kind; none when it has none.
TexSwap* swapFor(const GroupDef* def, const char* name, bool material) {
    for (int i = 0; def && i < eaSize(&def->texSwaps); ++i) {
        TexSwap* s = def->texSwaps[i];
        // The kind must match as well as the name, so a texture and a material of the same name do
        // not show each other's swap.
        if (s && s->source && !strcasecmp(s->source, name) && (s->composite != 0) == material) return s;
    }
    return nullptr;
}

// Two bindings that do not draw the same layers.
bool layersDiffer(const TexSwap* s) {
    // The casts hold only for material swaps, whose two ends are bindings. The one caller passes a
    // swap that was looked up as a material.
    const auto* a = static_cast<const TexBind*>(s->sourceTex);
    const auto* b = static_cast<const TexBind*>(s->destTex);
    if (!a || !b) return false;
    // Only whether a layer is filled is compared, not which texture fills it. Two bindings with
    // different textures in the same layers count as alike.
    for (int l = 0; l < kTexLayerCount; ++l)
        if ((a->layers[l] != nullptr) != (b->layers[l] != nullptr)) return true;
    return false;
}

std::string labelName(const std::string& label) {
    // Cuts the label at the swap mark, which gives back the name that was shown before a
    // replacement was appended. A label without the mark is returned whole.
    const size_t mark = label.find(kSwapMark);
    return mark == std::string::npos ? label : label.substr(0, mark);
}

void freeMenu() {
    EditSwapState& w = g_swap;
    if (!w.menu) return;
    // The place, size and scroll are saved before the menu is freed, so the rebuilt menu appears
    // where the old one stood. Calling this without a menu does nothing.
    if (EditTextList* l = w.menu->list) {
        w.box[0] = l->x;
        w.box[1] = l->y;
        w.box[2] = l->width;
        w.box[3] = l->height;
        w.scroll = l->scroll;
    }
    menuFree(w.menu);
    w.menu = nullptr;
}

// Sends the def with the swap list given in place of its own; the live def is left alone.
void sendWithSwaps(DefTracker* t, TexSwap** swaps) {
    // The copy takes over the live def's members, and only the swap list differs. It ends with
    // this call, and the callers destroy their list right after it.
    GroupDef copy = *t->def;
    copy.texSwaps = swaps;
    editSendUpdateTracker(t, &copy);
}

void buildMenu(DefTracker* t) {
    EditSwapState& w = g_swap;
    w.tracker = t;
    // The version is noted so that the step can tell when the def has been updated since the menu
    // was built.
    w.defVersion = t->def->version;
    Menu* m = menuCreate(w.box[0], w.box[1], w.box[2], w.box[3], kSwapMenuTitle);
    w.menu = m;
    menuAddItem(m, "Done", &editSwapMenuClose, 0);
    menuAddItem(m, w.random ? kSwapRandomOn : kSwapRandomOff, &editSwapToggleRandom, 0);
    menuAddItem(m, w.removing ? kSwapRemovingOn : kSwapRemovingOff, &editSwapToggleRemove, 0);
    menuAddItem(m, " ", nullptr, 0);
    // Textures must come before materials: the texture walk opens each tracker on its way down,
    // while the material walk only visits entries that are already there.
    editSwapAddTextureItems(m, t);
    editSwapAddMaterialItems(m, t);
    m->root->isOpen = true;
    for (const char* open : {"Textures", "Materials"})
        if (MenuEntry* e = menuFindByName(m->root->firstChild, open)) e->isOpen = true;
    // The scroll position is set last, once the items are in the list.
    if (m->list) m->list->scroll = w.scroll;
}

// Walks the tracker's whole tree but passes the top def along as owner. The marks thus show the
// swaps of the selected group, even for models of its children, because that is the def a click
// changes.
void addTextureItems(Menu* menu, DefTracker* t, const GroupDef* owner) {
    if (!t || !t->def) return;
    t->flags |= kTrackerEditorOpened;
    trackerOpen(t);
    const Model* model = t->def->model;
    const int binds = model && model->render ? model->render->count : 0;
    for (int i = 0; i < binds; ++i) {
        const TexBind* bind = model->render->binds[i];
        if (!bind) continue;
        // A binding found by name takes the place of the model's own, and the layers are read from
        // it. If the lookup finds nothing, the model's binding stays in use.
        if (const TexBind* found = bind->name ? findBind(bind->name) : nullptr) bind = found;
        for (int l = 0; l < kTexLayerCount; ++l) {
            const BasicTexture* tex = bind->layers[l];
            if (!tex || !tex->name || skippedName(tex->name)) continue;
            std::string path = std::string("Textures/") + tex->name;
            if (const TexSwap* s = swapFor(owner, tex->name, false)) path += std::string(kSwapMark) + (s->dest ? s->dest : "");
            menuAddItem(menu, path.c_str(), &editSwapItemClicked, 0);
        }
    }
    for (int c = 0; t->entries && c < t->count; ++c) addTextureItems(menu, &t->entries[c], owner);
}

void addMaterialItems(Menu* menu, DefTracker* t, const GroupDef* owner) {
    if (!t || !t->def) return;
    const Model* model = t->def->model;
    const int binds = model && model->render ? model->render->count : 0;
    for (int i = 0; i < binds; ++i) {
        const TexBind* bind = model->render->binds[i];
        if (!bind || !bind->name || skippedName(bind->name)) continue;
        std::string path = std::string("Materials/") + bind->name;
        const TexSwap* s = swapFor(owner, bind->name, true);
        if (s) path += std::string(kSwapMark) + (s->dest ? s->dest : "");
        // A swap whose two bindings fill different layers is marked both in the label and by
        // colour, so the user can see that the materials do not correspond.
        const bool mismatch = s && layersDiffer(s);
        if (mismatch) path += kSwapMismatch;
        MenuEntry* e = menuAddItem(menu, path.c_str(), &editSwapItemClicked, 0);
        if (e && mismatch) e->color = kSwapMismatchColour;
    }
    for (int c = 0; t->entries && c < t->count; ++c) addMaterialItems(menu, &t->entries[c], owner);
}

// The new replacement of a click: a random texture of the folder, or the dialog's choice.
bool chooseReplacement(const std::string& folder, std::string* out) {
    // In random mode no dialog opens. An empty result, as from a folder without usable names,
    // makes the click end with no change.
    if (g_swap.random) {
        *out = editSwapRandomName(("texture_library/" + folder).c_str());
        return !out->empty();
    }
    std::string start = editTextureSourceRoot() + "texture_library/" + folder;
    // The slash is added only when needed: an empty folder already leaves the path ending in one.
    if (start.back() != '/') start += '/';
    start += "*.tga";
    char chosen[kFileDialogPathMax + 1];
    const EditPromptHooks& d = editPromptHooks();
    bool ok = false;
    if (d.openTexture) {
        ok = d.openTexture(start.c_str(), kTargaFilter, chosen, sizeof chosen);
    } else {
        std::snprintf(chosen, sizeof chosen, "%s", start.c_str());
        // The dialog's filter is a label and a pattern, each ended by a zero, with one more zero
        // to close the list. The zeros are appended as characters because a plain string literal
        // would stop at the first.
        const std::string pairs = std::string(kTargaFilter) + '\0' + "*.tga" + '\0' + '\0';
        ok = winFileDialog(chosen, pairs.c_str(), false) != nullptr;
    }
    if (!ok) return false;
    const char* slash = std::strrchr(chosen, '/');
    const char* back = std::strrchr(chosen, '\\');
    const char* name = back > slash ? back + 1 : slash ? slash + 1 : chosen;
    *out = name;
    // Only the last extension is removed, so wall.old.tga becomes wall.old.
    const size_t dot = out->rfind('.');
    if (dot != std::string::npos) out->resize(dot);
    return !out->empty();
}

}  // namespace

EditSwapState& editSwapState() { return g_swap; }
EditSwapHooks& editSwapHooks() { return g_hooks; }

std::string editSwapRandomName(const char* folder) {
    // Every name has the same chance, however many the folder holds (each k-th name replaces
    // the choice with chance 1/k).
    std::string chosen;
    int seen = 0;
    for (const std::string& path : listFolder(folder)) {
        const size_t slash = path.find_last_of("/\\");
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // Names without a dot are passed over before they are counted, so they do not affect the
        // odds of the others.
        if (name.find('.') == std::string::npos) continue;
        ++seen;
        // Of three names, the first is taken at once, then survives with chances 1/2 and 2/3,
        // which makes 1/3, the same as for the others.
        if (randomBelow(seen) == 0) chosen = name;
    }
    const size_t dot = chosen.rfind('.');
    if (dot != std::string::npos) chosen.resize(dot);
    return chosen;
}

void editSwapAddTextureItems(Menu* menu, DefTracker* tracker) {
    addTextureItems(menu, tracker, tracker ? tracker->def : nullptr);
}

void editSwapAddMaterialItems(Menu* menu, DefTracker* tracker) {
    addMaterialItems(menu, tracker, tracker ? tracker->def : nullptr);
}

// Neither argument is read, so the step can call this with nulls. Besides ending the menu, it puts
// the swap tracker back into the selection if it is still in the world but no longer selected.
void editSwapMenuClose(MenuEntry*, const MenuClick*) {
    EditState& s = editState();
    EditSwapState& w = g_swap;
    s.textureSwap = 0;
    w.random = w.removing = false;
    // The menu itself goes in the next step: this may run inside its own click.
    if (w.tracker && trackerIsLive(w.tracker) && editSelectionIndex(w.tracker) < 0)
        editSelectTracker(w.tracker, trackerGetRootId(w.tracker), kEditSelAdd, 0);
}

void editSwapToggleRandom(MenuEntry* entry, const MenuClick*) {
    g_swap.random = !g_swap.random;
    // The label is changed in place so that the open menu shows the new mode without being
    // rebuilt.
    if (entry) entry->name = g_swap.random ? kSwapRandomOn : kSwapRandomOff;
}

void editSwapToggleRemove(MenuEntry* entry, const MenuClick*) {
    g_swap.removing = !g_swap.removing;
    if (entry) entry->name = g_swap.removing ? kSwapRemovingOn : kSwapRemovingOff;
}

void editSwapItemClicked(MenuEntry* entry, const MenuClick*) {
    EditSwapState& w = g_swap;
    DefTracker* t = firstSelected();
    if (!entry || !t || !t->def) return;
    w.tracker = t;
    // The label may already carry a replacement, so it is cut back to the original name, which the
    // swaps are stored under.
    const std::string name = labelName(entry->name);
    const bool material = entry->parent && entry->parent->name == "Materials";
    GroupDef* def = t->def;
    TexSwap** swaps = nullptr;
    // Removal builds a list without the swaps for this name and sends it. The swaps in the list
    // still belong to the def, so just the list is destroyed afterwards.
    if (w.removing) {
        for (int i = 0; i < eaSize(&def->texSwaps); ++i) {
            TexSwap* s = def->texSwaps[i];
            if (s && s->source && !strcasecmp(s->source, name.c_str())) continue;
            eaPush(&swaps, s);
        }
        entry->name = name;
        sendWithSwaps(t, swaps);
        eaDestroy(&swaps);
        editState().textureSwap = 0;
        w.reopen = true;
        return;
    }
    std::string folder;
    if (material) {
        if (const TexBind* b = findBind(name.c_str()); b && b->dirname) folder = b->dirname;
    } else if (const BasicTexture* tex = findTexture(name.c_str()); tex && tex->dirname) {
        folder = tex->dirname;
    }
    std::string replacement;
    // A cancelled dialog or an empty choice returns before anything is sent or changed, and the
    // menu stays open.
    if (!chooseReplacement(folder, &replacement)) return;
    const std::string source = name.substr(0, name.find(' '));
    // The replacement is looked up among materials or textures according to the item's kind. If it
    // is unknown or no swap can be made, the user is told and the def stays as it was.
    const bool exists = material ? findBind(replacement.c_str()) != nullptr : findTexture(replacement.c_str()) != nullptr;
    TexSwap* made = exists ? createTexSwap(source.c_str(), replacement.c_str(), material ? 1 : 0) : nullptr;
    if (!made) {
        editAlert(kSwapNoTexture);
        return;
    }
    // The def is sent with the new swap in place of one for the same texture (or added); the
    // def in memory keeps its own list until the server's answer.
    bool replaced = false;
    for (int i = 0; i < eaSize(&def->texSwaps); ++i) {
        TexSwap* s = def->texSwaps[i];
        if (!replaced && s && s->source && !strcasecmp(s->source, source.c_str())) {
            // The new swap takes the old one's place in the list, so the order of the others is
            // kept. Without a match it is added at the end.
            eaPush(&swaps, made);
            replaced = true;
        } else {
            eaPush(&swaps, s);
        }
    }
    if (!replaced) eaPush(&swaps, made);
    entry->name = name + kSwapMark + replacement;
    sendWithSwaps(t, swaps);
    eaDestroy(&swaps);
    // The new swap belongs to this function, not to the def, so it is destroyed here. That has to
    // come after the send, which reads it through the list.
    destroyTexSwap(made);
    editState().textureSwap = 0;
    // Clearing textureSwap makes the next step free this menu, and reopen asks for it again once
    // the def has a newer version. Freeing it here would pull the menu away during its own click.
    w.reopen = true;
}

void editTextureSwapStep() {
    EditState& s = editState();
    EditSwapState& w = g_swap;
    DefTracker* first = firstSelected();
    if (s.textureSwap && (editSel().count == 1 || !w.menu)) {
        // The menu needs one selected group. The further selection check is left out when
        // noerrcheck is set; if a test fails, the close clears the flag, and no menu is built
        // below.
        if (!editCheckOneGroup() || (!s.noerrcheck && !editCheckSelection(0))) editSwapMenuClose(nullptr, nullptr);
    }
    if (s.textureSwap && !w.menu && first && first->def) buildMenu(first);
    // When another tracker becomes the first selected, the close clears the flag, and the block
    // below then frees the menu in the same step.
    if (w.menu && first != w.tracker) editSwapMenuClose(nullptr, nullptr);
    // The swap tracker is looked into only while it is the selection's first.
    const bool present = w.tracker && first == w.tracker && first->def;
    if (!s.textureSwap || !present) {
        freeMenu();
        // A newer version is the sign that an update has arrived. If a click asked for the menu,
        // the flag is raised for the next step; otherwise the random and remove modes are switched
        // off.
        if (present && first->def->version > w.defVersion) {
            if (w.reopen) {
                w.reopen = false;
                s.textureSwap = 1;
            } else {
                w.removing = w.random = false;
            }
        }
    }
}

void editSwapResetForTests() {
    // The menu is freed before the state is overwritten, since its pointer would be lost. The
    // saved box and scroll return to their defaults as well.
    if (g_swap.menu) menuFree(g_swap.menu);
    g_swap = EditSwapState{};
    g_hooks = EditSwapHooks{};
}
