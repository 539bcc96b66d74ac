// The texture library: tables, header scan, load requests on the loader thread, take-over and
// upload, draw-time binds, pausing, freeing and unloading by budget, swaps, anisotropy.
#include "renderer/texlib.h"

#include "anim/geo.h"
#include "anim/geoloader.h"
#include "anim/trick.h"
#include "app/cmdgamevars.h"
#include "app/launcher.h"
#include "core/mempool.h"
#include "core/memmonitor.h"
#include "core/standin.h"
#include "core/stashtable.h"
#include "core/stringcache.h"
#include "core/tokenize.h"
#include "file/conprint.h"
#include "file/file.h"
#include "file/fileutil.h"
#include "file/memlog.h"
#include "renderer/rdrfeatures.h"
#include "renderer/texfile.h"
#include "renderer/texword.h"
#include "renderer/texwords.h"
#include "renderer/twcompose.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rttexture.h"
#include "system/error.h"
#include "file/foldercache.h"
#include "platform/fs.h"
#include "platform/thread.h"
#include "system/fsutil.h"
#include "system/loadprogress.h"
#include "system/sysinfo.h"
#include "system/thread.h"
#include "system/timing.h"
#include "textparser/tgawrite.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int64_t kMiB = 1024 * 1024;
constexpr uint32_t kTrickReloadMask = 0x8166C0;
constexpr int kFullPassSeconds = 15;

struct TexLoadRequest {
    BasicTexture* texture;
    TexData loaded;
    int thread;  // -1 queued for the loader thread, 0 loaded at once, 1 always deferred
    int raw;
    uint32_t use;  // the texture's use when asked: the loader thread reads no live record
};

// Face 0 of a cube map asked for off the main thread: the other faces are set up and asked for
// by the main thread, which alone writes their records.
struct CubeSetup {
    BasicTexture* face0;
    uint32_t use;
    int raw;
};

struct Library {
    MemoryPool* texturePool = nullptr;
    StashTable binds = nullptr;
    std::vector<BasicTexture*> textures;
    std::vector<TexBind*> bindList;
    std::atomic<int64_t> totals[2]{0, 0};
    std::mutex loadLock, fileLock, pauseLock;
    std::vector<TexLoadRequest*> finished, deferred;  // oldest first
    std::vector<CubeSetup> cubeSetups;
    std::atomic<int> queued{0};
    int pauseMain = 0;
    std::atomic<int> pauseLoader{0};
    std::atomic<bool> pauseAcknowledged{false};
    int foreground = 0;
    bool unloadEnabled = true;
    bool budgetComputed = false;
    int64_t budget = 128000000;
    int keepBaseSeconds = 60;
    uint32_t nextFullPass = 0;
    // Set by the frame, read by requests on the loader thread too.
    std::atomic<bool> stampSet{false};
    std::atomic<uint32_t> stamp{0};
    uint64_t physicalForTests = 0;
    std::thread::id mainThread;
    BasicTexture *white = nullptr, *grey = nullptr, *invisible = nullptr, *black = nullptr, *dummyBump = nullptr,
                 *dummyCube = nullptr, *buildingLight = nullptr;
    TexBind *whiteBind = nullptr, *greyBind = nullptr, *invisibleBind = nullptr, *blackBind = nullptr;
    std::vector<TexSwapEntry> texSwaps, materialSwaps;
    std::vector<std::string> localeSuffixes;
    int headersRead = 0;
    int filesSeen = 0;
    bool rescanning = false;
    bool watching = false;
};

Library& lib() {
    static Library* l = new Library;  // the loader thread may still use it while statics go
    return *l;
}

std::atomic_ref<int32_t> loadState(BasicTexture* t, int raw) { return std::atomic_ref<int32_t>(t->load_state[raw]); }
int32_t stateOf(BasicTexture* t, int raw) { return loadState(t, raw).load(std::memory_order_acquire); }
void setState(BasicTexture* t, int raw, int32_t state) { loadState(t, raw).store(state, std::memory_order_release); }

// A texture's use bits and last-use stamps are also written by requests made on the loader
// thread; every access goes through these. Relaxed: they order nothing else.
std::atomic_ref<uint32_t> useRef(const BasicTexture* t) {
    return std::atomic_ref<uint32_t>(const_cast<BasicTexture*>(t)->use);
}
uint32_t useOf(const BasicTexture* t) { return useRef(t).load(std::memory_order_relaxed); }
// Adds use bits; a texture nobody named a use for counts as default.
uint32_t addUse(BasicTexture* t, uint32_t use) {
    const uint32_t now = useRef(t).fetch_or(use, std::memory_order_relaxed) | use;
    if (now) return now;
    uint32_t none = 0;
    useRef(t).compare_exchange_strong(none, kTexUseDefault, std::memory_order_relaxed);
    return useOf(t);
}
std::atomic_ref<uint32_t> lastUsedRef(const BasicTexture* t, int raw) {
    return std::atomic_ref<uint32_t>(const_cast<BasicTexture*>(t)->last_used[raw]);
}
void touch(BasicTexture* t, int raw, uint32_t stamp) { lastUsedRef(t, raw).store(stamp, std::memory_order_relaxed); }

bool onMainThread() {
    Library& l = lib();
    if (l.mainThread == std::thread::id()) l.mainThread = std::this_thread::get_id();
    return l.mainThread == std::this_thread::get_id();
}

void loadUpdate(const char* step) {
    if (const GeoFrameHooks* hooks = geoFrameHooks(); hooks && VTR_HOOK_INSTALLED(*hooks, loadUpdate)) hooks->loadUpdate(step, 0);
}

const char* rawWord(int raw) { return raw ? "RAW " : " "; }

BasicTexture* newTexture() {
    Library& l = lib();
    if (!l.texturePool) {
        l.texturePool = createMemoryPool("BasicTexture", __FILE__, __LINE__);
        initMemoryPool(l.texturePool, sizeof(BasicTexture), 2048);
    }
    auto* t = static_cast<BasicTexture*>(mpAlloc(l.texturePool));
    std::memset(t, 0, sizeof *t);
    t->actual = t;
    t->load_state[0] = t->load_state[1] = kTexNotLoaded;
    t->target = kGlTexture2D;
    t->gloss = 1.0f;
    return t;
}

void freeTextureRecord(BasicTexture* t) {
    std::free(t->mip_cache);
    mpFree(lib().texturePool, t);
}

StashTable bindTable() {
    Library& l = lib();
    if (!l.binds) l.binds = stashTableCreateWithStringKeys(kTexTableSize, 0, __FILE__, __LINE__);
    return l.binds;
}

// ---- Cube maps

bool isCubeMap(const BasicTexture* t) { return (t->flags & kTexCubemapFlag) || (t->trick_flags & kTexCubemap); }
char lastChar(const BasicTexture* t) {
    const size_t n = t->name ? std::strlen(t->name) : 0;
    return n ? t->name[n - 1] : 0;
}
bool isCubeFace0(const BasicTexture* t) { return isCubeMap(t) && lastChar(t) == '0'; }
bool isCubeFaceAbove0(const BasicTexture* t) { return isCubeMap(t) && t->cube_face >= 1 && t->cube_face <= 5; }
BasicTexture* cubeFace(const BasicTexture* t, int face) {
    std::string name = t->name;
    name.back() = char('0' + face);
    return texNameTableFind(name.c_str());
}

