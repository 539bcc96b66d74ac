// The editor's map file commands and the VRML export.
#include "devtools/editfiles.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "anim/model.h"
#include "anim/trick.h"
#include "app/window.h"
#include "core/earray.h"
#include "core/estring.h"
#include "core/language/msgstore.h"
#include "core/nocase.h"
#include "devtools/editmsg.h"
#include "devtools/editstate.h"
#include "devtools/tkmenu.h"
#include "file/file.h"
#include "renderer/modelsetup.h"
#include "renderer/texlib.h"
#include "renderer/twedit.h"
#include "system/osutil.h"
#include "system/trimesh.h"
#include "world/group.h"
#include "world/mapwriter.h"
#include "world/scene.h"
#include "world/tracker.h"
#include "world/worldreceive.h"

namespace {

// Turns the request flags in the editor state into file work: editFileRequestsStep looks at them
// and runs the matching commands, and a one-shot command clears its own flag so that it does not
// run again on the next step. Saves go to the map server through the editSend calls, while the
// client copy is written to disk from here. Autosave shares the last save time with the ordinary
// save. The VRML export walks the selected groups recursively, gathers their triangles into one
// mesh with shared vertices, centres it, then writes the mesh text and a list of the models met on
// the way.
EditBaseSaveHooks g_baseHooks;

// The models are collected while an export runs and cleared at its end; lastList stays for
// editVrmlModelListText.
struct Files {
    std::vector<std::string> models;   // "%s/%s" of each exported model, once (without case)
    std::string lastList;
} g_files;

// The last '.' of the file name (not of a folder), npos without one.
size_t extensionDot(const std::string& name) {
    const size_t dot = name.rfind('.');
    const size_t slash = name.find_last_of("/\\");
    // A dot before the last slash belongs to a folder: in "maps.v2/city" the dot is at 4 and the
    // slash at 7, so the name has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string::npos;
    return dot;
}

// All three flags go together, on success and on cancel alike. One left set would make
// editFileRequestsStep start the save again, dialog included, on its next call.
void clearSaveRequests() {
    EditState& s = editState();
    s.save = s.saveas = s.savesel = 0;
}

// Succeeds only when the hook reports success and has also put a non-empty name in out, so callers
// need no check for an empty choice.
bool saveDialog(const char* filter, const char* start, char* out, int size) {
    const TwEditDialogs& d = twEditDialogs();
    return VTR_CALL_HOOK(d, saveFile, filter, start, out, size) && out[0];
}

bool openDialog(const char* filter, const char* start, char* out, int size) {
    const TwEditDialogs& d = twEditDialogs();
    return VTR_CALL_HOOK(d, openFile, filter, start, out, size) && out[0];
}

// Without an installed yesNo hook the answer is no, so an export then runs with every option at
// its "no" choice.
bool yes(const char* question) {
    const EditEnvironment& env = editEnvironment();
    return VTR_HOOK_INSTALLED(env, yesNo) && env.yesNo(question) != 0;
}

}  // namespace

EditBaseSaveHooks& editBaseSaveHooks() { return g_baseHooks; }

// A null name is treated like an empty one. Only the last extension is replaced, so
// "maps/city.v2.txt" gives "maps/city.v2.autosave.txt".
std::string editAutosaveName(const char* mapName) {
    std::string name = mapName ? mapName : "";
    if (name.empty()) return "noname.autosave.txt";
    const size_t dot = extensionDot(name);
    if (dot != std::string::npos) name.resize(dot);
    return name + ".autosave.txt";
}

