// The LOD editor and the "Please Wait" window.
#include "devtools/lodeditor.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "anim/geo.h"
#include "anim/georeload.h"
#include "anim/lodinfo.h"
#include "anim/lodload.h"
#include "anim/lodtable.h"
#include "anim/model.h"
#include "anim/modellod.h"
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "devtools/editpick.h"
#include "devtools/editstate.h"
#include "devtools/tkpanel.h"
#include "file/file.h"
#include "system/error.h"
#include "system/registry.h"
#include "world/group.h"
#include "world/maploader.h"
#include "world/objlib.h"
#include "world/tracker.h"

namespace {

constexpr const char* kBrowserRoot = "object_library";
constexpr const char* kStartText = "Waiting for GetVrml...";
constexpr float kTriangleStep = 25;

LodEditState g_s;
LodEditGetVrml g_tool;
bool g_toolSet = false;

struct Wait {
    int window = 0;
    float progress = 0;
} g_wait;

bool toolRunning() { return g_toolSet && g_tool.running ? g_tool.running() : getvrmlRunning(); }
bool toolLockTry() { return g_toolSet && g_tool.lockTry ? g_tool.lockTry() : getvrmlLockTry(); }
void toolRelease() {
    if (g_toolSet && g_tool.release)
        g_tool.release();
    else
        releaseGetvrmlLock();
}

int geoVersion(const Model* m) { return m && m->owner ? m->owner->version : kLodEditGeoVersionWithReductions; }
bool oldGeo() { return geoVersion(g_s.model) < kLodEditGeoVersionWithReductions; }

std::string cutSuffix(const char* name) {
    std::string s = name ? name : "";
    const size_t at = s.find("__");
    return at == std::string::npos ? s : s.substr(0, at);
}

Model* builtLod(int level) {
    GroupDef* def = g_s.tracker ? g_s.tracker->def : nullptr;
    if (!def || level < 0 || level >= eaSize(&def->lodModels)) return nullptr;
    return def->lodModels[level];
}

void resetLevel(LodEditEntry& e) {
    e.distance = 10;
    e.fadeIn = e.fadeOut = 0;
    e.mode = kLodGenerate;
    e.triangles = 100;
    e.modelName[0] = 0;
}

void loadFrom(const LODInfo* info) {
    const int n = std::min(eaSize(&info->lods), kLodEditLevels);
    g_s.numLods = g_s.numLodsSlider = float(n);
    g_s.automatic = (info->flags & kLodInfoAutomatic) || info->forceAutomatic;
    bool level0Complete = false;
    for (int i = 0; i < n; ++i) {
        const AutoLOD* l = info->lods[i];
        LodEditEntry& e = g_s.lods[i];
        e.distance = l->lodFar - l->lodNear;
        e.fadeIn = i == 0 ? 0 : l->lodNearFade;
        e.fadeOut = l->lodFarFade;
        e.useFallback = (l->lodFlags & kLodUseFallbackMaterial) != 0;
        if (l->flags & kAutoLodNamesModel) {
            e.mode = kLodSpecify;
            std::snprintf(e.modelName, sizeof e.modelName, "%s", l->modelName ? l->modelName : "");
            e.triangles = 100;
        } else if ((l->lodFlags & kLodErrorTriCount) || l->allowedError == 0) {
            e.mode = kLodGenerate;
            e.triangles = 100 - l->allowedError;
            e.modelName[0] = 0;
            if (i == 0 && l->allowedError == 0) level0Complete = true;
        } else {
            e.mode = kLodGenerate;
            e.modelName[0] = 0;
            const Model* lod = builtLod(i);
            const Model* lod0 = builtLod(0);
            if (level0Complete && lod && lod0 && lod0->triangleCount > 0) {
                e.triangles = float(lod->triangleCount * 100 / lod0->triangleCount);
            } else {
                e.triangles = 100;
                if (i == 0) level0Complete = true;
            }
        }
    }
    for (int i = n; i < kLodEditLevels; ++i) resetLevel(g_s.lods[i]);
    if (g_s.selected >= int(g_s.numLods)) g_s.selected = std::max(0, int(g_s.numLods) - 1);
}

void finishSave(bool ok) {
    waitWindowClose();
    g_s.saveStep = 0;
    LodEditAction action = ok ? g_s.success : g_s.failure;
    if (action) action();
}

bool lockTimedOut() {
    if (editNowMs() - g_s.lockWaitStart < kLodEditLockTimeoutMs) return false;
    ErrorFilenamef(g_s.model && g_s.model->fileName ? g_s.model->fileName : "",
                   "GetVrml did not give up its lock within %u seconds, the LOD file may not be processed!",
                   unsigned(kLodEditLockTimeoutMs / 1000));
    return true;
}

// The ".wrl" source of a geometry file: its write location with "/data/" as "/src/".
std::string sourcePath(const char* geoFile) {
    char found[1024];
    std::string path = fileLocateWrite(geoFile, found, sizeof found) ? found : geoFile;
    const size_t data = path.find("/data/");
    if (data != std::string::npos) path.replace(data, 6, "/src/");
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos) path.erase(dot);
    return path + ".wrl";
}

