// Group properties: apply and remove, the "Properties" menu and the "Add Property" window.
#include "devtools/editprops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/earray.h"
#include "core/estring.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "core/stashtable.h"
#include "devtools/editmsg.h"
#include "devtools/editselops.h"
#include "devtools/editstate.h"
#include "devtools/edittrackers.h"
#include "devtools/tklist.h"
#include "devtools/tkmenu.h"
#include "devtools/tkpanel.h"
#include "renderer/twedit.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/maploader.h"
#include "world/tracker.h"

namespace {

// Setting any of these properties, matched without regard to case by flagName, makes
// editPropertiesApply call groupSetTrickFlags on the def.
const char* const kFlagNames[] = {"VisTray", "VisOutside", "VisOutsideOnly", "SoundOccluder", "DoWelding"};

// All state of the menu and the window, except g_choice. It lives for the whole run because the
// window's widgets are bound to fields of "add" by address.
struct Props {
    Menu* menu = nullptr;
    // Used as they stand for the first menu; after that rememberMenu overwrites them, so a rebuilt
    // menu appears where the last one was.
    int x = 15, y = -45, width = 430, height = 100;
    // Lines of the form "name^3value" that all selected groups share, as they were at the last
    // update.
    std::vector<std::string> common;
    bool refresh = false;
    // Set to 1 on each update with a selection and counted down without one. The menu thus
    // outlives one update with an empty selection and goes on the second.
    int frames = 0;
    EditAddProperty add;
    // True while this code destroys the window itself, so that windowClosed ignores the close and
    // leaves the window state and the server wait alone.
    bool rebuilding = false;
} g_p;

// Looks the def up through the tracker on every call instead of keeping a pointer. Null for an
// index out of range or an entry without a tracker, so callers must test the result.
GroupDef* selectedDef(int i) {
    const EditSel& sel = editSel();
    if (i < 0 || i >= sel.count || !sel.entries[i].tracker) return nullptr;
    return sel.entries[i].tracker->def;
}

// The table left empty goes, with the has-properties bit.
void dropEmptyTable(GroupDef* def) {
    if (def && def->properties && stashGetValidElementCount(def->properties) == 0) groupDefFreeProperties(def);
}

// Unlinks the entry and hands it to the caller, who must destroy it; null when the def, the table
// or the name is absent. The table may be left empty, which is why callers follow up with
// dropEmptyTable.
PropertyEnt* takeOut(GroupDef* def, const char* name) {
    if (!def || !def->properties) return nullptr;
    void* old = nullptr;
    if (!stashRemovePointer(def->properties, name, &old)) return nullptr;
    return static_cast<PropertyEnt*>(old);
}

bool flagName(const char* name) {
    for (const char* f : kFlagNames)
        if (nocase::equal(f, name)) return true;
    return false;
}

// Saves the list's place and size, then frees the menu. With the pointer null, the next
// editPropertiesMenuUpdate that has a selection builds a new one there, so this is also how the
// menu gets refreshed.
void rememberMenu() {
    if (!g_p.menu) return;
    if (EditTextList* l = g_p.menu->list) {
        g_p.x = l->x;
        g_p.y = l->y;
        g_p.width = l->width;
        g_p.height = l->height;
    }
    menuFree(g_p.menu);
    g_p.menu = nullptr;
}

// A property Health with value 50 gives "Health^350": the "^3" is the mark and "50" the value.
// editPropertyItemClicked takes the name back out as the text before the first '^'.
std::string lineOf(const PropertyEnt* p) { return std::string(p->name) + "^3" + (p->value ? p->value : ""); }

// The lines come in the table's iteration order, which is not sorted, so two defs' lists have to
// be compared by searching and not position by position.
std::vector<std::string> linesOf(const GroupDef* def) {
    std::vector<std::string> out;
    if (!def || !def->properties) return out;
    StashTableIterator it;
    StashElement e;
    stashGetIterator(def->properties, &it);
    while (stashGetNextElement(&it, &e)) {
        const auto* p = static_cast<const PropertyEnt*>(stashElementGetValue(e));
        if (p) out.push_back(lineOf(p));
    }
    return out;
}

// Depth-first walk that keeps the first occurrence of each value, compared exactly. The depth
// limit ends the recursion on very deep nesting.
void spawnsOf(const GroupDef* def, std::vector<std::string>* out, int depth) {
    if (!def || depth > kTrackerPathMax) return;
    if (const char* v = groupDefFindPropertyValue(def, "SpawnLocation"))
        if (std::find(out->begin(), out->end(), v) == out->end()) out->emplace_back(v);
    for (int i = 0; i < def->count; ++i) spawnsOf(def->entries[i].def, out, depth + 1);
}

// Rounds to the nearest whole number, halves away from zero: 49.5 gives "50".
std::string fmtInt(float v) { return std::to_string(int(std::lround(v))); }

// Works in place and writes with kEditPropertyTextSize as the limit, so the buffer passed in must
// be at least that large.
void stripQuotes(char* text) {
    const std::string clean = editPropertyCleanValue(text);
    std::snprintf(text, kEditPropertyTextSize, "%s", clean.c_str());
}

}  // namespace

