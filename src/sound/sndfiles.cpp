// The sound index, the loaded files and their caches, the instance groups and the reload.
#include "sound/sndfiles.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/earray.h"
#include "core/stashtable.h"
#include "file/conprint.h"
#include "file/file.h"
#include "file/fileutil.h"
#include "file/foldercache.h"
#include "sound/oggalloc.h"
#include "sound/oggdecode.h"
#include "sound/sndhost.h"
#include "sound/sndplayback.h"
#include "sound/sndsettings.h"
#include "sound/sound.h"
#include "system/error.h"
#include "system/fsutil.h"
#include "system/timing.h"

namespace {

// Builds the sound index and manages the memory behind it. sndInit scans the folders into g_index,
// watches them for changes, tags files with their groups and starts the thread; sndFreeAll undoes
// the index and groups once the thread has stopped. File bytes are loaded on demand and trimmed by
// last use, and decoded PCM has a separate budget and LRU stamp. Changes on disk are only noted
// here, until a caller takes the request.
constexpr char kOggFolder[] = "sound/ogg";
constexpr char kLoopEnding[] = "_loop";
constexpr int64_t kMegabyte = 1048576;

// A position in files is the sound number used everywhere, and names maps a base name to it. The
// group pointers in files point into defs, and loaded lists the data records that sndLoadSoundData
// registered.
struct Index {
    std::vector<SoundFile> files;
    StashTable names = nullptr;
    std::vector<SoundData*> loaded;
    SoundDefs defs{};
    void (*freeDefs)(SoundDefs*) = nullptr;  // the reader's free for what defs holds
    int serial = 0;
    int lruCounter = 0;
    bool watching = false;
    bool defsChanged = false;
    bool filesChanged = false;
    std::vector<std::string> scriptReloads;
};
Index g_index;

// Case-insensitive search, with '\' read as '/'.
const char* findFolded(const char* text, const char* word) {
    const size_t n = std::strlen(word);
    for (const char* p = text; *p; ++p) {
        size_t i = 0;
        for (; i < n && p[i]; ++i) {
            char c = p[i] == '\\' ? '/' : p[i];
            if (std::tolower(static_cast<unsigned char>(c)) != std::tolower(static_cast<unsigned char>(word[i]))) break;
        }
        if (i == n) return p;
    }
    return nullptr;
}

bool endsWithFolded(const std::string& text, const char* ending) {
    const size_t n = std::strlen(ending);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, ending) == 0;
}

std::string slashed(const char* path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

// For folder "root/sound/ogg/music" and file "Theme_loop.ogg", the path becomes
// "sound/ogg/music/Theme_loop.ogg", the name "Theme_loop", both flags are set and nameOffset is
// 16. Files of another type or outside the ogg tree are skipped.
void indexFile(const char* folder, const char* fileName) {
    const std::string name = fileName;
    if (!endsWithFolded(name, ".ogg")) return;
    const char* from = findFolded(folder, kOggFolder);
    if (!from) return;
    const std::string folderPart = slashed(from);
    const std::string path = folderPart + "/" + name;
    // A longer path would be cut and then name another file: refused whole.
    if (path.size() >= kSndPathSize) {
        Errorf("sound path too long (over %d characters): %s\n", int(kSndPathSize - 1), path.c_str());
        return;
    }
    SoundFile file{};
    std::memcpy(file.path, path.c_str(), path.size() + 1);
    file.volume = 1.0f;
    if (findFolded(folderPart.c_str(), "music")) file.flags |= kSndFileMusic;
    std::string base = name.substr(0, name.rfind('.'));
    if (endsWithFolded(base, kLoopEnding)) file.flags |= kSndFileLoop;
    // Fits a byte because the path was held below kSndPathSize, 80, above.
    file.nameOffset = uint8_t(path.rfind('/') + 1);
    const int index = int(g_index.files.size());
    g_index.files.push_back(file);
    // The name keeps leading to the first file. The duplicate stays in files, so the numbers of
    // later files still match their positions.
    if (!stashAddInt(g_index.names, base.c_str(), index, false)) {
        int first = -1;
        stashFindInt(g_index.names, base.c_str(), &first);
        const char* firstPath = first >= 0 ? g_index.files[size_t(first)].path : "";
        Errorf("duplicate sound %s\n 1st %s\n 2nd %s\n", base.c_str(), firstPath, path.c_str());
        conPrintf("ERRORLOG FILEERROR: %s\n", firstPath);
        conPrintf("ERRORLOG FILEERROR: %s\n", path.c_str());
    }
}

int scanEntry(const char* folder, FileScanData* data) {
    if (data->attributes & kFileAttributeDirectory) return kFileScanDescend;
    indexFile(folder, data->name);
    return 0;
}

// The files let go of their groups before the records are freed, or they would point at freed
// memory. Clearing freeDefs makes a second call harmless.
void clearGroups() {
    for (SoundFile& f : g_index.files) f.group = nullptr;
    if (g_index.freeDefs) g_index.freeDefs(&g_index.defs);
    g_index.freeDefs = nullptr;
    g_index.defs = SoundDefs{};
}

int64_t loadedBytes() {
    int64_t sum = 0;
    for (const SoundFile& f : g_index.files)
        if (f.data) sum += f.data->size;
    return sum;
}

}  // namespace