void memCharge(const char* category, int64_t bytes, int op) {
    if (bytes) memMonitorTrackAndUpdate(true, category, op, bytes);
}

// ---- Loading

void texLoadData(TexLoadRequest* req) {
    BasicTexture* t = req->texture;
    if (g_gameVars.slowtexload > 0 && !(req->use & kTexUseEditor)) threadSleepMs(uint32_t(g_gameVars.slowtexload));
    if (t->texWordParams) return;
    Library& l = lib();
    memlogPrintf(nullptr, "%u: texLoadData %s%s", texFrameStamp(), rawWord(req->raw), t->name);
    std::lock_guard<std::mutex> guard(l.fileLock);
    const std::string dir = t->dirname && *t->dirname ? std::string(t->dirname) + "/" : std::string();
    const std::string path = std::string(kTexLibraryRoot) + "/" + dir + t->name + ".texture";
    FileWrapper* file = fileOpen(path.c_str(), "rb");
    if (!file) {
        conPrintf("Error!  File 'texture_library/%s/%s.texture' not found when loading texture '%s'!\n",
                      t->dirname ? t->dirname : "", t->name, t->name);
        return;
    }
    int payload = t->file_bytes;
    if (g_gameVars.quickloadtextures) {
        const int size = fileSize(path.c_str());
        if (size >= t->file_pos) payload = size - t->file_pos;
    }
    TexData& out = req->loaded;
    if (x_fseek(file, t->file_pos, SEEK_SET) == 0) {
        if (t->flags & kTexTga) {
            Errorf("Refusing to load TGA format texture file %s/%s!", t->dirname ? t->dirname : "", t->name);
        } else if (t->flags & kTexJpegFlag) {
            texReadJpegPayload(payload, file, &out, path.c_str());
        } else {
            texReadDdsPayload(payload, file, &out, req->raw != 0, (req->use & kTexUseCharacter) != 0, path.c_str());
        }
    }
    if (out.data) {
        t->memory[req->raw] = out.size;
        l.totals[req->raw] += out.size;
        if (!req->raw) memCharge("OpenGL Textures", out.size, kMemMonitorAlloc);
    } else {
        conPrintf("Warning: Error loading texture_library/%s/%s.texture\n", t->dirname ? t->dirname : "", t->name);
    }
    x_fclose(file);
    if (req->raw && out.data) {
        t->raw_info = new TexData(out);
        setState(t, 1, kTexLoaded);
    }
}

bool onMainThread();

// A composited texture's request goes back on the finished list first in line.
void finishComposed(void* arg) {
    auto* req = static_cast<TexLoadRequest*>(arg);
    std::lock_guard<std::mutex> guard(lib().loadLock);
    lib().finished.insert(lib().finished.begin(), req);
}

void loaderStep(TexLoadRequest* req) {
    Library& l = lib();
    if (req->thread == 1 || (req->thread == -1 && l.pauseLoader.load() > 0)) {
        std::lock_guard<std::mutex> guard(l.loadLock);
        l.deferred.push_back(req);
        return;
    }
    texLoadData(req);
    BasicTexture* t = req->texture;
    // The composition takes the request over and hands it back finished; its own image is
    // replaced by the composited one.
    if (!req->raw && t->texWord) {
        texDataFree(&req->loaded);
        const bool async = req->thread == -1 && !onMainThread();
        if (texWordsRequestComposition(req, t, async, &finishComposed)) {
            l.queued.fetch_sub(1);
            return;
        }
    }
    {
        std::lock_guard<std::mutex> guard(l.loadLock);
        l.finished.push_back(req);
    }
    l.queued.fetch_sub(1);
}

void loaderJob(void* arg) { loaderStep(static_cast<TexLoadRequest*>(arg)); }

void waitLoaded(BasicTexture* t, int raw) {
    Library& l = lib();
    while (stateOf(t, raw) != kTexLoaded && l.foreground <= 0) {
        threadSleepMs(1);
        texProcessFinishedLoads();
    }
}

uint32_t uploadFlags(uint32_t trickFlags, int mipCount, bool jpeg) {
    uint32_t flags = jpeg ? 0 : kTexUpChain;
    flags |= (trickFlags & kTexClampS) ? kTexUpClampS : (trickFlags & kTexMirrorS) ? kTexUpMirrorS : 0;
    flags |= (trickFlags & kTexClampT) ? kTexUpClampT : (trickFlags & kTexMirrorT) ? kTexUpMirrorT : 0;
    if (trickFlags & kTexBorder) flags |= kTexUpBorder;
    if (trickFlags & kTexPointSample) flags |= kTexUpPointSample;
    flags |= texUploadLevelFlags(std::max(mipCount, 1));
    if (mipCount && !(trickFlags & kTexNoMip)) flags |= kTexUpMipmap;
    return flags;
}

int uploadLoaded(BasicTexture* t, const TexData* data) {
    if (!onMainThread()) return -1;
    const bool jpeg = (t->trick_flags & kTexJpeg) != 0;
    RtTexImageParams p{};
    p.width = uint16_t(data->width);
    p.height = uint16_t(data->height);
    p.flags = uploadFlags(t->trick_flags, data->mip_count, jpeg);
    if (!isCubeFaceAbove0(t) && !t->id) t->id = int32_t(rdrAllocTexName());
    p.texture = uint32_t(t->id);
    p.target = t->target;
    p.format = jpeg ? kGlRgb : data->format;
    p.internalFormat = kGlRgba8;
    rdrQueueTexImage(p, data->data, size_t(std::max(0, data->size)));
    return t->id;
}

void uploadPreview(BasicTexture* t) {
    TexSmallImage small;
    if (!texSmallImageParse(t->mip_cache, t->mip_cache_size, &small)) return;
    int levels = 1;
    for (int side = std::max(small.width, small.height); side > 1; side /= 2) ++levels;
    RtTexImageParams p{};
    p.width = uint16_t(small.width);
    p.height = uint16_t(small.height);
    p.flags = uploadFlags(t->trick_flags, levels, false);
    t->preview_id = int32_t(rdrAllocTexName());
    p.texture = uint32_t(t->preview_id);
    p.target = t->target;
    p.format = small.format;
    p.internalFormat = kGlRgba8;
    rdrQueueTexImage(p, t->mip_cache + small.offset, size_t(t->mip_cache_size - small.offset));
}

// ---- Unloading

int64_t ticksPerSecond() { return std::max<int64_t>(1, timerCpuSpeed()); }