// Drops double quotes and line breaks and keeps everything else: say "hi" becomes say hi.
std::string editPropertyCleanValue(const std::string& value) {
    std::string out;
    for (char c : value)
        if (c != '"' && c != '\r' && c != '\n') out += c;
    return out;
}

// Sends the defs as they are at this moment. Callers that change a def only for the server must
// edit before this call and undo after it.
void editSendSelection() {
    const EditSel& sel = editSel();
    std::vector<DefTracker*> trackers;
    for (int i = 0; i < sel.count; ++i) trackers.push_back(sel.entries[i].tracker);
    editSendUpdateTrackers(trackers.data(), int(trackers.size()));
}

// Sets the properties on the local defs, sends them, then takes them out again. Names and values
// come from the window; values are cleaned here, names are used as given.
void editPropertiesApply(const EditPropertyPairs& pairs) {
    EditState& s = editState();
    const EditSel& sel = editSel();
    if (sel.count <= 0) return;
    s.confirmedField = nullptr;
    // noerrcheck skips the check altogether; otherwise a refusal ends here, before any def is
    // touched.
    if (!s.noerrcheck && !editCheckSelection(2)) return;
    // Forces a menu rebuild on the next update even if the common lines turn out equal.
    g_p.refresh = true;
    EditPropertyPairs add;
    for (const auto& p : pairs) {
        // Only this pair is dropped, whatever its case; the remaining pairs are still applied and
        // sent.
        if (nocase::equal(p.first.c_str(), "SharedFrom")) {
            editAlert(kEditSharedFromRefusal);
            continue;
        }
        add.emplace_back(p.first, editPropertyCleanValue(p.second));
    }
    for (int i = 0; i < sel.count; ++i) {
        GroupDef* def = selectedDef(i);
        if (!def) continue;
        bool flags = false;
        for (const auto& p : add) {
            groupDefSetProperty(def, p.first.c_str(), p.second.c_str());
            flags = flags || flagName(p.first.c_str());
        }
        // Runs once per def, after all its pairs are set, so that it works from the final
        // properties.
        if (flags) groupSetTrickFlags(def);
    }
    editSendSelection();
    // The local copy goes back; the server's answer brings the changed definitions.
    for (int i = 0; i < sel.count; ++i) {
        GroupDef* def = selectedDef(i);
        if (!def) continue;
        // Two selected trackers may share one def, and then the second pass finds nothing to take
        // out; the null from takeOut covers that.
        for (const auto& p : add)
            if (PropertyEnt* e = takeOut(def, p.first.c_str())) destroyPropertyEnt(e);
        dropEmptyTable(def);
    }
}

// Changes the local defs only and sends nothing. The caller has to follow with editPropertiesApply
// or editSendSelection, as editAddPropertyApply does.
void editPropertiesRemove(const std::vector<std::string>& names) {
    const EditSel& sel = editSel();
    for (int i = 0; i < sel.count; ++i) {
        GroupDef* def = selectedDef(i);
        if (!def || !def->properties) continue;
        for (const std::string& n : names)
            if (PropertyEnt* e = takeOut(def, n.c_str())) destroyPropertyEnt(e);
        dropEmptyTable(def);
    }
    g_p.refresh = true;
}

// ---- The "Properties" menu