// The order matters: the scan fills the name table, sndLoadDefs looks names up in it, and the
// thread starts last, when the index is complete. Files are appended to the index, so a rebuild
// has to call sndFreeAll first.
void sndInit() {
    SoundSettings& s = sndSettings();
    sndApplyRequestedMode();
    if (!g_index.names) g_index.names = stashTableCreateWithStringKeys(kSndNameTableSize, kStashCreateCopyKeys, __FILE__, __LINE__);
    fileScanAllDataDirs("sound", &scanEntry);
    // Registered once: sndFreeAll leaves watching set, so a reload does not add a second callback.
    if (!g_index.watching && FolderCacheGetMode() != kPigModeFileSystem) {
        FolderCacheSetCallback(kFolderCacheReasonUpdated | kFolderCacheReasonDeleted, "sound/*", &sndFileChanged);
        g_index.watching = true;
    }
    sndLoadDefs();
    if (!s.noaudio.load()) sndStartThread();
}

void sndFreeAll() {
    // The thread's last tick unloads every file; it must be gone before the index is freed.
    if (!sndStopThread()) return;
    for (SoundFile& f : g_index.files)
        if (f.data) sndFreeSoundData(f.data);
    // Walks a copy, because sndFreeSoundData erases the record from g_index.loaded.
    for (SoundData* d : std::vector<SoundData*>(g_index.loaded)) sndFreeSoundData(d);
    if (g_index.names) stashTableDestroy(g_index.names);
    g_index.names = nullptr;
    g_index.files.clear();
    g_index.files.shrink_to_fit();
    clearGroups();
}

void sndReloadAll() {
    sndFreeAll();
    sndInit();
}

// Clears both flags together, as one full reload covers changed groups and changed files alike.
bool sndTakeReloadRequest() {
    const bool asked = g_index.defsChanged || g_index.filesChanged;
    g_index.defsChanged = g_index.filesChanged = false;
    return asked;
}

int sndFindSound(const char* name) {
    if (sndSettings().noaudio.load() || !name || !g_index.names) return -1;
    int index = -1;
    return stashFindInt(g_index.names, name, &index) ? index : -1;
}

SoundFile* sndFindSoundFile(const char* name) { return sndFileAt(sndFindSound(name)); }

// The pointer holds only until the index grows or is freed. An index of -1 gives null, so the
// result of sndFindSound can be passed in directly.
SoundFile* sndFileAt(int index) {
    return index >= 0 && size_t(index) < g_index.files.size() ? &g_index.files[size_t(index)] : nullptr;
}

int sndFileCount() { return int(g_index.files.size()); }

bool sndIsLooping(const char* name) {
    const SoundFile* f = sndFindSoundFile(name);
    return f && (f->flags & kSndFileLoop);
}

// Returns a record in each case, so callers need no null check. If the read fails, it has no bytes
// and size 0 but is still listed in loaded; with no file or with noaudio set, it is empty and not
// listed.
SoundData* sndLoadSoundData(SoundFile* file) {
    auto* data = new SoundData;
    data->serial = ++g_index.serial;
    if (!file || sndSettings().noaudio.load()) return data;
    std::snprintf(data->name, sizeof data->name, "%s", file->path);
    int length = 0;
    data->bytes = static_cast<uint8_t*>(fileAlloc(file->path, &length));
    data->size = data->bytes ? length : 0;
    g_index.loaded.push_back(data);
    return data;
}

// Each round frees the file with the oldest lastUsed. With a limit of 10 MB and files of 4, 5 and
// 3 MB, freeing the oldest one of 4 leaves 8 and ends the loop. A limit of 0 is not reached by any
// total, so everything except keep is unloaded.
void sndTrimDataCache(int64_t limitBytes, const SoundFile* keep) {
    for (;;) {
        SoundFile* candidate = nullptr;
        for (SoundFile& f : g_index.files) {
            if (!f.data || &f == keep) continue;
            if (!candidate || f.lastUsed < candidate->lastUsed) candidate = &f;
        }
        if (loadedBytes() < limitBytes || !candidate) return;
        sndFreeSoundData(candidate->data);
        candidate->data = nullptr;
        // The voices were already stopped while the data was freed; this frees the channels, so
        // that their play counts and any duck are undone. The pointer difference is the file's
        // sound number.
        sndPlayback().releaseChannelsOf(int(candidate - g_index.files.data()));
    }
}

