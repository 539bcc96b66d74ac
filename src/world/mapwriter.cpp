// The map writer.
#include "world/mapwriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "anim/model.h"
#include "core/earray.h"
#include "core/estring.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "core/tokenize.h"
#include "file/conprint.h"
#include "file/file.h"
#include "file/fileops.h"
#include "platform/fs.h"
#include "system/error.h"
#include "system/osutil.h"
#include "system/registry.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/groupwalk.h"
#include "world/objlib.h"
#include "world/texswap.h"
#include "world/tracker.h"
#include "world/worldservices.h"

namespace {

// Compared with squared lengths, so it stands for a difference of about 1e-16. Next to 1.0 a float
// cannot come that close without being equal, so in practice any real change gets written.
constexpr float kIdentityTolerance = 1e-32f;
// How far a row's length may be from 1 before groupWriteMat divides the scale out of it.
constexpr float kScaleTolerance = 1e-4f;
// Divides the volume for the Sound line: a stored 64 is written as 0.5.
constexpr float kSoundVolumeSteps = 128.0f;
// The order matters only when several parts of a name match: layerName tries one prefix on every
// part before the next prefix, so "grp_a/grpsound_b" gives "b".
constexpr const char* kLayerPrefixes[] = {"grpsound", "grplite", "grpcubemap", "grpvolume",
                                          "grpfog",   "grpa",    "grp"};

// "%f" without trailing zeros or a trailing '.'; non-finite values print as 0.
std::string number(float v) {
    if (!std::isfinite(v)) return "0";
    // Large enough for any float: the longest is a sign, 39 digits, the point and six decimals, 47
    // characters.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", double(v));
    std::string s = buf;
    // Trailing zeros may go only after a point. "100.000000" loses its zeros down to the '.', then
    // the '.' itself, and leaves "100".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A tiny negative such as -1e-7 prints as "-0.000000" and is cut down to "-0" by the steps
    // above.
    if (s == "-0") s = "0";
    return s;
}

// The folder without a trailing '/', with backslashes turned into '/': "maps\a\b.txt" gives
// "maps/a". Null, or a path with no separator, gives "".
std::string folderOf(const char* path) {
    std::string p = path ? path : "";
    for (char& c : p)
        if (c == '\\') c = '/';
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

// The part of a path after its first '/'.
std::string afterFirstSlash(const std::string& p) {
    const size_t slash = p.find('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Cuts folder off the front of path, ignoring case. The '/' must follow directly, so folder
// "props" shortens "props/tree" to "tree" but leaves "props2/tree" whole.
std::string relativeTo(const std::string& path, const std::string& folder) {
    if (!folder.empty() && path.size() > folder.size() &&
        nocase::startsWith(path.c_str(), folder.c_str()) && path[folder.size()] == '/')
        return path.substr(folder.size() + 1);
    return path;
}

// Drops everything from the first "__" on, so "tree__far" becomes "tree"; null gives "".
std::string cutLod(const char* name) {
    std::string n = name ? name : "";
    const size_t at = n.find("__");
    return at == std::string::npos ? n : n.substr(0, at);
}

// A library def's path: its file's folder from "object_library/" on, and its name.
std::string libraryDefPath(const GroupDef* def) {
    const char* file = def->file ? def->file->fullName : nullptr;
    // A def whose file has no path is looked up by name in the library index. The def's name must
    // not be null here; callers check it first.
    if (!file) file = objectLibraryPathOf(def->name);
    std::string folder = folderOf(file ? file : "");
    if (const char* at = strstri(folder.c_str(), "object_library/"))
        folder = at + std::strlen("object_library/");
    return folder.empty() ? std::string(def->name) : folder + "/" + def->name;
}

// Decides whether a reference is written as a library path or as the bare def name. A not-loaded
// def counts as a library one unless its name starts with "grp".
bool libraryName(const GroupDef* def) {
    // A library def not loaded yet is known by the index alone.
    return groupDefIsObjectLibrary(def) || ((def->stateFlags & kGroupStateNotLoaded) && def->name &&
                                            !nocase::startsWith(def->name, "grp"));
}

// Trims the folder the same way libraryDefPath does, so that relativeTo can compare the two. A
// file outside the library keeps its whole folder, and no file gives "".
std::string libraryFolder(const GroupFile* file) {
    std::string folder = folderOf(file ? file->fullName : "");
    if (const char* at = strstri(folder.c_str(), "object_library/"))
        return at + std::strlen("object_library/");
    return folder;
}

// True when the def is named after its own model, LOD suffix aside. The name then says which model
// it is, and groupWriteDef writes RootMod with no Obj line.
bool libraryRootDef(const GroupDef* def) {
    return groupDefIsObjectLibrary(def) && def->model &&
           nocase::equal(cutLod(def->model->name).c_str(), def->name);
}

// Writes three bytes only. The fourth byte of a colour is not part of the text; the Omni line
// reads its lowest bit as the Negative mark. Callers add the spacing around the numbers.
void writeRgb(char** text, const uint8_t* c) {
    estrConcatf(text, "%d %d %d", c[0], c[1], c[2]);
}

}  // namespace

// Rows 0 to 2 are the rotation and row 3 is the position. Each part is left out when it is the
// identity, so an unmoved placement adds no text at all.
void groupWriteMat(char** text, const float mat[4][3], int tabs) {
    bool identity = true;
    for (int r = 0; r < 3; ++r) {
        float d = 0;
        for (int c = 0; c < 3; ++c) {
            const float e = mat[r][c] - (r == c ? 1.0f : 0.0f);
            d += e * e;
        }
        // Written as a negated <= so that a NaN row counts as not identity.
        if (!(d <= kIdentityTolerance)) identity = false;
    }
    const std::string indent(size_t(tabs), '\t');
    if (!identity) {
        // PYR holds angles only, so scaled rows are brought to unit length before the angles are
        // taken: a row (0, 2, 0) becomes (0, 1, 0). A zero row is left alone to avoid dividing by
        // zero.
        Mat3 m;
        for (int r = 0; r < 3; ++r) {
            const float len = lengthVec3(mat[r]);
            for (int c = 0; c < 3; ++c)
                m[r][c] =
                    (std::fabs(len - 1) > kScaleTolerance && len > 0) ? mat[r][c] / len : mat[r][c];
        }
        Vec3 pyr;
        getMat3PYR(m, pyr);
        estrConcatf(text, "%sPYR", indent.c_str());
        // The matrix gives radians and the file holds degrees: half of pi is written as 90.
        for (float a : pyr)
            estrConcatf(text, " %s", number(a * float(180.0 / M_PI)).c_str());
        estrConcatf(text, "\n");
    }
    const float* p = mat[3];
    if (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] > kIdentityTolerance) {
        estrConcatf(text, "%sPos", indent.c_str());
        for (int a = 0; a < 3; ++a)
            estrConcatf(text, " %s", number(p[a]).c_str());
        estrConcatf(text, "\n");
    }
}

// Appends one block, from "Def" or "RootMod" to "End", without its children's own blocks: children
// appear by name only, so the callers see to writing them. A null or nameless def adds nothing and
// gets no flags.
void groupWriteDef(char** text, GroupDef* def, bool fullName) {
    if (!def || !def->name) return;
    (void)fullName;  // a def's path less its own file's folder is its name
    // Paths inside this folder are written relative to it, both for the model and for library
    // children.
    const std::string ownFolder = libraryFolder(def->file);
    if (libraryRootDef(def)) {
        estrConcatf(text, "RootMod %s\n", def->name);
    } else {
        estrConcatf(text, "Def %s\n", def->name);
        if (def->model) {
            // The model's path loses its first folder and its file name, then gains the model's
            // name without LOD suffix. A model "tree__far" in "object_library/props/trees.geo"
            // gives "props/tree", or just "tree" when the def's own file is in "props".
            std::string geo = afterFirstSlash(def->model->fileName ? def->model->fileName : "");
            const std::string folder = folderOf(geo.c_str());
            const std::string path =
                (folder.empty() ? "" : folder + "/") + cutLod(def->model->name);
            estrConcatf(text, "\tObj %s\n", relativeTo(path, ownFolder).c_str());
        }
    }
    for (int i = 0; i < def->count; ++i) {
        const GroupEnt& e = def->entries[i];
        // Entries whose def is no longer in use, or has no name to refer to, are dropped from the
        // text.
        if (!groupDefInUse(e.def) || !e.def->name) continue;
        const std::string child = libraryName(e.def) ? relativeTo(libraryDefPath(e.def), ownFolder)
                                                     : std::string(e.def->name);
        estrConcatf(text, "\tGroup %s\n", child.c_str());
        groupWriteMat(text, *e.mat, 2);
        // The flag is kept on the def and not on its entries, so it is repeated in each Group
        // block written.
        if (def->loadFlags & kGroupLoadNoPlanarReflections)
            estrConcatf(text, "\t\tFlags DisablePlanarReflections\n");
        estrConcatf(text, "\tEnd\n");
    }
    // color[0] and color[1] are shared storage: Ambient, Omni and Fog below write from the same
    // array, so a def carrying several of these shows the same colour in each.
    if (def->stateFlags & kGroupStateTint) {
        estrConcatf(text, "\tTintColor ");
        writeRgb(text, def->color[0]);
        estrConcatf(text, "   ");
        writeRgb(text, def->color[1]);
        estrConcatf(text, "\n");
    }
    // Each of the two slots has its own flag, and a set flag without a texture name writes
    // nothing.
    for (int slot = 0; slot < 2; ++slot)
        if ((def->stateFlags & (slot ? kGroupStateReplaceTex1 : kGroupStateReplaceTex0)) &&
            def->replaceTex[slot] && *def->replaceTex[slot])
            estrConcatf(text, "\tReplaceTex %d %s\n", slot, def->replaceTex[slot]);
    if (def->stateFlags & kGroupStateAlpha) estrConcatf(text, "\tAlpha %f\n", double(def->alpha));
    if (def->type && *def->type) estrConcatf(text, "\tType %s\n", def->type);

    // Distances that came from the trick or were worked out automatically are not written as if
    // set by hand. The first flag holds back every Lod line, the second only Far and FarFade.
    const bool fromModel = def->stateFlags & kGroupStateLodFromTrick;
    const bool automatic = def->stateFlags & kGroupStateAutoLod;
    // Collected apart from the main text so that the Lod block appears only if at least one line
    // belongs in it.
    std::string lod;
    // The Far and FarFade pair is the longest use: even with two floats of 47 characters it comes
    // to 112, plus the terminator.
    char line[128];
    if (def->model && !fromModel && !automatic) {
        std::snprintf(line, sizeof line, "\t\tFar %f\n\t\tFarFade %f\n", double(def->lodFar),
                      double(def->lodFarFade));
        lod += line;
    }
    if (def->model && def->lodNear != 0 && !fromModel) {
        std::snprintf(line, sizeof line, "\t\tNear %f\n", double(def->lodNear));
        lod += line;
    }
    // Both 0 and 1 count as no scale. Unlike the distances above, this line does not need a model.
    if (def->lodScale != 0 && def->lodScale != 1 && !fromModel) {
        std::snprintf(line, sizeof line, "\t\tScale %f\n", double(def->lodScale));
        lod += line;
    }
    if (!lod.empty()) estrConcatf(text, "\tLod\n%s\tEnd\n", lod.c_str());

    if (def->contentFlags & kGroupContentAmbient) {
        estrConcatf(text, "\tAmbient ");
        writeRgb(text, def->color[0]);
        estrConcatf(text, "\n");
    }
    if (def->contentFlags & kGroupContentOmni) {
        estrConcatf(text, "\tOmni ");
        writeRgb(text, def->color[0]);
        estrConcatf(text, " %f %s\n", double(def->lightRadius),
                    (def->color[0][3] & 1) ? "Negative" : "");
    }
    if (def->contentFlags & kGroupContentCubemap)
        estrConcatf(text, "\tCubemap %d %d %f %f\n", def->cubemapSize, def->cubemapCaptureSize,
                    double(def->cubemapBlur), double(def->cubemapTime));
    if (def->contentFlags & kGroupContentVolume)
        estrConcatf(text, "\tVolume %f %f %f\n", double(def->volumeSize[0]),
                    double(def->volumeSize[1]), double(def->volumeSize[2]));
    if (def->stateFlags & kGroupStateSound)
        estrConcatf(text, "\tSound %s %f %f %f %s\n", def->soundName ? def->soundName : "",
                    double(def->soundVolume / kSoundVolumeSteps), double(def->soundRadius),
                    double(def->soundRamp),
                    (def->stateFlags & kGroupStateSoundExclude) ? "Exclude" : "");
    // A small number packed into the edit flags, not a single bit: 1 is written as FadeNode and 2
    // as FadeNode2.
    const uint32_t fade = (def->editFlags & kGroupEditFadeNodeMask) >> kGroupEditFadeNodeShift;
    // Must name the same conditions as the words written below. A new flag added only there would
    // be lost whenever it is the only one set.
    const bool anyFlag = (def->editFlags & kGroupEditUngroupable) || fade ||
                         (def->contentFlags & kGroupContentNoFogClip) ||
                         (def->contentFlags & kGroupContentNoColl) ||
                         (def->loadFlags & kGroupLoadNoOcclusion);
    if (anyFlag) {
        estrConcatf(text, "\tFlags");
        if (def->editFlags & kGroupEditUngroupable) estrConcatf(text, " Ungroupable");
        if (fade == 1) estrConcatf(text, " FadeNode");
        if (fade == 2) estrConcatf(text, " FadeNode2");
        if (def->contentFlags & kGroupContentNoFogClip) estrConcatf(text, " NoFogClip");
        if (def->contentFlags & kGroupContentNoColl) estrConcatf(text, " NoColl");
        if (def->loadFlags & kGroupLoadNoOcclusion) estrConcatf(text, " NoOcclusion");
        estrConcatf(text, "\n");
    }
    if (def->contentFlags & kGroupContentFog) {
        estrConcatf(text, "\tFog %f %f %f  ", double(def->fogRadius), double(def->fogNear),
                    double(def->fogFar));
        writeRgb(text, def->color[0]);
        estrConcatf(text, "  ");
        writeRgb(text, def->color[1]);
        estrConcatf(text, "  %f\n", double(def->fogSpeed));
    }
    if (def->contentFlags & kGroupContentBeacon)
        estrConcatf(text, "\tBeacon %s %f\n", def->beaconName ? def->beaconName : "",
                    double(def->beaconRadius));
    if (def->properties) {
        // The property lines of the file form.
        char* lines = groupPropertiesLines(def->properties);
        // The lines come back as an EString owned here, and may be null.
        if (lines) estrConcatf(text, "%s", lines);
        estrDestroy(&lines);
    }
    for (int i = 0; i < eaSize(&def->texSwaps); ++i)
        estrConcatf(text, "\tTexSwap %s %s %i\n", def->texSwaps[i]->source, def->texSwaps[i]->dest,
                    def->texSwaps[i]->composite);
    if (def->soundScript && *def->soundScript)
        estrConcatf(text, "\tSoundScript %s\n", def->soundScript);
    estrConcatf(text, "End\n\n");
    // Written tells writeTree to pass this def over until clearWritten runs.
    def->stateFlags |= kGroupStateUnchanged | kGroupStateWritten;
}

namespace {

// One layer file being built. The root tracker is its key, the path is cut to fit the array, and
// the EString belongs to this entry until groupWriteTextFile frees it. Copies made by the vector
// share that one string.
struct LayerOut {
    DefTracker* root;
    char path[kMapLayerPathSize];
    char* text;
};

// Writes children before the def that uses them: a def A holding B and C comes out as B, C, A.
// Library defs and defs not loaded are skipped with everything below them, since the map only
// refers to them by name.
void writeTree(char** text, GroupDef* def, uint32_t walk) {
    if (!groupDefInUse(def) || (def->stateFlags & (kGroupStateWritten | kGroupStateNotLoaded)) ||
        groupDefIsObjectLibrary(def))
        return;
    uint32_t saved;
    if (!groupWalkEnter(def, nullptr, walk, &saved)) return;
    def->stateFlags |= kGroupStateWritten;  // each def once, even when placed inside itself
    for (int i = 0; i < def->count; ++i)
        writeTree(text, def->entries[i].def, walk);
    // Dropped again once the children are done; groupWriteDef sets it for good when it writes the
    // block.
    def->stateFlags &= ~kGroupStateWritten;
    groupWalkLeave(def, saved);
    groupWriteDef(text, def, false);
}

// Covers every group file, since a tree may reach defs of any of them. File slots without a def
// are skipped.
void clearWritten() {
    GroupInfo* g = groupInfo();
    for (int f = 0; f < g->fileCount; ++f)
        for (int i = 0; i < g->files[f]->count; ++i)
            if (GroupDef* d = g->files[f]->defs[i]) d->stateFlags &= ~kGroupStateWritten;
}

// The layer name of a root def: after its group prefix and an underscore, the prefix standing
// at the start of the name or after a '/'.
std::string layerName(const char* name) {
    const char* n = name ? name : "";
    // With these prefixes "grplite_Lamps" gives "Lamps", and "city/grpa_Trees/x" gives "Trees",
    // because the result stops at the next '/'. Without a prefix, an underscore and at least one
    // more character the answer is "".
    for (const char* prefix : kLayerPrefixes) {
        const size_t len = std::strlen(prefix);
        for (const char* start = n; start;
             start = std::strchr(start, '/') ? std::strchr(start, '/') + 1 : nullptr)
            if (nocase::compareN(start, prefix, len) == 0 && start[len] == '_' && start[len + 1]) {
                std::string rest = start + len + 1;
                return rest.substr(0, rest.find('/'));
            }
    }
    return "";
}

std::string mapPathWithoutSave(const std::string& path, bool* autosave, bool* clientsave) {
    std::string p = path;
    *autosave = *clientsave = false;
    // Takes each tag out wherever it stands, ignoring case: "maps/a/a.autosave.txt" becomes
    // "maps/a/a.txt" with autosave set. The caller puts the tag back at the end of the layer's
    // file name.
    for (const char* tag : {".autosave", ".clientsave"}) {
        if (const char* at = strstri(p.c_str(), tag)) {
            (std::strcmp(tag, ".autosave") == 0 ? *autosave : *clientsave) = true;
            p.erase(size_t(at - p.c_str()), std::strlen(tag));
        }
    }
    return p;
}

std::string withoutTxt(const std::string& p) {
    return nocase::endsWith(p.c_str(), ".txt") ? p.substr(0, p.size() - 4) : p;
}

// Chooses the file a layer goes to and queues an empty text for it; groupSave fills and writes it
// later. The root must have a def.
void reserveLayer(std::vector<LayerOut>* layers, DefTracker* root, const char* mapPath) {
    bool autosave, clientsave;
    const std::string map = mapPathWithoutSave(mapPath, &autosave, &clientsave);
    std::string name = layerName(root->def->name);
    if (name.empty()) {
        Errorf(
            "The Group %s is tagged as a layer, but you didn't name it. Do that, and save it again",
            root->def->name);
        name = "RenameMe";
    }
    const char* kind = autosave ? "autosaving" : clientsave ? "clientsaving" : "saving";
    std::string file;
    // A shared layer goes back to the file it came from, but only when that path passes the three
    // checks below. Each refusal leaves file empty, which leads to the local name further down.
    if (const char* shared = groupDefFindPropertyValue(root->def, "SharedFrom")) {
        const char* layerAt = strstri(shared, "_layer_");
        const std::string mapNoTxt = withoutTxt(map);
        const char* mapsAt = strstri(mapNoTxt.c_str(), "maps/");
        // The map's own path from "maps/" on, without ".txt". A shared path that starts with it
        // belongs to this very map and so is not taken as shared.
        const std::string ownMaps = mapsAt ? mapsAt : mapNoTxt;
        if (!layerAt) {
            Errorf(
                "Something weird happened.  It looks like a non-layer was imported as a shared "
                "layer (%s does not "
                "contain _layer_).  Please report this to a programmer.  Saving the layer locally "
                "instead.",
                shared);
        } else if (nocase::startsWith(shared, ownMaps.c_str())) {
            Errorf(
                "Something weird happened.  It looks like a local layer was imported as a shared "
                "layer (Layer: %s  "
                "Map: %s).  Please report this to a programmer.  Saving the layer locally instead.",
                shared, map.c_str());
        } else if (!nocase::startsWith(layerAt + std::strlen("_layer_"), name.c_str())) {
            Errorf(
                "Changing the name of SharedLayers is not supported (File: %s  New Name: %s).  "
                "Saving the layer "
                "locally instead. You may want to delete the layer and re-import it or get a "
                "programmer.",
                shared, name.c_str());
        } else {
            // The shared path starts at "maps/", so whatever stands before "maps/" in the map's
            // path is put in front of it: "data/maps/a.txt" with "maps/b_layer_X.txt" gives
            // "data/maps/b_layer_X.txt".
            const char* mapsInPath = strstri(map.c_str(), "maps/");
            file = (mapsInPath ? map.substr(0, size_t(mapsInPath - map.c_str())) : std::string()) +
                   shared;
            // An autosave or clientsave of the map must not overwrite the real shared file, so the
            // layer gets the same tag.
            if (autosave || clientsave)
                file = withoutTxt(file) + (autosave ? ".autosave.txt" : ".clientsave.txt");
        }
    }
    // The local name: "maps/city.autosave.txt" with layer Trees gives
    // "maps/city_layer_Trees.autosave.txt".
    if (file.empty())
        file = withoutTxt(map) + "_layer_" + name +
               (autosave     ? ".autosave.txt"
                : clientsave ? ".clientsave.txt"
                             : ".txt");
    conPrintf("%s layer %s\n", kind, file.c_str());
    LayerOut out{root, {}, nullptr};
    std::snprintf(out.path, sizeof out.path, "%s", file.c_str());
    estrCreate(&out.text);
    layers->push_back(out);
}

// The pointer reaches into the vector and holds only while nothing is added; groupSave queues
// every layer before it asks. Null when the tracker is not a layer.
LayerOut* layerOf(std::vector<LayerOut>& layers, const DefTracker* root) {
    for (LayerOut& l : layers)
        if (l.root == root) return &l;
    return nullptr;
}

// The name a Ref line uses: the bare name for the map's own defs, and for library defs the library
// path, shortened when it lies in the map's folder.
std::string refName(const GroupDef* def, const std::string& mapFolder) {
    if (!libraryName(def)) return def->name;
    return relativeTo(libraryDefPath(def), mapFolder);
}

}  // namespace

const char* groupMapBackupFolder() {
    // Keeps the returned text alive after the call. The next call looks the folder up again and
    // may change it, so copy the result to keep it.
    static std::string folder;
    char setting[kRegAppStringSize];
    regGetAppString(setting, kMapBackupSetting);
    if (*setting) {
        folder = setting;
    } else if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
        folder = std::string(data) + "/vtr/BACKUPS";
    } else {
        const char* home = fsHomeDir();
        folder = std::string(home ? home : ".") + "/.local/share/vtr/BACKUPS";
    }
    return folder.c_str();
}

bool groupMapBackup(const char* path) {
    char disk[kFilePathSize];
    if (!path || !fileLocateRead(path, disk, sizeof disk) || !fileExists(disk)) return false;
    std::string game = path;
    for (char& c : game)
        if (c == '\\') c = '/';
    // "./maps/a.txt" and "/maps/a.txt" both become "maps/a.txt", so the copy lands below the
    // backup folder.
    while (!game.empty() && (game[0] == '/' || game[0] == '.'))
        game.erase(0, 1);
    // The copy keeps the game path below the folder, never a path that climbs out of it.
    if (game.empty() || game.find("..") != std::string::npos || game.find(':') != std::string::npos)
        return false;
    const std::string stem = std::string(groupMapBackupFolder()) + "/" + game + ".";
    if (!makeDirectoriesForFile(stem.c_str())) return false;
    // The file layer takes an absolute disk path with one more leading '/'.
    const std::string layer = stem[0] == '/' ? "/" + stem : stem;
    const std::string folder = layer.substr(0, layer.rfind('/'));
    const std::string prefix = stem.substr(stem.rfind('/') + 1);
    int count = 0, next = 1;
    // Copies last changed before this moment, 1209600 seconds ago, are removed.
    const uint32_t oldest = uint32_t(std::time(nullptr)) - kMapBackupKeepSeconds;
    if (char** list = fileGetDirList(folder.c_str(), kDirListFiles, &count)) {
        for (int i = 0; i < count; ++i) {
            const char* name = std::strrchr(list[i], '/');
            name = name ? name + 1 : list[i];
            if (std::strncmp(name, prefix.c_str(), prefix.size()) == 0) {
                const char* digits = name + prefix.size();
                char* end = nullptr;
                const long n = std::strtol(digits, &end, 10);
                // Only a name that is the prefix and then a number counts as a copy: "a.txt.3"
                // does, "a.txt.3.bak" is left alone.
                if (end != digits && !*end) {
                    // Removed copies do not count towards the next number. With 4 expired and 5
                    // and 6 kept, 4 goes and the new copy is 7; when all have expired, numbering
                    // starts again at 1.
                    if (fileLastChanged(list[i]) < oldest)
                        fileForceRemove(list[i]);
                    else
                        next = std::max(next, int(n) + 1);
                }
            }
            // The entries and the list itself are both owned here.
            std::free(list[i]);
        }
        std::free(list);
    }
    return fileCopy(disk, (layer + std::to_string(next)).c_str()) == 0;
}

bool groupWriteTextFile(const char* path, char** text) {
    // Taken before anything else because the text is freed at the end; a null text is written as
    // an empty file.
    const int length = text ? estrLength(text) : 0;
    bool ok = false;
    char disk[kFilePathSize];
    if (!path || !fileLocateWrite(path, disk, sizeof disk)) {
        Errorf("Couldn't open %s for writing\n", path ? path : "");
        conPrintf("%s:\n  Couldn't open for writing. (ignore if you weren't editing it)\n",
                  path ? path : "");
    } else {
        // Has to come before the replacement, while the old contents are still on disk. The save
        // goes on whether or not a copy was made.
        if (fileExists(disk)) groupMapBackup(path);
        makeDirectoriesForFile(disk);
        // A temporary file renamed over the old one: a crash leaves the old file or the new.
        errno = 0;
        if (!fileCanWriteBeside(disk)) {
            Errorf("Couldn't open %s for writing\n", path);
            conPrintf("%s:\n  Couldn't open for writing. (ignore if you weren't editing it)\n",
                      path);
        } else if (!fileWriteReplacing(disk, text && *text ? *text : "", size_t(length))) {
            Errorf("%s", ("Failed to save " + std::string(path) +
                          ".  lastWinErr()=" + std::strerror(errno))
                             .c_str());
        } else {
            ok = true;
            const uint32_t now = uint32_t(std::time(nullptr));
            const uint32_t changed = fileLastChanged(disk);
            // The file's time must be at most 30 seconds behind the clock. At clock 1000 a file
            // time of 980 passes, while 960 is reported as a failed save even though the write
            // itself succeeded.
            if (now > changed + kMapSaveTimestampSlack) {
                Errorf("%s", ("Failed to save " + std::string(path) +
                              ".  Timestamp did not change after saving.")
                                 .c_str());
                ok = false;
            }
        }
    }
    if (text) estrDestroy(text);
    return ok;
}

// Works in passes: layers are queued, all defs are written, then all Refs, and only then do files
// go to disk. Text already in *out is kept in front of the map and counts in the length. *out
// stays the caller's to free.
int groupSave(char** out, const char* path, DefTracker** refs, int count) {
    GroupInfo* g = groupInfo();
    if (!out) return -1;
    if (!*out) estrCreate(out);
    // Autosaves and clientsaves skip the minimap, as does a save without a path.
    if (path && !strstri(path, ".autosave") && !strstri(path, ".clientsave") &&
        VTR_HOOK_INSTALLED(worldSvcLoader(), minimapBuild))
        worldSvcLoader().minimapBuild();
    if (!g->fileCount) groupFileNew();
    // A path that is itself a layer file is written whole, and so is a save to a string.
    const bool split = path && !strstri(path, "_layer_");
    std::vector<LayerOut> layers;
    // Done for all trackers first, so that the pointers layerOf returns later stay valid.
    if (split)
        for (int i = 0; i < count; ++i)
            if (refs[i] && refs[i]->def && groupDefHasProperty(refs[i]->def, "Layer"))
                reserveLayer(&layers, refs[i], path);
    clearWritten();
    estrConcatf(out, "Version 2\n");
    if (g->sceneFile[0]) estrConcatf(out, "Scenefile %s\n\n", g->sceneFile);
    if (g->loadScreen[0]) estrConcatf(out, "Loadscreen %s\n\n", g->loadScreen);
    const uint32_t walk = groupWalkBegin();
    for (int i = 0; i < count; ++i) {
        DefTracker* ref = refs[i];
        if (!ref || !ref->def) continue;
        LayerOut* layer = split ? layerOf(layers, ref) : nullptr;
        if (layer) {
            // Marks left by the map or an earlier layer would make this layer's file miss defs it
            // uses, so they are cleared for each layer.
            clearWritten();
            // The Import line names the layer from "maps/" on, without any folders before it. If
            // there is no such part the whole path is used.
            const char* maps = strstri(layer->path, "maps/");
            if (!maps) maps = strstri(layer->path, "maps\\");
            estrConcatf(out, "Import %s\n", maps ? maps : layer->path);
            writeTree(&layer->text, ref->def, walk);
        } else {
            writeTree(out, ref->def, walk);
        }
        // Defs a layer wrote stay flagged: the map does not write them again.
    }
    const std::string mapFolder = path ? folderOf(path) : std::string();
    // Trimmed to the form libraryDefPath gives, so that saving a file inside the library can
    // shorten its references.
    std::string mapLib = mapFolder;
    if (const char* at = strstri(mapLib.c_str(), "object_library/"))
        mapLib = at + std::strlen("object_library/");
    // A second pass, so that Refs follow every def in their file. A layer's Ref goes into the
    // layer's own text, and the map keeps just the Import line for it.
    for (int i = 0; i < count; ++i) {
        DefTracker* ref = refs[i];
        if (!ref || !groupDefInUse(ref->def) || !ref->def->name) continue;
        LayerOut* layer =
            split && groupDefHasProperty(ref->def, "Layer") ? layerOf(layers, ref) : nullptr;
        char** target = layer ? &layer->text : out;
        estrConcatf(target, "Ref %s\n", refName(ref->def, mapLib).c_str());
        groupWriteMat(target, ref->mat, 1);
        estrConcatf(target, "End\n\n");
    }
    // The write stands before "&& ok" so that one failed file does not stop the remaining ones
    // from being written.
    bool ok = true;
    for (LayerOut& l : layers)
        ok = groupWriteTextFile(l.path, &l.text) && ok;
    estrConcatf(out, "\n\n");
    const int length = estrLength(out);
    if (path) {
        // groupWriteTextFile frees the text it is given, so it gets a copy and the caller keeps
        // *out.
        char* copy = nullptr;
        estrCopyCString(&copy, *out);
        ok = groupWriteTextFile(path, &copy) && ok;
    }
    ++g->saveCounter;
    // A save that lost a file says so: the caller must not take it for done.
    return ok ? length : -1;
}

// Without a path nothing goes to disk and layers are not split off: their defs and Refs stand in
// the one text.
int groupSaveAllToString(char** out) {
    GroupInfo* g = groupInfo();
    return groupSave(out, nullptr, g->refs, g->refCount);
}

// Returns what groupSave returns, the length or -1; the text itself is thrown away.
int groupSaveAllToPath(const char* path) {
    GroupInfo* g = groupInfo();
    char* text = nullptr;
    const int n = groupSave(&text, path, g->refs, g->refCount);
    estrDestroy(&text);
    return n;
}

// Returns the size of the text, or 0 when the file is not in the object library or could not be
// written.
int groupFileSaveLib(GroupFile* file) {
    if (!file || !file->fullName || !nocase::startsWith(file->fullName, "object_library")) return 0;
    std::vector<GroupDef*> order;
    const uint32_t walk = groupWalkBegin();
    struct Step {
        // Collects the defs of this one file, children before parents. Defs of other files, names
        // starting with "grp" and names ending in '&' are left out. Here the Written flag means
        // already collected.
        static void visit(GroupDef* d, GroupFile* f, std::vector<GroupDef*>* order, uint32_t walk) {
            if (!groupDefInUse(d) || d->file != f || (d->stateFlags & kGroupStateWritten) ||
                !d->name || nocase::startsWith(d->name, "grp") || nocase::endsWith(d->name, "&"))
                return;
            uint32_t saved;
            if (!groupWalkEnter(d, nullptr, walk, &saved)) return;
            d->stateFlags |= kGroupStateWritten;
            for (int i = 0; i < d->count; ++i)
                visit(d->entries[i].def, f, order, walk);
            groupWalkLeave(d, saved);
            order->push_back(d);
        }
    };
    // Must be cleared first: marks left by an earlier save would keep defs out of the order, and
    // so out of the file.
    for (int i = 0; i < file->count; ++i)
        if (file->defs[i]) file->defs[i]->stateFlags &= ~kGroupStateWritten;
    for (int i = 0; i < file->count; ++i)
        Step::visit(file->defs[i], file, &order, walk);
    char* text = nullptr;
    estrCreate(&text);
    for (GroupDef* d : order)
        groupWriteDef(&text, d, false);
    // Read before the write, which frees the text.
    const int size = estrLength(&text);
    if (!groupWriteTextFile(file->fullName, &text)) return 0;
    return size;
}

int groupSaveLibs() {
    GroupInfo* g = groupInfo();
    int total = 0;
    // Starts at 1, so file 0 is never saved here.
    for (int f = 1; f < g->fileCount; ++f) {
        GroupFile* file = g->files[f];
        if (!(file->flags & kGroupFileModified)) continue;
        total += groupFileSaveLib(file);
        file->flags &= ~kGroupFileModified;
    }
    return total;
}
