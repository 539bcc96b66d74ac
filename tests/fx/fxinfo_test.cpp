// Effect definitions: the text format through the parser, the cache, names and lookups, the
// load-time checks and the first-use derivations with their warnings.
#include "fx/fxinfo.h"

#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "anim/seqstate.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "fxdata.h"

namespace {

using fxtest::FxData;
using fxtest::countOf;
using fxtest::warned;
using fxtest::warnings;

// Writes small definition texts to the fixture's data folder, loads them and checks what comes out
// at each stage. Loading parses the text or reads the cache, and its problems go to the collected
// errors and to loadOk. The first lookup of a definition then checks its shape and fills its
// derived data, and problems found there go to the warning text and can make the lookup return
// null. Tests that put or remove files must call reload before looking names up, since lookups see
// what the last load read.
TEST_F(FxData, FieldsAndShorthandsOfTheSampleFiles) {
    ASSERT_EQ(fxInfoCount(), 4);
    // Sorted without regard to case, names below the fx folder.
    EXPECT_TRUE(nocase::equal(fxInfoAt(0)->name, "generic/dummy.fx"));
    EXPECT_TRUE(nocase::equal(fxInfoAt(1)->name, "powers/fire/blast.fx"));
    // Case, a leading fx folder and the kind of slash do not matter: both spellings must give the
    // very same object, not an equal copy.
    FxInfo* fx = fxGetFxInfo("FX/Powers/Fire/BLAST.fx");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx, fxGetFxInfo("powers\\fire\\blast.fx"));
    EXPECT_EQ(fx->lifeSpan, 60);
    EXPECT_EQ(fx->flags, uint32_t(kFxInheritAlpha | kFxIsWeapon));
    EXPECT_EQ(fx->animScale, 1.f);  // 0 is read as 1
    ASSERT_EQ(eaSize(&fx->conditions), 3);
    const FxEvent* sparks = fx->conditions[0]->events[0];
    EXPECT_EQ(sparks->type, kFxEventCreate);  // Local runs as Create with Inherit None, Update All
    EXPECT_EQ(sparks->inherit, kFxTransformNone);
    EXPECT_EQ(sparks->update, kFxTransformAll);
    EXPECT_EQ(sparks->power[0], 3);  // 12 3 -> 10 3 -> 3 10
    EXPECT_EQ(sparks->power[1], 10);
    EXPECT_EQ(countOf("FXINFO: Bad Power Level in this FX"), 2);
    ASSERT_EQ(eaSize(&sparks->parts), 2);  // "Part" and "Part2" share one list
    EXPECT_TRUE(nocase::equal(sparks->parts[0]->tokens[0], "powers/fire/Sparks.part"));
    // The check above ignores case; this one shows that the file part keeps the capital it was
    // written with.
    EXPECT_STREQ(sparks->parts[0]->tokens[0] + std::strlen("powers/fire/"), "Sparks.part");
    EXPECT_STREQ(sparks->parts[1]->tokens[1], "Position");
    EXPECT_STREQ(sparks->bhvr, "behaviors/null.bhvr");
    const FxEvent* burst = fx->conditions[0]->events[1];
    EXPECT_EQ(burst->inherit, kFxTransformAll);  // Start
    EXPECT_EQ(burst->update, kFxTransformNone);
    EXPECT_TRUE(nocase::equal(burst->cEvent, "powers/fire/Hit.fx"));
    EXPECT_FLOAT_EQ(burst->cThresh, 0.5f);  // the written value stays
    // 250000 is 500 squared, and 500 is a thousand times the written 0.5. The derived value stands
    // apart from the parsed field, which must not change.
    EXPECT_FLOAT_EQ(fxEventDerived(fx, 0, 1)->cThreshSquared, 250000.f);
    // The condition without "On" but with TriggerBits lines defaults to TriggerBits.
    EXPECT_STREQ(fx->conditions[2]->on, "TriggerBits");
    EXPECT_EQ(fx->derived->conditions[2].trigger, uint32_t(kFxTrigTriggerBits));
    ASSERT_EQ(fx->derived->conditions[2].lineBits.size(), 2u);
    // Every TriggerBits line has its own bit set, so index 1 holds the states of the second line.
    EXPECT_TRUE(seqGetState(fx->derived->conditions[2].lineBits[1].data(), seqGetStateNumberFromName("FLY")));
    EXPECT_TRUE(fxEventDerived(fx, 2, 0)->hasWhile);
    EXPECT_TRUE(fx->derived->hasDeath);
    EXPECT_EQ(fx->derived->conditions[1].trigger, uint32_t(kFxTrigDeath));
}