void onLevelCount(int) { lodEditorLevelCountChanged(); }
void onAutomatic(int) { lodEditorAutomaticChanged(); }
void onShowSelected(int) { lodEditorShowSelectedChanged(); }
void onApply(int) { lodEditorApply(false); }
void onRebuild(int) { lodEditorApply(true); }
int tabCount() { return int(g_s.numLods); }
// The LOD bar: each level of the current count as its share of the total distance, the selected
// level pulsing.
float lodBarShare(int level, bool* selected) {
    const int count = std::clamp(int(g_s.numLods), 0, kLodEditLevels);
    float total = 0;
    for (int i = 0; i < count; ++i) total += std::max(0.0f, g_s.lods[i].distance);
    *selected = level == g_s.selected;
    if (level >= count || total <= 0) return 0;
    return std::max(0.0f, g_s.lods[level].distance) / total;
}
bool levelShown(int branch) { return editorUIBranchSelected(branch); }

void rangeText(char* buffer, int size) { std::snprintf(buffer, size_t(size), "%s", lodEditorRangeText().c_str()); }
void oldGeoWarning(char* buffer, int size) {
    std::snprintf(buffer, size_t(size), "%s", oldGeo() ? "WARNING: geo is old, changes will not be visible" : "");
}
void visScaleWarning(char* buffer, int size) {
    std::snprintf(buffer, size_t(size), "%s", g_gameVars.visScale != 1 ? "WARNING: vis scale not set to 1" : "");
}
void trianglesText(char* buffer, int size) {
    const Model* m = builtLod(g_s.selected);
    std::snprintf(buffer, size_t(size), "Triangles: %4d", m ? m->triangleCount : 0);
}

void levelPage(int h, int n) {
    LodEditEntry& e = g_s.lods[n];
    editorUIAddIntSliderEntry(h, &e.distance, 10, 2000, 1000000, &onApply, "Distance");
    static const int kAlwaysGrey = 1;
    if (n == 0) editorUIBeginBranch(h, nullptr, false, &kAlwaysGrey);
    editorUIAddIntSliderEntry(h, &e.fadeIn, 0, 100, 1000, &onApply, "Fade In");
    if (n == 0) editorUIEndBranch(h);
    editorUIAddIntSliderEntry(h, &e.fadeOut, 0, 100, 1000, &onApply, "Fade Out");
    editorUIAddDynamicText(h, &rangeText);
    editorUIAddHalfSpacer(h);
    editorUIAddCheckbox(h, &e.useFallback, &onApply, "Use Fallback Material");
    editorUIAddHalfSpacer(h);
    editorUIAddRadioButtons(h, true, &e.mode, &onRebuild, {"Specify LOD", "Generate LOD"});
    editorUIBeginBranch(h, &levelShown, false, nullptr);
    g_s.modelNameFields[n] = editorUIAddModelNameButton(h, e.modelName);
    editorUIEndBranch(h);
    editorUIBeginBranch(h, &levelShown, false, nullptr);
    editorUIAddSlider(h, &e.triangles, 0, 100, true, &onRebuild, "Triangles (%)");
    editorUIAddDynamicText(h, &trianglesText);
    editorUIEndBranch(h);
}

