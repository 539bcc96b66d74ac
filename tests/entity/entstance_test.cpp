// The stance answer: the owned power at its position becomes the stance, none for has-stance 0
// or an index outside the lists; a cut-short answer changes nothing.
#include <cstdlib>

#include "character/character.h"
#include "character/powers.h"
#include "core/earray.h"
#include "entfixture.h"
#include "entity/entpowercmd.h"
#include "system/timing.h"

using namespace enttest;

namespace {

constexpr uint32_t kServerNow = 800000000u;

class Stance : public EntTest {
protected:
    void SetUp() override {
        EntTest::SetUp();
        entPower_SetRequestTime(0);
        // Other tests leave the server clock where their updates put it, even at 0.
        timerSetServerTime(kServerNow);
        player = entCreate();
        entTypes[player->slot].kind = kEntKindPlayer;
        Doubles::setControlled(player);
        c = static_cast<Character*>(std::calloc(1, sizeof(Character)));
        for (int s = 0; s < 2; ++s) {
            sets[s].iIndex = s;
            for (int p = 0; p < 3; ++p) eaPush(&sets[s].ppPowerList, &powers[s][p]);
            eaPush(&c->powerSets, &sets[s]);
        }
        c->currentBuild = 0;
        player->pchar = c;
    }
    void TearDown() override {
        player->pchar = nullptr;
        for (PowerSet& s : sets) eaDestroy(&s.ppPowerList);
        eaDestroy(&c->powerSets);
        std::free(c);
        Doubles::setControlled(nullptr);
        EntTest::TearDown();
    }
    void answer(bool has, int build, int set, int power, int cut = 0) {
        Packet* p = receivedFrom(3, [&](Packet* w) {
            pktSendBits(w, 1, has ? 1 : 0);
            if (!has) return;
            pktSendBitsAuto(w, uint32_t(build));
            pktSendBitsPack(w, 4, uint32_t(set));
            pktSendBitsPack(w, 4, uint32_t(power));
        });
        p->stream.bitLength -= uint32_t(cut);
        receiveSetStance(p);
        pktFree(p);
    }

    Entity* player = nullptr;
    Character* c = nullptr;
    PowerSet sets[2] = {};
    Power powers[2][3] = {};
};

TEST_F(Stance, TheAnswerNamesTheStanceOrNone) {
    struct Case {
        bool has;
        int build, set, power;
        Power* expected;
    };
    const Case cases[] = {
        {true, 0, 1, 2, &powers[1][2]}, {false, 0, 0, 0, nullptr}, {true, 0, 0, 1, &powers[0][1]},
        {true, 0, 1, 3, nullptr},  // past the set's power list
        {true, 0, 2, 0, nullptr},  // past the set list
        {true, 8, 0, 0, nullptr},  // no such build
    };
    for (const Case& k : cases) {
        c->stancePower = &powers[0][0];
        answer(k.has, k.build, k.set, k.power);
        EXPECT_EQ(c->stancePower, k.expected) << k.has << " " << k.build << " " << k.set << " " << k.power;
    }
    EXPECT_GE(entPower_RequestTime(), kServerNow) << "the answer's time is the server's";
    c->stancePower = &powers[0][0];
    answer(true, 0, 1, 2, 2);
    EXPECT_EQ(c->stancePower, &powers[0][0]);
}

}  // namespace
