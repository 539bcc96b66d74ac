// Blowfish over datagram-sized buffers and big-integer modular powers at RSA sizes, beside
// Crypto++ doing the same work.
#include "net/bigint.h"
#include "system/blowfish.h"

#include <benchmark/benchmark.h>
#include <cryptopp/blowfish.h>
#include <cryptopp/integer.h>
#include <cryptopp/modes.h>
#include <cryptopp/nbtheory.h>
#include <cryptopp/osrng.h>

#include <cstdint>
#include <vector>

namespace {

constexpr size_t kDatagramBytes = 1472;
const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void BM_BlowfishOurs(benchmark::State& state) {
    BlowfishKey key;
    blowfishInit(sizeof(kKey), &key, kKey);
    std::vector<uint8_t> buf(kDatagramBytes, 0x5A);
    for (auto _ : state) {
        blowfishEncrypt(buf.size(), buf.data(), &key);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buf.size()));
}
BENCHMARK(BM_BlowfishOurs);

void BM_BlowfishCryptoPP(benchmark::State& state) {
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

// A 1024-bit odd modulus, a base below it, and either the public exponent 65537 or a
// full-width exponent (the private-key side).
PowerCase powerCase(bool fullExponent) {
    CryptoPP::AutoSeededRandomPool rng;
    CryptoPP::Integer modulus(rng, 1024);
    modulus.SetBit(1023);
    modulus.SetBit(0);
    CryptoPP::Integer base = CryptoPP::Integer(rng, 1000);
    CryptoPP::Integer exponent = fullExponent ? CryptoPP::Integer(rng, 1024) : 65537;
    return {base, exponent, modulus};
}

BigNum* toBigNum(const CryptoPP::Integer& v) {
    std::vector<uint8_t> bytes(v.MinEncodedSize());
    v.Encode(bytes.data(), bytes.size());
    BigNum* n = nullptr;
    BigNum_FromBytesBE(&n, bytes.data(), int(bytes.size()));
    return n;
}

void BM_ModExpOurs(benchmark::State& state) {
    PowerCase c = powerCase(state.range(0) != 0);
    BigNum *b = toBigNum(c.base), *e = toBigNum(c.exponent), *m = toBigNum(c.modulus),
           *out = nullptr;
    for (auto _ : state) {
        BigNum_ModExp(e, &out, b, m);
        benchmark::DoNotOptimize(out);
    }
    for (BigNum** n : {&b, &e, &m, &out})
        BigNum_Destroy(n);
}
BENCHMARK(BM_ModExpOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ModExpCryptoPP(benchmark::State& state) {
    PowerCase c = powerCase(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(a_exp_b_mod_c(c.base, c.exponent, c.modulus));
}
BENCHMARK(BM_ModExpCryptoPP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
