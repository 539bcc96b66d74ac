// The run folder's character data: invented origins, archetypes (classes), primary and secondary
// power categories with their sets and powers, the archetype table of the creation screens and
// the English names of all of them. The generator parses the definitions with the loaders' own
// tables into the bins the client reads.
#pragma once

#include "logindesc.h"

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace creation {

// The sample character of the stand-in map server is of these.
inline constexpr const char* kClass = "Ravoni_Blaster";
// This must stay the Name of an Origin block in originsText, just as kClass must stay the Name of
// a Class block in classesText. They are plain strings, so renaming one side alone still compiles.
inline constexpr const char* kOrigin = "Vorali";
inline constexpr const char* kArchetypeTablePath = "menu/archetypes.txt";

// The values that begin with ORG_ are message keys, not visible words: originTexts gives their
// English. A new origin therefore needs its block here and, there, entries for its Name, its
// DisplayName key and the _Help and _Short forms of that key.
inline const char* originsText() {
    return "Origin\n{\n\tName Vorali\n\tDisplayName \"ORG_Vorali\"\n\tDisplayHelp \"ORG_Vorali_Help\"\n"
           "\tDisplayShortHelp \"ORG_Vorali_Short\"\n}\n\n"
           "Origin\n{\n\tName Quenti\n\tDisplayName \"ORG_Quenti\"\n\tDisplayHelp \"ORG_Quenti_Help\"\n"
           "\tDisplayShortHelp \"ORG_Quenti_Short\"\n}\n";
}

// The two classes mirror each other: the primary category of one is the secondary of the other,
// and both names must exist in categoriesText. Base HitPoints equal the first AttribMaxTable entry
// (90 and 90, 120 and 120), and the HitPoints entries there stay below the AttribMaxMaxTable entry
// in the same place, such as 110 against 240. Keep these relations when changing a number.
inline const char* classesText() {
    return "Class\n{\n\tName Ravoni_Blaster\n\tDisplayName \"CLS_Ravoni\"\n\tDisplayHelp \"CLS_Ravoni_Help\"\n"
           "\tDisplayShortHelp \"CLS_Ravoni_Short\"\n\tPrimaryCategory Arcane_Blast\n"
           "\tSecondaryCategory Arcane_Guard\n\tAttribBase\n\t{\n\t\tHitPoints 90\n\t\tEndurance 100\n\t}\n"
           "\tAttribMin\n\t{\n\t\tHitPoints 1\n\t}\n\tAttribMaxTable\n\t{\n\t\tHitPoints 90 100 110\n"
           "\t\tEndurance 100 100 100\n\t}\n\tAttribMaxMaxTable\n\t{\n\t\tHitPoints 200 220 240\n\t}\n}\n\n"
           "Class\n{\n\tName Tessari_Warden\n\tDisplayName \"CLS_Tessari\"\n\tDisplayHelp \"CLS_Tessari_Help\"\n"
           "\tDisplayShortHelp \"CLS_Tessari_Short\"\n\tPrimaryCategory Arcane_Guard\n"
           "\tSecondaryCategory Arcane_Blast\n\tAttribBase\n\t{\n\t\tHitPoints 120\n\t\tEndurance 100\n\t}\n"
           "\tAttribMin\n\t{\n\t\tHitPoints 1\n\t}\n\tAttribMaxTable\n\t{\n\t\tHitPoints 120 130 140\n"
           "\t\tEndurance 100 100 100\n\t}\n\tAttribMaxMaxTable\n\t{\n\t\tHitPoints 260 280 300\n\t}\n}\n";
}

// Sets are listed by full name, category first and then a dot, and each one listed has its
// PowerSet block in setsText. The blocks with empty braces have no DisplayName, which is why
// powerTexts holds no entry for them.
inline const char* categoriesText() {
    return "PowerCategory Arcane_Blast\n{\n\tDisplayName \"PC_Arcane_Blast\"\n\tDisplayHelp \"PC_Arcane_Blast_Help\"\n"
           "\tPowerSets Arcane_Blast.Flame Arcane_Blast.Frost\n}\n\n"
           "PowerCategory Arcane_Guard\n{\n\tDisplayName \"PC_Arcane_Guard\"\n\tDisplayHelp \"PC_Arcane_Guard_Help\"\n"
           "\tPowerSets Arcane_Guard.Ward\n}\n\n"
           // Every character's shared sets, which lead its list of sets (empty here).
           "PowerCategory Inherent\n{\n\tDisplayName \"PC_Inherent\"\n\tPowerSets Inherent.Inherent Inherent.Fitness\n}\n\n"
           // The categories the client looks up at start-up, empty here.
           "PowerCategory Inspirations\n{\n}\n\nPowerCategory Boosts\n{\n}\n\n"
           // Every class's pool and epic sets when it names none of its own, empty here.
           "PowerCategory Pool\n{\n}\n\nPowerCategory Epic\n{\n}\n";
}

// Powers and Available run in parallel, one number for one power in the same place: in Ward,
// Bulwark has 0 and Mend has 1. Adding a power means adding a number too. The full name after
// PowerSet must be the one categoriesText lists, and its last part is repeated as Name. The two
// Inherent sets list no powers.
inline const char* setsText() {
    return "PowerSet Arcane_Blast.Flame\n{\n\tName Flame\n\tDisplayName \"PS_Flame\"\n\tDisplayHelp \"PS_Flame_Help\"\n"
           "\tDisplayShortHelp \"PS_Flame_Short\"\n"
           "\tPowers Arcane_Blast.Flame.Scorch Arcane_Blast.Flame.Sear\n\tAvailable 0 0\n}\n\n"
           "PowerSet Arcane_Blast.Frost\n{\n\tName Frost\n\tDisplayName \"PS_Frost\"\n\tDisplayHelp \"PS_Frost_Help\"\n"
           "\tDisplayShortHelp \"PS_Frost_Short\"\n\tPowers Arcane_Blast.Frost.Rime\n\tAvailable 0\n}\n\n"
           "PowerSet Arcane_Guard.Ward\n{\n\tName Ward\n\tDisplayName \"PS_Ward\"\n\tDisplayHelp \"PS_Ward_Help\"\n"
           "\tDisplayShortHelp \"PS_Ward_Short\"\n"
           "\tPowers Arcane_Guard.Ward.Bulwark Arcane_Guard.Ward.Mend\n\tAvailable 0 1\n}\n\n"
           "PowerSet Inherent.Inherent\n{\n\tName Inherent\n\tDisplayName \"PS_Inherent\"\n}\n\n"
           "PowerSet Inherent.Fitness\n{\n\tName Fitness\n\tDisplayName \"PS_Fitness\"\n}\n";
}

// Writes one Power block. The caller passes the last part of full again as name, and a key from
// which the help and short keys are derived: P_Mend also yields P_Mend_Help and P_Mend_Short, the
// same suffixes powerTexts adds. Range, endurance cost and inventory flag are the same for every
// power made here.
inline std::string power(const char* full, const char* name, const char* key, const char* type, const char* target,
                         float recharge) {
    // The first piece is made a std::string because two plain character pointers cannot be joined
    // with a plus. The recharge time goes through int so that 4 is written as 4 and not as
    // 4.000000; a fraction would be dropped, 4.5 becoming 4.
    return std::string("Power ") + full + "\n{\n\tName " + name + "\n\tDisplayName \"" + key + "\"\n\tDisplayHelp \"" +
           key + "_Help\"\n\tDisplayShortHelp \"" + key + "_Short\"\n\tType " + type + "\n\tTarget " + target +
           "\n\tRange 60\n\tRechargeTime " + std::to_string(int(recharge)) +
           "\n\tEnduranceCost 5\n\tShowInInventory true\n}\n\n";
}

// The full names must match the Powers lists of setsText letter for letter, and the keys must
// match those in the loop of powerTexts. A new power thus touches three places: its set, this list
// and its texts.
inline std::string powersText() {
    return power("Arcane_Blast.Flame.Scorch", "Scorch", "P_Scorch", "kClick", "kEnemy", 4) +
           power("Arcane_Blast.Flame.Sear", "Sear", "P_Sear", "kClick", "kEnemy", 8) +
           power("Arcane_Blast.Frost.Rime", "Rime", "P_Rime", "kClick", "kEnemy", 6) +
           power("Arcane_Guard.Ward.Bulwark", "Bulwark", "P_Bulwark", "kToggle", "kCaster", 2) +
           power("Arcane_Guard.Ward.Mend", "Mend", "P_Mend", "kClick", "kCaster", 10);
}

// The experience each level starts at (entry i reaches level i + 1): the stand-in's level-8
// character, with its 1234 points, stands inside its level.
inline const char* experienceText() {
    // Counted from 0, entry 7 is 1200 and entry 8 is 1500, so 1234 points lie in level 8, 34 past
    // its start and 266 short of level 9. When changing the curve, keep the numbers rising and
    // 1234 between those two.
    return "Powers\n{\n\tExperienceRequired 0 60 160 300 480 700 960 1200 1500 1850 2250 2700\n}\n";
}

// The archetype table of the creation screens: class, playstyles, six ratings, picture word.
inline const char* archetypeTable() {
    // Spaces part the columns and commas part the values inside one, so a value list must not
    // contain a space. The first word is a class Name from classesText. The ratings follow the
    // order of the heading: the Ravoni row reads survival 4, melee 2, ranged 9, control 3, support
    // 2, pets 0.
    return "# class  playstyles  survival,melee,ranged,control,support,pets  picture\n"
           "Ravoni_Blaster 2 4,2,9,3,2,0 -\n"
           "Tessari_Warden 0,1 9,6,2,3,4,0 -\n";
}

// Flat interface art of the creation screens, white where the screens tint it: the sizes give
// the tabs and buttons the boxes a click lands in.
inline constexpr loginart::FlatArt kArt[] = {
    {"selectiontabsharp_mid", 16, 40, 255, 255, 255},   {"selectiontabsharp_mid_2", 16, 40, 255, 255, 255},
    {"selectiontabsharp_mid_3", 16, 40, 255, 255, 255}, {"selectiontabsharp_tip", 16, 40, 255, 255, 255},
    {"selectiontabsharp_tip_2", 16, 40, 255, 255, 255}, {"selectiontabsharp_tip_3", 16, 40, 255, 255, 255},
    {"selectiontabsharp_end", 16, 40, 255, 255, 255},   {"selectiontabsharp_end_2", 16, 40, 255, 255, 255},
    {"selectiontabsharp_end_3", 16, 40, 255, 255, 255},
};

// Shaped interface art: a 16 x 16 image with alpha, stretched by the screens to the size its
// header records (the size the screens lay out and hit-test with), white where they tint it.
enum class Shape { Fill, Ring, Disc, Figure };
// One entry of the table below, turned into a file by shapedArtFile. The name carries no folder,
// since shapedArtFile puts "interface/" in front of it.
struct ShapedArt {
    const char* name;
    int width, height;  // as laid out
    Shape shape;
    // Measured in pixels of the 16-wide image, not in laid-out units. Pixel centres lie at half
    // steps from the middle, so the body gets an even number of columns: 4 and 3 both give 4
    // columns, 5 gives 6 and 10 gives 10. Shapes other than Figure ignore the value and are listed
    // with 0.
    int build;  // of a figure: its width in the image
};

// The numbered variants of one piece share size, shape and build, so going from _0 to _1 changes
// neither the box nor the outline. The body icons differ by build alone within their size: 4, 6
// and 10 for the 64-wide ones, and 3, 5, 7 and 9 for the 40-wide ones.
inline constexpr ShapedArt kShapedArt[] = {
    {"genderselecttab_base_0", 96, 96, Shape::Disc, 0},    {"genderselecttab_base_1", 96, 96, Shape::Disc, 0},
    {"genderselecttab_base_2", 96, 96, Shape::Disc, 0},    {"genderselecttab_frame_0", 96, 96, Shape::Ring, 0},
    {"icon_body_male_0", 64, 64, Shape::Figure, 6},        {"icon_body_male_1", 64, 64, Shape::Figure, 6},
    {"icon_body_female_0", 64, 64, Shape::Figure, 4},      {"icon_body_female_1", 64, 64, Shape::Figure, 4},
    {"icon_body_huge_0", 64, 64, Shape::Figure, 10},       {"icon_body_huge_1", 64, 64, Shape::Figure, 10},
    {"bodycirculartab_base_0", 56, 56, Shape::Disc, 0},    {"bodycirculartab_base_1", 56, 56, Shape::Disc, 0},
    {"bodycirculartab_base_2", 56, 56, Shape::Disc, 0},    {"bodycirculartab_frame_0", 56, 56, Shape::Ring, 0},
    {"icon_body_slim_0", 40, 40, Shape::Figure, 3},        {"icon_body_slim_1", 40, 40, Shape::Figure, 3},
    {"icon_body_average_0", 40, 40, Shape::Figure, 5},     {"icon_body_average_1", 40, 40, Shape::Figure, 5},
    {"icon_body_athletic_0", 40, 40, Shape::Figure, 7},    {"icon_body_athletic_1", 40, 40, Shape::Figure, 7},
    {"icon_body_heavy_0", 40, 40, Shape::Figure, 9},       {"icon_body_heavy_1", 40, 40, Shape::Figure, 9},
    {"arrowtab_tip_0", 16, 56, Shape::Fill, 0},            {"arrowtab_tip_1", 16, 56, Shape::Fill, 0},
    {"arrowtab_tip_2", 16, 56, Shape::Fill, 0},            {"arrowtab_mid_0", 16, 56, Shape::Fill, 0},
    {"arrowtab_mid_1", 16, 56, Shape::Fill, 0},            {"arrowtab_mid_2", 16, 56, Shape::Fill, 0},
    {"arrowtab_end_0", 16, 56, Shape::Fill, 0},            {"arrowtab_end_1", 16, 56, Shape::Fill, 0},
    {"arrowtab_end_2", 16, 56, Shape::Fill, 0},
};

// Paints the shape pixel by pixel into a small image and wraps it in a texture file. Two sizes are
// at work: the pixels and the payload use kSide, while the header takes the size from the table
// entry.
inline textest::Bytes shapedArtFile(const ShapedArt& art) {
    // The limits in the shape tests below are written for this size, such as the disc's radius of
    // 7.5 and the body's rows 5 to 14. Changing it means changing them as well.
    constexpr int kSide = 16;
    textest::Bytes data;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            // The added half takes the centre of the pixel rather than its corner, so the image is
            // symmetric: column 0 lies at -7.5 and column 15 at 7.5, with no column exactly at 0.
            const float dx = float(x) + 0.5f - kSide / 2.0f, dy = float(y) + 0.5f - kSide / 2.0f;
            // This is the squared distance from the middle, which saves a square root; it has to
            // be compared with squared radii.
            const float r = dx * dx + dy * dy;
            // Fill has no branch below, so it keeps this value and comes out opaque all over.
            bool on = true;
            // The ring is a square frame two pixels thick, columns and rows 0, 1, 14 and 15, and
            // takes no account of r. The disc leaves the outermost rows and columns clear: the
            // nearest pixel centre in column 0 has r = 56.25 + 0.25 = 56.5, just over the limit of
            // 56.25.
            if (art.shape == Shape::Ring) on = x < 2 || y < 2 || x >= kSide - 2 || y >= kSide - 2;
            else if (art.shape == Shape::Disc) on = r <= 7.5f * 7.5f;
            else if (art.shape == Shape::Figure)
                on = (r <= 4.0f && y < 5) || (y >= 5 && y < 15 && 2 * std::abs(dx) <= float(art.build));
            // A pixel is either opaque or clear, with nothing in between. The colour stays white
            // in clear pixels too, so the outline lives in the alpha alone.
            const uint8_t alpha = on ? 255 : 0;
            // Pixels are appended row by row from y = 0, four bytes each with alpha last, so the
            // finished image holds 16 x 16 x 4 = 1024 bytes, as the payload call below expects
            // from the size it is given.
            data.insert(data.end(), {255, 255, 255, alpha});
        }
    textest::Header header;
    // For genderselecttab_base_0 the header says 96 x 96 while the payload below holds 16 x 16.
    // Writing kSide here would shrink the box the screens lay out.
    header.width = art.width;
    header.height = art.height;
    header.alpha = 1;
    return textest::textureFile(header, std::string("interface/") + art.name, {},
                                textest::ddsPayload(textest::rgba8888(), kSide, kSide, 1, data));
}