void buildWindow(int h) {
    editorUIWindowSetCloseCallback(h, &lodEditorClose);
    editorUIAddFrameHook(h, [](int) { lodEditorFrame(); });
    editorUIAddCheckbox(h, &g_s.automatic, &onAutomatic, "Automatic LODs");
    editorUIAddCheckbox(h, &g_s.showSelected, &onShowSelected, "Show Selected LOD");
    editorUIAddSpacer(h, 0);
    editorUIBeginBranch(h, nullptr, false, &g_s.automatic);
    editorUIAddSlider(h, &g_s.numLodsSlider, 1, kLodEditLevels, true, &onLevelCount, "Number of LODs");
    editorUIAddMeter(h, kLodEditLevels, &lodBarShare);
    editorUIAddTabs(h, &g_s.selected, &onShowSelected, &tabCount, {"LOD 0", "LOD 1", "LOD 2", "LOD 3"});
    for (int n = 0; n < kLodEditLevels; ++n) {
        editorUIBeginBranch(h, &levelShown, true, nullptr);
        levelPage(h, n);
        editorUIEndBranch(h);
    }
    editorUIEndBranch(h);
    editorUIAddDynamicText(h, &oldGeoWarning);
    editorUIAddDynamicText(h, &visScaleWarning);
    editorUIAddButtons(h, nullptr, {{"Copy From Other Model", [](const char*) { lodBrowserOpenCopy(); }}});
    editorUIAddButtons(h, nullptr, {{"Ok", [](const char*) { lodEditorSave(&lodEditorClose, nullptr); }},
                                    {"Cancel", [](const char*) { lodEditorClose(); }}});
    editorUISetModelBrowser([](const char*) { lodBrowserOpen(); });
}

// ---- The browser's tree: the object library's ".geo" files under their folders.

struct Node {
    std::map<std::string, Node, bool (*)(const std::string&, const std::string&)> children{
        [](const std::string& a, const std::string& b) { return nocase::compare(a.c_str(), b.c_str()) < 0; }};
    bool file = false;
};

Node libraryTree() {
    Node root;
    for (int i = 0; i < objectLibraryFileCount(); ++i) {
        const ObjectLibraryFile* f = objectLibraryFileAt(i);
        if (!f || !f->path) continue;
        const std::string path = f->path;
        if (path.size() <= 4 || !nocase::endsWith(path.c_str(), ".geo")) continue;
        size_t start = path.find('/');
        if (start == std::string::npos) continue;
        Node* n = &root;
        while (start != std::string::npos) {
            const size_t next = path.find('/', start + 1);
            n = &n->children[path.substr(start + 1, next == std::string::npos ? std::string::npos : next - start - 1)];
            start = next;
        }
        n->file = true;
    }
    return root;
}

std::vector<std::string> modelsOf(const std::string& geoPath) {
    std::vector<std::string> out;
    GeoLoadData* g = geoLoad(geoPath.c_str(), kGeoLoadHeaderOnly, 0);
    if (!g) return out;
    for (int i = 0; i < g->header.modelCount; ++i)
        if (g->header.models && g->header.models[i] && g->header.models[i]->name) out.push_back(g->header.models[i]->name);
    return out;
}

int browserChildren(char* name, const std::vector<int>& path) {
    std::string n, p;
    int children = 0;
    if (!lodBrowserIndicesToPath(path, &n, &p, &children)) return 0;
    if (name) std::snprintf(name, kEditorUITreeNameSize, "%s", n.c_str());
    return children;
}

void openBrowser(bool copy) {
    if (g_s.browserWindow) editorUIWindowDestroy(g_s.browserWindow);
    g_s.browserCopy = copy;
    g_s.browserWindow = editorUIWindowCreate("Browse For Model");
    if (!g_s.browserWindow) return;
    const int h = g_s.browserWindow;
    g_s.browserTree = editorUIAddTree(h, &browserChildren, g_s.browserPath.empty() ? nullptr : &g_s.browserPath);
    editorUIAddDynamicText(h, [](char* buffer, int size) {
        std::vector<int> sel;
        std::string name, path;
        int n = 0;
        const bool any = editorUITreeGetSelection(g_s.browserTree, &sel, 1) > 0 &&
                         lodBrowserIndicesToPath(sel, &name, &path, &n);
        std::snprintf(buffer, size_t(size), "Selected: %s", any ? name.c_str() : "");
    });
    editorUIAddButtons(h, nullptr, {{"Ok", [](const char*) {
                                         std::vector<int> sel;
                                         std::string name, path;
                                         int n = 0;
                                         if (editorUITreeGetSelection(g_s.browserTree, &sel, 1) > 0 &&
                                             lodBrowserIndicesToPath(sel, &name, &path, &n)) {
                                             g_s.browserPath = sel;
                                             lodBrowserChoose(name.c_str());
                                         } else {
                                             lodBrowserChoose("");
                                         }
                                     }},
                                    {"Cancel", [](const char*) {
                                         editorUIWindowClose(g_s.browserWindow);
                                         g_s.browserWindow = 0;
                                     }}});
    editorUIWindowSetCloseCallback(h, [] { g_s.browserWindow = 0; });
    editorUIWindowCenter(h);
}

