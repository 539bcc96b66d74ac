// Writes the sample scene into the folder given (tests/data/scene in the source tree), with
// "--plaza" the plaza of the run folder (run/ in the source tree): its data under "data" and its
// demo under "client_demos", or with "--portrait" the portraits' costumed figure
// (tests/data/portrait).
#include "creationdesc.h"
#include "keysdesc.h"
#include "logindesc.h"
#include "plazadesc.h"
#include "portraitdesc.h"
#include "scenedesc.h"
#include "startupdesc.h"

#include "anim/trick.h"
#include "anim/trickload.h"
#include "app/demo.h"
#include "app/keybind.h"
#include "app/pophelp.h"
#include "app/services.h"
#include "bases/arenamaps.h"
#include "bases/baseupkeep.h"
#include "character/attribnames.h"
#include "character/characcrual.h"
#include "character/classes.h"
#include "character/defsets.h"
#include "character/experience.h"
#include "character/origins.h"
#include "character/powerdict.h"
#include "anim/enttype.h"
#include "anim/seqdef.h"
#include "costume/bodypart.h"
#include "costume/costumemenu.h"
#include "core/earray.h"
#include "core/estring.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "file/pigwriter.h"
#include "program/sounddefs.h"
#include "sound/sndfiles.h"
#include "textparser/parserbin.h"
#include "textparser/parserload.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structops.h"
#include "world/mapformat.h"
#include "world/objlib.h"
#include "support/textparser/databin.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

bool put(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out);
}

std::string bytes(const textest::Bytes& b) {
    return std::string(b.begin(), b.end());
}