// Works on a copy of the name because mapName itself may be rewritten below. "maps/city.map" turns
// mapName into "maps/city.txt" and returns "maps/city.clientsave.txt".
std::string editClientSaveName(char* mapName, int size) {
    std::string name = mapName;
    const size_t dot = extensionDot(name);
    if (dot == std::string::npos) {
        std::snprintf(mapName, size_t(size), "%s.txt", name.c_str());
        return name + ".clientsave.txt";
    }
    std::string base = name.substr(0, dot);
    // The comparison ignores case, so a name ending in ".TXT" is left exactly as it is.
    if (!nocase::equal(name.c_str() + dot, ".txt")) std::snprintf(mapName, size_t(size), "%s.txt", base.c_str());
    return base + ".clientsave.txt";
}

// An empty answer, a sign, a space or a decimal point gives -1, which editAutosave takes as a
// refusal. "0" is a valid result and has its own meaning there.
int64_t editAutosaveMinutes(const char* answer) {
    if (!answer || !answer[0]) return -1;
    // More minutes than a 64-bit count of milliseconds holds are held there.
    constexpr int64_t kMax = INT64_MAX / kEditMinuteMs;
    int64_t minutes = 0;
    for (const char* c = answer; *c; ++c) {
        if (*c < '0' || *c > '9') return -1;
        // The limit is tested before multiplying, so the product cannot overflow. With kMax
        // 153722867280912, that very number is still accepted, while one ending in 3 is held at
        // kMax; further digits then keep it there.
        minutes = minutes > (kMax - (*c - '0')) / 10 ? kMax : minutes * 10 + (*c - '0');
    }
    return minutes;
}

// Looks only at the map's top-level references, not at groups nested in them. A missing group info
// counts as no custom group and raises the same alert, so a true result also tells the caller that
// groupInfo() was not null.
bool editHasCustomGroup() {
    const GroupInfo* info = groupInfo();
    for (int i = 0; info && i < info->refCount; ++i) {
        const DefTracker* t = info->refs[i];
        if (t && t->def && t->def->name && nocase::startsWith(t->def->name, "grp")) return true;
    }
    editAlert(kEditNoCustomGroup);
    return false;
}

bool editSaveClient() {
    EditState& s = editState();
    // Saving the selection skips the custom group test, which concerns the map as a whole.
    if (!s.savesel && !editHasCustomGroup()) {
        clearSaveRequests();
        return false;
    }
    s.lastSaveTime = editNowMs();
    char name[kEditPathSize];
    // The dialog edits this copy, so cancelling leaves the current map name unchanged.
    std::snprintf(name, sizeof name, "%s", s.currentMapName);
    // The dialog opens when the map has no name yet, and always for "save as" and for a selection.
    // A plain save of a named map goes ahead without asking.
    if (!name[0] || s.saveas || s.savesel) {
        if (!saveDialog("*.txt", s.dialogPath, name, sizeof name)) {
            clearSaveRequests();
            return false;
        }
    }
    char found[kFileDiskPathSize];
    // The ending is added only if the name holds no ".txt" and no readable file of exactly that
    // name is found, so an existing file with another ending can still be saved over.
    if (!std::strstr(name, ".txt") && !fileLocateRead(name, found, sizeof found)) {
        const size_t n = std::strlen(name);
        std::snprintf(name + n, sizeof name - n, ".txt");
    }
    bool saved = false;
    // A selection goes to its own file: the current map name and the title stay, and the function
    // returns false although a request was sent.
    if (s.savesel) {
        editSendSaveSel(name);
    } else {
        // The name is stored before the title is set, because editWindowTitleText reads it from
        // the state.
        std::snprintf(s.currentMapName, sizeof s.currentMapName, "%s", name);
        saved = editSendSave(name);
        editSetWindowTitle();
    }
    clearSaveRequests();
    return saved;
}