// The round shadow under every character: black, densest at its middle, gone at its rim.
inline textest::Bytes shadowCircleFile() {
    // Here the one constant serves the pixels, the payload and the header alike, so the recorded
    // size is the real size of the image, unlike in shapedArtFile.
    constexpr int kSide = 32;
    textest::Bytes data;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float dx = float(x) + 0.5f - kSide / 2.0f, dy = float(y) + 0.5f - kSide / 2.0f;
            // Unlike r in shapedArtFile, this is a true distance, as a share of half the side:
            // near 0 in the middle, 1 where the circle touches the edges, and about 1.37 in the
            // corner pixels.
            const float r = std::sqrt(dx * dx + dy * dy) / (kSide / 2.0f);
            // The fade follows the square of the distance: about 160 in the middle, 120 at r = 0.5
            // and 0 at the rim. The test for r >= 1 is needed because the formula turns negative
            // in the corners, and converting a negative float to an unsigned byte is undefined.
            const uint8_t alpha = uint8_t(r >= 1.0f ? 0 : 160.0f * (1.0f - r * r));
            data.insert(data.end(), {0, 0, 0, alpha});
        }
    textest::Header header;
    header.width = kSide;
    header.height = kSide;
    header.alpha = 1;
    return textest::textureFile(header, "fx/PlayerShadowCircle", {},
                                textest::ddsPayload(textest::rgba8888(), kSide, kSide, 1, data));
}

