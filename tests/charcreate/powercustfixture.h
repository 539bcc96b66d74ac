// What the power customisation tests share: invented powers with themes (a set whose two themed
// powers know one theme under its token and under an alternative token, a guard set, a pool set),
// the edited player's character of a class over them, power palettes in the editor menu's origin
// set read through the costume code's own palette answer, NPC looks and pet definitions for the
// preview, and an effect double that records what the preview starts and ends.
#pragma once

#include "editorfixture.h"

#include "character/character.h"
#include "character/chareval.h"
#include "character/classes.h"
#include "character/combateval.h"
#include "character/powercust.h"
#include "character/powerdefines.h"
#include "character/powerdict.h"
#include "character/powerload.h"
#include "character/powers.h"
#include "charcreate/powercustmodel.h"
#include "charcreate/powercustpreview.h"
#include "costume/costumelook.h"
#include "costume/npcdef.h"
#include "costume/villaindef.h"
#include "entity/entpowercust.h"
#include "entity/entservices.h"
#include "entity/entclientsvc.h"
#include "entity/entnetfx.h"
#include "movement/player.h"
#include "support/character/charkit.h"
#include "system/rand.h"

#include <cstring>
#include <string>
#include <vector>

namespace powercusttest {

// The character's class uses the first three categories. Veraviri_Pets is outside the class and
// holds the powers of the pets defined in kVillains.
constexpr char kCategories[] = R"(
PowerCategory Ember_Blast
{
	PowerSets Ember_Blast.Glow
}
PowerCategory Ember_Guard
{
	PowerSets Ember_Guard.Shell
}
PowerCategory Pool
{
	PowerSets Pool.Drift
}
PowerCategory Veraviri_Pets
{
	PowerSets Veraviri_Pets.Imp_Aura Veraviri_Pets.Echo_Aura
}
)";

// The Glow set also lists Glow_Flood, which is declared in kFlood and not in kPowers, so the two
// power texts have to be loaded together.
constexpr char kSets[] = R"(
PowerSet Ember_Blast.Glow
{
	Name Glow
	Powers Ember_Blast.Glow.Glow_Bolt Ember_Blast.Glow.Glow_Wave Ember_Blast.Glow.Glow_Burst Ember_Blast.Glow.Glow_Slow Ember_Blast.Glow.Glow_Charge Ember_Blast.Glow.Glow_Flood Ember_Blast.Glow.Glow_Echo
}
PowerSet Ember_Guard.Shell
{
	Name Shell
	Powers Ember_Guard.Shell.Shell_Ward Ember_Guard.Shell.Shell_Swarm
}
PowerSet Pool.Drift
{
	Name Drift
	Powers Pool.Drift.Drift_Hover
}
PowerSet Veraviri_Pets.Echo_Aura
{
	Name Echo_Aura
	Powers Veraviri_Pets.Echo_Aura.Echo_Call
}
PowerSet Veraviri_Pets.Imp_Aura
{
	Name Imp_Aura
	Powers Veraviri_Pets.Imp_Aura.Imp_Glow Veraviri_Pets.Imp_Aura.Imp_Swipe
}
)";