void editClientSave() {
    EditState& s = editState();
    // Cleared first, so that the early returns below do not leave a request that would repeat on
    // each step.
    s.clientsave = 0;
    if (!editHasCustomGroup()) return;
    // This call can also change the current map name in place, giving it the ending ".txt".
    const std::string file = editClientSaveName(s.currentMapName, sizeof s.currentMapName);
    const EditBaseSaveHooks& base = g_baseHooks;
    if (VTR_CALL_HOOK(base, baseEditing)) {
        // The map's folder need not exist on disk (its map may come from an archive); the map
        // text's writer makes it, and the base's ".base" goes to the same folder.
        char disk[kFilePathSize];
        if (fileLocateWrite(file.c_str(), disk, sizeof disk)) makeDirectoriesForFile(disk);
        VTR_CALL_HOOK(base, baseSave, file.c_str());
        return;
    }
    // Used without a null check: editHasCustomGroup has already found a reference in it.
    const GroupInfo* info = groupInfo();
    char* text = nullptr;
    if (groupSave(&text, nullptr, info->refs, info->refCount) < 0) {
        estrDestroy(&text);
        return;
    }
    // Written beside the old copy and renamed over it, the old one backed up.
    groupWriteTextFile(file.c_str(), &text);
}

// Has two callers' worth of behaviour. With a menu entry it flips the setting and refreshes the
// label; with null, as editFileRequestsStep calls it, it only runs the timer. Either way, autosave
// being on with no period set brings up the question first.
void editAutosave(MenuEntry* menuEntry) {
    EditState& s = editState();
    if (menuEntry) s.autosave = !s.autosave;
    if (s.autosave && s.autosavePeriodMs == 0) {
        char answer[64] = "";
        const TwEditDialogs& d = twEditDialogs();
        // No dialog hook, a cancelled dialog and an empty answer all switch autosave off again.
        // The return also leaves the menu label as it was.
        if (!VTR_HOOK_INSTALLED(d, ask) || !d.ask(kEditAutosaveQuestion, "", answer, sizeof answer) || !answer[0]) {
            s.autosave = 0;
            return;
        }
        const int64_t minutes = editAutosaveMinutes(answer);
        if (minutes < 0) {
            s.autosave = 0;
        } else {
            s.autosavePeriodMs = minutes * kEditMinuteMs;
            // Counting starts at the answer, so the first autosave comes a full period later and
            // not at once because of an old save time.
            s.lastSaveTime = editNowMs();
            // Zero minutes means off. Left on, a period of 0 would bring the question back on the
            // next step.
            if (minutes == 0) s.autosave = 0;
        }
    }
    if (s.autosave) {
        const uint32_t now = editNowMs();
        // The timer counts only while there are unsaved changes.
        if (!s.unsavedChanges) s.lastSaveTime = now;
        // The difference is taken in 32 bits, so it stays right when the millisecond clock wraps:
        // from 0xFFFFFFFB to 5 is 10 ms. The result is widened before it meets the 64-bit period.
        if (int64_t(uint32_t(now - s.lastSaveTime)) >= s.autosavePeriodMs && s.unsavedChanges) {
            editSendAutosave(editAutosaveName(s.currentMapName).c_str());
            s.lastSaveTime = now;
        }
    }
    if (menuEntry) {
        char label[64];
        if (s.autosave)
            std::snprintf(label, sizeof label, "autosave ON: %lldm", static_cast<long long>(s.autosavePeriodMs / kEditMinuteMs));
        else
            std::snprintf(label, sizeof label, "autosave OFF");
        // The label shows whole minutes: a period of 300000 ms reads "autosave ON: 5m".
        menuEntry->name = label;
    }
}

std::string editWindowTitleText() {
    const EditState& s = editState();
    std::string text = s.currentMapName;
    const int instance = worldMapState().mapInstance;
    // Only instances above 1 get a suffix: instance 2 of "maps/city.txt" becomes
    // "maps/city.txt_2". The suffix is part of the key looked up next.
    if (instance > 1) text += "_" + std::to_string(instance);
    const char* found = localizedFindMessage(text.c_str());
    // A name that is no message key is the title itself.
    std::string title = found && found[0] ? found : text;
    // Done after the lookup, so the message key is searched with the slashes it has in the map
    // name.
    std::replace(title.begin(), title.end(), '\\', '/');
    return title;
}