// The costume menu of the three body types: one origin set, a skin palette, a body palette and
// three regions over the invented figure's models (its bone library file and textures).
inline std::string costumeBody(const char* name) {
    // Writes one choice of a region as an Info block, which is closed by EndTex. The geo argument
    // joins the model file and the model inside it with a slash. The display name is also a
    // message key, so a new one needs an entry in costumeTexts.
    auto info = [](const char* display, const char* geo, const char* tex) {
        return std::string("\t\t\t\t\tInfo\n\t\t\t\t\t\tDisplayName \"") + display + "\"\n\t\t\t\t\t\tGeo \"" + geo +
               "\"\n\t\t\t\t\t\tTex1 \"" + tex + "\"\n\t\t\t\t\t\tTex2 \"none\"\n\t\t\t\t\tEndTex\n";
    };
    // Wraps the ready-made Info blocks in a region with one bone set and one geo set. The infos
    // text goes in unchanged, so it must end with its own line break, as the result of info does.
    // Region, set and part names double as keys of costumeTexts. The part is also written once
    // without quotes, after BodyPart, so it should be a single word, while "Upper Body" can
    // contain a space. Inside the body, region means the parameter, not this lambda.
    auto region = [&](const char* region, const char* set, const char* part, const std::string& infos) {
        return std::string("\t\tRegion\n\t\t\tName \"") + region + "\"\n\t\t\tDisplayName \"" + region +
               "\"\n\t\t\tBoneSet\n\t\t\t\tName \"" + set +
               "\"\n\t\t\t\tDisplayName \"" + set + "\"\n\t\t\t\tGeoSet\n\t\t\t\t\tDisplayName \"" + part +
               "\"\n\t\t\t\t\tBodyPart " + part + "\n\t\t\t\t\tNumColor 2\n" + infos +
               "\t\t\t\tEndGeoSet\n\t\t\tEndBoneSet\n\t\tEndRegion\n";
    };
    // The pieces are appended in the nesting order of the file: the two palettes come first, then
    // the regions, inside a single Origin block named All. The body's name goes in without quotes,
    // so it should be a single word.
    std::string t = std::string("Costume\n\tName ") + name + "\n\tOrigin\n\t\tName All\n\t\tSkinPalette\n";
    // Eight skin colours: a reset costume takes the eighth.
    for (const char* c : {"250 220 200", "240 205 180", "230 190 160", "210 170 140", "190 150 120", "170 130 100",
                          "150 110 80", "225 180 140"})
        t += std::string("\t\t\tColor ") + c + "\n";
    // The skin palette is closed with EndPalette, but the body palette below with a plain End;
    // keep the two apart when editing.
    t += "\t\tEndPalette\n\t\tBodyPalette\n\t\t\tName Main\n";
    for (const char* c : {"31 31 31", "227 227 227", "200 40 30", "40 160 60", "40 70 200", "230 200 40"})
        t += std::string("\t\t\tColor ") + c + "\n";
    t += "\t\tEnd\n";
    // Both choices of a region use the same model and differ in texture alone, so switching
    // between them never changes the figure's shape. The head lists its skin texture first,
    // whereas the chest and the legs list the suit first.
    t += region("Head", "Faces", "Head",
                info("Plain", "veraviri_body.geo/GEO_Veraviri_Head", "!Veraviri_skin") +
                    info("Masked", "veraviri_body.geo/GEO_Veraviri_Head", "!Veraviri_suit"));
    t += region("Upper Body", "Tunics", "Chest",
                info("Tunic", "veraviri_body.geo/GEO_Veraviri_Chest", "!Veraviri_suit") +
                    info("Bare", "veraviri_body.geo/GEO_Veraviri_Chest", "!Veraviri_skin"));
    // The body part is Pants although the model is named for the legs; costumeTexts shows that
    // part to the player as "Legs".
    t += region("Lower Body", "Trousers", "Pants",
                info("Trousers", "veraviri_body.geo/GEO_Veraviri_Legs", "!Veraviri_suit") +
                    info("Bare legs", "veraviri_body.geo/GEO_Veraviri_Legs", "!Veraviri_skin"));
    // The inner End closes Origin and the outer one Costume. The blank line sets the next body
    // apart when costumeMenuText joins them.
    return t + "\tEnd\nEnd\n\n";
}
// The three bodies differ in nothing but their Name, so an edit in costumeBody reaches all of them
// at once.
inline std::string costumeMenuText() { return costumeBody("Male") + costumeBody("Female") + costumeBody("Huge"); }