int64_t keepTicks(const BasicTexture* t, int raw) {
    const Library& l = lib();
    const int64_t base = ticksPerSecond() * (texWorldReductionLevel() > 0 ? 2 : 1) * l.keepBaseSeconds;
    if (raw) return t->raw_refs > 0 ? INT64_MAX : base / 4;
    const bool large = t->memory[0] >= kMiB;
    const uint32_t use = useOf(t);
    if (use & kTexUseEditor) return large ? base / 4 : base;
    if (large) return base / 2;
    if (use & kTexUseUi) return base * 10;
    if (use & kTexUseParticles) return base * 5;
    if (use & (kTexUseDefault | kTexUseCharacter)) return base * 2;
    return base;
}

uint32_t lastUsed(const BasicTexture* t, int raw) {
    if (!raw && isCubeFaceAbove0(t)) {
        if (const BasicTexture* face0 = cubeFace(t, 0)) return lastUsedRef(face0, 0).load(std::memory_order_relaxed);
    }
    return lastUsedRef(t, raw).load(std::memory_order_relaxed);
}

// Ticks since the copy was used; a stamp from before a wrap of the counter counts as older.
uint32_t ageTicks(const BasicTexture* t, int raw) { return texFrameStamp() - lastUsed(t, raw); }
bool expired(const BasicTexture* t, int raw) { return int64_t(ageTicks(t, raw)) > keepTicks(t, raw); }

void computeBudget() {
    Library& l = lib();
    uint64_t total = l.physicalForTests;
    if (!total) getPhysicalMemory(&total, nullptr);
    const int64_t kb = int64_t(total / 1024);
    int64_t budgetKb = kb / 8;
    const int64_t minKb = (texWorldReductionLevel() > 0 ? 16 : 32) * 1024;
    budgetKb = std::clamp<int64_t>(budgetKb, minKb, 256 * 1024);
    l.budget = budgetKb * 1024;
    l.keepBaseSeconds = 5;
    l.budgetComputed = true;
    if (l.budget < 128 * kMiB) conPrintf("Limiting texture usage to %1.1fMB\n", double(l.budget) / double(kMiB));
}

// ---- Swaps

std::string normalized(const char* name) {
    char out[kTexNameMax];
    texNormalizeName(name, out);
    return out;
}

}  // namespace

// ---- Names and lookups

uint32_t texNormalizeName(const char* name, char out[kTexNameMax]) {
    if (!name) name = "";
    if (*name == '!') ++name;
    std::strncpy(out, name, kTexNameMax - 1);
    out[kTexNameMax - 1] = '\0';
    return texNameNormalize(out);
}

BasicTexture* texFind(const char* name) {
    if (!name) return nullptr;
    char key[kTexNameMax];
    texNormalizeName(name, key);
    // Names are the file's base name; a folder in front is not part of the key.
    const char* slash = std::strrchr(key, '/');
    return texNameTableFind(slash ? slash + 1 : key);
}

TexBind* texFindComposite(const char* name) {
    if (!name) return nullptr;
    char key[kTexNameMax];
    texNormalizeName(name, key);
    const char* slash = std::strrchr(key, '/');
    const char* base = slash ? slash + 1 : key;
    for (const TexSwapEntry& swap : lib().materialSwaps) {
        if (!strcasecmp(swap.source, base)) {
            base = swap.dest;
            break;
        }
    }
    TexBind* bind = nullptr;
    if (lib().binds) stashFindPointer(lib().binds, base, reinterpret_cast<void**>(&bind));
    return bind;
}

// ---- Requests

namespace {

// Main thread: the faces above 0 share face 0's GL name and are uploaded to their own targets.
void loadCubeFaces(BasicTexture* face0, int mode, uint32_t use, int raw) {
    face0->cube_face = 0;
    for (int face = 1; face <= 5; ++face) {
        BasicTexture* other = cubeFace(face0, face);
        if (!other || other == face0) continue;
        other->trick_flags |= kTexClampS | kTexClampT;
        other->cube_face = uint8_t(face);
        other->target = kGlCubeFacePosX + uint32_t(face);
        other->id = face0->id;
        texLoad(other, mode, use, raw);
    }
}

}  // namespace

TexLoadStats& texLoadStats() {
    static TexLoadStats stats;
    return stats;
}

int texLoad(BasicTexture* texture, int mode, uint32_t use, int raw) {
    if (!texture) return 0;
    texLoadStats().loadCalls.fetch_add(1, std::memory_order_relaxed);
    Library& l = lib();
    const int callerMode = mode;
    const bool face0 = isCubeFace0(texture);
    if (mode == kTexLoadInBackground && (l.foreground > 0 || face0)) mode = kTexLoadNowFromMain;
    const uint32_t useNow = addUse(texture, use);
    if (mode == kTexLoadUseOnly) return 1;

    bool mine = false;
    {
        std::lock_guard<std::mutex> guard(l.loadLock);
        if (stateOf(texture, raw) == kTexNotLoaded) {
            setState(texture, raw, kTexLoading);
            mine = true;
        }
    }
    if (mine) {
        auto* req = new TexLoadRequest{};
        req->texture = texture;
        req->raw = raw;
        req->use = useNow;
        const char* modeName = mode == kTexLoadNowFromMain   ? "TEX_LOAD_NOW_CALLED_FROM_MAIN_THREAD"
                               : mode == kTexLoadNowFromLoader ? "TEX_LOAD_NOW_CALLED_FROM_LOAD_THREAD"
                                                               : "TEX_LOAD_IN_BACKGROUND";
        memlogPrintf(nullptr, "%u: texLoad %s%s %s", texFrameStamp(), raw ? "RAW " : " ", modeName, texture->name);
        // The layout's fonts and images are asked for first, so that a background load finds
        // them done when its own image is.
        if (!raw && texture->texWord) texWordLoadDeps(texture->texWord, mode, useNow, texture);
        l.queued.fetch_add(1);
        if (mode == kTexLoadInBackground || mode == kTexLoadInBackgroundAlways) {
            req->thread = -1;
            if (!geoLoaderPost(loaderJob, req)) loaderStep(req);
        } else {
            req->thread = 0;
            loaderStep(req);
            if (mode == kTexLoadNowFromMain) {
                texProcessFinishedLoads();
                waitLoaded(texture, raw);
            }
        }
    } else if (mode == kTexLoadNowFromMain && l.pauseMain <= 0 && stateOf(texture, raw) == kTexLoading) {
        waitLoaded(texture, raw);
    }
    touch(texture, raw, texFrameStamp());
    if (face0) {
        if (onMainThread()) {
            loadCubeFaces(texture, callerMode, use, raw);
        } else {
            l.queued.fetch_add(1);
            std::lock_guard<std::mutex> guard(l.loadLock);
            l.cubeSetups.push_back({texture, use, raw});
        }
    }
    return 1;
}

BasicTexture* texLoadByName(const char* name, int mode, uint32_t use) {
    texLoadStats().loadByNameCalls.fetch_add(1, std::memory_order_relaxed);
    BasicTexture* t = texFind(name);
    if (!t) return lib().white;
    texLoad(t->actual, mode, use, 0);
    return t;
}

