// Crypt state is per thread: two threads agree on a key, keep their own hash objects, and set
// up from whichever Diffie-Hellman group is current when they start.
#include "net/crypt.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <future>
#include <string>
#include <thread>

namespace {

using DhValue = std::array<uint8_t, kCryptDhValueBytes>;

struct Party {
    DhValue agreed{};
    int result = -1;
    std::array<uint8_t, kCryptMD5Bytes> linkKey{};
};

// One side of a link's key exchange on its own thread: generate, swap public values, agree,
// then digest the agreed value into the link key.
void runParty(std::promise<DhValue> mine, std::shared_future<DhValue> theirs, Party* out) {
    cryptThreadInit();
    DhValue priv, pub;
    cryptDhGenerateKeyPair(priv.data(), pub.data());
    mine.set_value(pub);
    DhValue peer = theirs.get();
    out->result = cryptDhAgree(out->agreed.data(), priv.data(), peer.data());
    cryptMD5Init();
    cryptMD5Update(out->agreed.data(), out->agreed.size());
    cryptMD5Final(out->linkKey.data());
}

void exchangeOnTwoThreads(Party* a, Party* b) {
    std::promise<DhValue> pubA, pubB;
    std::shared_future<DhValue> futA = pubA.get_future().share(), futB = pubB.get_future().share();
    std::thread ta(runParty, std::move(pubA), futB, a);
    std::thread tb(runParty, std::move(pubB), futA, b);
    ta.join();
    tb.join();
}

TEST(CryptThreads, TwoThreadsAgreeOnTheLinkKey) {
    Party a, b;
    exchangeOnTwoThreads(&a, &b);
    ASSERT_EQ(a.result, 1);
    ASSERT_EQ(b.result, 1);
    EXPECT_EQ(a.agreed, b.agreed);
    EXPECT_EQ(a.linkKey, b.linkKey);
}

TEST(CryptThreads, HashObjectsDoNotMix) {
    // Each thread feeds its own Adler-32 object in small pieces at the same time.
    auto feed = [](char c, uint32_t* out) {
        std::string text(4000, c);
        cryptAdler32Init();
        for (size_t at = 0; at < text.size(); at += 10)
            cryptAdler32Update(text.data() + at, 10);
        *out = cryptAdler32Final();
    };
    uint32_t a = 0, b = 0;
    std::thread ta(feed, 'a', &a), tb(feed, 'b', &b);
    ta.join();
    tb.join();
    EXPECT_EQ(a, cryptAdler32(std::string(4000, 'a').data(), 4000));
    EXPECT_EQ(b, cryptAdler32(std::string(4000, 'b').data(), 4000));
}

TEST(CryptThreads, ThreadsStartingLaterUseTheReplacedGroup) {
    // Another 512-bit safe prime with generator 2, made the same way as the built-in one.
    const char kOther[] =
        "304602410087A9268A0F27DB340A6E4075EE20A0F8A55A5DD9C4912FB47076BAC2518C691AF2ACABD17953"
        "FC51E364CC1C57A6242309F07C445BBF0FD961E9D2E59A80978F020102";
    cryptThreadInit();  // this thread keeps the built-in group
    ASSERT_EQ(cryptDhSetGroup(kOther), 1);
    Party a, b;
    exchangeOnTwoThreads(&a, &b);
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.agreed, b.agreed);

    // A value between the two primes is valid only in the larger built-in group; being a
    // square, (3 * 2^254)^2, it lies in the subgroup the generator spans.
    DhValue between{}, priv, pub, agreed;
    between[0] = 0x90;
    int other = -1;
    std::thread t([&] {
        cryptThreadInit();
        DhValue p2, q2;
        cryptDhGenerateKeyPair(p2.data(), q2.data());
        other = cryptDhAgree(agreed.data(), p2.data(), between.data());
    });
    t.join();
    EXPECT_EQ(other, 0);
    cryptDhGenerateKeyPair(priv.data(), pub.data());
    EXPECT_EQ(cryptDhAgree(agreed.data(), priv.data(), between.data()), 1);
    ASSERT_EQ(cryptDhSetGroup(kCryptDhBuiltinGroup), 1);
}

}  // namespace