// The three body types' entity types all stand on the invented figure's sequencer.
inline std::string entTypeText() {
    // No name appears in this text, which is why the same definition can stand for each entry of
    // kBodyEntTypes.
    return "Type\n\tSequencer veraviri.txt\n\tSequencerType Veraviri\n\tSelection Bones\n\tCapsuleSize 1.5 4.6 1.5\n"
           "\tMinimumAmbient 0.3\nEnd\n";
}
// These spellings are not those of the costume menu: "male" and "fem" here, "Male" and "Female"
// there. One list cannot be derived from the other by changing case. The last entry is the
// figure's own type beside the three bodies.
inline constexpr const char* kBodyEntTypes[] = {"male", "fem", "huge", "Veraviri_Figure"};

// The English names, by the message store folder they go in.
inline std::vector<std::pair<std::string, std::string>> originTexts() {
    // The bare Name and the DisplayName key both have an entry with the same word, so a lookup by
    // either shows "Vorali". Change the two together.
    return {{"Vorali", "Vorali"},
            {"ORG_Vorali", "Vorali"},
            {"ORG_Vorali_Help", "Born under the twin lamps of Vorali, you draw strength from old light."},
            {"ORG_Vorali_Short", "Old light"},
            {"Quenti", "Quenti"},
            {"ORG_Quenti", "Quenti"},
            {"ORG_Quenti_Help", "Trained in the Quenti workshops, you trust what your hands have made."},
            {"ORG_Quenti_Short", "Made by hand"}};
}
// The entry for the Name matters most here: it turns Ravoni_Blaster, underscore included, into the
// same "Ravoni" that CLS_Ravoni gives.
inline std::vector<std::pair<std::string, std::string>> classTexts() {
    return {{"Ravoni_Blaster", "Ravoni"},
            {"CLS_Ravoni", "Ravoni"},
            {"CLS_Ravoni_Help", "The Ravoni strike from afar and guard themselves with wards."},
            {"CLS_Ravoni_Short", "Ranged damage"},
            {"Tessari_Warden", "Tessari"},
            {"CLS_Tessari", "Tessari"},
            {"CLS_Tessari_Help", "The Tessari stand in front and take the blows meant for others."},
            {"CLS_Tessari_Short", "Protection"}};
}
// Categories and sets are written out in full, while the entries of the powers are built in the
// loop. The Inherent category and its two sets have a name but no help entry, because their
// definitions give no help key.
inline std::vector<std::pair<std::string, std::string>> powerTexts() {
    std::vector<std::pair<std::string, std::string>> t = {
        {"PC_Inherent", "Inherent"},
        {"PS_Inherent", "Inherent"},
        {"PS_Fitness", "Fitness"},
        {"PC_Arcane_Blast", "Arcane Blast"},
        {"PC_Arcane_Blast_Help", "Attacks of arcane force."},
        {"PC_Arcane_Guard", "Arcane Guard"},
        {"PC_Arcane_Guard_Help", "Wards against harm."},
        {"PS_Flame", "Flame"},
        {"PS_Flame_Help", "Burn your foes from a distance."},
        {"PS_Flame_Short", "Fire at range"},
        {"PS_Frost", "Frost"},
        {"PS_Frost_Help", "Chill your foes to the bone."},
        {"PS_Frost_Short", "Cold at range"},
        {"PS_Ward", "Ward"},
        {"PS_Ward_Help", "Shield yourself with woven light."},
        {"PS_Ward_Short", "Self protection"},
    };
    // Naming std::tuple in each element turns the literals into plain character pointers, so the
    // elements share one type although their strings differ in length; the loop over a braced list
    // needs that.
    for (const auto& [key, name, help] :
         {std::tuple{"P_Scorch", "Scorch", "A quick bolt of flame."}, std::tuple{"P_Sear", "Sear", "A slow, hot blast."},
          std::tuple{"P_Rime", "Rime", "A shard of ice."}, std::tuple{"P_Bulwark", "Bulwark", "A ward that lasts while on."},
          std::tuple{"P_Mend", "Mend", "Heals your own wounds."}}) {
        t.push_back({key, name});
        t.push_back({std::string(key) + "_Help", help});
        // The help sentence serves as the short help as well: P_Rime_Help and P_Rime_Short both
        // read "A shard of ice." A power that needs a shorter line needs a fourth value in its
        // tuple.
        t.push_back({std::string(key) + "_Short", help});
    }
    return t;
}

