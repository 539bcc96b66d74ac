// The entity table's links into the character rules: the field words read a real entity, its
// player data and its reference text through them.
#include "entity/entinstall.h"

#include <gtest/gtest.h>

#include <string>

#include "character/chareval.h"
#include "core/earray.h"
#include "entfixture.h"
#include "entity/entplayer.h"
#include "entity/entref.h"
#include "textparser/eval.h"

namespace {

// Runs field words against a real entity. The table is reset first, then entInstall links it to
// the character rules and chareval_Init readies the evaluator that field() uses.
class EntInstall : public enttest::EntTest {
protected:
    void SetUp() override {
        EntTest::SetUp();
        entInstall();
        chareval_Init();
    }
    // The value one field word pushes, as text.
    static std::string field(Entity* e, const char* word) {
        EvalContext* ctx = chareval_GetContext();
        // The context is shared between calls, so values left by an earlier word would spoil the
        // count below.
        evalClearStacks(ctx);
        chareval_EntityField(e, ctx, word);
        const int n = eaSize(&ctx->types);
        // A word must push exactly one value. Otherwise the count itself is returned, so the
        // failing comparison shows what happened.
        if (n != 1) return "count " + std::to_string(n);
        if (ctx->types[0] == kEvalString) return static_cast<const char*>(ctx->values[0]);
        return std::to_string(evalPeekInt(ctx));
    }
};

TEST_F(EntInstall, FieldWordsReadTheEntityAndItsPlayerData) {
    Entity* e = entAlloc();
    ASSERT_NE(e, nullptr);
    entTypes[e->slot].kind = kEntKindPlayer;
    entInitPlayerVars(kEntKindPlayer, e);
    ASSERT_NE(e->pl, nullptr);
    e->levelingPactId = 41;
    e->accessLevel = 3;
    e->pl->playerType = 1;
    e->pl->playerSubtype = 2;
    e->pl->roreduzaroProgress = 2;
    e->pl->sgMode = 1;
    // Some numbers come back as words: type 1 as villain, subtype 2 as rogue, progress 2 as
    // dizavozir.
    const struct {
        const char* word;
        std::string pushed;
    } cases[] = {
        {"levelingpact", "41"},      {"accesslevel", "3"},
        {"type", "villain"},         {"subtype", "rogue"},
        {"dizavozirnprogress", "dizavozir"}, {"CanEnterRoreduzaroZone", "1"},
        {"SupergroupMode", "1"},     {"enttype", "player"},
        {"entref", erToString(e)},
    };
    for (const auto& c : cases) EXPECT_EQ(field(e, c.word), c.pushed) << c.word;
    entFreePlayerVars(e);
    // With pl gone the word falls back to hero and does not fail.
    EXPECT_EQ(field(e, "type"), "hero");  // no player data
    entTypes[e->slot].kind = kEntKindCritter;
    // The kind is read from entTypes, so it works without player data.
    EXPECT_EQ(field(e, "enttype"), "critter");
}

}  // namespace
