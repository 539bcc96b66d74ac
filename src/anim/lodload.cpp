// The parse table of the LOD-info files and their load, reload and writing.
#include "anim/lodload.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "anim/lodinfo.h"
#include "anim/lodtable.h"
#include "anim/trickload.h"
#include "app/services.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/sharedmem.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "system/error.h"
#include "system/loadprogress.h"
#include "system/osutil.h"
#include "textparser/parserload.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structops.h"

namespace {

// Describes LOD-info files to the text parser and moves their records between disk and the
// LOD-info table. lodinfoLoadAll fills the table at start-up; a later change to a file is queued
// by a callback and parsed by lodinfoParseFile once lodinfoCheckReload drains the queue. Loaded
// records pass to the table or the caller, so the functions here free just the arrays that carried
// them.
constexpr uint32_t kText = TOK_FIXEDSTRING | INDIRECT;

const ParseTableRow kLodInfoTable[] = {
    {"Name", kText | STRUCTPARAM, offsetof(LODInfo, modelName), 0, nullptr, 0},
    {"Filename", TOK_CURRENTFILE_X | INDIRECT, offsetof(LODInfo, fileName), 0, nullptr, 0},
    {"ForceAutomatic", TOK_U8, offsetof(LODInfo, forceAutomatic), 0, nullptr, 0},
    {"AutoLOD", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(LODInfo, lods), sizeof(AutoLOD), kAutoLodTable, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Keeps a second lodinfoLoadAll from registering the folder callback again.
bool g_watching = false;

void onLodFileChanged(const char* path, int) { lodtableQueueReload(path); }

// Infos from files name the file as the table keys it: the path from "lods/" on.
void normaliseFileName(LODInfo* info) {
    if (!info->fileName) return;
    const char* lods = nullptr;
    for (const char* p = info->fileName; *p; ++p) {
        // The last match wins, so "c:/lods/data/lods/a.txt" gives "lods/a.txt". The test of the
        // preceding character rejects "mylods/a.txt".
        if (nocase::startsWith(p, "lods/") && (p == info->fileName || p[-1] == '/')) lods = p;
    }
    if (lods && lods != info->fileName) {
        // lods points into the string about to be freed, so the tail is copied first.
        std::string kept(lods);
        free(info->fileName);
        info->fileName = strdup(kept.c_str());
    }
}

}  // namespace

const ParseTableRow kLodInfoListTable[] = {
    {"LODInfo", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(LodInfoList, infos), sizeof(LODInfo), kLodInfoTable,
     0},
    {},
};

bool lodinfoLoadAll() {
    loadStartPrintf("loading lod infos.. ");
    LodInfoList list{};
    bool ok = ParserLoadFiles(kLodInfoFolder, kLodInfoFileEnding, kLodInfoBinFile, PARSER_OPTIONALFILES,
                              kLodInfoListTable, &list, nullptr, nullptr, nullptr);
    // Names are cut before the records are entered, because the table builds its keys from
    // fileName.
    for (int i = 0; i < eaSize(&list.infos); ++i) normaliseFileName(list.infos[i]);
    int added = lodtableAddFromFile(list.infos, eaSize(&list.infos));
    eaDestroy(&list.infos);
    lodtableSetParser(&lodinfoParseFile);
    if (!g_watching && sharedMemoryGetMode() != kSharedMemoryOn) {
        FolderCacheSetCallback(kFolderCacheReasonUpdated, "lods/*.txt", onLodFileChanged);
        g_watching = true;
    }
    loadEndPrintf("%d lod infos", added);
    return ok;
}

bool lodinfoParseFile(const char* path, LODInfo*** infos) {
    LodInfoList list{};
    bool ok = ParserLoadFiles(nullptr, path, nullptr, PARSER_NOVARIANTS, kLodInfoListTable, &list, nullptr,
                              nullptr, nullptr);
    for (int i = 0; i < eaSize(&list.infos); ++i) {
        normaliseFileName(list.infos[i]);
        // Records are handed over even when the parse failed, so the caller has to release them in
        // that case too.
        eaPush(infos, list.infos[i]);
    }
    eaDestroy(&list.infos);
    return ok;
}

bool lodinfoWrite(const char* geoFileName, const LODInfo* info) {
    const char* name = lodInfoFileName(geoFileName);
    if (!name || !info) {
        Errorf("Unable to write LOD info for geo: %s", geoFileName ? geoFileName : "");
        return false;
    }
    // name lies in a buffer that the next lodInfoFileName call on this thread overwrites, hence
    // the copy.
    std::string lodFile(name);
    // The file's records as they stand, the edited one in place of its namesake. The list
    // borrows the table's records: only the array is freed.
    LodInfoList out{};
    bool placed = false;
    LODInfo** all = lodtableList();
    for (int i = 0; i < eaSize(&all); ++i) {
        LODInfo* each = all[i];
        // Records derived for models without an entry in the file stay out of it. A ForceAutomatic
        // record does come from a file, but its flags change once its bands are derived, so it is
        // tested separately.
        bool fromFile = each->flags == kLodInfoFromFile || each->forceAutomatic;
        if (!fromFile || !each->fileName || !nocase::equal(each->fileName, lodFile.c_str())) continue;
        if (each == info || (each->modelName && info->modelName && nocase::equal(each->modelName, info->modelName))) {
            // The list can hold both info itself and a record of the same name; the first one met
            // is replaced and the other left out.
            if (placed) continue;
            eaPush(&out.infos, const_cast<LODInfo*>(info));
            placed = true;
        } else {
            eaPush(&out.infos, each);
        }
    }
    // The file had no record of this name, so info is added at the end.
    if (!placed) eaPush(&out.infos, const_cast<LODInfo*>(info));
    char path[1024];
    if (!fileLocateWrite(lodFile.c_str(), path, sizeof path)) {
        eaDestroy(&out.infos);
        Errorf("Unable to write LOD info for geo: %s", geoFileName);
        return false;
    }
    mkdirtree(path);
    bool ok = ParserWriteTextFile(path, kLodInfoListTable, &out) != 0;
    eaDestroy(&out.infos);
    return ok;
}

void lodinfoCheckReload() { lodtableProcessReloads(); }

void lodinfoInstall() {
    lodtableInstall();
    lodtableSetParser(&lodinfoParseFile);
    // The current services are read, changed in one entry and set again, which keeps what other
    // installers put there.
    AnimationServices anim = svcAnimation();
    anim.loadLodInfos = [] { lodinfoLoadAll(); };
    svcSetAnimation(anim);
}