void texBindLoadLayers(TexBind* bind, int mode, uint32_t use) {
    if (!bind) return;
    if (mode == kTexLoadInBackground && lib().foreground > 0) mode = kTexLoadNowFromMain;
    bind->use |= use;
    if (!bind->use) bind->use = kTexUseDefault;
    for (int i = kTexLayerCount - 1; i >= 0; --i) {
        BasicTexture* layer = bind->layers[i];
        if (!layer) continue;
        addUse(layer->actual, bind->use);
        if (mode != kTexLoadUseOnly) texLoad(layer->actual, mode, bind->use, 0);
    }
}

TexBind* texBindLoadByName(const char* name, int mode, uint32_t use) {
    TexBind* bind = texFindComposite(name);
    if (!bind) return lib().whiteBind;
    texBindLoadLayers(bind, mode, use);
    return bind;
}

int texDemandLoad(BasicTexture* texture) {
    if (!texture) return 0;
    Library& l = lib();
    BasicTexture* a = texture->actual ? texture->actual : texture;
    touch(a, 0, texFrameStamp());
    const int32_t state = stateOf(a, 0);
    if (state == kTexLoaded && a->id) return a->id;
    if (state == kTexNotLoaded) {
        const uint32_t use = addUse(a, useOf(texture));
        texLoad(a, (use & (kTexUseEditor | kTexUseUi)) ? kTexLoadNowFromMain : kTexLoadInBackground, 0, 0);
    }
    if (a->mip_cache && !a->preview_id && stateOf(a, 0) == kTexLoading) uploadPreview(a);
    if (stateOf(a, 0) != kTexLoaded && a->preview_id) return a->preview_id;
    if (a->id) return a->id;
    return l.white && l.white != a ? l.white->id : 0;
}

BasicTexture* texLoadRaw(const char* name, int mode, uint32_t use) {
    BasicTexture* t = texFind(name);
    if (!t) t = lib().white;
    if (!t) return nullptr;
    BasicTexture* a = t->actual;
    if (mode == kTexLoadNowFromMain) {
        // Read afresh: a copy still held elsewhere stays theirs until they let it go.
        if (a->raw_refs <= 0) texFree(a, 1);
    }
    ++a->raw_refs;
    texLoad(a, mode, use, 1);
    return a;
}

void texUnlockRaw(BasicTexture* texture) {
    if (texture && texture->actual && texture->actual->raw_refs > 0) --texture->actual->raw_refs;
}

void texFree(BasicTexture* texture, int raw) {
    if (!texture || stateOf(texture, raw) != kTexLoaded) return;
    Library& l = lib();
    if (raw) {
        if (texture == l.white || texture->raw_refs > 0) return;
        memlogPrintf(nullptr, "%u: texFree RAW %s", texFrameStamp(), texture->name);
        if (texture->raw_info) {
            texDataFree(texture->raw_info);
            delete texture->raw_info;
            texture->raw_info = nullptr;
        }
    } else if (texture->id > 0) {
        memlogPrintf(nullptr, "%u: texFree %s", texFrameStamp(), texture->name);
        memCharge("OpenGL Textures", texture->memory[0], kMemMonitorFree);
        // Cube faces 1 to 5 share face 0's GL name: only face 0 deletes it.
        if (!isCubeFaceAbove0(texture)) rdrQueue4(RDRCMD_TEX_DELETE, uint32_t(texture->id));
        texture->gl_flags &= ~1u;
        texture->id = 0;
        if (texture->orig_width) {
            texture->width = texture->orig_width;
            texture->height = texture->orig_height;
        }
    }
    setState(texture, raw, kTexNotLoaded);
    l.totals[raw] -= texture->memory[raw];
    texture->memory[raw] = 0;
}

void texFreeAll() {
    for (BasicTexture* t : lib().textures) {
        texFree(t, 0);
        texFree(t, 1);
    }
}

void texProcessFinishedLoads() {
    Library& l = lib();
    std::vector<TexLoadRequest*> list;
    std::vector<CubeSetup> cubes;
    {
        std::lock_guard<std::mutex> guard(l.loadLock);
        list.swap(l.finished);
        cubes.swap(l.cubeSetups);
    }
    int64_t progress = 0;
    for (TexLoadRequest* req : list) {
        BasicTexture* t = req->texture;
        if (!req->raw && t->texWord) {
            twDoFinalComposition(t->texWord, t);
            t->gl_flags |= 1u;
            l.totals[0] -= t->memory[0];
            t->memory[0] = t->width * t->height * 4;
            l.totals[0] += t->memory[0];
            memCharge("OpenGL Textures", t->memory[0], kMemMonitorAlloc);
        } else if (req->loaded.data) {
            if (req->raw) {
                progress += req->loaded.size;
            } else {
                uploadLoaded(t, &req->loaded);
                progress += t->file_bytes;
            }
        } else if (!t->texWordParams && !(t->texWord && !req->raw)) {
            // The record keeps its name, table key and GL name; only what is drawn changes.
            memlogPrintf(nullptr, "%u: BAD TEXTURE %s", texFrameStamp(), t->name);
            conPrintf("Missing/bad texture %s \n  (were files deleted while you were running?)\n", t->name);
            if (l.white && t != l.white) t->actual = l.white;
        }
        touch(t, req->raw, texFrameStamp());
        setState(t, req->raw, kTexLoaded);
        if (!req->raw) texDataFree(&req->loaded);
        delete req;
    }
    // Face 0 was finished before its set-up was queued unless another request still loads it;
    // the faces then wait for its GL name.
    for (const CubeSetup& c : cubes) {
        if (stateOf(c.face0, c.raw) == kTexLoading) {
            std::lock_guard<std::mutex> guard(l.loadLock);
            l.cubeSetups.push_back(c);
            continue;
        }
        loadCubeFaces(c.face0, kTexLoadInBackground, c.use, c.raw);
        l.queued.fetch_sub(1);
    }
    if (progress) {
        if (const GeoFrameHooks* hooks = geoFrameHooks(); hooks && VTR_HOOK_INSTALLED(*hooks, loadUpdate)) hooks->loadUpdate("bg_textures", progress);
    }
    if (!list.empty()) texUnloadByBudget();
}

// ---- Pausing

void texPauseBackgroundLoads() {
    Library& l = lib();
    if (l.pauseMain++ == 0) l.pauseAcknowledged = false;
    auto pause = [](void*) {
        Library& lb = lib();
        if (lb.pauseLoader.fetch_add(1) == 0) {
            lb.pauseLock.lock();
            lb.pauseAcknowledged = true;
        }
    };
    if (!geoLoaderPost(pause, nullptr)) {
        // Without a loader thread nothing runs behind the main thread: only the count matters.
        if (l.pauseLoader.fetch_add(1) == 0) l.pauseAcknowledged = true;
    }
}

