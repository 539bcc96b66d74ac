// Geometry files: header reader, file tables, geoLoad and model lookup.
#include "anim/geo.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "anim/geoloader.h"
#include "anim/georeload.h"
#include "anim/lodinfo.h"
#include "anim/modellod.h"
#include "anim/modelcoll.h"
#include "anim/modelreduce.h"
#include "anim/trick.h"
#include "app/cmdgamevars.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "core/stashtable.h"
#include "file/file.h"
#include "net/endian.h"
#include "system/error.h"
#include "system/loadprogress.h"
#include "system/strprintf.h"
#include "system/textutil.h"

// Turns a geometry file into a GeoLoadData in two stages. geoLoadData unpacks and checks the
// header and builds the model records; requestData then has the data area read at once or queued
// to the loader thread, with loadState telling how far a record has got. geoLoad ties the stages
// together through a table of loaded files and a table of missing names, and modelFind looks up a
// model in the result. Callers keep Model pointers, so a forced read retires the old record, and
// geoReloadInPlace swaps new contents into the old addresses.
bool geoBackgroundLoadSwitch = true;

namespace {

constexpr int kOldestDataStart = 8;      // compressed header of the oldest layout
constexpr int kVersionedDataStart = 16;
constexpr int kRootNamesPathSize = 256;
// Deflate cannot expand by more than about 1,032 to 1: a header or block that claims more is
// damaged, and is refused before its claimed size is allocated.
constexpr int64_t kInflateMaxRatio = 1032;
// Leaves room for very small streams on top of the ratio: 10 packed bytes may claim at most 10 *
// 1032 + 64 = 10384 unpacked bytes.
constexpr int64_t kInflateSlack = 64;
constexpr char kWhite[] = "white";

// Holds one record for a name, the newest. Keys are copied because geoLoad looks up and adds names
// from a buffer on its stack.
StashTable g_loaded = nullptr;    // name -> GeoLoadData
StashTable g_missing = nullptr;   // names whose file did not open
// Records replaced by a forced read: callers may still hold their models.
std::vector<GeoLoadData*> g_retired;
// Records a reload left behind because a vanished model still points into their buffers: no
// longer loaded files (no walk frees them), kept for the rest of the run.
std::vector<GeoLoadData*> g_abandoned;
const GeoRendererHooks kNoRendererHooks{};
// Points at the empty table until hooks are set, so readers test the single hook and not the
// pointer. The release store pairs with the acquire load: a thread that sees the pointer also sees
// the table filled in before it was set.
std::atomic<const GeoRendererHooks*> g_rdrHooks{&kNoRendererHooks};

int32_t rd32(const uint8_t* p) { return static_cast<int32_t>(endianReadLe32(p)); }
float rdf(const uint8_t* p) {
    uint32_t bits = endianReadLe32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

bool versionAccepted(int version) {
    switch (version) {
    case 2: case 3: case 4: case 5: case 7: case 8: return true;
    default: return false;
    }
}
// These versions carry a fifth size word and, when that word is not zero, one LOD record per
// model.
bool hasLodBlock(int version) { return version >= 2 && version <= 5; }

// Returns false so that a caller can report and fail in one statement. It reads gld->name, which
// clearLoadData leaves alone, so clearing first is fine.
bool badSize(const GeoLoadData* gld) {
    ErrorFilenamef(gld->name, "Bad file size.");
    return false;
}

// Whether [offset, offset + size) lies inside [0, limit).
bool inside(int64_t offset, int64_t size, int64_t limit) {
    // Subtracts instead of adding, so a huge offset plus size cannot overflow. With limit 100,
    // offset 90 and size 20 fail because 20 > 10, while offset 100 with size 0 passes.
    return offset >= 0 && size >= 0 && offset <= limit && size <= limit - offset;
}

// A present block's bytes lie in the data area, and a delta-coded one holds at least the codes
// and scale byte of its values.
bool blockFits(const PackedBlock& b, int64_t dataSize, int64_t values, int components) {
    // An unpacked size of 0 means the block is absent, and its other fields are not looked at. A
    // packed size of 0 means the bytes are stored as they are, so the unpacked size is then the
    // extent in the file.
    if (!b.unpackedSize) return true;
    if (b.unpackedSize < 0 || b.packedSize < 0) return false;
    int64_t extent = b.packedSize ? b.packedSize : b.unpackedSize;
    if (!inside(b.offset, extent, dataSize)) return false;
    if (b.packedSize && b.unpackedSize > b.packedSize * kInflateMaxRatio + kInflateSlack) return false;
    // Callers pass 0 components for blocks that are not checked as delta-coded; those get the
    // range and ratio checks alone. The value count arrives as 64 bits because four vertices per
    // reflection quad can exceed an int, and it is bounded here before the narrowing cast.
    if (components && values) {
        if (values < 0 || values > INT32_MAX) return false;
        if (geoDeltaMinBytes(static_cast<int>(values), components) > static_cast<size_t>(b.unpackedSize)) {
            return false;
        }
    }
    return true;
}

bool modelFits(const Model& m, int64_t dataSize) {
    // Counts are checked first: the block checks below, and geoLoadData's test of the texture runs
    // afterwards, rely on them not being negative.
    if (m.vertexCount < 0 || m.triangleCount < 0 || m.texCount < 0 || m.reflectionQuadCount < 0) {
        return false;
    }
    if (m.boneInfoOffset && !inside(m.boneInfoOffset, kBoneInfoMinBytes, dataSize)) return false;
    if (m.altPivotOffset && !inside(m.altPivotOffset, 1, dataSize)) return false;
    return blockFits(m.tris, dataSize, m.triangleCount, 3) && blockFits(m.verts, dataSize, m.vertexCount, 3) &&
           blockFits(m.norms, dataSize, m.vertexCount, 3) && blockFits(m.sts, dataSize, m.vertexCount, 2) &&
           blockFits(m.sts2, dataSize, m.vertexCount, 2) && blockFits(m.weights, dataSize, 0, 0) &&
           blockFits(m.matidxs, dataSize, 0, 0) && blockFits(m.gridBlock, dataSize, 0, 0) &&
           blockFits(m.reductions, dataSize, 0, 0) &&
           blockFits(m.reflectionQuads, dataSize, int64_t(m.reflectionQuadCount) * 4, 3);
}

// The one ordering that both geoSortModels and geoFindModel use; changing it in one place only
// would break the binary search. When one name begins the other, the shorter sorts first: "arm"
// against "armor" agrees over 3 characters and gives 3 - 5 = -2.
int compareBase(const char* a, int aLength, const char* b, int bLength) {
    int r = nocase::compareN(a, b, static_cast<size_t>(std::min(aLength, bLength)));
    return r ? r : aLength - bLength;
}

// The part before the first "__" is what models are sorted and found by: "Arm__x" gives 3, and a
// name without "__" gives its full length.
int baseNameLength(const char* name) {
    const char* cut = std::strstr(name, "__");
    return static_cast<int>(cut ? cut - name : std::strlen(name));
}

// The LOD-info record of one model (versions 2 to 5): false when its band count is out of range.
bool readLodRecord(const uint8_t* p, LODInfo** out) {
    int count = rd32(p);
    // Checked before anything is allocated, so a false return leaves nothing to free. A count of 0
    // is valid and leaves the model without file LOD info.
    if (count < 0 || count > kLodInfoMaxBands) return false;
    *out = nullptr;
    if (!count) return true;
    LODInfo* info = lodinfoCreate();
    info->flags = kLodInfoFromFile;
    for (int i = 0; i < count; ++i) {
        const uint8_t* band = p + 4 + i * kGeoLodInfoBandBytes;
        AutoLOD* lod = autoLodCreate();
        lod->allowedError = rdf(band);
        lod->lodNear = rdf(band + 4);
        lod->lodFar = rdf(band + 8);
        lod->lodNearFade = rdf(band + 12);
        lod->lodFarFade = rdf(band + 16);
        lod->lodFlags = endianReadLe32(band + 20);
        eaPush(&info->lods, lod);
    }
    *out = info;
    return true;
}

// Frees what geoLoadData gave gld, leaving the record itself.
void clearLoadData(GeoLoadData* gld) {
    // Walks the record array by arrayCount and not modelCount, because after a reload the models
    // list also holds separately allocated records and may lack vanished ones.
    for (int i = 0; i < gld->arrayCount && gld->header.firstModel; ++i) {
        modelFreeAllLODs(&gld->header.firstModel[i], false);
        modelFreeTrickNode(&gld->header.firstModel[i]);
        modelFreeCtris(&gld->header.firstModel[i]);
        modelFreeReductions(&gld->header.firstModel[i]);
    }
    // Models added by a reload were allocated one by one, outside the firstModel array, so each
    // record is freed itself as well as what it holds.
    for (int i = 0; i < eaSize(&gld->addedModels); ++i) {
        modelFreeAllLODs(gld->addedModels[i], false);
        modelFreeTrickNode(gld->addedModels[i]);
        modelFreeCtris(gld->addedModels[i]);
        modelFreeReductions(gld->addedModels[i]);
        free(gld->addedModels[i]);
    }
    eaDestroy(&gld->addedModels);
    gld->arrayCount = 0;
    if (gld->lodInfos) {
        for (int i = 0; i < gld->lodInfoCount; ++i) lodinfoDestroy(gld->lodInfos[i]);
    }
    gld->lodInfoCount = 0;
    free(gld->lodInfos);
    free(gld->header.firstModel);
    free(gld->header.models);
    free(gld->texNames);
    free(gld->texIds);
    free(gld->headerBuffer);
    free(gld->dataBuffer);
    gld->lodInfos = nullptr;
    gld->header.firstModel = nullptr;
    gld->header.models = nullptr;
    gld->header.modelCount = 0;
    gld->texNames = nullptr;
    gld->texIds = nullptr;
    gld->headerBuffer = nullptr;
    gld->dataBuffer = nullptr;
}

// Bands of a model's file LOD info that name no model get the LOD model name and this file;
// bands naming a model without a file get the object library's file for it.
void nameLodBands(Model* model) {
    LODInfo* info = model->lodInfo;
    for (int i = 0; i < eaSize(&info->lods); ++i) {
        AutoLOD* lod = info->lods[i];
        if (!lod->modelName) {
            autoLodSetModelName(lod, lodinfoModelName(model->name, i));
            autoLodSetGeoFileName(lod, model->fileName);
        } else if (!lod->geoFileName) {
            autoLodSetGeoFileName(lod, lodinfoLibraryFileFor(lod->modelName));
        }
    }
}

// The stored 1 has no meaning of its own; being in the table is what makes geoLoad return null
// without trying the file again.
void addMissing(const char* name) {
    if (!g_missing) {
        g_missing = stashTableCreateWithStringKeys(kGeoMissingTableSize, kStashCreateCopyKeys, __FILE__, __LINE__);
    }
    stashAddInt(g_missing, name, 1, true);
}

// Requests the data area: queued to the loader thread for a background request, else read
// now (and so until the loader runs); a read now is waited for.
void requestData(GeoLoadData* gld, FileWrapper* file, int loadFlags) {
    // The states are set before the load is started or queued, since the loader works on the
    // record from then on and a later write here could undo its progress.
    gld->loadState = kGeoStateRequested;
    for (int i = 0; i < gld->header.modelCount; ++i) gld->header.firstModel[i].loadState = kGeoStateRequested;
    // A forced read also counts as now, because geoReloadInPlace swaps the models as soon as
    // geoLoad returns and needs their data by then.
    const bool now = (loadFlags & (kGeoLoadNow | kGeoLoadForce)) || !geoLoaderRunning();
    if (now) {
        geoRunLoadNow(gld, file);
        geoWaitForFile(gld);
    } else {
        geoQueueLoad(gld, file);
    }
}

}  // namespace

// Keeps the pointer and not a copy, so the table must outlive its use here. Null puts the empty
// table back, so geoRendererHooks does not return null.
void geoSetRendererHooks(const GeoRendererHooks* hooks) {
    g_rdrHooks.store(hooks ? hooks : &kNoRendererHooks, std::memory_order_release);
}

const GeoRendererHooks* geoRendererHooks() { return g_rdrHooks.load(std::memory_order_acquire); }

// Needs a zeroed record with its name set and a file at its start. On success the header, models
// and data offset are filled in, but the data area is not read. On failure the fault has been
// reported and whatever was allocated is freed. The file stays open either way, for the caller to
// pass on or close.
bool geoLoadData(FileWrapper* file, GeoLoadData* gld, int useFlags) {
    uint8_t words[8];
    if (x_fread(words, 1, 8, file) != 8) return badSize(gld);
    const int32_t headerBytes = rd32(words);
    const int32_t layoutWord = rd32(words + 4);
    int version = 0;
    int64_t unpackedSize, compressedSize, compressedStart;
    // In the oldest layout the second word is the unpacked size, which cannot be 0 for a valid
    // header, so 0 there marks the layout with a version word. Files of the oldest layout go on as
    // version 0.
    if (layoutWord == 0) {
        if (x_fread(words, 1, 4, file) != 4) return badSize(gld);
        version = rd32(words);
        if (!versionAccepted(version)) {
            ErrorFilenamef(gld->name, "Bad version: %d", version);
            return false;
        }
        if (x_fread(words + 4, 1, 4, file) != 4) return badSize(gld);
        unpackedSize = rd32(words + 4);
        // The first word counts the bytes after itself, and 12 of those are the zero, the version
        // and the unpacked size. A first word of 100 gives 88 packed bytes from offset 16 to 104,
        // where the data area starts.
        compressedSize = int64_t(headerBytes) - 12;
        compressedStart = kVersionedDataStart;
        gld->dataOffset = int64_t(headerBytes) + 4;
    } else {
        unpackedSize = layoutWord;
        compressedSize = int64_t(headerBytes) - 4;
        compressedStart = kOldestDataStart;
        gld->dataOffset = int64_t(headerBytes) + 8;
    }
    gld->version = version;
    const int64_t fileBytes = x_fsize(file);
    const int wordCount = hasLodBlock(version) ? 5 : 4;
    // Negative sizes must stop here, before the casts to size_t for the two vectors turn them into
    // enormous ones. The unpacked header also has to hold at least its size words and the
    // GeoHeader, which are read without further checks of that kind.
    if (compressedSize <= 0 || !inside(compressedStart, compressedSize, fileBytes) ||
        unpackedSize < wordCount * 4 + kGeoHeaderBytes ||
        unpackedSize > compressedSize * kInflateMaxRatio + kInflateSlack) {
        return badSize(gld);
    }

    std::vector<uint8_t> packed(static_cast<size_t>(compressedSize));
    std::vector<uint8_t> unpacked(static_cast<size_t>(unpackedSize));
    if (x_fread(packed.data(), 1, packed.size(), file) != packed.size() ||
        !geoUncompress(gld->name, nullptr, unpacked.data(), unpacked.size(), packed.data(), packed.size())) {
        return badSize(gld);
    }
    const uint8_t* u = unpacked.data();
    int32_t sizes[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < wordCount; ++i) sizes[i] = rd32(u + 4 * i);
    const int32_t dataSize = sizes[0], texNameBytes = sizes[1], modelNameBytes = sizes[2],
                  texIdxBytes = sizes[3], lodBytes = sizes[4];
    // With no negative size the starts computed below can only rise, so the single test of
    // copyBytes against the unpacked size covers every block before it.
    for (int i = 0; i < wordCount; ++i) {
        if (sizes[i] < 0) return badSize(gld);
    }
    // The blocks follow one another after the size words; sizes[0] is the data area in the file
    // and takes no room here. With five words and sizes of 40, 60, 16 and 0, texture names start
    // at 20, model names at 60, texture indices at 120, and the LOD block and GeoHeader at 136.
    const int64_t texNameStart = wordCount * 4;
    const int64_t modelNameStart = texNameStart + texNameBytes;
    const int64_t texIdxStart = modelNameStart + modelNameBytes;
    const int64_t lodStart = texIdxStart + texIdxBytes;
    const int64_t geoHeaderStart = lodStart + lodBytes;
    const int64_t copyBytes = geoHeaderStart + kGeoHeaderBytes;
    if (copyBytes > unpackedSize || !inside(gld->dataOffset, dataSize, fileBytes)) return badSize(gld);
    gld->headerSize = static_cast<int>(unpackedSize);
    gld->dataSize = dataSize;

    // The kept copy: size words, blocks and GeoHeader; the model records are read from the
    // first buffer, which goes at the end.
    gld->headerBuffer = static_cast<uint8_t*>(malloc(static_cast<size_t>(copyBytes)));
    std::memcpy(gld->headerBuffer, u, static_cast<size_t>(copyBytes));
    const uint8_t* h = gld->headerBuffer;

    // Texture names: a count, offsets from the end of the offset table, the names.
    if (texNameBytes < 4) return clearLoadData(gld), badSize(gld);
    const int32_t texCount = rd32(h + texNameStart);
    // Bounds the offset table before it is walked. In a block of 30 bytes, 3 names take 4 + 12
    // bytes and leave 14 for the characters.
    if (texCount < 0 || int64_t(texCount) * 4 > int64_t(texNameBytes) - 4) return clearLoadData(gld), badSize(gld);
    const char* namePool = reinterpret_cast<const char*>(h + texNameStart + 4 + int64_t(texCount) * 4);
    const int64_t namePoolBytes = int64_t(texNameBytes) - 4 - int64_t(texCount) * 4;
    // A file without textures still gets one entry, "white", so a texture id of 0 stays valid.
    // That entry is a constant; clearLoadData frees the array of pointers and not the names.
    gld->texNameCount = texCount ? texCount : 1;
    gld->texNames = static_cast<const char**>(calloc(static_cast<size_t>(gld->texNameCount), sizeof(char*)));
    if (!texCount) gld->texNames[0] = kWhite;
    for (int i = 0; i < texCount; ++i) {
        int32_t offset = rd32(h + texNameStart + 4 + 4 * i);
        // The name is used in place as a C string, so its terminator must lie inside the pool as
        // well as its start.
        if (offset < 0 || offset >= namePoolBytes ||
            !std::memchr(namePool + offset, 0, static_cast<size_t>(namePoolBytes - offset))) {
            return clearLoadData(gld), badSize(gld);
        }
        gld->texNames[i] = namePool + offset;
    }

    // Texture-index runs, decoded once; a run names a texture of the list.
    gld->texIdCount = texIdxBytes / 4;
    gld->texIds = static_cast<TexId*>(calloc(static_cast<size_t>(gld->texIdCount) + 1, sizeof(TexId)));
    for (int i = 0; i < gld->texIdCount; ++i) {
        // A run is two little-endian 16-bit values: the bytes 05 00 0C 00 give id 5 and count 12.
        const uint8_t* run = h + texIdxStart + 4 * i;
        gld->texIds[i].id = endianReadLe16(run);
        gld->texIds[i].count = endianReadLe16(run + 2);
    }

    // GeoHeader.
    const uint8_t* gh = h + geoHeaderStart;
    std::memcpy(gld->header.name, gh, kGeoHeaderNameSize);
    gld->header.name[kGeoHeaderNameSize - 1] = 0;
    gld->header.length = rdf(gh + 128);
    const int32_t modelCount = rd32(gh + 136);
    const int minRecord = modelRecordMinSize(version);
    // The records must fit in what is left of the unpacked header at their smallest size, which
    // bounds the two allocations below by the file's real contents.
    if (modelCount < 0 || int64_t(modelCount) * minRecord > unpackedSize - copyBytes) {
        return clearLoadData(gld), badSize(gld);
    }
    if (hasLodBlock(version) && lodBytes && int64_t(modelCount) * kGeoLodInfoRecordBytes > lodBytes) {
        return clearLoadData(gld), badSize(gld);
    }
    gld->header.modelCount = modelCount;
    // Stays tied to the firstModel allocation, while header.modelCount describes the models list
    // and can change in a reload.
    gld->arrayCount = modelCount;
    // Zeroed because a bad record further on makes clearLoadData walk the whole array, including
    // models not yet filled in. The extra element keeps the request above zero bytes when there
    // are no models.
    gld->header.firstModel = static_cast<Model*>(calloc(static_cast<size_t>(modelCount) + 1, sizeof(Model)));
    gld->header.models = static_cast<Model**>(calloc(static_cast<size_t>(modelCount) + 1, sizeof(Model*)));

    // Every record and what it names is checked before anything is built from it.
    const char* modelNames = reinterpret_cast<const char*>(h + modelNameStart);
    int64_t at = copyBytes;
    for (int i = 0; i < modelCount; ++i) {
        Model* model = &gld->header.firstModel[i];
        const uint8_t* record = u + at;
        // Before version 3 records have a fixed size; later ones begin with their own length. Too
        // few bytes left for that length gives -1, which the next test refuses.
        int64_t length = version < 3 ? kModelRecordSizeOld : (at + 4 <= unpackedSize ? rd32(record) : -1);
        if (length < minRecord || !inside(at, length, unpackedSize)) return clearLoadData(gld), badSize(gld);
        int32_t nameOffset = rd32(record + (version < 3 ? 80 : version >= 8 ? 64 : 60));
        int32_t texIdxOffset = rd32(record + (version < 3 ? 36 : version >= 8 ? 28 : 24));
        // The raw offsets are checked here because initModel receives only the base pointers and
        // no limits. A texture index offset equal to the block's size passes, which suits a model
        // without textures; the run count is tested after initModel.
        if (nameOffset < 0 || nameOffset >= modelNameBytes ||
            !std::memchr(modelNames + nameOffset, 0, static_cast<size_t>(modelNameBytes - nameOffset)) ||
            texIdxOffset < 0 || texIdxOffset % 4 != 0 || texIdxOffset > texIdxBytes) {
            return clearLoadData(gld), badSize(gld);
        }
        initModel(version, record, model, modelNames, gld->texIds);
        // modelFits comes first so that texCount is known not to be negative in the sum. Runs
        // count in units of 4 bytes: offset 8 with 3 textures uses runs 2, 3 and 4, so the file
        // must have at least 5.
        if (!modelFits(*model, dataSize) || int64_t(texIdxOffset / 4) + model->texCount > gld->texIdCount) {
            return clearLoadData(gld), badSize(gld);
        }
        for (int t = 0; t < model->texCount; ++t) {
            if (model->texIdx[t].id >= gld->texNameCount) return clearLoadData(gld), badSize(gld);
        }
        // Steps by the record's stated length, which may exceed the minimum for its version.
        at += length;
    }
    if (hasLodBlock(version) && lodBytes) {
        gld->lodInfos = static_cast<LODInfo**>(calloc(static_cast<size_t>(modelCount) + 1, sizeof(LODInfo*)));
        // Set before the records are read, so that a bad one makes clearLoadData destroy those
        // already built.
        gld->lodInfoCount = modelCount;
        for (int i = 0; i < modelCount; ++i) {
            if (!readLodRecord(h + lodStart + int64_t(i) * kGeoLodInfoRecordBytes, &gld->lodInfos[i])) {
                return clearLoadData(gld), badSize(gld);
            }
        }
    }

    for (int i = 0; i < modelCount; ++i) {
        Model* model = &gld->header.firstModel[i];
        gld->header.models[i] = model;
        model->owner = gld;
        model->nameLength = static_cast<int>(std::strlen(model->name));
        model->baseNameLength = baseNameLength(model->name);
        model->gridSizeSpare = model->grid[kModelGridSizeWord];
        // Points into the record and is not a copy, so it is valid only while this GeoLoadData
        // lives.
        model->fileName = gld->name;
        if (!(useFlags & kGeoUseRaw)) modelInitTrickNodeFromName(model->name, model);
        LODInfo* fileInfo = gld->lodInfos ? gld->lodInfos[i] : nullptr;
        // LOD info from the file is used only if it has bands, the model's name carries LOD number
        // 0 and the first band does not ask for it to be ignored. Failing that, a model with a
        // reductions block gets its info from lodinfoForModel.
        if (fileInfo && eaSize(&fileInfo->lods) && lodinfoGetLodNumber(model->name) == 0 &&
            !(fileInfo->lods[0]->lodFlags & kLodIgnoreFileInfo)) {
            model->lodInfo = fileInfo;
        } else if (model->reductions.unpackedSize) {
            model->lodInfo = lodinfoForModel(model->name, model->fileName, model->radius,
                                             model->triangleCount, model->lodDistances);
        }
        // Without a reductions block the bands have to refer to models by name, so the missing
        // names are filled in.
        if (model->lodInfo && model->lodInfo == fileInfo && !model->reductions.unpackedSize) {
            nameLodBands(model);
        }
    }
    gld->loadFlags |= useFlags;
    const GeoRendererHooks* hooks = geoRendererHooks();
    if ((useFlags & kGeoUseTexBinds) && modelCount && VTR_HOOK_INSTALLED(*hooks, resolveTexBinds)) {
        for (int i = 0; i < modelCount; ++i) hooks->resolveTexBinds(&gld->header.firstModel[i]);
    }
    // Raw files keep the order of the file. geoFindModel reads the same flag from loadFlags to
    // choose its search, so the flag and the sorting must stay in step.
    if (!(useFlags & kGeoUseRaw)) geoSortModels(gld);
    return true;
}

// Moves only the pointers; the Model records stay where they are, so pointers to them remain good.
// Models with equal base names end up in no particular order.
void geoSortModels(GeoLoadData* gld) {
    std::sort(gld->header.models, gld->header.models + gld->header.modelCount, [](const Model* a, const Model* b) {
        return compareBase(a->name, a->baseNameLength, b->name, b->baseNameLength) < 0;
    });
}

// Compares base names on both sides, ignoring case, so "arm__a" finds "Arm__b". Gives null for a
// null record or name, or when nothing matches.
Model* geoFindModel(GeoLoadData* gld, const char* modelName) {
    if (!gld || !modelName) return nullptr;
    const int length = baseNameLength(modelName);
    Model** models = gld->header.models;
    // A raw file's list is unsorted, so it is searched from the front and the first match wins.
    if (gld->loadFlags & kGeoUseRaw) {
        for (int i = 0; i < gld->header.modelCount; ++i) {
            if (!compareBase(models[i]->name, models[i]->baseNameLength, modelName, length)) return models[i];
        }
        return nullptr;
    }
    // With no models hi starts at -1 and the loop is skipped.
    int lo = 0, hi = gld->header.modelCount - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int r = compareBase(models[mid]->name, models[mid]->baseNameLength, modelName, length);
        if (!r) return models[mid];
        if (r < 0) lo = mid + 1;
        else hi = mid - 1;
    }
    return nullptr;
}