void editPropertiesRefresh() { g_p.refresh = true; }
const std::vector<std::string>& editCommonLines() { return g_p.common; }
Menu* editPropertiesMenu() { return g_p.menu; }

// Run repeatedly: it keeps the wait alive while the window is open, carries out a requested window
// rebuild, and rebuilds the menu when the shared lines change or a refresh was asked for.
void editPropertiesMenuUpdate() {
    EditState& s = editState();
    EditAddProperty& a = g_p.add;
    if (a.window) {
        // The open window keeps the editor paused, however long it stays.
        s.waitingForServer = true;
        s.waitStartMs = editNowMs();
        // Widget callbacks only set the flag. The window is torn down here, so it is not destroyed
        // from inside one of its own callbacks.
        if (a.rebuild) editAddPropertyOpen();
    }
    const EditSel& sel = editSel();
    if (sel.count > 0) {
        g_p.frames = 1;
        // Starts from the first group's lines and strikes out those another group lacks. Whole
        // lines are compared, so Health 50 in one group and Health 60 in another leaves no Health
        // line at all.
        std::vector<std::string> common = linesOf(selectedDef(0));
        for (int i = 1; i < sel.count; ++i) {
            const std::vector<std::string> has = linesOf(selectedDef(i));
            common.erase(std::remove_if(common.begin(), common.end(),
                                        [&](const std::string& l) {
                                            return std::find(has.begin(), has.end(), l) == has.end();
                                        }),
                         common.end());
        }
        if (common.size() > size_t(kEditCommonLinesMax)) common.resize(kEditCommonLinesMax);
        // Clipped before the comparison below; otherwise an overlong line would differ from its
        // stored copy each time and rebuild the menu on every update.
        for (std::string& l : common)
            if (l.size() >= size_t(kEditCommonLineSize)) l.resize(kEditCommonLineSize - 1);
        if (common != g_p.common) g_p.refresh = true;
        g_p.common = common;
        if (g_p.refresh) {
            // Frees the old menu, which makes the creation branch below run in the same update.
            rememberMenu();
            g_p.refresh = false;
        }
        if (!g_p.menu) {
            g_p.menu = menuCreate(g_p.x, g_p.y, g_p.width, g_p.height, "Properties");
            // Must stay equal to the divisor in editPropertyItemClicked, which turns the click
            // position into a column number.
            if (g_p.menu->list) g_p.menu->list->columnWidth = kEditPropertyColumn;
            menuAddItem(g_p.menu, "Add property^2", [](MenuEntry*, const MenuClick*) { editAddPropertyOpen(); }, 0);
            for (const std::string& l : g_p.common) {
                std::string shown = l;
                std::replace(shown.begin(), shown.end(), '/', '\\');
                if (shown.size() > size_t(kEditPropertyLineShown)) shown.resize(kEditPropertyLineShown);
                // The item's text doubles as its data: the click handler gets only the entry and
                // cuts the property name out of this string.
                menuAddItem(g_p.menu, (shown + "^6Remove").c_str(), &editPropertyItemClicked, 0);
            }
            if (g_p.menu->root && g_p.menu->root->firstChild) g_p.menu->root->isOpen = true;
        }
        // Renewed on every update, since the number of selected groups can change while the shared
        // lines stay the same.
        char title[64];
        std::snprintf(title, sizeof title, "Properties (%d group%s)", sel.count, sel.count > 1 ? "s" : "");
        if (g_p.menu->root) g_p.menu->root->name = title;
        return;
    }
    g_p.common.clear();
    // With the selection just emptied, frames is still 1 and the menu stays; the next update sees
    // 0 and frees it, keeping its place.
    if (g_p.menu && g_p.frames < 1) rememberMenu();
    --g_p.frames;
}

