// Start-up wiring of the texture library: what the shell, the entities, the tricks, the geometry
// loader, demos, the map link and the developer commands ask of it.
#include "renderer/twedit.h"
#include "renderer/texinstall.h"

#include "anim/geo.h"
#include "anim/trick.h"
#include "app/cmddebug.h"
#include "app/cmdgamevars.h"
#include "app/services.h"
#include "entity/entclientsvc.h"
#include "protocol/mapservices.h"
#include "renderer/rdrframe.h"
#include "renderer/rdrrequests.h"
#include "renderer/shadowmap.h"
#include "renderer/texfile.h"
#include "renderer/texlib.h"
#include "core/language/locale.h"
#include "renderer/texword.h"
#include "renderer/texwords.h"
#include "system/error.h"
#include "system/timing.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// A plain texture wins over a composite of the same name; a composite is represented by its first
// layer. Null when neither exists.
BasicTexture* surfaceTexture(const char* name) {
    if (BasicTexture* t = texFind(name)) return t;
    TexBind* bind = texFindComposite(name);
    return bind ? bind->layers[0] : nullptr;
}

// The RAW copies handed to the shell: width and height (le32) before the first level's texels.
std::map<void*, std::vector<uint8_t>>& rawViews() {
    // Allocated once and not destroyed at exit, so there is no destruction order to mind. Map
    // nodes do not move, so adding a view for one texture leaves the pointers handed out for
    // others valid.
    static auto* views = new std::map<void*, std::vector<uint8_t>>;
    return *views;
}

// Writes the lowest byte first whatever the host's byte order: 256 becomes 0, 1, 0, 0.
void put32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

// Builds a separate copy for the shell from the whole-DDS form of the texture. The result is
// cleared first, so a failure leaves it empty. out->data points into the view and lasts until
// releaseRaw, or the next loadRaw, for the same texture.
bool loadRaw(void* texture, TextureRawPixels* out) {
    *out = TextureRawPixels{};
    auto* t = static_cast<BasicTexture*>(texture);
    if (!t) return false;
    BasicTexture* a = texLoadRaw(t->name, kTexLoadNowFromMain, kTexUseEditor);
    const TexData* raw = a ? a->raw_info : nullptr;
    // The format check ensures that "DDS " and its header stand in front of the data; the size
    // check ensures that all 128 of those bytes are there, so the header can be decoded and the
    // subtraction below cannot go negative.
    if (!raw || !raw->data || raw->format != kTexFmtDdsWhole || raw->size < kDdsPayloadHead) return false;
    DdsInfo info;
    ddsInfoDecode(raw->data + 4, &info);
    // Counts everything behind the DDS header, so smaller mip levels, when the data holds them,
    // follow the first. A single 16 x 16 level at 32 bits has a raw size of 1152, 1024 bytes of
    // texels and a view of 1032.
    const int64_t texels = int64_t(raw->size) - kDdsPayloadHead;
    std::vector<uint8_t>& view = rawViews()[texture];
    view.assign(8, 0);
    put32(view.data(), uint32_t(info.width));
    put32(view.data() + 4, uint32_t(info.height));
    view.insert(view.end(), raw->data + kDdsPayloadHead, raw->data + kDdsPayloadHead + texels);
    out->data = view.data();
    out->size = int(view.size());
    out->bitsPerPixel = int(info.bitCount);
    out->fileWidth = info.width;
    out->fileHeight = info.height;
    return true;
}

// The key must be the same pointer that loadRaw was given. Erasing a texture without a view does
// nothing, but the unlock is still made.
void releaseRaw(void* texture) {
    rawViews().erase(texture);
    texUnlockRaw(static_cast<BasicTexture*>(texture));
}

// The budget pass comes last so that it runs after this frame's finished loads have been taken in.
void frameFinishedLoads() {
    texSetFrameStamp(uint32_t(timerCpuTicksScaled64()));
    texProcessFinishedLoads();
    texUnloadByBudget();
}

// Shared by start-up and the reduction command, which has to bring these textures back after
// texFreeAll.
void loadBuiltinsAndFont() {
    texLoadBuiltins();
    texBindLoadByName("font.tga", kTexLoadNowFromMain, kTexUseUi);
}

void installTextureServices() {
    // Starts from the table in force and stores it back whole, so members set elsewhere survive.
    // The other install functions work the same way.
    TextureServices s = svcTextures();
    s.find = [](const char* name) -> void* {
        BasicTexture* t = texFind(name);
        // An unknown name yields the white texture, so callers cannot use this to test whether a
        // texture exists; the exists and textureExists members below do that.
        return t ? t : texWhite();
    };
    s.loadRaw = &loadRaw;
    s.release = &releaseRaw;
    s.freeAll = &texFreeAll;
    s.processFinishedLoads = &frameFinishedLoads;
    s.resetShadowMaps = &rdrStopAmbientOcclusion;
    // Texture files none of which could be read are a broken installation; a game folder with
    // no texture library at all (no game data installed) starts without textures.
    s.loadHeaders = [] {
        // The left side runs first, so texFilesSeen is asked after the scan. No header read out of
        // 500 files fails; none out of 0 files passes.
        const bool ok = texLoadHeaders() > 0 || texFilesSeen() == 0;
        // The layouts attach to texture headers: they load once the headers are known.
        texWordsEnableLoading();
        texWordsApplyPendingLocale();
        return ok;
    };
    s.loadBuiltinTextures = &loadBuiltinsAndFont;
    s.clearScreen = &rdrClearScreen;
    s.startTexWordThread = [] {
        if (!texWordsInit()) Errorf("The texture-words thread could not start");
    };
    s.setTexWordLocale = [](int locale) { texWordsSetLocale(locGetName(locale)); };
    s.texWordsEditor = [] { texWordsEditor(0); };  // the standalone editor, run instead of the game
    svcSetTextures(s);
}