TEST_F(FxData, InputsComeFromTheEventsWithTargetSecond) {
    FxInfo* fx = fxGetFxInfo("powers/fire/blast.fx");
    ASSERT_NE(fx, nullptr);
    // Candidates Origin, HANDR, CHEST, Target: Target stood fourth and trades with HANDR.
    const auto& in = fx->derived->inputNames;
    ASSERT_EQ(in.size(), 4u);
    EXPECT_STREQ(in[0], "Origin");
    // A swap, not an insertion: Target moves from index 3 to 1 and HANDR from 1 to 3, while CHEST
    // keeps index 2. Code that finds inputs by index depends on this order.
    EXPECT_STREQ(in[1], "Target");
    EXPECT_STREQ(in[2], "CHEST");
    EXPECT_STREQ(in[3], "HANDR");
}

TEST_F(FxData, SoundOnlyDefinitionTakesItsLargestSoundRadius) {
    FxInfo* fx = fxGetFxInfo("world/chime.fx");
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->flags & kFxSoundOnly);
    EXPECT_FLOAT_EQ(fx->performanceRadius, 150.f);
    ASSERT_EQ(eaSize(&fx->conditions[0]->events[0]->sounds), 2);
    EXPECT_FLOAT_EQ(fx->conditions[0]->events[0]->sounds[1]->ramp, 30.f);
    EXPECT_FALSE(fxGetFxInfo("powers/fire/blast.fx")->flags & kFxSoundOnly);
}

TEST_F(FxData, LoadTimeChecksReportAgainstTheFile) {
    EXPECT_TRUE(loadOk);
    // A cycle event without a lifespan is reported once per file, and the load fails; so is a
    // particle name that is no ".part".
    put("data/fx/bad/cycle.fx", "FxInfo\nCondition\nOn Cycle\nTime 5\nEvent\nGeom Parent\nEnd\n"
                                "Event\nGeom Parent\nEnd\nEnd\nEnd\n");
    reload();
    EXPECT_FALSE(loadOk);
    // Two events in the file break the rule, yet one error is expected.
    EXPECT_EQ(errors.count(), 1u);
    EXPECT_TRUE(errors.saw("The FX BAD/CYCLE.FX has an event On CYCLE, but has no lifespan!"));
    // Left in place, this file would fail the next load as well and hide whether the particle name
    // does.
    std::filesystem::remove(dir.file("data/fx/bad/cycle.fx"));
    put("data/fx/bad/part.fx", "FxInfo\nCondition\nEvent\nPart :a.prt\nEnd\nEnd\nEnd\n");
    reload();
    EXPECT_FALSE(loadOk);
    // The leading colon stands for the definition's own folder, so ":a.prt" in bad/part.fx is
    // reported with BAD in front.
    EXPECT_TRUE(errors.saw("References particle system that does not end in .part! ('BAD/a.prt')"));
    // The load above failed, but the other definitions can still be looked up. An unknown trigger
    // word is milder than the two errors: it gives a warning and trigger 0, and the definition
    // stays usable.
    FxInfo* fx = fxGetFxInfo("world/brazier.fx");
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(warned("FXINFO: Don't recognize trigger: none"));
    EXPECT_EQ(fx->derived->conditions[2].trigger, 0u);
    EXPECT_EQ(fx->derived->conditions[0].trigger, uint32_t(kFxTrigTimeOfDay));
}