void editSetWindowTitle() {
    const std::string title = editWindowTitleText();
    // An empty title, as for a new map without a name, leaves the window's present title in place.
    if (!title.empty()) winSetTitle(title.c_str());
}

void editSceneFile() {
    EditState& s = editState();
    s.scenefile = 0;
    GroupInfo* info = groupInfo();
    // An unset scene is filled with the default so that the dialog has a starting point; the
    // default stays in the group info even if the dialog is cancelled.
    if (!info->sceneFile[0]) std::snprintf(info->sceneFile, sizeof info->sceneFile, "%s", kWorldDefaultScene);
    char chosen[kEditPathSize];
    if (!openDialog("*", info->sceneFile, chosen, sizeof chosen)) return;
    std::string path = chosen;
    std::replace(path.begin(), path.end(), '\\', '/');
    // The lower-case copy is for searching only. Folding goes character by character, so an index
    // found in it is also right for path, which keeps its own case.
    std::string lower = path;
    for (char& c : lower) c = char(nocase::fold(static_cast<unsigned char>(c)));
    const size_t at = lower.find("scenes/");
    if (at == std::string::npos) return;
    // Cuts the path down to the part from the scenes folder: "C:\data\Scenes\night.txt" is sent
    // and loaded as "Scenes/night.txt". A choice outside such a folder is ignored without a
    // message.
    path = path.substr(at);
    editSendSceneFile(path.c_str());
    sceneLoad(path.c_str());
    texApplySwaps();
}

void editLoadScreen() {
    EditState& s = editState();
    s.loadscreen = 0;
    GroupInfo* info = groupInfo();
    if (!info->loadScreen[0]) {
        // Cut to one less than the field's size, so the memcpy with its closing zero always fits.
        const std::string start = std::string(s.dialogPath).substr(0, sizeof info->loadScreen - 1);
        std::memcpy(info->loadScreen, start.c_str(), start.size() + 1);
    }
    char chosen[kEditPathSize];
    if (!openDialog("*.txt", info->loadScreen, chosen, sizeof chosen)) return;
    // The added slash lets a relative choice match "/maps/" too: "maps/load.txt" becomes
    // "/maps/load.txt", is found at 0, and is sent from index 1 as "maps/load.txt". Unlike the
    // scene search, this one minds case.
    std::string path = std::string("/") + chosen;
    std::replace(path.begin(), path.end(), '\\', '/');
    const size_t at = path.find("/maps/");
    if (at == std::string::npos) return;
    editSendLoadScreen(path.c_str() + at + 1);
}

// ---- VRML