// The column decides the action: 0 to 2 do nothing, 3 to 5 edit the value, 6 and up remove the
// property. A click three and a half column widths in gives 3, an edit.
void editPropertyItemClicked(MenuEntry* entry, const MenuClick* click) {
    if (!entry || !click) return;
    const int column = click->clickX / kEditPropertyColumn;
    if (column < 3) return;
    const EditSel& sel = editSel();
    GroupDef* first = selectedDef(0);
    if (!first) return;
    const std::string line = entry->name;
    const std::string name = line.substr(0, line.find('^'));
    const EditEnvironment& env = editEnvironment();
    if (column <= 5) {
        const size_t v = line.find("^3");
        std::string value = v == std::string::npos ? "" : line.substr(v + 2);
        value = value.substr(0, value.find('^'));
        // The current value is read from the def, not from the menu line, which may be clipped. If
        // the property has gone since the menu was built, nothing happens.
        PropertyEnt* own = groupDefFindProperty(first, name.c_str());
        if (!own) return;
        if (nocase::equal(name.c_str(), "SharedFrom")) {
            char question[2048];
            std::snprintf(question, sizeof question,
                          "You cannot change the SharedFrom property, you can only remove it.\nIf you do, the layer "
                          "will be saved to the current map's directory instead of:\n%s\n\n!! THIS CANNOT BE UNDONE "
                          "!!\nDo you want to remove the SharedFrom property?",
                          own->value ? own->value : "");
            // Without a yes/no dialog installed the answer counts as no.
            if (!VTR_HOOK_INSTALLED(env, yesNo) || !env.yesNo(question)) return;
            // Unlike the other branches, this one does not put the property back after the send.
            if (PropertyEnt* e = takeOut(first, name.c_str())) destroyPropertyEnt(e);
            dropEmptyTable(first);
            g_p.refresh = true;
            editSendSelection();
            return;
        }
        char answer[kEditPropertyTextSize] = "";
        const TwEditDialogs& d = twEditDialogs();
        // An empty answer counts as a cancel, so a value cannot be blanked from here.
        if (!VTR_HOOK_INSTALLED(d, ask) || !d.ask(name.c_str(), own->value ? own->value : "", answer, sizeof answer) || !answer[0]) return;
        // Copied now because the loop below overwrites own->value. The line is common to the
        // selection, so the first def's value serves to restore the others.
        const std::string previous = own->value ? own->value : "";
        const std::string text = editPropertyCleanValue(answer);
        for (int i = 0; i < sel.count; ++i)
            if (PropertyEnt* e = groupDefFindProperty(selectedDef(i), name.c_str())) estrCopyCString(&e->value, text.c_str());
        editSendSelection();
        // Undoes the edit once the send is done; the local defs then wait for the server's
        // version.
        for (int i = 0; i < sel.count; ++i)
            if (PropertyEnt* e = groupDefFindProperty(selectedDef(i), name.c_str()))
                estrCopyCString(&e->value, previous.c_str());
        g_p.refresh = true;
        return;
    }
    char question[512];
    std::snprintf(question, sizeof question, "Remove the property '%s' from %d groups?", name.c_str(), sel.count);
    if (!VTR_HOOK_INSTALLED(env, yesNo) || !env.yesNo(question)) return;
    // Remembers what was taken from which def, so that it can be restored after the send. A def
    // selected twice is recorded once, because the second takeOut finds nothing.
    std::vector<std::pair<GroupDef*, std::string>> removed;
    for (int i = 0; i < sel.count; ++i) {
        GroupDef* def = selectedDef(i);
        if (PropertyEnt* e = takeOut(def, name.c_str())) {
            // The value must be copied before the entry that owns it is destroyed.
            removed.emplace_back(def, e->value ? e->value : "");
            destroyPropertyEnt(e);
            dropEmptyTable(def);
        }
    }
    editSendSelection();
    // Set afresh instead of relinked: the entries are destroyed by now, and dropEmptyTable may
    // have freed the table as well.
    for (const auto& r : removed) groupDefSetProperty(r.first, name.c_str(), r.second.c_str());
    g_p.refresh = true;
}

// One list is shared across all top-level refs, so a name used in several of them appears once.
// Without group info the result is empty.
std::vector<std::string> editSpawnLocations() {
    std::vector<std::string> out;
    const GroupInfo* info = groupInfo();
    for (int i = 0; info && i < info->refCount; ++i)
        if (info->refs[i]) spawnsOf(info->refs[i]->def, &out, 0);
    return out;
}

// ---- The "Add Property" window

EditAddProperty& editAddProperty() { return g_p.add; }