// Does not touch the tables: a record that g_loaded or g_retired still lists must go through
// geoForgetLoaded first, or they keep a dangling pointer.
void geoFreeLoadData(GeoLoadData* gld) {
    if (!gld) return;
    clearLoadData(gld);
    if (gld->file) x_fclose(gld->file);
    free(gld);
}

// Returns a copy of the list, so a caller can forget or free records while walking it. Retired
// records are included, abandoned ones are not.
std::vector<GeoLoadData*> geoLoadedFiles() {
    std::vector<GeoLoadData*> files;
    if (g_loaded) {
        StashTableIterator it;
        StashElement element;
        stashGetIterator(g_loaded, &it);
        while (stashGetNextElement(&it, &element)) {
            files.push_back(static_cast<GeoLoadData*>(stashElementGetValue(element)));
        }
    }
    files.insert(files.end(), g_retired.begin(), g_retired.end());
    return files;
}

void geoForgetLoaded(GeoLoadData* gld) {
    GeoLoadData* mapped = nullptr;
    // A retired record shares its name with the one that replaced it, so the entry is removed only
    // if it maps to this very record. Nothing is freed here.
    if (g_loaded && stashFindPointer(g_loaded, gld->name, &mapped) && mapped == gld) {
        stashRemove(g_loaded, gld->name);
    }
    g_retired.erase(std::remove(g_retired.begin(), g_retired.end(), gld), g_retired.end());
}