// Glow_Bolt: Cinder (own palette), Frost (also "Rime"); Glow_Wave: Rime (also "Frost");
// Glow_Burst has no theme; Shell_Ward and Drift_Hover know Cinder.
constexpr char kPowers[] = R"(
Power Ember_Blast.Glow.Glow_Bolt
{
	Name Glow_Bolt
	Type kClick
	Range 80
	Target kFoe
	InterruptTime 1
	AttackBits 20
	HitBits 49
	AttackFX fx/glow/bolt_attack.fx
	HitFX fx/glow/bolt_hit.fx
	FramesBeforeHit 12
	PrimaryTint 200 100 50 255
	SecondaryTint 10 20 30
	CustomFX Cinder
		Palette Cinder
		AttackBits 21
		AttackFX fx/cinder/bolt_attack.fx
		HitFX fx/cinder/bolt_hit.fx
		FramesBeforeHit 12
		ConditionalFX fx/cinder/burn.fx
		ConditionalFX3 fx/cinder/burn3.fx
	End
	CustomFX Frost
		AltTheme Rime
		AttackBits 22
		AttackFX fx/frost/bolt_attack.fx
		FramesBeforeHit 10
	End
	AttribMod
	{
		Attrib kTranslucency
		Target kTarget
		Scale 0.5
		Chance 1
	}
	AttribMod
	{
		ConditionalFX pfx
		Target kTarget
		Chance 0.6
		Delay 1
	}
	AttribMod
	{
		ConditionalFX PFX3
		Target kTarget
		Chance 0.5
	}
	AttribMod
	{
		ContinuingFX fx/glow/smoulder.fx
		ContinuingBits 60
		Target kSelf
		Chance 1
		Requires @CustomFX Cinder eq
	}
}
Power Ember_Blast.Glow.Glow_Wave
{
	Name Glow_Wave
	Type kClick
	Range 1
	Target kFoe
	CustomFX Rime
		AltTheme Frost
		AttackBits 23
	End
}
Power Ember_Blast.Glow.Glow_Burst
{
	Name Glow_Burst
	Type kClick
	Range 7
	Target kFoe
	ActivationBits 41
}
Power Ember_Guard.Shell.Shell_Swarm
{
	Name Shell_Swarm
	Type kClick
	Range 10
	Target kLocation
	AttackFX fx/glow/swarm_call.fx
	CustomFX Cinder
		AttackFX fx/cinder/swarm_call.fx
	End
	AttribMod
	{
		EntityDef Veraviri_Imp
		Chance 1
	}
	AttribMod
	{
		EntityDef Veraviri_Imp
		Chance 1
		DoNotTint 1
	}
	AttribMod
	{
		EntityDef Veraviri_Imp
		Chance 1
	}
	AttribMod
	{
		EntityDef Veraviri_Imp
		Chance 1
	}
	AttribMod
	{
		Attrib kSetCostume
		CostumeName Ash_Shape
		Target kSelf
		Chance 1
	}
}
Power Ember_Blast.Glow.Glow_Slow
{
	Name Glow_Slow
	Type kClick
	Range 5
	Target kFoe
	AttackBits 20
	HitBits 49
	FramesBeforeHit 400
	AttribMod
	{
		ConditionalBits 61
		Target kTarget
		Chance 1
		Delay 1
	}
}
Power Ember_Blast.Glow.Glow_Charge
{
	Name Glow_Charge
	Type kClick
	Range 20
	Target kFoe
	InterruptTime 2
	WindUpBits 40
	WindUpFX fx/glow/charge.fx
	ActivationBits 41
	AttackBits 42
	ProjectileSpeed 60
	DelayedHit 1
	FramesBeforeHit 5
}
Power Ember_Guard.Shell.Shell_Ward
{
	Name Shell_Ward
	Type kToggle
	Target kCaster
	ActivationBits 31
	ModeBits 32
	CustomFX Cinder
		Palette Cinder
		ModeBits 32
		ActivationBits 33
	End
}
Power Pool.Drift.Drift_Hover
{
	Name Drift_Hover
	Type kToggle
	Target kCaster
	CustomFX Cinder
	End
}
Power Ember_Blast.Glow.Glow_Echo
{
	Name Glow_Echo
	Type kClick
	Target kLocation
	AttribMod
	{
		EntityDef Veraviri_Echo
		Chance 1
	}
}
Power Veraviri_Pets.Echo_Aura.Echo_Call
{
	Name Echo_Call
	Type kAuto
	Target kCaster
	AttribMod
	{
		EntityDef Veraviri_Echo
		Target kSelf
		Chance 1
	}
}
Power Veraviri_Pets.Imp_Aura.Imp_Glow
{
	Name Imp_Glow
	Type kAuto
	Target kCaster
	ActivationBits 70
	ModeBits 71
}
Power Veraviri_Pets.Imp_Aura.Imp_Swipe
{
	Name Imp_Swipe
	Type kClick
	Target kFoe
	AttackBits 72
}
)";