void browserClose() {
    if (g_s.browserWindow) editorUIWindowClose(g_s.browserWindow);
    g_s.browserWindow = 0;
}

}  // namespace

LodEditState& lodEditState() { return g_s; }

void lodEditSetGetVrml(const LodEditGetVrml* tool) {
    g_toolSet = tool != nullptr;
    g_tool = tool ? *tool : LodEditGetVrml{};
}

void lodEditorOpen() {
    if (g_s.window) return;
    const EditSel& sel = editSel();
    if (sel.count != 1 || !sel.entries[0].tracker) return;
    DefTracker* tracker = sel.entries[0].tracker;
    GroupDef* def = tracker->def;
    if (!def || !def->model || !def->model->lodInfo) return;
    char title[kEditorUITitleMax + 1];
    std::snprintf(title, sizeof title, "LOD Editor (%s)", cutSuffix(def->model->name).c_str());
    const int h = editorUIWindowCreate(title);
    if (!h) return;
    g_s.window = h;
    g_s.showSelected = 0;
    g_s.selected = 0;
    g_s.tracker = tracker;
    g_s.model = def->model;
    g_s.seenModel = def->model;
    g_s.stored = def->model->lodInfo;
    lodEditorLoadFromModel();
    g_s.seenInfo = g_s.model->lodInfo;
    editSetView();
    editWaitForServer(1);
    editState().waitingForServer = true;
    editorUIWindowSetPos(h, float(regGetAppInt("LODEditorX")), float(regGetAppInt("LODEditorY")));
    buildWindow(h);
}

void lodEditorLoadFromModel() {
    if (!g_s.model) return;
    if (const LODInfo* info = g_s.model->lodInfo) loadFrom(info);
    lodEditorApply(false);
}

void lodEditorApply(bool rebuild) {
    if (!g_s.model) return;
    // A new working record; the old one goes once the model no longer shows it.
    LODInfo* old = g_s.working;
    LODInfo* info = lodinfoCreate();
    g_s.working = info;
    info->modelName = strdup(g_s.model->name ? g_s.model->name : "");
    info->forceAutomatic = g_s.automatic != 0;
    if (g_s.automatic) {
        lodinfoApplyAutomatic(info, g_s.model->name, g_s.model->radius, g_s.model->triangleCount,
                              g_s.model->lodDistances[0] >= 0 ? g_s.model->lodDistances : nullptr);
    } else {
        float near = 0;
        for (int i = 0; i < int(g_s.numLods) && i < kLodEditLevels; ++i) {
            const LodEditEntry& e = g_s.lods[i];
            AutoLOD* l = autoLodCreate();
            l->lodNear = near;
            l->lodFar = near + e.distance;
            l->lodNearFade = e.fadeIn;
            l->lodFarFade = e.fadeOut;
            if (e.mode == kLodGenerate) {
                l->lodFlags = kLodErrorTriCount;
                l->allowedError = 100 - e.triangles;
            } else if (e.modelName[0]) {
                l->flags |= kAutoLodNamesModel;
                autoLodSetModelName(l, e.modelName);
                if (const char* file = objectLibraryPathOf(e.modelName)) autoLodSetGeoFileName(l, file);
            }
            if (e.useFallback) l->lodFlags |= kLodUseFallbackMaterial;
            eaPush(&info->lods, l);
            near = l->lodFar;
        }
    }
    // Old files carry their own LOD block, which the drawing keeps using.
    const bool fileLods = g_s.model->owner && g_s.model->owner->lodInfos;
    if (!fileLods || g_s.model->lodInfo == old) {
        g_s.model->lodInfo = info;
        g_s.seenInfo = info;
    }
    if (old) lodinfoDestroy(old);
    if (rebuild) {
        modelFreeAllLODs(g_s.model, false);
        if (g_s.tracker && g_s.tracker->def) eaDestroy(&g_s.tracker->def->lodModels);
    }
    if (g_s.tracker) groupResetTracker(g_s.tracker, rebuild ? kGroupResetTrickFlags | kGroupResetBounds : kGroupResetBounds);
}