// Looks the name up as given; the change from ".anm" to ".geo" that geoLoad makes is not applied.
GeoLoadData* geoFindLoaded(const char* fileName) {
    GeoLoadData* gld = nullptr;
    if (g_loaded && fileName) stashFindPointer(g_loaded, fileName, &gld);
    return gld;
}

void geoRefreshTricks() {
    auto refresh = [](GeoLoadData* gld) {
        // Raw files were given no trick nodes when they were loaded, so they get none here.
        if (gld->loadFlags & kGeoUseRaw) return;
        for (int i = 0; i < gld->header.modelCount; ++i) {
            Model* model = gld->header.models[i];
            modelInitTrickNodeFromName(model->name, model);
        }
    };
    if (g_loaded) {
        StashTableIterator it;
        StashElement element;
        stashGetIterator(g_loaded, &it);
        while (stashGetNextElement(&it, &element)) refresh(static_cast<GeoLoadData*>(stashElementGetValue(element)));
    }
    for (GeoLoadData* gld : g_retired) refresh(gld);
}

// Lets geoLoad try these names on disk again; until then a file that has appeared since its first
// miss is still answered with null.
void geoClearMissingFiles() {
    if (g_missing) stashTableClear(g_missing);
}

namespace {

// A file first read for a use without texture bindings (a costume's check that a model exists)
// and asked for again with them (the skeleton's models) resolves them then, once.
void addTexBindUse(GeoLoadData* gld, int useFlags) {
    // Does nothing if the bindings were not asked for, were already asked for, or the header is
    // not in yet. The flag is set before the hook is looked at, so a later call does not come back
    // to this record.
    if (!(useFlags & kGeoUseTexBinds) || (gld->loadFlags & kGeoUseTexBinds) || gld->loadState < kGeoStateHeader) return;
    gld->loadFlags |= kGeoUseTexBinds;
    const GeoRendererHooks* hooks = geoRendererHooks();
    if (!VTR_HOOK_INSTALLED(*hooks, resolveTexBinds)) return;
    for (int i = 0; i < gld->header.modelCount; ++i) hooks->resolveTexBinds(gld->header.models[i]);
}

}  // namespace