namespace {

// Null when the index lies outside the list, for example when no property definitions are loaded;
// callers must allow for that.
const EditPropertyDef* chosenDef() {
    const std::vector<EditPropertyDef*>& defs = editPropertyDefs();
    const EditAddProperty& a = g_p.add;
    return a.defIndex >= 0 && a.defIndex < int(defs.size()) ? defs[size_t(a.defIndex)] : nullptr;
}
// The entry named exactly "Other..." stands for a name typed by the user, which then comes from
// the name field.
bool otherChosen() {
    const EditPropertyDef* d = chosenDef();
    return d && std::strcmp(d->name, "Other...") == 0;
}
// A null string becomes an empty one and is not skipped, so that positions still match g_choice.
std::vector<std::string> stringsOf(const EditPropertyDef* d) {
    std::vector<std::string> out;
    for (int i = 0; d && i < eaSize(&d->strings); ++i) out.emplace_back(d->strings[i] ? d->strings[i] : "");
    return out;
}

// An index into stringsOf(chosenDef()). It sits outside g_p, so the test reset has to clear it
// separately.
int g_choice = 0;   // the chosen string of a combo box or radio list

// Asks for new widgets; the next editPropertiesMenuUpdate acts on it.
void rebuildLater(int) { g_p.add.rebuild = true; }
void pageChanged(int) {
    EditAddProperty& a = g_p.add;
    // The page's choices start over, so an index or text from the old page does not carry into the
    // new one.
    a.defIndex = a.doorIndex = a.spawnIndex = 0;
    a.name[0] = a.value[0] = 0;
    a.rebuild = true;
}
void nameChanged(int) {
    // The old property's value must not be applied to the newly chosen one.
    g_p.add.value[0] = 0;
    g_choice = 0;
    g_p.add.rebuild = true;
}
void textChanged(int) {
    stripQuotes(g_p.add.name);
    stripQuotes(g_p.add.value);
}
// Keeps the slider in step with the typed text. Text that does not start with a number sets it to
// 0, and "12abc" sets it to 12.
void valueTyped(int) {
    textChanged(0);
    g_p.add.slider = float(std::atof(g_p.add.value));
}
void choiceChanged(int) {
    const std::vector<std::string> s = stringsOf(chosenDef());
    if (g_choice >= 0 && g_choice < int(s.size()))
        std::snprintf(g_p.add.value, sizeof g_p.add.value, "%s", s[size_t(g_choice)].c_str());
}
// Writes six decimals, so 0.5 becomes "0.500000".
void sliderMoved(int) { std::snprintf(g_p.add.value, sizeof g_p.add.value, "%f", double(g_p.add.slider)); }
void intSliderMoved(int) {
    // Adding a half before the cut rounds to the nearest: 2.6 becomes 3.1 and is written as "3".
    std::snprintf(g_p.add.value, sizeof g_p.add.value, "%d", int(g_p.add.slider + 0.5f));
}
void spawnChanged(int) {
    EditAddProperty& a = g_p.add;
    // The index one past the last spawn is the "Other" entry; it leaves the value as it is, for
    // the user to type over.
    if (a.spawnIndex >= 0 && a.spawnIndex < int(a.spawns.size()))
        std::snprintf(a.value, sizeof a.value, "%s", a.spawns[size_t(a.spawnIndex)].c_str());
    a.rebuild = true;
}

// Handles a close that did not come from this code and ends the editor's wait. During a rebuild or
// editAddPropertyClose it must do nothing, since those set the state themselves.
void windowClosed() {
    if (g_p.rebuilding) return;
    g_p.add.window = 0;
    editState().waitingForServer = false;
}

// Creates the widgets for the current page and choices. Widgets depend on earlier answers, so a
// change that alters the layout requests a rebuild instead of editing the window in place.
void build(int w) {
    EditAddProperty& a = g_p.add;
    editorUIAddCombo(w, &a.page, "Properties", &pageChanged, {"All Properties", "Doors", "Destroyable Objects"});
    if (a.page == 0) {
        std::vector<std::string> names;
        for (const EditPropertyDef* d : editPropertyDefs()) names.emplace_back(d->name);
        if (!otherChosen()) {
            editorUIAddCombo(w, &a.defIndex, "Name", &nameChanged, names);
            // The definition's type picks the value widget; a type not listed here gets none, and
            // editAddPropertyApply then sends "0" for the empty value.
            const EditPropertyDef* d = chosenDef();
            const int type = d ? d->type : 0;
            if (type == kPropTextBox) {
                editorUIAddTextField(w, a.value, kEditPropertyTextSize - 1, &textChanged, "Value");
            } else if (type == kPropComboBox) {
                editorUIAddCombo(w, &g_choice, "Value", &choiceChanged, stringsOf(d));
            } else if (type == kPropRadioButtons) {
                editorUIAddRadioButtons(w, false, &g_choice, &choiceChanged, stringsOf(d));
            } else if (type == kPropSlider || type == kPropIntegerSlider) {
                // Field and slider show one value: valueTyped moves the slider, and the slider
                // callbacks rewrite the text.
                editorUIAddTextField(w, a.value, kEditPropertyTextSize - 1, &valueTyped, "Value");
                editorUIAddSlider(w, &a.slider, float(d->min), float(d->max), type == kPropIntegerSlider,
                                  type == kPropSlider ? &sliderMoved : &intSliderMoved, "");
            }
        } else {
            editorUIAddCombo(w, &a.defIndex, "Name", &nameChanged, names);
            editorUIAddTextField(w, a.name, kEditPropertyTextSize - 1, &textChanged, "Name");
            editorUIAddTextField(w, a.value, kEditPropertyTextSize - 1, &textChanged, "Value");
        }
    } else if (a.page == 1) {
        std::vector<std::string> door(std::begin(kEditDoorProperties), std::end(kEditDoorProperties));
        editorUIAddCombo(w, &a.doorIndex, "Door Property", &rebuildLater, door);
        const bool gotoSpawn = std::strcmp(kEditDoorProperties[a.doorIndex], "GotoSpawn") == 0;
        if (gotoSpawn) {
            // "Other" goes into a copy, so a.spawns holds real names only. With three spawns,
            // index 3 means "Other" and brings up the text field below.
            std::vector<std::string> spawns = a.spawns;
            spawns.emplace_back("Other");
            editorUIAddCombo(w, &a.spawnIndex, "Value", &spawnChanged, spawns);
        }
        if (!gotoSpawn || a.spawnIndex >= int(a.spawns.size()))
            editorUIAddTextField(w, a.value, kEditPropertyTextSize - 1, &textChanged, "Value");
    } else {
        editorUIAddRadioButtons(w, false, &a.destroyMode, &rebuildLater, {"Not Destroyable", "Parent", "Child"});
        if (a.destroyMode == 1) editorUIAddSlider(w, &a.health, 0, 100, true, nullptr, "Health");
        if (a.destroyMode == 2) {
            editorUIAddSlider(w, &a.minHealth, 0, 100, true, &editAddPropertyMinChanged, "Min Health");
            editorUIAddSlider(w, &a.maxHealth, 0, 100, true, &editAddPropertyMaxChanged, "Max Health");
            editorUIAddCheckbox(w, &a.repairing, nullptr, "Repairing");
        }
    }
    editorUIAddButtons(w, nullptr,
                       {{"Ok",
                         [](const char*) {
                             // Apply comes first, while the window still holds the editor's wait;
                             // "Add Another" applies in the same way but leaves the window open.
                             editAddPropertyApply();
                             editAddPropertyClose();
                         }},
                        {"Add Another", [](const char*) { editAddPropertyApply(); }},
                        {"Cancel", [](const char*) { editAddPropertyClose(); }}});
}

// Fills the destroyable page from the first selected group. Health takes precedence: a def with
// both Health and MinHealth opens as "Parent".
void startDestroyable() {
    EditAddProperty& a = g_p.add;
    const GroupDef* def = selectedDef(0);
    auto num = [&](const char* n) {
        // A missing property counts as 0, and only the leading whole number is read, so "75.5"
        // gives 75.
        const char* v = groupDefFindPropertyValue(def, n);
        return v ? float(std::atoi(v)) : 0.0f;
    };
    a.destroyMode = 0;
    if (groupDefHasProperty(def, "Health")) {
        a.destroyMode = 1;
        a.health = num("Health");
    } else if (groupDefHasProperty(def, "MinHealth") || groupDefHasProperty(def, "MaxHealth") ||
               groupDefHasProperty(def, "Repairing")) {
        a.destroyMode = 2;
        a.minHealth = num("MinHealth");
        a.maxHealth = num("MaxHealth");
        a.repairing = int(num("Repairing"));
    }
}

}  // namespace