// One power with sixty AttribMods that differ only by their number: the one with Delay n has
// ConditionalBits 100 + n and ContinuingBits 200 + n, for n from 0 to 59. Delay 7, for example,
// goes with 107 and 207, so a bit that turns up in a test names the mod it came from.
constexpr char kFlood[] = R"(
Power Ember_Blast.Glow.Glow_Flood
{
	Name Glow_Flood
	Type kClick
	Target kFoe
	AttribMod
	{
		ConditionalBits 100
		ContinuingBits 200
		Target kTarget
		Chance 1
		Delay 0
	}
	AttribMod
	{
		ConditionalBits 101
		ContinuingBits 201
		Target kTarget
		Chance 1
		Delay 1
	}
	AttribMod
	{
		ConditionalBits 102
		ContinuingBits 202
		Target kTarget
		Chance 1
		Delay 2
	}
	AttribMod
	{
		ConditionalBits 103
		ContinuingBits 203
		Target kTarget
		Chance 1
		Delay 3
	}
	AttribMod
	{
		ConditionalBits 104
		ContinuingBits 204
		Target kTarget
		Chance 1
		Delay 4
	}
	AttribMod
	{
		ConditionalBits 105
		ContinuingBits 205
		Target kTarget
		Chance 1
		Delay 5
	}
	AttribMod
	{
		ConditionalBits 106
		ContinuingBits 206
		Target kTarget
		Chance 1
		Delay 6
	}
	AttribMod
	{
		ConditionalBits 107
		ContinuingBits 207
		Target kTarget
		Chance 1
		Delay 7
	}
	AttribMod
	{
		ConditionalBits 108
		ContinuingBits 208
		Target kTarget
		Chance 1
		Delay 8
	}
	AttribMod
	{
		ConditionalBits 109
		ContinuingBits 209
		Target kTarget
		Chance 1
		Delay 9
	}
	AttribMod
	{
		ConditionalBits 110
		ContinuingBits 210
		Target kTarget
		Chance 1
		Delay 10
	}
	AttribMod
	{
		ConditionalBits 111
		ContinuingBits 211
		Target kTarget
		Chance 1
		Delay 11
	}
	AttribMod
	{
		ConditionalBits 112
		ContinuingBits 212
		Target kTarget
		Chance 1
		Delay 12
	}
	AttribMod
	{
		ConditionalBits 113
		ContinuingBits 213
		Target kTarget
		Chance 1
		Delay 13
	}
	AttribMod
	{
		ConditionalBits 114
		ContinuingBits 214
		Target kTarget
		Chance 1
		Delay 14
	}
	AttribMod
	{
		ConditionalBits 115
		ContinuingBits 215
		Target kTarget
		Chance 1
		Delay 15
	}
	AttribMod
	{
		ConditionalBits 116
		ContinuingBits 216
		Target kTarget
		Chance 1
		Delay 16
	}
	AttribMod
	{
		ConditionalBits 117
		ContinuingBits 217
		Target kTarget
		Chance 1
		Delay 17
	}
	AttribMod
	{
		ConditionalBits 118
		ContinuingBits 218
		Target kTarget
		Chance 1
		Delay 18
	}
	AttribMod
	{
		ConditionalBits 119
		ContinuingBits 219
		Target kTarget
		Chance 1
		Delay 19
	}
	AttribMod
	{
		ConditionalBits 120
		ContinuingBits 220
		Target kTarget
		Chance 1
		Delay 20
	}
	AttribMod
	{
		ConditionalBits 121
		ContinuingBits 221
		Target kTarget
		Chance 1
		Delay 21
	}
	AttribMod
	{
		ConditionalBits 122
		ContinuingBits 222
		Target kTarget
		Chance 1
		Delay 22
	}
	AttribMod
	{
		ConditionalBits 123
		ContinuingBits 223
		Target kTarget
		Chance 1
		Delay 23
	}
	AttribMod
	{
		ConditionalBits 124
		ContinuingBits 224
		Target kTarget
		Chance 1
		Delay 24
	}
	AttribMod
	{
		ConditionalBits 125
		ContinuingBits 225
		Target kTarget
		Chance 1
		Delay 25
	}
	AttribMod
	{
		ConditionalBits 126
		ContinuingBits 226
		Target kTarget
		Chance 1
		Delay 26
	}
	AttribMod
	{
		ConditionalBits 127
		ContinuingBits 227
		Target kTarget
		Chance 1
		Delay 27
	}
	AttribMod
	{
		ConditionalBits 128
		ContinuingBits 228
		Target kTarget
		Chance 1
		Delay 28
	}
	AttribMod
	{
		ConditionalBits 129
		ContinuingBits 229
		Target kTarget
		Chance 1
		Delay 29
	}
	AttribMod
	{
		ConditionalBits 130
		ContinuingBits 230
		Target kTarget
		Chance 1
		Delay 30
	}
	AttribMod
	{
		ConditionalBits 131
		ContinuingBits 231
		Target kTarget
		Chance 1
		Delay 31
	}
	AttribMod
	{
		ConditionalBits 132
		ContinuingBits 232
		Target kTarget
		Chance 1
		Delay 32
	}
	AttribMod
	{
		ConditionalBits 133
		ContinuingBits 233
		Target kTarget
		Chance 1
		Delay 33
	}
	AttribMod
	{
		ConditionalBits 134
		ContinuingBits 234
		Target kTarget
		Chance 1
		Delay 34
	}
	AttribMod
	{
		ConditionalBits 135
		ContinuingBits 235
		Target kTarget
		Chance 1
		Delay 35
	}
	AttribMod
	{
		ConditionalBits 136
		ContinuingBits 236
		Target kTarget
		Chance 1
		Delay 36
	}
	AttribMod
	{
		ConditionalBits 137
		ContinuingBits 237
		Target kTarget
		Chance 1
		Delay 37
	}
	AttribMod
	{
		ConditionalBits 138
		ContinuingBits 238
		Target kTarget
		Chance 1
		Delay 38
	}
	AttribMod
	{
		ConditionalBits 139
		ContinuingBits 239
		Target kTarget
		Chance 1
		Delay 39
	}
	AttribMod
	{
		ConditionalBits 140
		ContinuingBits 240
		Target kTarget
		Chance 1
		Delay 40
	}
	AttribMod
	{
		ConditionalBits 141
		ContinuingBits 241
		Target kTarget
		Chance 1
		Delay 41
	}
	AttribMod
	{
		ConditionalBits 142
		ContinuingBits 242
		Target kTarget
		Chance 1
		Delay 42
	}
	AttribMod
	{
		ConditionalBits 143
		ContinuingBits 243
		Target kTarget
		Chance 1
		Delay 43
	}
	AttribMod
	{
		ConditionalBits 144
		ContinuingBits 244
		Target kTarget
		Chance 1
		Delay 44
	}
	AttribMod
	{
		ConditionalBits 145
		ContinuingBits 245
		Target kTarget
		Chance 1
		Delay 45
	}
	AttribMod
	{
		ConditionalBits 146
		ContinuingBits 246
		Target kTarget
		Chance 1
		Delay 46
	}
	AttribMod
	{
		ConditionalBits 147
		ContinuingBits 247
		Target kTarget
		Chance 1
		Delay 47
	}
	AttribMod
	{
		ConditionalBits 148
		ContinuingBits 248
		Target kTarget
		Chance 1
		Delay 48
	}
	AttribMod
	{
		ConditionalBits 149
		ContinuingBits 249
		Target kTarget
		Chance 1
		Delay 49
	}
	AttribMod
	{
		ConditionalBits 150
		ContinuingBits 250
		Target kTarget
		Chance 1
		Delay 50
	}
	AttribMod
	{
		ConditionalBits 151
		ContinuingBits 251
		Target kTarget
		Chance 1
		Delay 51
	}
	AttribMod
	{
		ConditionalBits 152
		ContinuingBits 252
		Target kTarget
		Chance 1
		Delay 52
	}
	AttribMod
	{
		ConditionalBits 153
		ContinuingBits 253
		Target kTarget
		Chance 1
		Delay 53
	}
	AttribMod
	{
		ConditionalBits 154
		ContinuingBits 254
		Target kTarget
		Chance 1
		Delay 54
	}
	AttribMod
	{
		ConditionalBits 155
		ContinuingBits 255
		Target kTarget
		Chance 1
		Delay 55
	}
	AttribMod
	{
		ConditionalBits 156
		ContinuingBits 256
		Target kTarget
		Chance 1
		Delay 56
	}
	AttribMod
	{
		ConditionalBits 157
		ContinuingBits 257
		Target kTarget
		Chance 1
		Delay 57
	}
	AttribMod
	{
		ConditionalBits 158
		ContinuingBits 258
		Target kTarget
		Chance 1
		Delay 58
	}
	AttribMod
	{
		ConditionalBits 159
		ContinuingBits 259
		Target kTarget
		Chance 1
		Delay 59
	}
})";

