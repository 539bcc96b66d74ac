// Blowfish over datagram-sized buffers and big-integer modular powers at RSA sizes, beside
// Crypto++ doing the same work.
#include "net/bigint.h"
#include "system/blowfish.h"

#include <benchmark/benchmark.h>
#include <cryptopp/blowfish.h>
#include <cryptopp/integer.h>
#include <cryptopp/modes.h>
#include <cryptopp/nbtheory.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Blowfish encryption and modular powers are timed in pairs, ours and Crypto++'s on equal input,
// and our Blowfish key setup is timed alone. Operands for the powers come from powerCase() as
// Crypto++ integers and cross to BigNum and back as big-endian bytes. Each power benchmark
// compares the two libraries' results after its loop, outside the timing. The buffer size is 184
// blocks of 8 bytes, and must stay a multiple of 8 because ECB takes whole blocks.
constexpr size_t kDatagramBytes = 1472;
const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void BM_BlowfishOurs(benchmark::State& state) {
    BlowfishKey key;
    blowfishInit(sizeof(kKey), &key, kKey);
    std::vector<uint8_t> buf(kDatagramBytes, 0x5A);
    for (auto _ : state) {
        // Encryption is in place, so each pass works on the previous pass's output; the amount of
        // work stays the same.
        blowfishEncrypt(buf.size(), buf.data(), &key);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buf.size()));
}
BENCHMARK(BM_BlowfishOurs);

void BM_BlowfishCryptoPP(benchmark::State& state) {
    // The constructor sets up the key, so, as in our benchmark, the loop times encryption alone.
    CryptoPP::ECB_Mode<CryptoPP::Blowfish>::Encryption ecb(kKey, sizeof(kKey));
    std::vector<uint8_t> buf(kDatagramBytes, 0x5A);
    for (auto _ : state) {
        ecb.ProcessData(buf.data(), buf.data(), buf.size());
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buf.size()));
}
BENCHMARK(BM_BlowfishCryptoPP);

void BM_BlowfishKeySchedule(benchmark::State& state) {
    BlowfishKey key;
    for (auto _ : state) {
        blowfishInit(sizeof(kKey), &key, kKey);
        benchmark::DoNotOptimize(key.p[0]);
    }
}
BENCHMARK(BM_BlowfishKeySchedule);

struct PowerCase {
    CryptoPP::Integer base, exponent, modulus;
};

CryptoPP::Integer randomBits(std::mt19937_64& rng, int bits) {
    std::vector<uint8_t> bytes(size_t(bits + 7) / 8);
    for (uint8_t& b : bytes) b = uint8_t(rng());
    // The bytes are read big-endian, so the first holds the top bits and loses the excess: 1001
    // bits would take 126 bytes and keep one bit of the first. Leading bits may still come out
    // zero.
    if (bits % 8) bytes[0] &= uint8_t((1u << (bits % 8)) - 1);
    return CryptoPP::Integer(bytes.data(), bytes.size());
}

// A 1024-bit odd modulus, a base below it, and either the public exponent 65537 or a
// full-width exponent (the private-key side). Drawn from a fixed seed, so that both sides
// raise the very same numbers.
PowerCase powerCase(bool fullExponent) {
    std::mt19937_64 rng(fullExponent ? 1024 : 65537);
    CryptoPP::Integer modulus = randomBits(rng, 1024);
    // Setting the top bit fixes the length at 1024 bits, which also puts any 1000-bit base below
    // the modulus. Setting bit 0 makes it odd.
    modulus.SetBit(1023);
    modulus.SetBit(0);
    CryptoPP::Integer base = randomBits(rng, 1000);
    CryptoPP::Integer exponent = fullExponent ? randomBits(rng, 1024) : CryptoPP::Integer(65537);
    return {base, exponent, modulus};
}

// The caller owns the result and must pass it to BigNum_Destroy.
BigNum* toBigNum(const CryptoPP::Integer& v) {
    std::vector<uint8_t> bytes(v.MinEncodedSize());
    v.Encode(bytes.data(), bytes.size());
    BigNum* n = nullptr;
    BigNum_FromBytesBE(&n, bytes.data(), int(bytes.size()));
    return n;
}

CryptoPP::Integer toInteger(const BigNum* n) {
    int length = 0;
    uint8_t* bytes = nullptr;
    BigNum_ToBytesBE(n, &length, &bytes);
    CryptoPP::Integer v(bytes, size_t(length));
    // The Integer has decoded its own copy by now, and the byte buffer is ours to free.
    std::free(bytes);
    return v;
}

void BM_ModExpOurs(benchmark::State& state) {
    PowerCase c = powerCase(state.range(0) != 0);
    BigNum *b = toBigNum(c.base), *e = toBigNum(c.exponent), *m = toBigNum(c.modulus),
           *out = nullptr;
    for (auto _ : state) {
        // The exponent comes first, then the result, the base and the modulus. The same result
        // pointer is passed on each pass and destroyed once at the end.
        BigNum_ModExp(e, &out, b, m);
        benchmark::DoNotOptimize(out);
    }
    if (toInteger(out) != a_exp_b_mod_c(c.base, c.exponent, c.modulus))
        state.SkipWithError("the power differs from Crypto++'s");
    for (BigNum** n : {&b, &e, &m, &out})
        BigNum_Destroy(n);
}
// Argument 0 selects the exponent 65537, argument 1 the 1024-bit one.
BENCHMARK(BM_ModExpOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ModExpCryptoPP(benchmark::State& state) {
    PowerCase c = powerCase(state.range(0) != 0);
    CryptoPP::Integer out;
    for (auto _ : state) {
        out = a_exp_b_mod_c(c.base, c.exponent, c.modulus);
        benchmark::DoNotOptimize(out);
    }
    BigNum *b = toBigNum(c.base), *e = toBigNum(c.exponent), *m = toBigNum(c.modulus), *ours = nullptr;
    BigNum_ModExp(e, &ours, b, m);
    if (toInteger(ours) != out) state.SkipWithError("the power differs from ours");
    for (BigNum** n : {&b, &e, &m, &ours})
        BigNum_Destroy(n);
}
BENCHMARK(BM_ModExpCryptoPP)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