TEST_F(FxData, MissingNamesWarnOnEveryLookup) {
    EXPECT_EQ(fxGetFxInfo("powers/none.fx"), nullptr);
    // The repeat is deliberate: a miss is not remembered silently, so the count below must be 2.
    EXPECT_EQ(fxGetFxInfo("powers/none.fx"), nullptr);
    EXPECT_EQ(countOf("FXINFO: Failed to get POWERS/NONE.FX"), 2);
    EXPECT_EQ(fxGetFxInfo(nullptr), nullptr);
}

TEST_F(FxData, CacheIsWrittenAndReadBack) {
    EXPECT_TRUE(std::filesystem::exists(dir.file("data/bin/fxinfo.bin")));
    // The text files go; the cache alone gives the same definitions.
    std::filesystem::remove_all(dir.file("data/fx"));
    reload(true);
    ASSERT_EQ(fxInfoCount(), 4);
    FxInfo* fx = fxGetFxInfo("powers/fire/blast.fx");
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(nocase::equal(fx->conditions[0]->events[0]->parts[0]->tokens[0], "powers/fire/Sparks.part"));
    // Derived values must be right after a load from the cache too, not just after one from text.
    EXPECT_FLOAT_EQ(fxEventDerived(fx, 0, 1)->cThreshSquared, 250000.f);
}

TEST_F(FxData, NoFxLoadsOnlyTheDummy) {
    g_gameVars.nofx = 1;
    // The earlier load left a cache. With it removed, the last check can show that a nofx load
    // writes none, which would otherwise replace the full set with the dummy alone.
    std::filesystem::remove(dir.file("data/bin/fxinfo.bin"));
    reload();
    EXPECT_EQ(fxInfoCount(), 1);
    EXPECT_NE(fxGetFxInfo("generic/dummy.fx"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir.file("data/bin/fxinfo.bin")));
}

TEST_F(FxData, NamesListedForTheNetworkInNameOrder) {
    std::vector<std::string> names;
    // The lambda captures nothing, so the vector travels through the context pointer; each name is
    // copied into a std::string.
    fxInfoForEachName([](const char* n, void* c) { static_cast<std::vector<std::string>*>(c)->push_back(n); }, &names);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_TRUE(nocase::equal(names[3].c_str(), "world/chime.fx"));
}

// Definitions written by the test: each case one broken shape and what first use says.
struct SyntaxCase {
    const char* what;
    std::string text;
    // Whether the lookup returns a definition, not whether the load succeeds.
    bool ok;
    // Null where no warning is expected. It must be set when ok is false, because the second
    // lookup tests it without a null check.
    const char* warning;
};

// Each condition carries a valid event, so the number of conditions is the only thing that can be
// refused.
std::string conditions(int n) {
    std::string s = "FxInfo\n";
    for (int i = 0; i < n; ++i) s += "Condition\nEvent\nEName E\nGeom Parent\nEnd\nEnd\n";
    return s + "End\n";
}
// Declares the inputs outright, whereas boneInputs makes them arise from the events; the two reach
// the limit by different ways.
std::string inputs(int n) {
    std::string s = "FxInfo\n";
    for (int i = 0; i < n; ++i) s += "Input\nInpName I\nEnd\n";
    return s + "Condition\nEvent\nGeom Parent\nEnd\nEnd\nEnd\n";
}
// One event per bone, each at a different bone: that many inputs, plus the origin.
std::string boneInputs(int n) {
    // Holds 32 names, so n must not go above 32; the cases use 29 and 30.
    static const char* bones[] = {"HIPS", "WAIST", "CHEST", "NECK", "HEAD", "COL_R", "COL_L", "UARMR", "UARML",
                                  "LARMR", "LARML", "HANDR", "HANDL", "F1_R", "F1_L", "F2_R", "F2_L", "T1_R",
                                  "T1_L", "T2_R", "T2_L", "T3_R", "T3_L", "ULEGR", "ULEGL", "LLEGR", "LLEGL",
                                  "FOOTR", "FOOTL", "TOER", "TOEL", "FACE"};
    std::string s = "FxInfo\nCondition\n";
    for (int i = 0; i < n; ++i) s += std::string("Event\nGeom Parent\nAt ") + bones[i] + "\nEnd\n";
    return s + "End\nEnd\n";
}