namespace {

// Ends inside the open point list; editVrmlText must continue with the positions and close the
// brackets. The whole mesh becomes one Shape, so it has one material and one texture, whatever the
// models used.
const char kVrmlHeader[] =
    "#VRML V2.0 utf8\n\nDEF exported_mesh Transform {\n  translation 0 0 0\n  children [\n  DEF "
    "exported_mesh-TIMER TimeSensor { loop TRUE cycleInterval 3.33333 },\n    Shape {\n      appearance "
    "Appearance {\n        material Material {\n          diffuseColor 1.0 1.0 1.0\n          "
    "ambientIntensity 0.0\n          specularColor 0.0 0.0 0.0\n          shininess 0.0\n          "
    "transparency 0\n        }\n        texture ImageTexture {\n          url \"white.tga\"\n        }\n      "
    "}\n      geometry DEF exported_mesh-FACES IndexedFaceSet {\n        ccw TRUE\n        solid TRUE\n        "
    "coord DEF exported_mesh-COORD Coordinate { point [\n";

void appendf(std::string* out, const char* format, double a, double b, double c) {
    char line[160];
    // Formats with two places ignore the third value. The buffer fits three values of the largest
    // float size: 47 characters each plus indent, separators and the closing zero make 156.
    std::snprintf(line, sizeof line, format, a, b, c);
    *out += line;
}

void triangles(std::string* out, const GenericMesh* mesh) {
    char line[96];
    for (int i = 0; i < mesh->tri_count; ++i) {
        const GTriIdx& t = mesh->tris[i];
        // A negative first index marks a triangle to leave out. The trailing -1 in the text ends a
        // face, as VRML requires.
        if (t.idx[0] < 0) continue;
        std::snprintf(line, sizeof line, "          %d, %d, %d, -1,\n", t.idx[0], t.idx[1], t.idx[2]);
        *out += line;
    }
}

// Needs a non-null def; exportDef checks that first.
bool editorOnlyDef(const GroupDef* def) {
    return def->model && def->model->trick && (def->model->trick->flags1 & kTrickEditorVisible);
}

bool allTexCoordsZero(Model* model) {
    // Unpacks on demand. A model that has no texture coordinates even then counts as all zero,
    // that is, as untextured.
    if (!model->unpack.sts) modelUnpackAll(model);
    for (int i = 0; model->unpack.sts && i < model->vertexCount; ++i)
        if (model->unpack.sts[i][0] != 0 || model->unpack.sts[i][1] != 0) return false;
    return true;
}

// Adds one group and everything below it; mat is the group's full placement. An editor-only group
// that is not wanted is dropped together with its children, because the return comes before the
// recursion.
void exportDef(GenericMesh* mesh, GroupDef* def, const Mat4 mat, const EditVrmlOptions& o) {
    if (!def) return;
    if (editorOnlyDef(def) && !o.editorOnly) return;
    if (Model* model = def->model) {
        const int lods = eaSize(&def->lodModels);
        if (o.lodMode == 0) {
            // The first LOD model is the highest. Without a LOD list, a model whose lodNear is not
            // 0 is left out, since it only stands in from some distance onward.
            if (lods > 0)
                editVrmlAddModel(mesh, def->lodModels[0], mat);
            else if (!(model->trick && model->trick->info && model->trick->info->lodNear != 0))
                editVrmlAddModel(mesh, model, mat);
        } else if (o.lodMode == 1) {
            // The search runs from the lowest LOD upward and stops at the first with texture
            // coordinates. With three LODs where entry 2 is all zero and entry 1 is not, entry 1
            // is taken; if none qualifies, the last entry stays the choice.
            Model* pick = lods > 0 ? def->lodModels[lods - 1] : model;
            for (int i = lods - 1; i >= 0; --i)
                if (def->lodModels[i] && !allTexCoordsZero(def->lodModels[i])) {
                    pick = def->lodModels[i];
                    break;
                }
            editVrmlAddModel(mesh, pick, mat);
        } else if (lods > 0) {
            for (int i = 0; i < lods; ++i) editVrmlAddModel(mesh, def->lodModels[i], mat);
        } else {
            editVrmlAddModel(mesh, model, mat);
        }
    }
    for (int i = 0; i < def->count; ++i) {
        const GroupEnt& e = def->entries[i];
        if (!e.def || !e.mat) continue;
        Mat4 child;
        // The entry's matrix is relative to this group. Rounding happens after the two are
        // combined and the rounded result is passed down, so deeper groups build on snapped
        // origins.
        mulMat4(mat, *e.mat, child);
        if (o.snap)
            for (int k = 0; k < 3; ++k) child[3][k] = std::round(child[3][k]);
        exportDef(mesh, e.def, child, o);
    }
}

// The export's vertex sharing: the mesh's own search compares every vertex so far, which grows
// with the square of a large selection. Buckets of a side no shorter than the matching distance
// hold the candidates; of the matches in the 27 buckets around a vertex the lowest index wins,
// which is the vertex the full search finds first.
struct VertexBuckets {
    const GenericMesh* mesh = nullptr;
    // Kept only for comparison, to notice that the mesh's position array has moved.
    const void* positions = nullptr;
    int indexed = 0;
    float side = 1;
    std::unordered_map<uint64_t, std::vector<int>> buckets;