// Keeps min at or below max by pushing max up: min moved to 60 with max at 40 makes max 60.
void editAddPropertyMinChanged(int) {
    EditAddProperty& a = g_p.add;
    if (a.minHealth > a.maxHealth) a.maxHealth = a.minHealth;
}

// The same rule from the other side: max moved to 30 with min at 50 makes min 30.
void editAddPropertyMaxChanged(int) {
    EditAddProperty& a = g_p.add;
    if (a.maxHealth < a.minHealth) a.minHealth = a.maxHealth;
}

// Either opens a new window or, when a rebuild is pending, replaces the open one while keeping its
// place and the entered values.
void editAddPropertyOpen() {
    EditState& s = editState();
    // Cleared before any early return, so a request that cannot be met is not tried again.
    s.addProp = 0;
    EditAddProperty& a = g_p.add;
    const bool rebuild = a.rebuild && a.window;
    if (!rebuild && (a.window || editSel().count <= 0)) return;
    float x = 0, y = 0;
    if (rebuild) {
        // The position must be read before the old window is destroyed.
        editorUIWindowGetPos(a.window, &x, &y);
        g_p.rebuilding = true;
        editorUIWindowDestroy(a.window);
        g_p.rebuilding = false;
    } else {
        // Gathered only on a fresh open; doing it on a rebuild would overwrite what the user has
        // already set on the destroyable page.
        a.spawns = editSpawnLocations();
        startDestroyable();
    }
    a.rebuild = false;
    const int w = editorUIWindowCreate("Add Property");
    a.window = w;
    // With no window there is nothing left to end the wait, so it is lifted here.
    if (!w) {
        s.waitingForServer = false;
        return;
    }
    build(w);
    editorUIWindowSetCloseCallback(w, &windowClosed);
    if (rebuild)
        editorUIWindowSetPos(w, x, y);
    else
        editorUIWindowCenter(w);
    s.waitingForServer = true;
    s.waitStartMs = editNowMs();
}