void lodEditorLevelCountChanged() {
    const int old = int(g_s.numLods);
    const int wanted = std::clamp(int(std::lround(g_s.numLodsSlider)), 1, kLodEditLevels);
    float start = 100;
    for (int i = 0; i < old; ++i)
        if (g_s.lods[i].mode == kLodGenerate) start = g_s.lods[i].triangles;
    for (int i = std::max(old, 1); i < wanted; ++i) {
        LodEditEntry& e = g_s.lods[i];
        const LodEditEntry& prev = g_s.lods[i - 1];
        e.distance = prev.distance;
        e.fadeIn = prev.fadeIn;
        e.fadeOut = prev.fadeOut;
        e.mode = kLodGenerate;
        e.useFallback = 1;
        e.modelName[0] = 0;
        start = start > kTriangleStep ? start - kTriangleStep : start;
        e.triangles = start;
    }
    g_s.numLods = float(wanted);
    if (g_s.selected >= wanted) g_s.selected = wanted - 1;
    lodEditorApply(true);
}

void lodEditorAutomaticChanged() {
    if (!g_s.automatic) return;
    if (!oldGeo()) {
        lodEditorApply(true);
        lodEditorLoadFromModel();
    } else {
        lodEditorApply(false);
        lodEditorSave(nullptr, [] { g_s.automatic = 0; });
    }
}

void lodEditorShowSelectedChanged() {
    g_s.forcedLod = g_s.showSelected ? g_s.selected + 1 : 0;
    if (g_s.tracker) g_s.tracker->lodForced = g_s.forcedLod;
}

void lodEditorFrame() {
    if (!g_s.window) return;
    // The editor stays paused while this window is open: neither a world update's end of the
    // wait nor the wait's time-out may let it run on the tracker this window edits.
    EditState& e = editState();
    e.waitingForServer = true;
    e.waitStartMs = editNowMs();
    GroupDef* def = g_s.tracker ? g_s.tracker->def : nullptr;
    if (def && def->model && (def->model != g_s.seenModel || def->model->lodInfo != g_s.seenInfo)) {
        g_s.model = g_s.seenModel = def->model;
        g_s.stored = g_s.model->lodInfo;
        if (g_s.model->lodInfo) lodEditorLoadFromModel();
        g_s.seenInfo = g_s.model->lodInfo;
    }
    lodEditorSaveStep();
}

void lodEditorSave(LodEditAction success, LodEditAction failure) {
    g_s.success = success;
    g_s.failure = failure;
    g_s.saveStep = 1;
}

void lodEditorSaveStep() {
    const char* geo = g_s.model && g_s.model->fileName ? g_s.model->fileName : "";
    switch (g_s.saveStep) {
    case 1:
        if (oldGeo()) {
            if (!toolRunning()) {
                ErrorFilenamef(geo, "GetVrml is not running, unable to make changes!");
                g_s.saveStep = 6;
                return;
            }
            const std::string source = sourcePath(geo);
            if (!fileExists(source.c_str())) {
                ErrorFilenamef(geo, "You do not have %s checked out, GetVrml will not reprocess file!", source.c_str());
                g_s.saveStep = 6;
                return;
            }
        }
        waitWindowOpen();
        waitWindowSetText(kStartText);
        g_s.lockWaitStart = editNowMs();
        g_s.saveStep = 2;
        return;
    case 2:
        if (toolLockTry()) {
            waitWindowSetText("Checking out LOD file...");
            g_s.saveStep = 3;
        } else if (lockTimedOut()) {
            g_s.saveStep = 6;
        }
        return;
    case 3: {
        const char* name = lodInfoFileName(geo);
        char path[1024];
        if (!name || !fileLocateWrite(name, path, sizeof path)) {
            ErrorFilenamef(geo, "Unable to write LOD info for geo: %s", geo);
            toolRelease();
            g_s.saveStep = 6;
            return;
        }
        if (fileExists(path)) {
            // Changing a file that exists needs a checkout, and this client has no source control.
            ErrorFilenamef(path, "Failed to checkout %s", path);
            toolRelease();
            g_s.saveStep = 6;
            return;
        }
        waitWindowSetText("Saving LOD file...");
        g_s.saveStep = 4;
        return;
    }
    case 4: {
        const bool written = g_s.working && lodinfoWrite(geo, g_s.working);
        waitWindowSetText(kStartText);
        toolRelease();
        if (!written) {
            // The edits were not saved: keep the editor open with them.
            g_s.saveStep = 6;
            return;
        }
        VTR_CALL_HOOK(editEnvironment(), sleepMs, kLodEditLockSleepMs);
        g_s.lockWaitStart = editNowMs();
        g_s.saveStep = 5;
        return;
    }
    case 5:
        if (toolLockTry()) {
            toolRelease();
            g_s.saveStep = 7;
        } else if (lockTimedOut()) {
            g_s.saveStep = 6;
        }
        return;
    case 6: finishSave(false); return;
    case 7: finishSave(true); return;
    default: return;
    }
}