TEST_F(FxData, FirstUseSyntaxChecks) {
    // The limits are tested from both sides: 100 conditions pass and 101 fail. For derived inputs,
    // 29 bones plus the origin make 30 and pass, while 30 bones make 31 and fail.
    const SyntaxCase cases[] = {
        {"101 conditions", conditions(101), false, "FXINFO: Syntax Error."},
        {"100 conditions", conditions(100), true, nullptr},
        {"31 inputs", inputs(31), false, "FXINFO: Syntax Error."},
        {"no condition", "FxInfo\nLifeSpan 3\nEnd\n", false, "FXINFO: Syntax Error."},
        {"first condition without events", "FxInfo\nCondition\nOn Time\nEnd\nEnd\n", false, "FXINFO: Syntax Error."},
        {"first event of type 0", "FxInfo\nCondition\nEvent\nType 0\nEnd\nEnd\nEnd\n", false, "FXINFO: Syntax Error."},
        {"30 derived inputs", boneInputs(29), true, nullptr},
        {"31 derived inputs", boneInputs(30), false, "FXINFO: Syntax Error."},
    };
    int n = 0;
    for (const SyntaxCase& c : cases) {
        const std::string name = "cases/c" + std::to_string(n++) + ".fx";
        put("data/fx/" + name, c.text);
    }
    reload();
    // Back to 0 so that the second loop builds the same file names in the same order as the first.
    n = 0;
    for (const SyntaxCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what earlier cases reported, so a warning found below belongs to this one.
        gfxWarningReset();
        const std::string name = "cases/c" + std::to_string(n++) + ".fx";
        EXPECT_EQ(fxGetFxInfo(name.c_str()) != nullptr, c.ok);
        if (c.warning) {
            EXPECT_TRUE(warned(c.warning)) << warnings();
        }
        if (!c.ok) {
            // Still uninitialised: the next lookup checks again and fails again.
            gfxWarningReset();
            EXPECT_EQ(fxGetFxInfo(name.c_str()), nullptr);
            EXPECT_TRUE(warned(c.warning));
        }
    }
}

TEST_F(FxData, RelativeNames) {
    // A leading colon becomes the folder of the definition. Doubled separators, here backslashes
    // after C++ escaping, shrink to one forward slash, and leading ones disappear.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {":Sparks.part", "powers/fire/Sparks.part"},
        {"\\\\shared\\\\smoke.part", "shared/smoke.part"},
        {"//a//b.part", "a/b.part"},
        {"plain/name.fx", "plain/name.fx"},
        {":", "powers/fire/"},
    };
    for (const auto& c : cases) {
        // The name is rewritten in place, so each literal is copied to a buffer with room to grow.
        char buffer[256];
        std::snprintf(buffer, sizeof buffer, "%s", c.in);
        fxFixRelativeName(buffer, int(sizeof buffer), "powers/fire/blast.fx");
        EXPECT_STREQ(buffer, c.out) << c.in;
    }
    // The text already fills the array, 7 characters and the terminator. Putting "powers/fire/" in
    // place of the colon cannot fit, so the result must stop at 7 characters.
    char small[8] = ":abcdef";
    fxFixRelativeName(small, int(sizeof small), "powers/fire/blast.fx");  // cut, never overrun
    EXPECT_EQ(std::strlen(small), 7u);
}

TEST_F(FxData, FlagsFollowChildEffectsWithoutLoopingForever) {
    put("data/fx/kids/a.fx", "FxInfo\nCondition\nEvent\nGeom Parent\nChildFx :b.fx\nEnd\nEnd\nEnd\n");
    put("data/fx/kids/b.fx", "FxInfo\nFlags IsArmor\nCondition\nEvent\nGeom Parent\nChildFx :a.fx\nEnd\nEnd\nEnd\n");
    put("data/fx/kids/self.fx", "FxInfo\nCondition\nEvent\nGeom Parent\nChildFx :self.fx\nEnd\nEnd\nEnd\n");
    reload();
    EXPECT_TRUE(fxInfoHasFlags(fxGetFxInfo("kids/a.fx"), kFxIsArmor));
    // The stricter query: no file in the a, b, a circle has this flag, so the search cannot end
    // early on a match and must notice by itself that it has come round.
    EXPECT_FALSE(fxInfoHasFlags(fxGetFxInfo("kids/a.fx"), kFxUseSkinTint));
    EXPECT_FALSE(fxInfoHasFlags(fxGetFxInfo("kids/self.fx"), kFxIsArmor));
}