void texFlushBackgroundLoads() {
    Library& l = lib();
    const bool wasPaused = l.pauseMain > 0;
    if (wasPaused) {
        auto resume = [](void*) {
            Library& lb = lib();
            if (lb.pauseLoader.fetch_sub(1) == 1) lb.pauseLock.unlock();
        };
        if (!geoLoaderPost(resume, nullptr)) l.pauseLoader.fetch_sub(1);
    }
    texProcessFinishedLoads();
    if (wasPaused) --l.pauseMain;
    if (l.pauseMain == 0) {
        if (wasPaused) {
            while (!l.pauseAcknowledged.load()) threadSleepMs(1);
            // Once the loader has left the pause lock it has resumed.
            if (geoLoaderRunning()) {
                while (l.pauseLoader.load() > 0) threadSleepMs(1);
                std::lock_guard<std::mutex> guard(l.pauseLock);
            }
        }
        std::vector<TexLoadRequest*> list;
        {
            std::lock_guard<std::mutex> guard(l.loadLock);
            list.swap(l.deferred);
        }
        if (!list.empty()) {
            loadUpdate("loading textures..");
            conPrintf("loading %d textures\n", int(list.size()));
            int64_t bytes = 0;
            for (TexLoadRequest* req : list) {
                req->thread = 0;
                loaderStep(req);
                bytes += req->texture->file_bytes;
                texProcessFinishedLoads();
            }
            conPrintf(" (%.3f Mbytes %.3f TexWord MPixels)", double(bytes) / double(kMiB), 0.0);
        }
        texApplySwaps();
    }
    l.unloadEnabled = true;
}

// ---- Budget

void texUnloadByBudget() {
    Library& l = lib();
    if (!l.unloadEnabled) return;
    if (!l.budgetComputed) computeBudget();
    const uint32_t now = timerCpuSeconds();
    const int64_t whiteRaw = l.white ? l.white->memory[1] : 0;
    bool full = false, rawOnly = false;
    if (int32_t(now - l.nextFullPass) >= 0) {
        l.nextFullPass = now + kFullPassSeconds;
        full = true;
    } else if (l.totals[0] > l.budget) {
    } else if (l.totals[1] > whiteRaw) {
        rawOnly = true;
    } else {
        return;
    }
    std::vector<BasicTexture*> order = l.textures;
    if (!rawOnly) {
        // The keys are taken once: load states and use stamps change on other threads (and the
        // clock runs) while the sort compares, and a comparison that changes its mind is no order.
        struct Key {
            BasicTexture* texture;
            int group;
            int64_t age;
        };
        std::vector<Key> keys;
        keys.reserve(order.size());
        for (BasicTexture* t : order) {
            const int group = stateOf(t, 1) == kTexLoaded ? 0 : stateOf(t, 0) == kTexLoaded ? 1 : 2;
            const int64_t age = group == 0   ? int64_t(ageTicks(t, 1))
                                : group == 1 ? int64_t(ageTicks(t, 0)) - keepTicks(t, 0)
                                             : 0;
            keys.push_back({t, group, age});
        }
        std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
            if (a.group != b.group) return a.group < b.group;
            return a.age > b.age;
        });
        for (size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].texture;
    }
    int freed = 0, rawFreed = 0;
    const double tps = double(ticksPerSecond());
    for (BasicTexture* t : order) {
        if (t == l.white) continue;
        if (!full && !rawOnly && l.totals[0] <= l.budget) break;
        if (stateOf(t, 1) == kTexLoaded) {
            if (expired(t, 1)) {
                memlogPrintf(nullptr, "%u: Unloading RAW texture %45s, age of %5.2f, cat %d", texFrameStamp(), t->name,
                             double(ageTicks(t, 1)) / tps, int(useOf(t)));
                texFree(t, 1);
                ++rawFreed;
            }
            if (rawOnly) {
                if (l.totals[1] <= whiteRaw) break;
                continue;
            }
        } else if (rawOnly) {
            continue;
        } else if (stateOf(t, 0) != kTexLoaded) {
            break;
        }
        if (stateOf(t, 0) == kTexLoaded && expired(t, 0)) {
            memlogPrintf(nullptr, "%u: Unloading texture %45s, age of %5.2f, cat %d", texFrameStamp(), t->name,
                         double(ageTicks(t, 0)) / tps, int(useOf(t)));
            texFree(t, 0);
            ++freed;
        }
    }
    if (freed) memlogPrintf(nullptr, "Dynamically freed %d textures, %d RAW textures\n", freed, rawFreed);
}

void texSetUnloadEnabled(bool on) { lib().unloadEnabled = on; }
bool texGetUnloadEnabled() { return lib().unloadEnabled; }
int texPendingLoads() { return lib().queued.load() + texWordsPendingCount(); }
int64_t texBudgetBytes() { return lib().budget; }
int64_t texGlTotalBytes() { return lib().totals[0]; }
int64_t texRawTotalBytes() { return lib().totals[1]; }
void texSetPhysicalMemoryForTests(uint64_t bytes) {
    lib().physicalForTests = bytes;
    lib().budgetComputed = false;
}

void texSetBudgetForTests(int64_t bytes) {
    if (!lib().budgetComputed) computeBudget();
    lib().budget = bytes;
}

void texForegroundBegin() { ++lib().foreground; }
int texForegroundCount() { return lib().foreground; }
void texForegroundEnd() {
    if (lib().foreground > 0) --lib().foreground;
}

void texSetFrameStamp(uint32_t stamp) {
    lib().stamp.store(stamp, std::memory_order_relaxed);
    lib().stampSet.store(true, std::memory_order_release);
}
uint32_t texFrameStamp() {
    const Library& l = lib();
    return l.stampSet.load(std::memory_order_acquire) ? l.stamp.load(std::memory_order_relaxed)
                                                      : uint32_t(timerCpuTicksScaled64());
}

// ---- Anisotropy

void texSetAnisotropy() {
    int level = std::min(g_gameVars.texAniso, rdr_caps.maxAnisotropy);
    if (level < 2) level = 1;
    if (!(rdr_caps.rdrCapsFlags & kRdrCapsAnisotropy)) return;
    rdrQueue4(RDRCMD_SET_MAX_ANISOTROPY, uint32_t(level));
    const auto& list = lib().textures;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        BasicTexture* t = *it;
        if (!t->id || isCubeFaceAbove0(t)) continue;
        rdrQueue4((t->trick_flags & kTexCubemap) ? RDRCMD_TEX_SET_ANISOTROPY_CUBE : RDRCMD_TEX_SET_ANISOTROPY,
                  uint32_t(t->id));
    }
}

// ---- Swaps

void texSetSceneSwaps(const TexSwapEntry* texSwaps, int texCount, const TexSwapEntry* materialSwaps,
                      int materialCount) {
    Library& l = lib();
    l.texSwaps.assign(texSwaps, texSwaps + std::max(0, texCount));
    l.materialSwaps.assign(materialSwaps, materialSwaps + std::max(0, materialCount));
    for (TexSwapEntry& e : l.materialSwaps) {
        std::strcpy(e.source, normalized(e.source).c_str());
        std::strcpy(e.dest, normalized(e.dest).c_str());
    }
}