std::string lodEditorRangeText() {
    if (g_s.selected < 0 || g_s.selected >= kLodEditLevels) return "";
    float near = 0;
    for (int i = 0; i < g_s.selected; ++i) near += g_s.lods[i].distance;
    const float far = near + g_s.lods[g_s.selected].distance;
    char text[64];
    std::snprintf(text, sizeof text, "LOD Near: %4d    LOD Far: %4d", int(near), int(far));
    return text;
}

void lodEditorClose() {
    if (!g_s.window) return;
    g_s.forcedLod = 0;
    if (g_s.tracker) g_s.tracker->lodForced = 0;
    float x = 0, y = 0;
    editorUIWindowGetPos(g_s.window, &x, &y);
    regSetAppInt(int(x), "LODEditorX");
    regSetAppInt(int(y), "LODEditorY");
    editorUIWindowSetCloseCallback(g_s.window, nullptr);
    editorUIWindowClose(g_s.window);
    browserClose();
    if (g_s.model && g_s.model->lodInfo == g_s.working) g_s.model->lodInfo = g_s.stored;
    if (g_s.working) lodinfoDestroy(g_s.working);
    waitWindowClose();
    g_s = LodEditState{};
    // Every model takes its LOD info from the loaded store again.
    groupResetAll(kGroupResetTrickFlags | kGroupResetBounds | kGroupResetGeometry);
    editState().waitingForServer = false;
}

bool lodBrowserPathToIndices(const char* path, std::vector<int>* indices) {
    indices->clear();
    if (!path) return false;
    std::vector<std::string> parts;
    for (const char* p = path; *p;) {
        const char* e = std::strchr(p, '/');
        parts.emplace_back(p, e ? size_t(e - p) : std::strlen(p));
        if (!e) break;
        p = e + 1;
    }
    if (parts.size() < 2) return false;
    const Node root = libraryTree();
    const Node* n = &root;
    std::string filePath = kBrowserRoot;
    for (size_t k = 1; k < parts.size(); ++k) {
        if (n->file) {
            const std::vector<std::string> models = modelsOf(filePath);
            auto it = std::find_if(models.begin(), models.end(),
                                   [&](const std::string& m) { return nocase::equal(m.c_str(), parts[k].c_str()); });
            if (it == models.end() || k + 1 != parts.size()) {
                indices->clear();
                return false;
            }
            indices->push_back(int(it - models.begin()));
            return true;
        }
        int i = 0;
        const Node* next = nullptr;
        for (const auto& [name, child] : n->children) {
            if (nocase::equal(name.c_str(), parts[k].c_str())) {
                next = &child;
                break;
            }
            ++i;
        }
        if (!next) {
            indices->clear();
            return false;
        }
        indices->push_back(i);
        filePath += "/" + parts[k];
        n = next;
    }
    return true;
}

bool lodBrowserIndicesToPath(const std::vector<int>& indices, std::string* name, std::string* path, int* children) {
    const Node root = libraryTree();
    const Node* n = &root;
    std::string p = kBrowserRoot, last = kBrowserRoot;
    for (size_t k = 0; k < indices.size(); ++k) {
        if (n->file) {
            const std::vector<std::string> models = modelsOf(p);
            if (indices[k] < 0 || indices[k] >= int(models.size()) || k + 1 != indices.size()) return false;
            *name = models[size_t(indices[k])];
            *path = p + "/" + *name;
            *children = 0;
            return true;
        }
        if (indices[k] < 0 || indices[k] >= int(n->children.size())) return false;
        auto it = n->children.begin();
        std::advance(it, indices[k]);
        last = it->first;
        p += "/" + it->first;
        n = &it->second;
    }
    *name = last;
    *path = p;
    *children = n->file ? int(modelsOf(p).size()) : int(n->children.size());
    return true;
}