// The sentences of the creation screens' own keys, appended to the menu messages.
inline std::vector<std::pair<std::string, std::string>> screenTexts() {
    // Keys that look alike are separate entries: "Body" and "BodyString", or "Height" and
    // "HeightString". None of them repeats a key of loginart::kMessages, which matters because
    // both lists end up in the same messages; check there before adding one.
    return {
        {"OriginString", "Origin"}, {"PlayStyleString", "Play style"}, {"ArchetypeString", "Archetype"},
        {"PowersString", "Powers"}, {"BodyString", "Body"}, {"CostumeString", "Costume"},
        {"CustomString", "Power look"}, {"Register", "Name"}, {"BackString", "Back"}, {"NextString", "Next"},
        {"CharacterOriginString", "Your world"}, {"PowerOriginString", "Your origin"},
        {"HeroIntroString", "Heroes and villains meet in the streets of Veraviri."},
        {"DizavozirIntroString", "Dizavozir stands apart, ruled by its own laws."},
        {"HeroVillainWorldString", "Veraviri"}, {"DizavozirWorldString", "Dizavozir"},
        {"SelectPowerOriginString", "Choose where your powers come from."},
        {"EnterNameHereText", "Enter a name here"}, {"MustChooseOrigin", "Choose an origin first."},
        {"MustChooseClass", "Choose an archetype first."}, {"MustChoosePrimary", "Choose a primary power set first."},
        {"MustChooseSecondary", "Choose a secondary power set first."}, {"MustChoosePower", "Choose a first power first."},
        {"TankString", "Tank"}, {"MeleeString", "Melee"}, {"RangeDamageString", "Ranged damage"},
        {"CrowdControlString", "Crowd control"}, {"SupportString", "Support"}, {"PetString", "Pets"},
        {"PSTankDesc", "Stand in front and take the blows."}, {"PSMeleeDesc", "Strike hard up close."},
        {"PSRangedDesc", "Strike from a distance."}, {"PSCrowdControlDesc", "Hold many foes at bay."},
        {"PSSupportDesc", "Help your friends win."}, {"PSPetsDesc", "Fight beside your summoned helpers."},
        {"PlaystyleSelectString", "Choose a play style, or go on to see every archetype."},
        {"ArchetypeSelectString", "Choose an archetype."},
        {"ArchetypeSurvivabilityString", "Survival"}, {"ArchetypeMeleeDamageString", "Melee damage"},
        {"ArchetypeRangedDamageString", "Ranged damage"}, {"ArchetypeCrowdControlString", "Crowd control"},
        {"ArchetypeSupportString", "Support"}, {"ArchetypePetsString", "Pets"},
        {"PrimaryPowerString", "Primary"}, {"SecondaryPowerString", "Secondary"},
        {"PrimarySetSelectString", "Primary power set"}, {"PrimarySetDescString", "Choose your primary power set and its first power."},
        {"SecondarySetSelectString", "Secondary power set"},
        {"SecondarySetDescString", "Choose your secondary power set."},
        {"ChoosePrimaryString", "Choose a primary set and a first power"},
        {"ChooseSecondaryString", "Choose a secondary set"}, {"DetailedInfoText", "Details"},
        {"IncompatiblePowersetText", "This set cannot be taken with your other choices."},
        {"male", "Male"}, {"female", "Female"}, {"huge", "Huge"}, {"slim", "Slim"}, {"average", "Average"},
        {"athletic", "Athletic"}, {"heavy", "Heavy"}, {"SlimString", "Slim"}, {"AverageString", "Average"},
        {"AthleticString", "Athletic"}, {"HeavyString", "Heavy"},
        {"LinkCostumeColorsString", "Link colours"}, {"PreviousString", "Previous"}, {"RandomString", "Random"},
        {"ClearString", "Clear"}, {"SaveString", "Save"}, {"LoadString", "Load"},
        {"CustomizePowerString", "Power looks"}, {"MatchColorsAcrossPowerset", "Same colours in the set"},
        {"MatchColorsAcrossAllPowers", "Same colours for every power"}, {"HideUIString", "Hide"},
        {"RegisterCharacterName", "Name"}, {"RegisterOrigin", "Origin"}, {"RegisterArchetype", "Archetype"},
        {"RegisterHitpoints", "Hit points"}, {"RegisterEndurance", "Endurance"}, {"RegisterLevel", "Level"},
        {"RegisterXPTotal", "Experience"}, {"RegisterXPNeeded", "To next level"},
        {"RegisterSuperGroupAffiliation", "Supergroup"}, {"RegisterNoneSelected", "None chosen"},
        {"NoneString", "None"}, {"RegisterPowers", "Powers"}, {"RegisterBattleCryTitle", "Battle cry"},
        {"RegisterBattleCryText", "Type a battle cry"}, {"RegisterCharacterDescrTitle", "Description"},
        {"RegisterCharacterDescrText", "Describe your character"},
        {"Neutral_PlayGameString", "Enter the game"}, {"Roreduzaro_PlayGameString", "Play"},
        {"ArchetypeIncomplete", "Choose an archetype first."}, {"PowerIncomplete", "Choose your powers first."},
        {"CostumeIncomplete", "The costume is not complete."}, {"InvalidName", "That name cannot be used."},
        {"DuplicateName", "That name is taken."}, {"CheckNameButton", "Check the name"},
        {"CheckNameButtonWaiting", "Checking the name..."}, {"CheckNameButtonAvailable", "The name is yours."},
        {"CheckNameButtonTaken", "The name is taken."},
        {"EnterTutorial", "Begin with the tutorial?"}, {"ExitCharacterCreation", "Enter the game now."},
        {"HeroOrVillainString", "Which side do you take?"}, {"HeroAlignment", "Hero"}, {"VillainAlignment", "Villain"},
        {"CreateCharacterString", "Create a character"}, {"UnavailableSlot", "Slot not available"},
        // The costume screen's colour and scale panels, and the name check's button.
        {"ColorHeading", "Colour"}, {"ColorsLinked", "Linked colours"}, {"Color12", "Colours 1 and 2"},
        {"Color34", "Colours 3 and 4"}, {"SkinColor", "Skin"}, {"NothingSelected", "Nothing chosen"},
        {"linkColorsButton", "Link the colours"}, {"unlinkColorsButton", "Colour each part alone"},
        {"UnlinkCostumeColorsString", "Each part its own colours"}, {"Scales", "Scales"}, {"Face", "Face"},
        {"Body", "Body"}, {"randomFaceButton", "A random face"}, {"WidthString", "Width"}, {"HeightString", "Height"},
        {"DepthString", "Depth"}, {"Height", "Height"}, {"Physique", "Physique"}, {"Shoulders", "Shoulders"},
        {"Waist", "Waist"}, {"Hips", "Hips"}, {"Legs", "Legs"}, {"Brow", "Brow"},
        {"Cheek", "Cheek"}, {"Chin", "Chin"}, {"Cranium", "Cranium"}, {"Jaw", "Jaw"}, {"Nose", "Nose"},
        {"CheckNameButtonIdle", "Check the name"}, {"CheckNameButtonLocked", "Checking the name..."},
        {"CheckNameButtonUnavailable", "The name cannot be checked now."},
    };
}
// The costume menu's names.
inline std::vector<std::pair<std::string, std::string>> costumeTexts() {
    // The keys are the very words costumeBody writes as display names, spaces and capitals
    // included. "Head" is both a region and a body part and needs just one entry, and "Upper Body"
    // becomes "Upper body" on screen.
    return {{"Head", "Head"},       {"Upper Body", "Upper body"}, {"Lower Body", "Lower body"}, {"Faces", "Faces"},
            {"Tunics", "Tunics"},   {"Trousers", "Trousers"},     {"Chest", "Chest"},           {"Pants", "Legs"},
            {"Plain", "Plain"},     {"Masked", "Masked"},         {"Tunic", "Tunic"},           {"Bare", "Bare"},
            {"Bare legs", "Bare legs"}};
}

// Writes the same line shape as loginart::messageFile, so the two results can be joined. The order
// of the list is kept, and an empty list gives an empty string.
inline std::string messageFile(const std::vector<std::pair<std::string, std::string>>& texts) {
    std::string out;
    // The pair Pants and Legs becomes "Pants", "Legs" and a carriage return with line feed.
    // Strings are copied as they are, so keys and texts must not contain a double quote or a line
    // break.
    for (const auto& [key, text] : texts) out += "\"" + key + "\", \"" + text + "\"\r\n";
    return out;
}

}  // namespace creation