// The looks that the other texts refer to by name: Ember_Imp is worn by both pets in kVillains,
// and Ash_Shape is the costume that Shell_Swarm's kSetCostume names. Ember_Imp's chest has the
// colours 1 2 3 and 4 5 6, unlike any palette colour, so a tinted copy can be told from the
// original.
constexpr char kNpcs[] = R"(
NPC Invisible_Male
{
	Costume
	{
		EntTypeFile male
	}
}
NPC Ember_Imp
{
	Costume
	{
		EntTypeFile male
		CostumePart Chest
		{
			Geometry Plain
			Color1 1 2 3
			Color2 4 5 6
		}
	}
}
NPC Ash_Shape
{
	Costume
	{
		EntTypeFile male
	}
}
)";

// Veraviri_Echo owns Echo_Call, and that power creates Veraviri_Echo again, so code that follows
// pets into their own powers meets the same definition a second time and has to stop. Veraviri_Imp
// names its set with * in place of a single power.
constexpr char kVillains[] = R"(
VillainDef Veraviri_Echo
{
	Power Veraviri_Pets Echo_Aura Echo_Call
	Level 1
	{
		Costumes Ember_Imp
	}
}
VillainDef Veraviri_Imp
{
	Power Veraviri_Pets Imp_Aura *
	Level 1
	{
		Costumes Ember_Imp
	}
}
)";