    // Different cells may share a key. That only adds candidates, as shareVertex tests each one
    // with gmeshVertMatches before using it.
    static uint64_t key(int64_t x, int64_t y, int64_t z) {
        return (uint64_t(x) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(y) * 0xC2B2AE3D27D4EB4Full) ^
               (uint64_t(z) * 0x165667B19E3779F9ull);
    }
    // Floor, not truncation: with side 1, -0.5 belongs to cell -1 and 0.5 to cell 0. Truncation
    // would put both in cell 0 and make that cell twice as wide.
    int64_t cell(float v) const { return int64_t(std::floor(double(v) / double(side))); }
    void add(const GenericMesh* m, int v) {
        const float* p = m->positions[v];
        buckets[key(cell(p[0]), cell(p[1]), cell(p[2]))].push_back(v);
    }
    // Follows the mesh: a new mesh, or one changed elsewhere, is indexed again.
    void follow(const GenericMesh* m) {
        if (m == mesh && m->positions == positions && m->vert_count == indexed) return;
        mesh = m;
        positions = m->positions;
        buckets.clear();
        // The tolerance is a squared distance, so 0.0001 gives a side of 0.01. The lower bound
        // keeps the side above zero, as cell() divides by it.
        side = std::max(std::sqrt(std::max(nearSameVec3Tolerance, 0.0f)), 1e-3f);
        for (int v = 0; v < m->vert_count; ++v) add(m, v);
        indexed = m->vert_count;
    }
};
VertexBuckets g_buckets;

int shareVertex(GenericMesh* mesh, const Vec3 pos, const Vec3 norm, const Vec2 st) {
    VertexBuckets& b = g_buckets;
    b.follow(mesh);
    const int64_t c[3] = {b.cell(pos[0]), b.cell(pos[1]), b.cell(pos[2])};
    int best = -1;
    for (int64_t x = c[0] - 1; x <= c[0] + 1; ++x)
        for (int64_t y = c[1] - 1; y <= c[1] + 1; ++y)
            for (int64_t z = c[2] - 1; z <= c[2] + 1; ++z) {
                const auto it = b.buckets.find(VertexBuckets::key(x, y, z));
                if (it == b.buckets.end()) continue;
                for (int v : it->second)
                    if ((best < 0 || v < best) && gmeshVertMatches(mesh, v, pos, norm, st, nullptr)) best = v;
            }
    if (best >= 0) return best;
    // No match in the neighbouring buckets, so the vertex is new. A negative result is returned
    // without being indexed.
    const int v = gmeshAddVert(nullptr, mesh, pos, norm, st, nullptr, nullptr, nullptr, false, 0);
    if (v < 0) return v;
    b.add(mesh, v);
    // The record is brought up to date after the insertion; otherwise follow() would see a changed
    // count or array and rebuild all buckets for each new vertex.
    b.indexed = mesh->vert_count;
    b.positions = mesh->positions;
    return v;
}

}  // namespace