void installEntities() {
    EntTextureServices e = entSvcTextures();
    e.bindLoadByName = [](const char* name) -> TexBind* {
        TexBind* b = texFindComposite(name);
        if (b) texBindLoadLayers(b, kTexLoadInBackground, kTexUseCharacter);
        return b;
    };
    e.loadByName = [](const char* name) -> BasicTexture* {
        BasicTexture* t = texFind(name);
        // The load goes to the texture that actual points at, but the caller gets the record found
        // under the name. An unknown name gives null and starts no load.
        if (t) texLoad(t->actual, kTexLoadInBackground, kTexUseCharacter, 0);
        return t;
    };
    e.whiteBind = &texWhiteBind;
    e.white = &texWhite;
    e.globalSwap = [](BasicTexture* t) { return t && t->actual ? t->actual : t; };
    // Swaps a texture for the first layer of the composite that shares its name. Without such a
    // composite, or with an empty first layer, the texture comes back unchanged, and null stays
    // null.
    e.compositeSwap = [](BasicTexture* t) -> BasicTexture* {
        TexBind* b = t ? texFindComposite(t->name) : nullptr;
        return b && b->layers[0] ? b->layers[0] : t;
    };
    e.surfaceState = [](const BasicTexture* t) { return t ? int(t->surface) : 0; };
    // Reports the surface of the composite's first layer only. A texture without a composite gives
    // 0 here even when surfaceState gives something else for it.
    e.baseSurfaceState = [](const BasicTexture* t) {
        TexBind* b = t ? texFindComposite(t->name) : nullptr;
        return b && b->layers[0] ? int(b->layers[0]->surface) : 0;
    };
    e.exists = [](const char* name) { return texFind(name) != nullptr; };
    entSvcSetTextures(e);
}

void installTricksAndGeometry() {
    // Static because its address is passed to trickSetServices and has to stay valid after this
    // function returns; the same holds for the geometry hooks below.
    static TrickServices tricks{};
    if (const TrickServices* current = trickServices()) tricks = *current;
    tricks.textureExists = [](const char* name) { return texFind(name) != nullptr; };
    tricks.createComposite = [](TextureTrick* t) {
        if (!t || !t->name) return;
        const std::string name = t->name;
        // Splits at the last slash: "world/city/brick" gives the folder "world/city" and the name
        // "brick"; without a slash the folder is empty. Both strings end with this call.
        const size_t slash = name.rfind('/');
        const std::string dir = slash == std::string::npos ? std::string() : name.substr(0, slash);
        const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
        texBindAddNamed(dir.c_str(), base.c_str(), t->layers[kTexSlotBase1].name);
    };
    tricks.reloadTextures = &texApplyTricksReload;
    tricks.refreshTextureHeaders = [](int) { return texRescanHeaders(); };
    trickSetServices(&tricks);

    static GeoRendererHooks geo{};
    if (const GeoRendererHooks* current = geoRendererHooks()) geo = *current;
    geo.processFinishedTextures = &texProcessFinishedLoads;
    geo.pendingTextureLoads = &texPendingLoads;
    geo.surfaceForTexture = [](const char* name) -> const void* { return surfaceTexture(name); };
    geoSetRendererHooks(&geo);

}

void installLoadPauses() {
    DemoServices demo = svcDemo();
    demo.wakeTextureLoader = &texPauseBackgroundLoads;
    demo.flushTextureLoads = &texFlushBackgroundLoads;
    svcSetDemo(demo);

    MapLinkServices map = commMapServices();
    // While the scene is requested the loader holds its background work and nothing is
    // unloaded; the flush takes it all over and unloading resumes.
    map.mapLoadBegin = [] {
        texSetUnloadEnabled(false);
        texPauseBackgroundLoads();
    };
    map.mapLoadFinish = &texFlushBackgroundLoads;
    map.flushBackgroundLoads = &texFlushBackgroundLoads;
    commSetMapServices(map);

    DevCmdServices dev = devCmdServices();
    // The order matters: the new levels are set first, then everything is freed, so that what
    // loads afterwards is reduced by them. A level of 2 sets the world reduction to 3 and the
    // character reduction to 2.
    dev.setReduceMip = [](int level) {
        texReduceMip(level);
        texFreeAll();
        loadBuiltinsAndFont();
    };
    dev.setAnisotropy = [](int value) {
        // texSetAnisotropy takes no argument, so the value has to be in the game variable before
        // the call.
        g_gameVars.texAniso = value;
        texSetAnisotropy();
    };
    dev.texDumpUsage = [](const char*, int width, int height) { texDumpUsage(width, height); };
    dev.saveTexture = &texSave;
    dev.texWordsLoad = &texWordsLoadLocaleCommand;
    dev.texWordFlush = &texWordsFlush;
    dev.texWordEditorAllowed = &twEditAllowed;
    dev.texWordEditorOpen = &twEditOpenCommand;
    dev.normalMapTest = &rdrSetNormalMapTest;
    // "nothread": every texture request is served at once from now on.
    dev.recordOnlyThread = &texForegroundBegin;
    devCmdSetServices(dev);
}

}  // namespace

// Each step changes texture members inside tables that other code also fills, so a table set from
// scratch after this call would lose them. The steps write different tables and do not depend on
// each other's order.
void textureLibraryInstall() {
    installTextureServices();
    installEntities();
    installTricksAndGeometry();
    installLoadPauses();
}