// Null means the name was too long, the file did not open or its header was refused. Otherwise the
// record's header and models are ready, but after a background or header-only request the data may
// not be: check loadState.
GeoLoadData* geoLoad(const char* fileName, int loadFlags, int useFlags) {
    const char* requested = fileName ? fileName : "";
    if (std::strlen(requested) > static_cast<size_t>(kGeoNameMax)) {
        ErrorFilenamef(requested, "GEO: file name longer than %d characters refused", kGeoNameMax);
        return nullptr;
    }
    char name[kGeoNameMax + 1];
    std::strcpy(name, requested);
    // Both extensions have 4 characters, so the new one overwrites the old in place and the
    // terminator stays: "run.ANM" becomes "run.geo".
    if (char* dot = std::strrchr(name, '.'); dot && nocase::equal(dot, ".anm")) std::memcpy(dot, ".geo", 4);
    if (loadFlags & kGeoLoadUnregistered) loadFlags |= kGeoLoadHeaderOnly;
    // "nothread" (also raised by captures for their render) keeps every load on this thread.
    if ((!geoBackgroundLoadSwitch || g_gameVars.nothread) && loadFlags == kGeoLoadBackground)
        loadFlags = kGeoLoadNow;
    if (!*name) consolePrintf("ANIM: anim Load called with no anim name\n");
    int missing = 0;
    if (g_missing && stashFindInt(g_missing, name, &missing)) return nullptr;

    GeoLoadData* gld = nullptr;
    FileWrapper* file = nullptr;
    if (!(loadFlags & kGeoLoadForce) && g_loaded && stashFindPointer(g_loaded, name, &gld)) {
        // Done before the early returns, so that a file already loaded or queued still gets its
        // texture bindings.
        addTexBindUse(gld, useFlags);
        if (gld->loadState == kGeoStateLoaded) return gld;
        if (gld->loadState == kGeoStateRequested) {
            // Queued already: never queued twice; a request that must have the data waits.
            if (loadFlags & kGeoLoadNow) geoWaitForFile(gld);
            return gld;
        }
        // A record that so far has only its header falls through to requestData, with file still
        // null because this call opened none.
        if (loadFlags & kGeoLoadHeaderOnly) return gld;
    } else {
        file = fileOpen(name, "rb");
        if (!file) {
            char rootNames[kRootNamesPathSize];
            changeFileExt(name, rootNames, ".rootnames", sizeof rootNames);
            if (fileExists(rootNames)) consolePrintf("GEO: Missing .geo file %s (but rootnames exists)\n", name);
            addMissing(name);
            return nullptr;
        }
        if (!g_loaded && !(loadFlags & kGeoLoadUnregistered)) {
            g_loaded = stashTableCreateWithStringKeys(kGeoLoadedTableSize, kStashCreateCopyKeys, __FILE__, __LINE__);
        }
        gld = static_cast<GeoLoadData*>(calloc(1, sizeof(GeoLoadData)));
        // Must come before geoLoadData, which reports errors under this name and points each
        // model's fileName at it.
        std::strcpy(gld->name, name);
        // A refused file is not entered among the missing ones, so the next request reads it
        // again. The record does not hold the file yet, so it is closed separately.
        if (!geoLoadData(file, gld, useFlags)) {
            geoFreeLoadData(gld);
            x_fclose(file);
            return nullptr;
        }
        if (g_loaded) {
            gld->useMask = useFlags & kGeoUseOwnerMask;
            gld->loadFlags = useFlags;
            gld->loadState = kGeoStateHeader;
            x_fseek(file, 0, SEEK_SET);
            // The older record is fetched before its entry is overwritten, as the table would
            // otherwise lose the only pointer to it. It is kept and not freed because callers may
            // hold its models.
            GeoLoadData* older = nullptr;
            if (stashFindPointer(g_loaded, name, &older) && older != gld) g_retired.push_back(older);
            stashAddPointer(g_loaded, name, gld, true);
        }
    }
    if (!(loadFlags & kGeoLoadHeaderOnly)) {
        requestData(gld, file, loadFlags);
        // requestData has handed the file on to the loader code, so it is not closed here.
        file = nullptr;
        if (loadFlags & (kGeoLoadNow | kGeoLoadForce)) {
            const GeoRendererHooks* hooks = geoRendererHooks();
            if (VTR_HOOK_INSTALLED(*hooks, processFinishedTextures)) hooks->processFinishedTextures();
        }
    } else if (file) {
        x_fclose(file);
    }
    return gld;
}