void editVrmlAddModel(GenericMesh* mesh, Model* model, const float mat[4][3]) {
    if (!model) return;
    const std::string name = std::string(model->fileName ? model->fileName : "") + "/" + (model->name ? model->name : "");
    // The name is listed before the geometry is looked at, so a model without usable triangles
    // still appears in the list.
    if (std::none_of(g_files.models.begin(), g_files.models.end(),
                     [&](const std::string& m) { return nocase::equal(m.c_str(), name.c_str()); }))
        g_files.models.push_back(name);
    if (!model->unpack.verts || !model->unpack.tris) modelUnpackAll(model);
    const ModelUnpacked& u = model->unpack;
    if (!u.verts || !u.tris) return;
    // Set before the first vertex goes in, so that normals and texture coordinates are stored
    // along with the positions.
    gmeshSetUsage(mesh, GMESH_USE_POSITIONS | GMESH_USE_NORMALS | GMESH_USE_TEX1S);
    for (int t = 0; t < model->triangleCount; ++t) {
        int idx[3];
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            const int v = u.tris[t * 3 + k];
            // One bad index drops the whole triangle. Vertices already shared for its earlier
            // corners stay in the mesh, unused by it.
            if (v < 0 || v >= model->vertexCount) {
                ok = false;
                break;
            }
            Vec3 pos, norm = {0, 0, 0};
            Vec2 st = {0, 0};
            mulVecMat4(mat, u.verts[v], pos);
            // Normals take only the 3x3 part, since they must not be shifted by the position. A
            // model without normals gets zero vectors.
            if (u.norms) mulVecMat3(mat, u.norms[v], norm);
            if (u.sts) {
                st[0] = u.sts[v][0];
                st[1] = u.sts[v][1];
            }
            idx[k] = shareVertex(mesh, pos, norm, st);
        }
        if (ok) gmeshAddTri(mesh, idx[0], idx[1], idx[2], 0, false);
    }
}

void editVrmlCentre(GenericMesh* mesh, const float* singleItemPos) {
    // The mirror comes before the centring, so the centre must be in mirrored space too. An item
    // at z 5 with a vertex at z 7 gives -7 - (-5) = -2.
    for (int i = 0; i < mesh->vert_count; ++i) {
        mesh->positions[i][2] = -mesh->positions[i][2];
        if (mesh->normals) mesh->normals[i][2] = -mesh->normals[i][2];
    }
    Vec3 centre;
    if (singleItemPos) {
        setVec3(centre, singleItemPos[0], singleItemPos[1], -singleItemPos[2]);
    } else {
        // The box starts inside out, so the first vertex sets both ends. With lo 2 and hi 10 on an
        // axis the centre is 6.
        Vec3 lo = {kEditVrmlBoxStart, kEditVrmlBoxStart, kEditVrmlBoxStart};
        Vec3 hi = {-kEditVrmlBoxStart, -kEditVrmlBoxStart, -kEditVrmlBoxStart};
        for (int i = 0; i < mesh->vert_count; ++i)
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], mesh->positions[i][k]);
                hi[k] = std::max(hi[k], mesh->positions[i][k]);
            }
        for (int k = 0; k < 3; ++k) centre[k] = 0.5f * (lo[k] + hi[k]);
    }
    for (int i = 0; i < mesh->vert_count; ++i)
        for (int k = 0; k < 3; ++k) mesh->positions[i][k] -= centre[k];
}

std::string editVrmlText(const GenericMesh* mesh) {
    std::string out = kVrmlHeader;
    for (int i = 0; i < mesh->vert_count; ++i)
        appendf(&out, "          %f %f %f,\n", mesh->positions[i][0], mesh->positions[i][1], mesh->positions[i][2]);
    out += "          ]\n        }\n        normal Normal { vector [\n";
    // A mesh without normals still gets the list's brackets, just with nothing inside; the same
    // goes for the texture coordinates below.
    for (int i = 0; mesh->normals && i < mesh->vert_count; ++i)
        appendf(&out, "          %f %f %f,\n", mesh->normals[i][0], mesh->normals[i][1], mesh->normals[i][2]);
    out += "          ]\n        }\n        normalPerVertex TRUE\n        texCoord DEF black_box-TEXCOORD "
           "TextureCoordinate { point [\n";
    for (int i = 0; mesh->tex1s && i < mesh->vert_count; ++i)
        appendf(&out, "          %f %f,\n", mesh->tex1s[i][0], mesh->tex1s[i][1], 0);
    out += "          ]\n        }\n        coordIndex [\n";
    // The same triples serve coordinates, texture coordinates and normals, because a mesh vertex
    // holds all three under one index.
    triangles(&out, mesh);
    out += "          ]\n        texCoordIndex [\n";
    triangles(&out, mesh);
    out += "          ]\n        normalIndex [\n";
    triangles(&out, mesh);
    out += "          ]\n        }\n    }\n  ]\n}\n\n";
    return out;
}