void texSetLocaleSuffixes(const char* list) {
    Library& l = lib();
    l.localeSuffixes.clear();
    std::string word;
    for (const char* p = list ? list : "";; ++p) {
        if (!*p || std::strchr(";, \t", *p)) {
            size_t start = word.find_first_not_of('#');
            if (start != std::string::npos) l.localeSuffixes.push_back(word.substr(start));
            word.clear();
            if (!*p) break;
        } else {
            word += *p;
        }
    }
}

void texApplySwaps() {
    Library& l = lib();
    for (TexSwapEntry& e : l.texSwaps) {
        std::strcpy(e.source, normalized(e.source).c_str());
        std::strcpy(e.dest, normalized(e.dest).c_str());
    }
    std::vector<bool> matched(l.texSwaps.size(), false);
    for (auto it = l.textures.rbegin(); it != l.textures.rend(); ++it) {
        BasicTexture* t = *it;
        t->actual = t;
        int found = -1;
        for (size_t i = 0; i < l.texSwaps.size(); ++i) {
            if (!strcasecmp(l.texSwaps[i].source, t->name)) found = int(i);
        }
        if (found >= 0) {
            matched[size_t(found)] = true;
            const TexSwapEntry& e = l.texSwaps[size_t(found)];
            BasicTexture* dest = texFind(e.dest);
            if (!dest) {
                if (!g_gameVars.quickloadtextures)
                    conPrintf("*** TexSwap Warning: error finding texture '%s' to swap with '%s'\n", e.dest, e.source);
                t->actual = l.white ? l.white : t;
            } else {
                t->actual = stateOf(t, 0) == kTexNotLoaded ? dest : texLoadByName(e.dest, kTexLoadInBackground, useOf(t));
                if (verboseGetLevel() > 0) conPrintf("Swapping texture '%s' for '%s'\n", e.source, e.dest);
            }
        }
        for (const std::string& suffix : l.localeSuffixes) {
            const std::string name = std::string(t->actual->name) + "#" + suffix;
            BasicTexture* variant = texNameTableFind(name.c_str());
            if (variant && variant != l.white) {
                t->actual = variant;
                break;
            }
        }
    }
    for (size_t i = 0; i < l.texSwaps.size(); ++i) {
        if (matched[i] || g_gameVars.quickloadtextures) continue;
        int occurrences = 0;
        for (const TexSwapEntry& e : l.texSwaps) occurrences += !strcasecmp(e.source, l.texSwaps[i].source);
        if (occurrences == 1)
            conPrintf("*** TexSwap Warning:  was unable to find source texture '%s' to swap (does not exist in "
                          "texture_library/).\n",
                          l.texSwaps[i].source);
    }
    geoRefreshTexBinds();
}

// ---- Tricks

bool texTrickUpdate(BasicTexture* t) {
    t->flags &= ~kTexReplaceableFlag;
    const std::string name = t->dirname && *t->dirname ? std::string(t->dirname) + "/" + t->name : std::string(t->name);
    uint32_t bits = 0;
    const TextureTrick* trick = trickFromTextureName(name.c_str(), &bits);
    const uint32_t before = t->trick_flags;
    t->gloss = trick ? trick->gloss : 1.0f;
    t->trick_flags = bits;
    t->surface = trick && trick->surfaceBit > 0 ? trick->surfaceBit : 0;
    if (bits & kTexReplaceable) t->flags |= kTexReplaceableFlag;
    return !strstri(t->name, "cubemap") && ((before ^ bits) & kTrickReloadMask);
}

namespace {

void fullReset(BasicTexture* t) {
    // A copy already made is freed, not forgotten: its GL name and counted bytes go with it. A
    // request in flight keeps its state, so it is neither lost nor asked twice.
    texFree(t, 0);
    texFree(t, 1);
    texTrickUpdate(t);
    if ((t->flags & kTexCubemapFlag) || (t->trick_flags & kTexCubemap)) {
        t->target = kGlTextureCubeMap;
        t->trick_flags |= kTexClampS | kTexClampT;
    } else {
        t->target = kGlTexture2D;
    }
    t->gl_flags &= ~1u;
    for (int raw = 0; raw < 2; ++raw) {
        if (stateOf(t, raw) != kTexLoading) setState(t, raw, kTexNotLoaded);
    }
    t->texWord = t->texWordParams ? texWordFind(t->texWordParams->layoutName, true) : texWordFind(t->name, false);
}

}  // namespace

void texApplyTricksAll() {
    for (BasicTexture* t : lib().textures) fullReset(t);
    for (TexBind* b : lib().bindList) texBindApplyTrick(b, false);
}

void texApplyTricksReload() {
    for (BasicTexture* t : lib().textures) {
        if (texTrickUpdate(t)) {
            conPrintf("reload: texture %s needs to be reloaded from disk because of trick changes\n", t->name);
            texFree(t, 0);
        }
    }
    for (TexBind* b : lib().bindList) texBindApplyTrick(b, false);
}

// ---- Headers