Model* modelFind(const char* fileName, const char* modelName, int loadFlags, int useFlags) {
    if (!fileName || !*fileName || !modelName || !*modelName) {
        consolePrintf("anim: Bad geometry request");
        if (modelName && *modelName) consolePrintf(" Model: '%s' ", modelName);
        if (fileName && *fileName) consolePrintf(" File : '%s'", fileName);
        consolePrintf("\n");
        return nullptr;
    }
    GeoLoadData* gld = geoLoad(fileName, loadFlags, useFlags);
    if (!gld) return nullptr;
    // Adds to the mask, since one file can be requested on behalf of several owners.
    gld->useMask |= useFlags & kGeoUseOwnerMask;
    return geoFindModel(gld, modelName);
}

void geoResetForTests() {
    // The loader is reset before any record is freed, since queued loads refer to the records.
    geoLoaderResetForTests();
    if (g_loaded) {
        std::vector<GeoLoadData*> live;
        StashTableIterator it;
        StashElement element;
        stashGetIterator(g_loaded, &it);
        while (stashGetNextElement(&it, &element)) {
            live.push_back(static_cast<GeoLoadData*>(stashElementGetValue(element)));
        }
        for (GeoLoadData* gld : live) geoFreeLoadData(gld);
        stashTableDestroy(g_loaded);
        g_loaded = nullptr;
    }
    for (GeoLoadData* gld : g_retired) geoFreeLoadData(gld);
    g_retired.clear();
    for (GeoLoadData* gld : g_abandoned) geoFreeLoadData(gld);
    g_abandoned.clear();
    if (g_missing) stashTableDestroy(g_missing);
    g_missing = nullptr;
    geoBackgroundLoadSwitch = true;
}