void sndFreeSoundData(SoundData* data) {
    if (!data) return;
    // Held until the record is gone. std::mutex is not recursive, so stopVoicesOf must not take
    // this lock again.
    std::lock_guard<std::mutex> lock(sndDeviceLock());
    // Voices have to let go of the data before its bytes and PCM are freed below.
    sndPlayback().stopVoicesOf(data);
    for (size_t i = 0; i < g_index.loaded.size(); ++i) {
        if (g_index.loaded[i] != data) continue;
        g_index.loaded.erase(g_index.loaded.begin() + std::ptrdiff_t(i));
        break;
    }
    for (SoundFile& f : g_index.files)
        if (f.data == data) f.data = nullptr;
    std::free(data->bytes);
    oggFree(data->pcm);
    delete data;
}

int32_t sndNextLruStamp() { return ++g_index.lruCounter; }

void sndOfferPcmCache(SoundData* data) {
    if (!data) return;
    std::lock_guard<std::mutex> lock(sndDeviceLock());
    if (data->pcm) return;
    const SoundSettings& s = sndSettings();
    // Each recent play raises the size limit by a fifth: with maxOggToPcm at 100000 and 10 plays,
    // files up to 300000 bytes qualify.
    const int64_t threshold = int64_t(s.maxOggToPcm) + int64_t(s.maxOggToPcm) * data->playsThisMinute / 5;
    if (data->size > threshold) return;
    const auto budget = int64_t(double(s.maxPcmCacheMB) * double(kMegabyte));
    if (!oggToPcm(data, budget)) return;
    // Stamped as the newest before the eviction loop, so that older decoded files are dropped
    // first.
    data->lruStamp = sndNextLruStamp();
    for (;;) {
        int64_t sum = 0;
        SoundData* oldest = nullptr;
        for (SoundData* d : g_index.loaded) {
            if (!d->pcm) continue;
            sum += d->pcmBytes;
            // Only PCM that no voice refers to may go, so the total can stay above the budget
            // while everything decoded is in use.
            if (d->refs == 0 && (!oldest || d->lruStamp < oldest->lruStamp)) oldest = d;
        }
        if (sum < budget || !oldest) return;
        oggFree(oldest->pcm);
        oldest->pcm = nullptr;
        oldest->pcmBytes = oldest->pcmRate = oldest->pcmChannels = 0;
    }
}

int sndLoadedCount() { return int(g_index.loaded.size()); }

SoundData* sndLoadedAt(int index) {
    return index >= 0 && size_t(index) < g_index.loaded.size() ? g_index.loaded[size_t(index)] : nullptr;
}

bool sndLoadDefs() {
    clearGroups();
    // The free is kept with the records: a host installed later must not free another's.
    const SoundHost& host = sndHost();
    const bool ok = host.loadGroupDefs(&g_index.defs);
    // Stored even when the load failed, so the next clearGroups hands whatever defs holds back to
    // the same reader.
    g_index.freeDefs = host.freeGroupDefs;
    if (!ok) {
        conPrintf("Failed to load sound/defs!\n");
        return false;
    }
    for (int g = 0; g < eaSize(&g_index.defs.groups); ++g) {
        SoundInstanceGroup* group = g_index.defs.groups[g];
        // A negative limit becomes 0, which makes sndPickChannel refuse all sounds of the group.
        if (group->maxInstances < 0) group->maxInstances = 0;
        if (group->maxInstances > kSndMaxGroupInstances) group->maxInstances = kSndMaxGroupInstances;
        group->count = 0;
        for (int i = 0; i < eaSize(&group->sounds); ++i) {
            const char* name = group->sounds[i];
            int index = -1;
            if (g_index.names && stashFindInt(g_index.names, name, &index)) {
                g_index.files[size_t(index)].group = group;
            } else if (sndSettings().soundInfo > 0 && !sndHost().stagedDataMissing()) {
                conPrintf("ERROR: Sound instance group \"%s\" references unknown sound name \"%s\".  Ignoring.\n",
                          group->name ? group->name : "", name);
            }
        }
    }
    return true;
}

int sndGroupCount() { return eaSize(&g_index.defs.groups); }

SoundInstanceGroup* sndGroupAt(int index) {
    return index >= 0 && index < sndGroupCount() ? g_index.defs.groups[index] : nullptr;
}

// Only notes the change; the reload is done by whoever takes the request. The script test comes
// first, so a ".def" file with "script" in its path counts as a script. Paths containing "/_" are
// ignored.
void sndFileChanged(const char* path, int) {
    if (!path || std::strstr(path, "/_")) return;
    fileWaitForExclusiveAccess(path);
    conPrintf("ERRORLOG FILERELOAD: %s\n", path);
    if (std::strstr(path, "script")) g_index.scriptReloads.emplace_back(path);
    else if (std::strstr(path, ".def")) g_index.defsChanged = true;
    else g_index.filesChanged = true;
}

std::vector<std::string> sndTakeScriptReloads() {
    std::vector<std::string> out;
    // The swap hands over the list and leaves an empty one, so each change is reported once.
    out.swap(g_index.scriptReloads);
    return out;
}

void sndFilesResetForTests() {
    // Lets the next sndInit register the folder callback again.
    g_index.watching = false;
    g_index.defsChanged = g_index.filesChanged = false;
    g_index.scriptReloads.clear();
}