TEST_F(FxData, DominantHueFromParticleColours) {
    put("data/fx/hue/red.fx", "FxInfo\nCondition\nEvent\nPart :red.part\nPart :grey.part\nEnd\nEnd\nEnd\n");
    reload();
    // Static, so the lambda can use the arrays without a capture and the pointers it hands out
    // stay valid after it returns.
    static const uint8_t red[][3] = {{255, 0, 0}, {250, 40, 0}};  // hues 0 and about 9.6
    static const uint8_t grey[][3] = {{90, 90, 90}};
    FxInfoHooks hooks{};
    hooks.particleHuePath = [](const char* name, FxHuePath* out) {
        const bool isRed = nocase::endsWith(name, "red.part");
        *out = {isRed ? red : grey, isRed ? 2 : 1, 0, 10, 20, 5, 255};
        return true;
    };
    fxInfoSetHooks(hooks);
    FxInfo* fx = fxGetFxInfo("hue/red.fx");
    ASSERT_NE(fx, nullptr);
    fxInfoComputeHue(fx);
    // Checked before the hue because 0 is a real answer here, pure red, and could not be told from
    // a value that was never computed.
    EXPECT_TRUE(fx->derived->hueDone);
    EXPECT_EQ(fx->derived->hue, 0);
    // The hooks outlast the test, so they are put back to empty for the tests that follow.
    fxInfoSetHooks({});
}

}  // namespace

namespace {

// The seeds of the definition fuzz program: each sample file as a text input (selector 3) and as
// a text for the cache (selector 1), and the cache the loader wrote (selector 0). Each seed must
// load; with VTR_FX_SEED_DIR set they are written to its "fx_infos" folder.
TEST_F(FxData, FuzzSeedsLoad) {
    std::vector<std::pair<std::string, std::string>> seeds;
    for (const char* sample : {"powers/fire/blast.fx", "world/chime.fx", "world/brazier.fx", "generic/dummy.fx"}) {
        const std::string text = vtrtest::readFile(dir.file(std::string("data/fx/") + sample));
        std::string stem = std::filesystem::path(sample).stem().string();
        // The first byte is the selector and the rest is the input itself.
        seeds.push_back({"text_" + stem, std::string(1, '\x03') + text});
        seeds.push_back({"bintext_" + stem, std::string(1, '\x01') + text});
    }
    // Built by count and character because a string literal holding a zero byte would be read as
    // empty.
    seeds.push_back({"bin_samples", std::string(1, '\x00') + vtrtest::readFile(dir.file("data/bin/fxinfo.bin"))});
    const char* out = std::getenv("VTR_FX_SEED_DIR");
    for (const auto& [name, bytes] : seeds) {
        ASSERT_GT(bytes.size(), 16u) << name;
        // Without the variable the seeds are only size-checked, and nothing is written outside the
        // test folder.
        if (!out) continue;
        std::filesystem::create_directories(std::string(out) + "/fx_infos");
        // Binary mode keeps the selector and the cache bytes exactly as they are, with no newline
        // translation.
        std::ofstream(std::string(out) + "/fx_infos/" + name, std::ios::binary) << bytes;
    }
    // A text seed loads as the text load reads it.
    std::filesystem::remove_all(dir.file("data/fx"));
    // seeds[0] is the text of blast.fx; substr(1) drops its selector byte, leaving what a
    // definition file would hold.
    put("data/fx/fuzz/input.fx", seeds[0].second.substr(1));
    reload();
    // A count of 1 also shows that none of the four samples came back from the earlier load.
    EXPECT_EQ(fxInfoCount(), 1);
    EXPECT_NE(fxGetFxInfo("fuzz/input.fx"), nullptr);
}

}  // namespace