namespace {

bool registerBind(BasicTexture* t) {
    Library& l = lib();
    if (TexBind* existing = nullptr; stashFindPointer(bindTable(), t->name, reinterpret_cast<void**>(&existing)))
        return false;
    TexBind* bind = texBindCreate(t->name, t->dirname);
    bind->width = t->width;
    bind->height = t->height;
    bind->layers[0] = t;
    stashAddPointer(bindTable(), bind->name, bind, false);
    l.bindList.push_back(bind);
    return true;
}

// From the second stage of a staged download on, the archives that arrive repeat names the
// library already holds; those keep the record first read. A rescan never reads a name twice.
bool skipKnownName(const char* base) {
    const bool staged = lwcIsStagedDataMissing() && lwcState()->stage >= 2;
    return (lib().rescanning || staged) && texNameTableFind(base);
}

int scanEntry(const char* folder, FileScanData* data) {
    Library& l = lib();
    if (data->name[0] == '_') return 0;
    if (data->attributes & kFileAttributeDirectory) return kFileScanDescend;
    const size_t n = std::strlen(data->name);
    if (n < 8 || strcasecmp(data->name + n - 8, ".texture")) return 0;
    std::string base(data->name, n - 8);
    ++l.filesSeen;
    if (skipKnownName(base.c_str())) return 0;
    const std::string path = std::string(folder) + "/" + data->name;
    BasicTexture* t = newTexture();
    if (texReadHeader(path.c_str(), t)) {
        freeTextureRecord(t);
        return 0;
    }
    if (t->name && *t->name && strcasecmp(t->name, base.c_str())) {
        FatalErrorf("File \"%s\" is misnamed, containing texture named \"%s\"!", path.c_str(), t->name);
        freeTextureRecord(t);
        return 0;
    }
    l.textures.push_back(t);
    ++l.headersRead;
    return 0;
}

void findBuiltins() {
    Library& l = lib();
    l.white = texNameTableFind("white");
    l.grey = texNameTableFind("grey");
    l.invisible = texNameTableFind("invisible");
    if (l.invisible) l.invisible->flags &= ~kTexAlpha;
    l.black = texNameTableFind("black");
    l.dummyBump = texNameTableFind("dummy_bump");
    l.dummyCube = texNameTableFind("dummy_dynamic_cubemap_face0");
    l.buildingLight = texNameTableFind("buildingLightPattern");
}

void findBuiltinBinds() {
    Library& l = lib();
    l.whiteBind = texFindComposite("white.tga");
    l.greyBind = texFindComposite("grey.tga");
    l.invisibleBind = texFindComposite("invisible.tga");
    l.blackBind = texFindComposite("black.tga");
    if (!l.greyBind) l.greyBind = l.whiteBind;
    if (!l.invisibleBind) l.invisibleBind = l.whiteBind;
    if (!l.blackBind) l.blackBind = l.whiteBind;
}

void scanSteps() {
    Library& l = lib();
    const size_t first = l.textures.size();
    fileScanAllDataDirs(kTexLibraryRoot, scanEntry);
    findBuiltins();
    for (size_t i = first; i < l.textures.size(); ++i) registerBind(l.textures[i]);
    findBuiltinBinds();
    trickCreateTextures();
    texApplySwaps();
    texApplyTricksAll();
}

void onTextureFileChanged(const char* path, int) {
    if (!path || std::strstr(path, "/_")) return;
    const char* slash = std::strrchr(path, '/');
    std::string base = slash ? slash + 1 : path;
    if (base.size() < 8 || strcasecmp(base.c_str() + base.size() - 8, ".texture")) return;
    base.resize(base.size() - 8);
    fileWaitForExclusiveAccess(path);
    conPrintf("ERRORLOG FILERELOAD: %s\n", path);
    Library& l = lib();
    BasicTexture* t = texNameTableFind(base.c_str());
    if (!t) {
        BasicTexture* fresh = newTexture();
        if (texReadHeader(path, fresh)) {
            freeTextureRecord(fresh);
            return;
        }
        if (fresh->name && strcasecmp(fresh->name, base.c_str())) {
            conPrintf("File \"%s\" is misnamed, containing texture named \"%s\" - not reloading!\n", path, fresh->name);
            freeTextureRecord(fresh);
            return;
        }
        texTrickUpdate(fresh);
        l.textures.push_back(fresh);
        if (registerBind(fresh)) texBindApplyTrick(texFindComposite(fresh->name), false);
        texApplySwaps();
        return;
    }
    if (stateOf(t, 0) == kTexLoading || stateOf(t, 1) == kTexLoading) return;
    const bool builtin = t == l.white || t == l.grey || t == l.black || t == l.invisible;
    if (builtin) {
        t->id = 0;
    } else {
        texFree(t, 0);
        t->raw_refs = 0;
        texFree(t, 1);
    }
    // A header that no longer reads keeps the record as it was.
    BasicTexture copy = *t;
    copy.mip_cache = nullptr;
    if (texReadHeader(path, &copy) == 0) {
        std::free(t->mip_cache);
        *t = copy;
        texTrickUpdate(t);
    }
    if (TexBind* bind = texFindComposite(t->name)) {
        bind->width = t->width;
        bind->height = t->height;
    }
    texApplySwaps();
}

}  // namespace

int texLoadHeaders() {
    Library& l = lib();
    onMainThread();
    l.textures.reserve(kTexTableSize);
    l.bindList.reserve(kTexTableSize);
    l.headersRead = 0;
    l.filesSeen = 0;
    l.rescanning = false;
    loadUpdate("Loading texture headers..");
    bindTable();
    scanSteps();
    if (!l.watching && FolderCacheGetMode() != kPigModeFileSystem) {
        FolderCacheSetCallback(kFolderCacheReasonUpdated, "texture_library/*.texture", onTextureFileChanged);
        l.watching = true;
    }
    return l.headersRead;
}

int texFilesSeen() { return lib().filesSeen; }

int texRescanHeaders() {
    Library& l = lib();
    const int before = l.headersRead;
    l.rescanning = true;
    scanSteps();
    l.rescanning = false;
    return l.headersRead - before;
}

// ---- Bindings made by others

TexBind* texBindAddNamed(const char* dirname, const char* name, const char* textureName) {
    BasicTexture* t = texFind(textureName);
    if (!name || !t) return nullptr;
    if (TexBind* existing = texFindComposite(name)) return existing;
    char key[kTexNameMax];
    texNormalizeName(name, key);
    TexBind* bind = texBindCreate(stringCacheAdd(key), stringCacheAdd(dirname ? dirname : ""));
    bind->width = t->width;
    bind->height = t->height;
    bind->layers[0] = t;
    stashAddPointer(bindTable(), bind->name, bind, false);
    lib().bindList.push_back(bind);
    texBindApplyTrick(bind, false);
    return bind;
}

TexBind* texWordsGetTexture(TexWordParams* params, int mode, uint32_t use) {
    Library& l = lib();
    TexWord* layout = params ? texWordFind(params->layoutName, true) : nullptr;
    if (!layout) {
        texWordParamsFree(params);
        return l.whiteBind;
    }
    BasicTexture* t = newTexture();
    t->dirname = stringCacheAdd("dynamicTexture");
    t->name = stringCacheAdd(params->layoutName);
    texTrickUpdate(t);
    t->texWord = layout;
    t->texWordParams = params;
    t->target = kGlTexture2D;
    if (const BasicTexture* base = texWordGetBaseTexture(layout)) {
        if (base->mip_cache && base->mip_cache_size > 0) {
            t->mip_cache = static_cast<uint8_t*>(std::malloc(size_t(base->mip_cache_size)));
            if (t->mip_cache) {
                std::memcpy(t->mip_cache, base->mip_cache, size_t(base->mip_cache_size));
                t->mip_cache_size = base->mip_cache_size;
            }
        }
        t->width = base->width;
        t->height = base->height;
        t->real_width = base->real_width;
        t->real_height = base->real_height;
        t->flags = base->flags;
    }
    l.textures.push_back(t);
    texLoad(t, mode, use, 0);
    TexBind* bind = texBindCreate(t->name, t->dirname);
    bind->width = t->width;
    bind->height = t->height;
    bind->layers[0] = t;
    // The binding is the caller's: it outlives no texWordsFreeTexture of its texture.
    texBindApplyTrick(bind, false);
    // The trick's plain form finds its base by name, and a dynamic texture is in no name table:
    // the layout's own texture stays the base.
    bind->layers[0] = t;
    return bind;
}

bool texWordsFreeTexture(BasicTexture* texture) {
    if (!texture || !texture->texWordParams || stateOf(texture, 0) == kTexLoading) return false;
    Library& l = lib();
    texFree(texture, 0);
    l.textures.erase(std::remove(l.textures.begin(), l.textures.end(), texture), l.textures.end());
    texWordParamsFree(texture->texWordParams);
    texture->texWordParams = nullptr;
    twLoadInfoFree(texture->texWordLoadInfo);
    texture->texWordLoadInfo = nullptr;
    freeTextureRecord(texture);
    return true;
}