// Palettes of the edited costume's origin set: "Embers" first (so "CustomPowerDefault"), then
// "Cinder".
struct PaletteColours {
    // Points at a string literal. SetUp stores the same pointer in the palette it builds, which is
    // why TearDown frees the palette but not the name.
    const char* name;
    // Floats on the 0 to 255 scale, the form they are copied in to PaletteColor.
    std::vector<std::array<float, 3>> colors;
};
inline const std::vector<PaletteColours>& palettes() {
    static const std::vector<PaletteColours> list = {
        {"Embers", {{200, 40, 0}, {250, 250, 250}, {0, 0, 0}}},
        {"Cinder", {{255, 0, 0}, {0, 0, 255}, {128, 0, 128}}},
    };
    return list;
}

// Wraps the four bytes, since a bare array can be neither returned nor passed by value.
struct Color {
    uint8_t c[4];
};
// Opaque unless an alpha is given. Each value is cut to a byte, so arguments should stay within 0
// to 255; 256 would become 0.
inline Color rgba(int r, int g, int b, int a = 255) {
    return Color{{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)}};
}

// What the preview asked of the effect engine.
struct FxRecord {
    // A copy, so the record stays readable after the caller's string is gone.
    std::string name;
    int keyCount;
    // Records just whether each of the first two inputs came with a seq, not the pointer, which
    // may be dead by the time a test looks.
    bool seqInput[2];
    // How many of the tints below were passed. Both are copied whatever the count, so a test
    // should read this first.
    int tintCount;
    uint8_t tints[2][4];
};
// A static inside an inline function is one object for the whole program, and the effect double, a
// lambda without captures, can reach it. It also outlives each test, so SetUp has to clear it.
inline std::vector<FxRecord>& fxStarted() {
    static std::vector<FxRecord> started;
    return started;
}
// The handles of effects ended with a hard delete. They are the numbers the create double
// returned, so handle 1 belongs to the first record in fxStarted.
inline std::vector<uint32_t>& fxEnded() {
    static std::vector<uint32_t> ended;
    return ended;
}