// The key of a message line ("\"Key\", \"Text\"\r\n"), or "" for any other line.
std::string messageKey(const std::string& line) {
    if (line.empty() || line[0] != '"') return {};
    const size_t end = line.find('"', 1);
    return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

// The sample store holds the generator's sentences and the lines written there by hand for the
// screens the generator knows nothing of: the hand lines stay where they are, the generator's
// keys take its sentences, and its new keys follow at the end.
std::string mergedMessageFile(const std::filesystem::path& path, const std::string& generated) {
    auto linesOf = [](const std::string& text) {
        std::vector<std::string> lines;
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find('\n', at);
            const size_t next = end == std::string::npos ? text.size() : end + 1;
            lines.push_back(text.substr(at, next - at));
            at = next;
        }
        return lines;
    };
    std::ifstream in(path, std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> fresh = linesOf(generated);
    std::vector<bool> used(fresh.size(), false);
    std::string out;
    for (const std::string& line : linesOf(old)) {
        const std::string key = messageKey(line);
        size_t i = 0;
        while (!key.empty() && i < fresh.size() && messageKey(fresh[i]) != key) ++i;
        if (key.empty() || i == fresh.size()) {
            out += line;
        } else if (!used[i]) {
            out += fresh[i];
            used[i] = true;
        }
    }
    for (size_t i = 0; i < fresh.size(); ++i)
        if (!used[i]) out += fresh[i];
    return out;
}

bool writeScene(const std::filesystem::path& root) {
    bool ok = put(root / scene::kGeoPath, vtrtest::geoWriteFile(scene::geometry()));
    ok = put(root / "texture_library/scene/Veraviri_grass.texture", bytes(scene::grass())) && ok;
    ok = put(root / "texture_library/scene/Veraviri_crate.texture", bytes(scene::crate())) && ok;
    return put(root / scene::kTrickPath, scene::trickText()) && ok;
}

// The map as the map format's own parse table writes it.
std::string mapText() {
    std::deque<std::string> strings;  // owns every name the records point at
    auto keep = [&](const std::string& s) { return strings.emplace_back(s).data(); };
    std::deque<MapPlaceText> places;
    std::deque<MapDefText> defs;
    std::deque<MapOmniText> omnis;
    MapFileText file{};
    file.version = kMapFormatVersion;
    file.sceneFile = keep(plaza::kScenePath);
    auto place = [&](const plaza::Place& p) {
        MapPlaceText& t = places.emplace_back();
        t = {};
        t.name = keep(p.name);
        t.pos[0] = p.x, t.pos[1] = p.y, t.pos[2] = p.z;
        t.pyr[1] = p.yaw;
        return &t;
    };
    for (const plaza::Def& d : plaza::defs()) {
        MapDefText& t = defs.emplace_back();
        t = {};
        t.name = keep(d.name);
        if (!d.obj.empty()) t.obj = keep(d.obj);
        for (const plaza::Place& c : d.children) eaPush(&t.groups, place(c));
        if (d.light) {
            MapOmniText& o = omnis.emplace_back();
            o = {{255, 210, 150}, 12, nullptr};
            eaPush(&t.omnis, &o);
        }
        eaPush(&file.defs, &t);
    }
    for (const plaza::Place& r : plaza::refs()) eaPush(&file.refs, place(r));
    char* text = nullptr;
    const bool ok = ParserWriteTextString(&text, ParseMapFile, &file) != 0;
    std::string out = ok && text ? text : "";
    estrDestroy(&text);
    for (MapDefText& t : defs) {
        eaDestroy(&t.groups);
        eaDestroy(&t.omnis);
    }
    eaDestroy(&file.defs);
    eaDestroy(&file.refs);
    return out;
}

// The recorder's clock and camera while the demo is made: the generator moves them by hand.
uint32_t g_demoTime = 1;
Mat4 g_camera;

bool writeDemo() {
    DemoServices demo = svcDemo();
    demo.absTime = [] { return g_demoTime; };
    demo.mapName = [] { return plaza::kMapPath; };
    demo.timeOfDay = [] { return 12.0f; };
    svcSetDemo(demo);
    GraphicsServices gfx = svcGraphics();
    gfx.cameraMatrix = [](Mat4 out) { std::memcpy(out, g_camera, sizeof(Mat4)); };
    svcSetGraphics(gfx);
    const std::vector<plaza::CameraKey> keys = plaza::cameraPath();
    auto aim = [](const plaza::CameraKey& k) {
        createMat3PYR(g_camera, k.pyr);
        copyVec3(g_camera[3], k.pos);
        g_demoTime = uint32_t(1 + k.ms * kDemoUnitsPerSecond / 1000);
    };
    aim(keys.front());
    demoRecordStart(plaza::kDemoName);
    if (!demoIsRecording()) return false;
    // The figure's lines as the recorder writes a player in view: its look, place and move.
    demoSetSubject(plaza::kFigureId);
    demoPrintf("Player");
    demoPrintf("NEW \"%s\"", plaza::kFigureName);
    std::string look = "COSTUME 0 ffffff";
    for (int i = 0; i < 30; ++i) look += " 0.000000";
    demoPrintf("%s", look.c_str());
    const char* parts[3][2] = {{portrait::kLegsGeometry, portrait::kTextures[0]},
                               {portrait::kChestGeometry, portrait::kTextures[0]},
                               {portrait::kHeadGeometry, portrait::kTextures[1]}};
    for (const auto& [geometry, texture] : parts)
        demoPrintf("PARTSNAME \"%s\" \"!%s\" \"none\" ffffff ffffff", geometry, texture);
    const float* p = plaza::kFigurePos;
    const float* r = plaza::kFigurePyr;
    demoPrintf("POS %g %g %g", double(p[0]), double(p[1]), double(p[2]));
    demoPrintf("PYR %g %g %g", double(r[0]), double(r[1]), double(r[2]));
    demoPrintf("MOV \"Sway\" 0");
    for (std::size_t i = 1; i < keys.size(); ++i) {
        // The recorder writes the camera at most 60 times a second of its own clock.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        aim(keys[i]);
        demoRecordCamera();
    }
    demoStop();
    return true;
}

// The client reads its tricks from "bin/tricks.bin" alone: the bin as the data build makes it
// from the text files under "tricks".
bool writeTrickBin() {
    TrickLists lists{};
    bool ok = ParserLoadFiles(kTrickFolder, kTrickFileEnding, nullptr, 0, kTrickListsTable, &lists, nullptr, nullptr,
                              nullptr);
    trickLoadFixup(&lists);
    // The file layer takes a path with one leading '/' as a game path: two name the file itself.
    const std::string bin = "/" + (std::filesystem::current_path() / "data/bin" / kTrickBinFile).string();
    ok = ok && ParserWriteBinaryFile(nullptr, bin.c_str(), kTrickListsTable, &lists, nullptr, 0);
    StructClearFields(kTrickListsTable, &lists);
    return ok;
}

// The default key bindings, as the bin "kb.bin" the client loads at start-up (their ".kb" source
// is not part of the folder: the client never parses it).
bool writeKeyBin() {
    KeyProfileSet set{};
    bool ok = ParserReadText(keys::profileText().c_str(), kKeyProfileSetTable, &set) != 0;
    const std::string bin = "/" + (std::filesystem::current_path() / "data/bin/kb.bin").string();
    ok = ok && ParserWriteBinaryFile(nullptr, bin.c_str(), kKeyProfileSetTable, &set, nullptr, 0);
    keybindFreeProfileSet(&set);
    return ok;
}

// The figure's sequencer with the demo's sway after its first move: a move nothing requires,
// reached only when a demo names it.
std::string withSway(std::string text) {
    const size_t end = text.rfind("SeqEnd");
    if (end != std::string::npos) text.insert(end, portrait::kSwayMove);
    return text;
}

// The character data as the data build makes it: the definitions parsed with the loaders' own
// tables into the bins under "data/bin" (the client reads these alone), their sources dropped.
bool writeCharacterBins(const std::filesystem::path& run) {
    const std::filesystem::path source = run / "data" / "charsrc";
    bool ok = put(source / "origins/origins.def", creation::originsText());
    ok = put(source / "classes/classes.def", creation::classesText()) && ok;
    ok = put(source / "powers/veraviri.categories", creation::categoriesText()) && ok;
    ok = put(source / "powers/veraviri.powersets", creation::setsText()) && ok;
    ok = put(source / "powers/veraviri.powers", creation::powersText()) && ok;
    ok = put(source / "experience/experience.def", creation::experienceText()) && ok;
    const std::string bin = (run / "data" / "bin").string() + "/";
    ok = ok && vtrtest::writeDataBin<CharacterOrigins>(ParseCharacterOrigins, "charsrc/origins", ".def",
                                                       bin + "origins.bin");
    ok = ok && vtrtest::writeDataBin<CharacterClasses>(ParseCharacterClasses, "charsrc/classes", ".def",
                                                       bin + "classes.bin");
    ok = ok && vtrtest::writeDataBin<PowerDictionary>(ParsePowerCategoryList, "charsrc/powers", ".categories",
                                                      bin + "powercats.bin");
    ok = ok && vtrtest::writeDataBin<PowerDictionary>(ParseBasePowerSetList, "charsrc/powers", ".powersets",
                                                      bin + "powersets.bin");
    ok = ok && vtrtest::writeDataBin<PowerDictionary>(ParseBasePowerList, "charsrc/powers", ".powers",
                                                      bin + "powers.bin");
    ok = ok && vtrtest::writeDataBin<ExperienceTableFile>(ParseExperienceTableFile, "charsrc/experience", ".def",
                                                          bin + "experience.bin");
    // The invented figure: body parts, the costume menu, the sequencer and the entity types.
    for (const auto& [path, text] : portrait::texts()) {
        if (path.rfind("menu/costume/", 0) == 0) ok = put(source / "bodyparts/veraviri.bp", text) && ok;
        else if (path.rfind("sequencers/", 0) == 0 && path.size() > 4 && path.substr(path.size() - 4) == ".txt")
            ok = put(source / "sequencers/veraviri.txt", withSway(text)) && ok;
    }
    for (const char* type : creation::kBodyEntTypes)
        ok = put(source / "ent_types" / (std::string(type) + ".txt"), creation::entTypeText()) && ok;
    ok = put(source / "costume/Costume.ctm", creation::costumeMenuText()) && ok;
    ok = ok && vtrtest::writeDataBin<BodyPartList>(ParseBodyPartList, "charsrc/bodyparts", ".bp", bin + "BodyParts.bin");
    ok = ok && vtrtest::writeDataBin<CostumeMenuList>(ParseCostumeMenuList, "charsrc/costume", ".ctm", bin + "costume.bin");
    ok = ok && vtrtest::writeDataBin<EntTypeList>(ParseEntTypeList, "charsrc/ent_types", ".txt", bin + "ent_types.bin");
    ok = ok && vtrtest::writeDataBin<SequencerList>(ParseSequencerList, "charsrc/sequencers", ".txt",
                                                    bin + "sequencers.bin", [](SequencerList* list) {
                                                        for (int i = 0; i < eaSize(&list->sequencers); ++i)
                                                            seqPreprocessSequencer(list->sequencers[i]);
                                                    });
    std::filesystem::remove_all(source);
    return ok;
}

// The small tables every start reads, as bins under "data/bin" made from their texts.
template <class Root>
bool writeTextBin(const std::filesystem::path& run, const ParseTableRow* table, const char* text, const char* bin) {
    const std::filesystem::path source = run / "data" / "startsrc";
    std::filesystem::remove_all(source);
    bool ok = put(source / "table.def", text);
    ok = ok && vtrtest::writeDataBin<Root>(table, "startsrc", ".def", (run / "data" / "bin" / bin).string());
    std::filesystem::remove_all(source);
    return ok;
}

bool writeStartupBins(const std::filesystem::path& run) {
    bool ok = writeTextBin<AttribNames>(run, ParseAttribNames, startup::attribNamesText(), "attrib_names.bin");
    ok = ok && writeTextBin<CustomCritterRewardMods>(run, ParseCustomCritterRewardMods, startup::critterRewardModsText(),
                                                     "CustomCritterRewardMods.bin");
    ok = ok && writeTextBin<DimReturnList>(run, ParseDimReturnList, startup::dimReturnsText(), "dim_returns.bin");
    ok = ok && writeTextBin<SoundDefs>(run, ParseSoundDefs, startup::soundGroupsText(), "soundinfo.bin");
    ok = ok && writeTextBin<BaseUpkeepTable>(run, ParseBaseUpkeepTable, startup::baseUpkeepText(), "baseupkeep.bin");
    ok = ok && writeTextBin<ArenaMapList>(run, ParseArenaMapList, startup::arenaMapsText(), "arenamaps.bin");
    ok = ok && writeTextBin<CostumeEmblemList>(run, ParseCostumeEmblemList, startup::emblemsText(),
                                               "supergroupEmblems.bin");
    ok = ok && writeTextBin<ColorPalette>(run, ParseColorPalette, startup::supergroupColorsText(),
                                          "supergroupColors.bin");
    ok = ok && writeTextBin<TailorCostList>(run, ParseTailorCostList, startup::tailorCostText(), "tailorcost.bin");
    ok = ok && writeTextBin<PopHelpDefList>(run, ParsePopHelpDefList, startup::popHelpText(), "PopHelp.bin");
    // The server's numbering of items, read as text: the sample folder has no items of these kinds.
    for (const char* kind : {"InvSalvage", "InvConcept", "InvRecipe", "InvBaseDetail", "InvStoredSalvage"})
        ok = put(run / "data/defs/dbidmaps" / (std::string(kind) + ".dbidmap"), startup::emptyIdMapText()) && ok;
    return ok;
}

// The object library and the scene file go in an archive: the client reads those folders from
// archives only.
bool writeLibraryArchive(const std::filesystem::path& path) {
    const std::string files[][2] = {{plaza::kGeoPath, vtrtest::geoWriteFile(plaza::geometry())},
                                    {plaza::kRootNamesPath, plaza::rootNames()},
                                    {plaza::kLibraryTextPath, ""},
                                    {plaza::kScenePath, plaza::sceneText()},
                                    {plaza::kDefaultScenePath, plaza::defaultSceneText()},
                                    {plaza::kSkyPath, plaza::skyText()},
                                    {plaza::kShellSkyPath, plaza::shellSkyText()}};
    std::vector<NewPigEntry> entries;
    for (const auto& [name, content] : files) {
        NewPigEntry e{};
        e.name = name.c_str();
        e.timestamp = 1;  // fixed, so the archive is the same every time it is made
        e.size = uint32_t(content.size());
        e.data = static_cast<uint8_t*>(std::malloc(content.size() + 1));
        std::memcpy(e.data, content.data(), content.size());
        entries.push_back(e);
    }
    std::filesystem::create_directories(path.parent_path());
    const bool ok = pigWriteArchive(entries.data(), int(entries.size()), path.c_str()) == 1;
    for (NewPigEntry& e : entries) std::free(e.data);
    return ok;
}

// The plaza under <run>/data and <run>/piggs, its library index, and the demo under
// <run>/client_demos.
bool writePlaza(const std::filesystem::path& run) {
    const std::filesystem::path data = run / "data";
    bool ok = writeLibraryArchive(run / "piggs/veraviri.pigg");
    for (int t = plaza::kPaving; t <= plaza::kClouds; ++t)
        ok = put(data / "texture_library/veraviri" / (std::string(plaza::kTexNames[t]) + ".texture"),
                 bytes(plaza::texture(plaza::Tex(t)))) &&
             ok;
    for (const loginart::FlatArt& art : loginart::kArt)
        ok = put(data / "texture_library/interface" / (std::string(art.name) + ".texture"), bytes(loginart::artFile(art))) &&
             ok;
    for (const auto& piece : loginart::kButtonPieces)
        for (const char* layer : loginart::kButtonLayers)
            ok = put(data / "texture_library/interface" /
                         (std::string("GenericButton_rest_") + piece.piece + "_" + layer + ".texture"),
                     bytes(loginart::buttonFile(piece.piece, piece.width, layer))) &&
                 ok;
    ok = put(data / "texts/English/menuMessages.ms",
             mergedMessageFile(data / "texts/English/menuMessages.ms",
                               loginart::messageFile() + creation::messageFile(creation::screenTexts()))) &&
         ok;
    ok = put(data / "texts/English/costume/veraviri.ms", creation::messageFile(creation::costumeTexts())) && ok;
    ok = put(data / plaza::kTrickPath, plaza::trickText()) && ok;
    for (const loginart::FlatArt& art : creation::kArt)
        ok = put(data / "texture_library/interface" / (std::string(art.name) + ".texture"), bytes(loginart::artFile(art))) &&
             ok;
    for (const creation::ShapedArt& art : creation::kShapedArt)
        ok = put(data / "texture_library/interface" / (std::string(art.name) + ".texture"),
                 bytes(creation::shapedArtFile(art))) &&
             ok;
    ok = put(data / "texture_library/fx/PlayerShadowCircle.texture", bytes(creation::shadowCircleFile())) && ok;
    ok = put(data / portrait::kGeoPath, vtrtest::geoWriteFile(portrait::geometry())) && ok;
    ok = put(data / portrait::kSkeletonPath, vtrtest::animWriteFile(portrait::animation("VERAVIRI/SKEL", 2, true))) && ok;
    ok = put(data / portrait::kStandPath, vtrtest::animWriteFile(portrait::animation("VERAVIRI/STAND", 2, false))) && ok;
    ok = put(data / portrait::kSwayPath, vtrtest::animWriteFile(portrait::swayAnimation())) && ok;
    ok = put(data / "texture_library/portrait/Veraviri_suit.texture", bytes(portrait::suit())) && ok;
    ok = put(data / "texture_library/portrait/Veraviri_skin.texture", bytes(portrait::skin())) && ok;
    ok = put(data / creation::kArchetypeTablePath, creation::archetypeTable()) && ok;
    ok = put(data / "texts/English/origins/veraviri.ms", creation::messageFile(creation::originTexts())) && ok;
    ok = put(data / "texts/English/classes/veraviri.ms", creation::messageFile(creation::classTexts())) && ok;
    ok = put(data / "texts/English/powers/veraviri.ms", creation::messageFile(creation::powerTexts())) && ok;
    const std::string map = mapText();
    ok = !map.empty() && put(data / plaza::kMapPath, map) && ok;
    if (!ok) return false;
    // The file layer takes "./data" of the current folder as the game's data folder.
    std::filesystem::remove(data / kObjLibBinPath);
    if (chdir(run.c_str()) != 0) return false;
    fileResetForTests();
    // The client's own archive mode, in which the library is found in the archive.
    FolderCacheSetMode(kPigModeSemiProduction);
    UpdateObjectLibraryBin(true);
    if (!std::filesystem::exists(std::filesystem::path("data") / kObjLibBinPath)) return false;
    if (!writeTrickBin()) return false;
    if (!writeKeyBin()) return false;
    if (!writeCharacterBins(run)) return false;
    if (!writeStartupBins(run)) return false;
    const bool demo = writeDemo();
    fileResetForTests();
    return demo;
}

}  // namespace