// Does the work of windowClosed itself, with the callback muted by the rebuilding flag. Calling it
// with no window open does nothing.
void editAddPropertyClose() {
    EditAddProperty& a = g_p.add;
    if (!a.window) return;
    g_p.rebuilding = true;
    editorUIWindowDestroy(a.window);
    g_p.rebuilding = false;
    a.window = 0;
    editState().waitingForServer = false;
}

void editAddPropertyApply() {
    EditAddProperty& a = g_p.add;
    if (a.page == 0) {
        const EditPropertyDef* d = chosenDef();
        const std::string name = otherChosen() ? a.name : d ? d->name : "";
        // No name, or a single space, means there is nothing to apply.
        if (name.empty() || name == " ") return;
        // An empty value is stored as "0" on this page; the door page passes its value on
        // unchanged.
        editPropertiesApply({{name, a.value[0] ? a.value : "0"}});
    } else if (a.page == 1) {
        editPropertiesApply({{kEditDoorProperties[std::clamp(a.doorIndex, 0, 7)], a.value}});
    } else {
        // The old set goes first, so that changing from "Parent" to "Child" leaves no Health
        // behind. This sends nothing; the branches below do, and "Not Destroyable" needs an
        // explicit send because it applies no property.
        editPropertiesRemove({"Health", "MinHealth", "MaxHealth", "Repairing"});
        if (a.destroyMode == 1)
            editPropertiesApply({{"Health", fmtInt(a.health)}});
        else if (a.destroyMode == 2)
            editPropertiesApply(
                {{"MaxHealth", fmtInt(a.maxHealth)}, {"MinHealth", fmtInt(a.minHealth)}, {"Repairing", a.repairing ? "1" : "0"}});
        else
            editSendSelection();
    }
}

void editPropertyPanelStep() {
    // A one-time request: editAddPropertyOpen clears the flag.
    if (editState().addProp) editAddPropertyOpen();
}

void editPropsResetForTests() {
    // The window and the menu must go before g_p is overwritten, since their handles are stored in
    // it.
    if (g_p.add.window) editAddPropertyClose();
    menuFree(g_p.menu);
    g_p = Props{};
    g_choice = 0;
}