void lodBrowserOpen() {
    if (!g_s.window) return;
    const LodEditEntry& e = g_s.lods[g_s.selected];
    std::vector<int> start;
    bool found = false;
    if (e.modelName[0]) {
        if (const char* file = objectLibraryPathOf(e.modelName))
            found = lodBrowserPathToIndices((std::string(file) + "/" + e.modelName).c_str(), &start);
    }
    if (!found && g_s.model && g_s.model->fileName)
        lodBrowserPathToIndices((std::string(g_s.model->fileName) + "/" + (g_s.model->name ? g_s.model->name : "")).c_str(),
                                &start);
    g_s.browserPath = start;
    openBrowser(false);
}

void lodBrowserOpenCopy() {
    if (!g_s.window) return;
    if (g_s.browserPath.empty() && g_s.model && g_s.model->fileName)
        lodBrowserPathToIndices((std::string(g_s.model->fileName) + "/" + (g_s.model->name ? g_s.model->name : "")).c_str(),
                                &g_s.browserPath);
    openBrowser(true);
}

void lodBrowserChoose(const char* name) {
    if (!g_s.browserCopy) {
        if (name && name[0]) {
            LodEditEntry& e = g_s.lods[g_s.selected];
            std::snprintf(e.modelName, sizeof e.modelName, "%s", cutSuffix(name).c_str());
            if (g_s.modelNameFields[g_s.selected]) editorUISetModelName(g_s.modelNameFields[g_s.selected], e.modelName);
            lodEditorApply(true);
        }
        browserClose();
        return;
    }
    const char* file = name && name[0] ? objectLibraryPathOf(name) : nullptr;
    Model* other = file ? modelFind(file, name, kGeoLoadNow, kGeoUseWorld) : nullptr;
    if (!other || !other->lodInfo || eaSize(&other->lodInfo->lods) < 1) {
        Errorf("No model selected or selected model does not have LOD information.");
    } else {
        groupDefFindWithLoad(name);
        loadFrom(other->lodInfo);
        g_s.automatic = 0;
        lodEditorApply(true);
    }
    browserClose();
}

// ---- "Please Wait"

void waitWindowOpen() {
    if (!g_wait.window) {
        g_wait.window = editorUIWindowCreate("Please Wait");
        if (g_wait.window) {
            editorUIAddDynamicText(g_wait.window, [](char* buffer, int size) {
                std::snprintf(buffer, size_t(size), "%s", editState().statusText);
            });
            editorUIAddProgressBar(g_wait.window, [](EditorUIElement*) { return g_wait.progress; });
            editorUIAddFrameHook(g_wait.window, [](int) { waitWindowFrame(); });
            editorUIWindowSetCloseCallback(g_wait.window, [] { g_wait.window = 0; });
        }
    }
    editState().statusText[0] = 0;
    g_wait.progress = 0;
}

void waitWindowSetText(const char* text) {
    std::snprintf(editState().statusText, kEditStatusSize, "%s", text ? text : "");
}

// Destroyed at once: it is never closed from its own drawing (only its progress step runs
// there), and a server answer may close it on a frame no panel is drawn.
void waitWindowClose() {
    if (g_wait.window) {
        editorUIWindowSetCloseCallback(g_wait.window, nullptr);
        editorUIWindowDestroy(g_wait.window);
    }
    g_wait.window = 0;
}

void waitWindowServer(bool on) {
    if (on) {
        waitWindowOpen();
        waitWindowSetText("Waiting for server...");
    } else {
        waitWindowClose();
    }
}

int waitWindowHandle() { return g_wait.window; }
float waitWindowProgress() { return g_wait.progress; }

void waitWindowFrame() {
    g_wait.progress += TIMESTEP * 0.01f;
    if (g_wait.progress > 1) g_wait.progress = 0;
    if (g_wait.window) editorUIWindowCenter(g_wait.window);
}

void lodEditorResetForTests() {
    if (g_s.working) {
        if (g_s.model && g_s.model->lodInfo == g_s.working) g_s.model->lodInfo = g_s.stored;
        lodinfoDestroy(g_s.working);
    }
    g_s = LodEditState{};
    g_wait = Wait{};
    g_toolSet = false;
    g_tool = LodEditGetVrml{};
}