bool writePortrait(const std::filesystem::path& root) {
    bool ok = put(root / portrait::kGeoPath, vtrtest::geoWriteFile(portrait::geometry()));
    ok = put(root / portrait::kSkeletonPath, vtrtest::animWriteFile(portrait::animation("VERAVIRI/SKEL", 2, true))) && ok;
    ok = put(root / portrait::kStandPath, vtrtest::animWriteFile(portrait::animation("VERAVIRI/STAND", 2, false))) && ok;
    ok = put(root / "texture_library/portrait/Veraviri_suit.texture", bytes(portrait::suit())) && ok;
    ok = put(root / "texture_library/portrait/Veraviri_skin.texture", bytes(portrait::skin())) && ok;
    for (const auto& [path, text] : portrait::texts()) ok = put(root / path, text) && ok;
    return ok;
}

int main(int argc, char** argv) {
    const bool plazaMode = argc == 3 && std::strcmp(argv[1], "--plaza") == 0;
    const bool portraitMode = argc == 3 && std::strcmp(argv[1], "--portrait") == 0;
    if (argc != 2 && !plazaMode && !portraitMode) {
        std::fprintf(stderr, "usage: %s <folder> | --plaza <run folder> | --portrait <folder>\n", argv[0]);
        return 2;
    }
    const char* folder = argv[argc - 1];
    const bool ok = plazaMode      ? writePlaza(std::filesystem::absolute(folder))
                    : portraitMode ? writePortrait(folder)
                                   : writeScene(folder);
    if (!ok) {
        std::fprintf(stderr, "could not write the scene under %s\n", folder);
        return 1;
    }
    return 0;
}