void texLoadBuiltins() {
    Library& l = lib();
    texBindLoadLayers(l.whiteBind, kTexLoadNowFromMain, kTexUseWhite);
    for (TexBind* b : {l.greyBind, l.invisibleBind, l.blackBind}) texBindLoadLayers(b, kTexLoadNowFromMain, kTexUseUi);
    if (l.white) {
        texFree(l.white, 1);
        ++l.white->raw_refs;
        texLoad(l.white, kTexLoadNowFromMain, kTexUseUi, 1);
    }
}

// ---- Queries

int texCount() { return int(lib().textures.size()); }
BasicTexture* texAt(int index) {
    const auto& list = lib().textures;
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : nullptr;
}

int texFindBindsMatching(const char* pattern, const char** out, int max) {
    int count = 0;
    max = std::min(max, 128);
    for (TexBind* b : lib().bindList) {
        if (count >= max) break;
        const std::string full = std::string(b->dirname ? b->dirname : "") + "/" + b->name;
        if (strstri(full.c_str(), pattern ? pattern : "")) out[count++] = b->name;
    }
    return count;
}

int texListFolder(const char* folder, std::vector<const char*>* out) {
    std::string want = folder ? folder : "";
    while (!want.empty() && want.back() == '/') want.pop_back();
    int count = 0;
    for (const BasicTexture* t : lib().textures) {
        if (!t->dirname || strcasecmp(t->dirname, want.c_str()) != 0) continue;
        if (out) out->push_back(t->name);
        ++count;
    }
    return count;
}

BasicTexture* texRandom() {
    static bool seeded = false;
    if (!seeded) {
        std::srand(unsigned(std::time(nullptr)));
        seeded = true;
    }
    const auto& list = lib().textures;
    return list.empty() ? nullptr : list[size_t(std::rand()) % list.size()];
}

uint32_t texInternalFormat(const BasicTexture* t) {
    TexSmallImage small;
    if (t->mip_cache && texSmallImageParse(t->mip_cache, t->mip_cache_size, &small)) {
        if (small.format > 9) return small.format;
    } else if (t->trick_flags & kTexJpeg) {
        return 0x8051;
    }
    return kGlRgba8;
}

std::string texUserFolder() {
    std::string folder;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
        folder = std::string(data) + "/vtr";
    } else {
        const char* home = fsHomeDir();
        folder = std::string(home ? home : ".") + "/.local/share/vtr";
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

void texDumpUsage(int width, int height) {
    const std::string folder = texUserFolder();
    std::FILE* file = std::fopen((folder + "/texusage.txt").c_str(), "w");
    const int64_t least = width > 0 && height > 0 ? texBytesForMips(width, height, kGlDxt3, 16) : 0;
    int64_t total = 0;
    for (BasicTexture* t : lib().textures) {
        total += t->memory[0];
        if (t->file_bytes < least) continue;
        char line[512];
        std::snprintf(line, sizeof line, "%6d [%3d x %3d] %s/%s", t->file_bytes, t->width, t->height,
                      t->dirname ? t->dirname : "", t->name);
        conPrintf("%s\n", line);
        if (file) std::fprintf(file, "%s\n", line);
    }
    conPrintf("Total: %d\n", int(total));
    if (file) {
        std::fprintf(file, "Total: %d\n", int(total));
        std::fclose(file);
    }
}

bool texSave(const char* name) {
    BasicTexture* t = name ? texFind(name) : nullptr;
    if (!t) return false;
    BasicTexture* a = texLoadRaw(t->name, kTexLoadNowFromMain, kTexUseEditor);
    const TexData* raw = a ? a->raw_info : nullptr;
    const std::string stem = texUserFolder() + "/" + t->name;
    bool saved = false;
    std::string path;
    if (raw && raw->data && raw->format == kTexFmtDdsWhole) {
        path = stem + ".dds";
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            saved = std::fwrite(raw->data, 1, size_t(raw->size), f) == size_t(raw->size);
            saved = std::fclose(f) == 0 && saved;
        }
    } else if (raw && raw->data && raw->format == kGlRgb && raw->width > 0 && raw->height > 0) {
        path = stem + ".tga";
        const size_t count = size_t(raw->width) * size_t(raw->height);
        std::vector<unsigned char> rgba(count * 4, 255);
        for (size_t i = 0; i < count; ++i) std::memcpy(&rgba[i * 4], raw->data + i * 3, 3);
        saved = tgaWrite(3, raw->width, rgba.data(), path.c_str(), raw->height) == TGA_WRITE_OK;
    }
    if (saved) {
        conPrintf("Saved texture %s to %s\n", t->name, path.c_str());
    } else if (path.empty()) {
        conPrintf("Texture %s has no file image to save\n", t->name);
    } else {
        conPrintf("Could not write %s\n", path.c_str());
    }
    if (a) texUnlockRaw(a);
    return true;
}

BasicTexture* texWhite() { return lib().white; }
BasicTexture* texGrey() { return lib().grey; }
BasicTexture* texBlack() { return lib().black; }
BasicTexture* texInvisible() { return lib().invisible; }
BasicTexture* texDummyBump() { return lib().dummyBump; }
BasicTexture* texDummyCubeFace() { return lib().dummyCube; }
TexBind* texWhiteBind() { return lib().whiteBind; }
TexBind* texInvisibleBind() { return lib().invisibleBind; }

void texLibraryResetForTests() {
    Library& l = lib();
    texProcessFinishedLoads();
    for (TexLoadRequest* r : l.deferred) {
        texDataFree(&r->loaded);
        delete r;
    }
    l.deferred.clear();
    for (TexBind* b : l.bindList) {
        texBindFreeClone(b);
        destroyTexBind(b);
    }
    l.bindList.clear();
    for (BasicTexture* t : l.textures) {
        twLoadInfoFree(t->texWordLoadInfo);
        t->texWordLoadInfo = nullptr;
        if (t->texWordParams) texWordParamsFree(t->texWordParams);
        if (t->raw_info) {
            texDataFree(t->raw_info);
            delete t->raw_info;
        }
        freeTextureRecord(t);
    }
    l.textures.clear();
    if (l.binds) stashTableDestroy(l.binds);
    l.binds = nullptr;
    texNameTableResetForTests();
    l.totals[0] = l.totals[1] = 0;
    l.queued = 0;
    l.cubeSetups.clear();
    l.pauseMain = 0;
    l.foreground = 0;
    l.unloadEnabled = true;
    l.budgetComputed = false;
    l.budget = 128000000;
    l.keepBaseSeconds = 60;
    l.nextFullPass = 0;
    l.stampSet = false;
    l.physicalForTests = 0;
    l.white = l.grey = l.invisible = l.black = l.dummyBump = l.dummyCube = l.buildingLight = nullptr;
    l.whiteBind = l.greyBind = l.invisibleBind = l.blackBind = nullptr;
    l.texSwaps.clear();
    l.materialSwaps.clear();
    l.localeSuffixes.clear();
    l.headersRead = 0;
    l.filesSeen = 0;
}