// An export that is cancelled or yields no vertices leaves the earlier list in place.
const std::string& editVrmlModelListText() { return g_files.lastList; }

void editExportVrml() {
    EditState& s = editState();
    s.exportsel = 0;
    char name[kEditPathSize] = "*.wrl";
    if (!saveDialog("Vrml Files (.wrl)", name, name, sizeof name)) return;
    std::string wrl = name;
    if (!nocase::endsWith(wrl.c_str(), ".wrl")) wrl += ".wrl";
    // The name surely ends in ".wrl" by now, so cutting four characters is valid: "city" becomes
    // "city.wrl" with the list in "city.txt".
    const std::string list = wrl.substr(0, wrl.size() - 4) + ".txt";
    EditVrmlOptions o;
    o.editorOnly = yes("Export editor-only objects?");
    if (yes("Export highest LODs only?"))
        o.lodMode = 0;
    else
        o.lodMode = yes("For new-style LODs, export lowest textured LODs only?") ? 1 : 2;
    o.snap = yes("Snap origins to integers?");

    GenericMesh mesh{};
    const EditSel& sel = editSel();
    Vec3 firstPos = {0, 0, 0};
    for (int i = 0; i < sel.count; ++i) {
        DefTracker* t = sel.entries[i].tracker;
        if (!t) continue;
        Mat4 mat;
        // With object axes in use, the placement is re-expressed relative to those axes; otherwise
        // the tracker's world matrix is taken as it is.
        if (s.useObjectAxes)
            mulMat4(s.objectAxesInverse, t->mat, mat);
        else
            std::memcpy(mat, t->mat, sizeof mat);
        if (o.snap)
            for (int k = 0; k < 3; ++k) mat[3][k] = std::round(mat[3][k]);
        // Taken after the snap, so a single item is centred on the same origin its vertices were
        // placed with.
        if (i == 0) copyVec3(firstPos, mat[3]);
        exportDef(&mesh, t->def, mat, o);
    }
    if (mesh.vert_count > 0) {
        editVrmlCentre(&mesh, sel.count == 1 ? firstPos : nullptr);
        char* text = nullptr;
        estrAppendCString(&text, editVrmlText(&mesh).c_str());
        groupWriteTextFile(wrl.c_str(), &text);
        std::string names;
        for (const std::string& m : g_files.models) names += m + "\n";
        char* listText = nullptr;
        estrAppendCString(&listText, names.c_str());
        groupWriteTextFile(list.c_str(), &listText);
        g_files.lastList = names;
    }
    // Cleared even when nothing was written, so the next export does not list these models. The
    // buckets are dropped too, because they hold the address of the local mesh.
    g_files.models.clear();
    gmeshFreeData(&mesh);
    g_buckets = VertexBuckets{};
}

void editFileRequestsStep() {
    EditState& s = editState();
    if (s.newMap) {
        s.newMap = 0;
        editSendNew();
    }
    if (s.savelibs) {
        s.savelibs = 0;
        editSendSaveLibs();
    }
    // The saves run before the autosave, so a save made in this step has already restarted the
    // autosave timer.
    if (s.save || s.saveas || s.savesel) editSaveClient();
    if (s.exportsel) editExportVrml();
    if (s.clientsave) editClientSave();
    if (s.autosave)
        editAutosave(nullptr);
    else
        s.autosavePeriodMs = 0;
    if (s.scenefile) editSceneFile();
    if (s.loadscreen) editLoadScreen();
}

void editFilesResetForTests() {
    // The base save hooks are left as they are.
    g_files = Files{};
    g_buckets = VertexBuckets{};
}