// False means the file was not loaded and nothing was done; true is also returned when the new
// read failed. suffixOnly is only ever set to true, so the caller has to clear it beforehand. A
// successful forced read has already mapped the name to fresh and retired old.
bool geoReloadInPlace(const char* fileName, bool* suffixOnly) {
    GeoLoadData* old = geoFindLoaded(fileName);
    if (!old) return false;
    GeoLoadData* fresh = geoLoad(fileName, kGeoLoadForce, old->loadFlags);
    if (!fresh) {
        // A file that no longer loads (half written, refused) leaves the loaded models alone.
        consolePrintf("    %s could not be read again: its models stay as they were\n", fileName);
        return true;
    }
    verbosePrintf("Reloading GeoLoadData %s/%s\n", fresh->name, fresh->header.name);
    std::vector<bool> matched(size_t(fresh->header.modelCount), false);
    bool deleted = false;
    // Runs backwards because a vanished model is cut from the list on the way: removing index 1 of
    // 3 moves the last model into slot 1, and the walk goes on at 0 without skipping any.
    for (int i = old->header.modelCount - 1; i >= 0; --i) {
        Model* model = old->header.models[i];
        modelFreeCtris(model);
        int found = -1;
        bool suffix = false;
        for (int n = 0; n < fresh->header.modelCount && found < 0; ++n)
            if (!matched[size_t(n)] && geoReloadNamesEqual(model->name, fresh->header.models[n]->name, &suffix)) found = n;
        if (found >= 0) {
            matched[size_t(found)] = true;
            if (suffix && suffixOnly) *suffixOnly = true;
            verbosePrintf("  Model %s found (old: %p new: %p)\n", model->name, static_cast<void*>(model),
                          static_cast<void*>(fresh->header.models[found]));
            // Exchanges the contents and not the pointers: whoever holds the old address now sees
            // the new model, and the old contents sit in the fresh array, to be released with the
            // old record.
            std::swap(*model, *fresh->header.models[found]);
            continue;
        }
        // The old file's LOD infos are destroyed further down, while this record lives on.
        model->lodInfo = nullptr;
        verbosePrintf("  Model %s NOT found (old: %p)\n", model->name, static_cast<void*>(model));
        consolePrintf("    Model %s has been deleted (leaking some data)\n", model->name);
        std::memmove(old->header.models + i, old->header.models + i + 1,
                     sizeof(Model*) * size_t(old->header.modelCount - i - 1));
        --old->header.modelCount;
        deleted = true;
    }
    // The records the world holds now carry the new models: the live record takes them over.
    std::vector<Model*> live(old->header.models, old->header.models + old->header.modelCount);
    // Records added by earlier reloads are taken from old, so that freeing old does not free them,
    // and handed to fresh below.
    Model** added = old->addedModels;
    old->addedModels = nullptr;
    for (int n = 0; n < fresh->header.modelCount; ++n) {
        if (matched[size_t(n)]) continue;
        // A new model needs a record of its own, as the fresh array it was read into is about to
        // pass to old. The swap leaves a zeroed model in that array.
        Model* record = static_cast<Model*>(calloc(1, sizeof(Model)));
        std::swap(*record, *fresh->header.models[n]);
        verbosePrintf("  Model %s is NEW (new: %p loaded: %p)\n", record->name, static_cast<void*>(record),
                      static_cast<void*>(fresh->header.models[n]));
        consolePrintf("    Model %s has been added\n", record->name);
        eaPush(&added, record);
        live.push_back(record);
    }
    // fresh takes over the array whose addresses are in use, and old takes the one with the
    // outdated contents. If old had A, B and C and the new file has A, B and D, fresh ends with
    // the array of A, B and C, the added record D, and a models list of A, B and D.
    std::swap(old->header.firstModel, fresh->header.firstModel);
    std::swap(old->arrayCount, fresh->arrayCount);
    std::swap(old->header.models, fresh->header.models);
    old->header.modelCount = fresh->header.modelCount;
    // The swaps carried the owner pointers along with the contents, so both sides are set again.
    for (int i = 0; i < old->header.modelCount; ++i) old->header.models[i]->owner = old;
    fresh->addedModels = added;
    free(fresh->header.models);
    fresh->header.models = static_cast<Model**>(calloc(live.size() + 1, sizeof(Model*)));
    std::copy(live.begin(), live.end(), fresh->header.models);
    fresh->header.modelCount = int32_t(live.size());
    for (Model* model : live) model->owner = fresh;
    // Added models were appended at the end, which would break geoFindModel's binary search.
    geoSortModels(fresh);
    if (!deleted) {
        // If geoFreeFile returns false, old is taken off the lists and freed here. The forget step
        // compares pointers, so the entry for fresh stays.
        if (!geoFreeFile(old)) {
            geoForgetLoaded(old);
            geoFreeLoadData(old);
        }
    } else {
        // A vanished model's record still points into the old buffers: they stay, and the
        // record leaves the loaded files so that no release frees them under it.
        for (int i = 0; i < old->header.modelCount; ++i) old->header.models[i]->lodInfo = nullptr;
        // The models' pointers were cleared first, so none is left dangling. Setting the count to
        // 0 keeps a later clearLoadData from destroying the infos twice.
        for (int i = 0; i < old->lodInfoCount; ++i) lodinfoDestroy(old->lodInfos[i]);
        old->lodInfoCount = 0;
        geoForgetLoaded(old);
        g_abandoned.push_back(old);
    }
    return true;
}