// SetUp builds the world in the order its parts refer to each other: powers, looks, pets, the
// class, the character and last its customisation list. TearDown takes it apart with the users
// going before what they point at. A derived fixture should call this SetUp before its own work
// and this TearDown after it.
class PowerCustFixture : public editortest::EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Copies the structure with its pointers, not what they point at. It goes back in TearDown
        // once the test's own powers have been freed.
        savedDict_ = g_PowerDictionary;
        powerDefines_Build();  // "kTranslucency", "kSetCostume"
        // The joined text is a temporary that lives until the end of this statement, long enough
        // for the parse.
        charkit::loadPowerTexts(kCategories, kSets, (std::string(kPowers) + kFlood).c_str());
        // Finished as the loader finishes them (default hit frames, initial attack fields).
        for (int i = 0; i < eaSize(&g_PowerDictionary.ppPowers); ++i) {
            BasePower* p = g_PowerDictionary.ppPowers[i];
            basePower_Finish(p);
            // The texts hold no checksum, so it is computed for each power here.
            p->crcFullName = basePower_CRC(p);
        }
        // The evaluation context may still exist from an earlier test in the same process, so it
        // is created only when there is none.
        if (!chareval_GetContext()) chareval_Init();
        combateval_RegisterOperators();
        charkit::installLinks();
        costumeLookInstall();
        // The services are read, changed in two places and written back, so the other answers in
        // them stay as they were. The same pattern is used for movement below.
        EntCostumeServices costumes = entSvcCostume();
        costumes.clone = &costume_Clone;
        costumes.destroy = &costume_Destroy;
        entSvcSetCostume(costumes);
        for (const PaletteColours& source : palettes()) {
            // Zeroed memory, so the fields not set here start as zero or null. TearDown releases
            // each colour and each palette with free.
            auto* palette = static_cast<ColorPalette*>(calloc(1, sizeof(ColorPalette)));
            palette->name = source.name;
            for (const auto& rgb : source.colors) {
                auto* color = static_cast<PaletteColor*>(calloc(1, sizeof(PaletteColor)));
                // The size is taken from the target, so the source's three floats have to match
                // the type and length of PaletteColor's rgb.
                std::memcpy(color->rgb, rgb.data(), sizeof color->rgb);
                eaPush(&palette->colors, color);
            }
            eaPush(&editortest::EditorFixture::origin()->powerColors, palette);
        }
        // Whatever is loaded is cleared before each parse, so the lists hold just this fixture's
        // definitions. The finishing step follows the parse because it works on the complete list.
        npc_Clear();
        ASSERT_TRUE(ParserReadText(kNpcs, ParseNPCDefList, &g_NPCDefList));
        npc_FinishLoad();
        villain_Clear();
        ASSERT_TRUE(ParserReadText(kVillains, ParseVillainDefList, &g_VillainDefList));
        villainDefs_Finish();

        cls_.pchName = "Class_Ember";
        // These point into the dictionary loaded above, so they are valid only until TearDown
        // frees the powers.
        cls_.pcat[kClassCategory_Primary] = category("Ember_Blast");
        cls_.pcat[kClassCategory_Secondary] = category("Ember_Guard");
        cls_.pcat[kClassCategory_Pool] = category("Pool");
        character_Create(me->pchar, me, nullptr, &cls_);
        // Pool.Drift is left out on purpose of these two calls: the class may have it, the
        // character does not, and tests use Drift_Hover as a power that is missing.
        own("Ember_Blast.Glow");
        own("Ember_Guard.Shell");
        // The entity works on a list that belongs to the fixture; the one it came with is set
        // aside and returned in TearDown.
        list_ = powerCustList_Create();
        savedList_ = me->powerCust;
        me->powerCust = list_;
        powerCustModelResetForTests();
        powerCustPreviewResetForTests();
        fxStarted().clear();
        fxEnded().clear();
        // The effect engine's and the movement code's answers the preview uses, the effects
        // recorded.
        savedFx_ = entSvcFx();
        // Starts from the services in place and replaces only create and fxDelete.
        EntFxServices fx = savedFx_;
        fx.create = [](const EntFxParams* params, const char* name) {
            FxRecord r{name ? name : "", params->inputCount,
                       {params->inputs[0].seq != nullptr, params->inputs[1].seq != nullptr},
                       params->colorCount, {}};
            std::memcpy(r.tints, params->colors, sizeof r.tints);
            fxStarted().push_back(r);
            // The count after the push serves as the handle: the first effect gets 1, so 0 is
            // never handed out, and handle n is found at fxStarted()[n - 1].
            return int(fxStarted().size());
        };
        fx.fxDelete = [](int handle, bool hard) {
            // A soft delete leaves no trace in the record, so a test that looks at fxEnded sees
            // hard deletes alone.
            if (hard) fxEnded().push_back(uint32_t(handle));
        };
        entSvcSetFx(fx);
        EntMovementServices movement = entSvcMovement();
        // The preview's camera entity is created when first asked for. TearDown has to free it,
        // since nothing else in the fixture does.
        movement.makeCamEnt = [] { return playerGetCamEnt(true); };
        entSvcSetMovement(movement);
    }
    void TearDown() override {
        // Goes first, while the powers, the character and the effect double that the preview works
        // with are all still in place.
        powerCustPreviewResetForTests();
        // Passing false asks for the entity without creating one. The player code's pointer is
        // cleared before the entity is freed, so it does not keep a dead address.
        if (Entity* cam = playerGetCamEnt(false)) {
            playerClearCamEnt();
            entFree(cam);
        }
        PowerCustEditState& edit = powerCustEdit();
        // A test may stop in the middle of an edit, with the entity still pointing at the edit
        // copy. The list from before the edit goes back first, then the copy is destroyed. This
        // has to come before the model reset, which would otherwise lose track of the copy.
        if (edit.editCopy) {
            if (me->powerCust == edit.editCopy) me->powerCust = edit.preEdit;
            powerCustList_Destroy(edit.editCopy);
        }
        powerCustModelResetForTests();
        me->powerCust = savedList_;
        powerCustList_Destroy(list_);
        // The character refers to cls_ and to the loaded sets, so it is destroyed before
        // charkit::freePowers.
        character_Destroy(me->pchar);
        // A reference to the origin's own array pointer, so that eaDestroy below acts on that
        // field and not on a local copy.
        ColorPalette**& colors = editortest::EditorFixture::origin()->powerColors;
        for (int i = 0; i < eaSize(&colors); ++i) {
            // Freed from the inside out: the colours, their array, then the palette that holds the
            // array.
            for (int c = 0; c < eaSize(&colors[i]->colors); ++c) free(colors[i]->colors[c]);
            eaDestroy(&colors[i]->colors);
            free(colors[i]);
        }
        eaDestroy(&colors);
        StructClearFields(ParsePowerCustMenus, &g_PowerCustMenus);
        // Fresh default values for whatever the parse table does not cover.
        g_PowerCustMenus = PowerCustMenus{};
        villain_Clear();
        npc_Clear();
        entLookResetAll();
        entSvcResetAll();
        // Has to follow entSvcResetAll, which would undo it if it came first.
        entSvcSetFx(savedFx_);
        // Frees the powers through the current dictionary, so the saved one can be put back only
        // after this.
        charkit::freePowers();
        powerDefines_Destroy();
        g_PowerDictionary = savedDict_;
        EditorFixture::TearDown();
    }

    static const PowerCategory* category(const char* name) {
        return powerdict_GetCategoryByName(&g_PowerDictionary, name, false);
    }
    static const BasePowerSet* set(const char* full) { return charkit::set(full); }
    static const BasePower* power(const char* full) { return charkit::power(full); }
    // Needs the character, so SetUp calls it after character_Create.
    void own(const char* setName) { character_OwnPowerSet(set(setName), me->pchar); }

    // Looks in the list the entity points at now, not in list_. During an edit that can be the
    // edit copy, so a test sees what the screen sees.
    PowerCustomization* entry(const char* full) { return powerCustList_Find(me->powerCust, power(full)); }
    // The defaults are filled in first so that the power has an entry to change; one without a
    // theme may have none, and then the assertion ends this function but not the calling test.
    // Without colours given, both become 0 0 0 0, alpha included.
    void give(const char* full, const char* token, Color c1 = rgba(0, 0, 0, 0), Color c2 = rgba(0, 0, 0, 0)) {
        powerCust_FillDefaults(me);
        PowerCustomization* e = entry(full);
        ASSERT_NE(e, nullptr) << full;
        powerCust_SetToken(e, token);
        std::memcpy(e->color1, c1.c, 4);
        std::memcpy(e->color2, c2.c, 4);
    }
    // Red, green, blue and alpha in decimal, as in "255 0 0 255", so a failed comparison can be
    // read directly.
    static std::string colorText(const uint8_t c[4]) {
        return std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + " " +
               std::to_string(c[3]);
    }
    // A missing entry and an entry without a token both give an empty text, so tests can compare
    // without checking for null.
    static std::string tokenOf(const PowerCustomization* e) { return e && e->pchToken ? e->pchToken : ""; }
    // The customisation page selected with a power, as the screen selects it.
    void select(const char* full) {
        menu(MENU_POWER_CUST);
        // A null name clears the selection. Only slot 0 is changed.
        powerCustEdit().selected[0] = full ? power(full) : nullptr;
    }

    PowerDictionary savedDict_{};
    EntFxServices savedFx_{};
    // A member and not a local of SetUp, because the character is created with its address and
    // uses it until TearDown.
    CharacterClass cls_{};
    // Owned by the fixture and destroyed in TearDown, after the entity has been given savedList_
    // back.
    PowerCustList* list_ = nullptr;
    PowerCustList* savedList_ = nullptr;
};

}  // namespace powercusttest
