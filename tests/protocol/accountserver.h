// A stand-in account server on 127.0.0.1 for the link tests: it frames, enciphers and checks
// bytes with code of its own (only Blowfish itself is shared with the client), runs a scripted
// exchange on a thread of its own and can misbehave on purpose.
#pragma once

#include "protocol/authcipher.h"
#include "protocol/authclient.h"
#include "support/netfixtures.h"

#include <gtest/gtest.h>

#include <cryptopp/adler32.h>
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>
#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace authtest {

using Bytes = std::vector<uint8_t>;

// Little-endian payload writer, as the account server writes its replies.
struct Writer {
    Bytes bytes;
    Writer& u8(uint32_t v) {
        bytes.push_back(uint8_t(v));
        return *this;
    }
    Writer& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    Writer& u32(uint32_t v) { return u16(v).u16(v >> 16); }
    Writer& str(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return u8(0);
    }
    Writer& raw(const Bytes& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
};

// Little-endian payload reader for the client's requests; reading past the end fails the test.
struct Reader {
    const Bytes& bytes;
    size_t at = 0;
    uint32_t u8() {
        if (at >= bytes.size()) {
            ADD_FAILURE() << "request cut short at " << at;
            return 0;
        }
        return bytes[at++];
    }
    uint32_t u16() { return u8() | u8() << 8; }
    uint32_t u32() { return u16() | u16() << 16; }
    Bytes take(size_t n) {
        Bytes out;
        for (size_t i = 0; i < n; ++i)
            out.push_back(uint8_t(u8()));
        return out;
    }
    // Nothing left but, in block mode, the zero fill before the checksum block.
    bool atEnd() const {
        if (bytes.size() - at >= 8) return false;
        for (size_t i = at; i < bytes.size(); ++i) {
            if (bytes[i]) return false;
        }
        return true;
    }
};

// The server's RSA keys, made once per run (1024 bits: the 94-byte block takes two pieces).
struct ServerKey {
    CryptoPP::InvertibleRSAFunction priv;
    Bytes modulus, exponent;
};

inline const ServerKey& serverKey(int which) {
    static ServerKey keys[2];
    static bool made[2] = {false, false};
    if (!made[which]) {
        CryptoPP::AutoSeededRandomPool rng;
        ServerKey& k = keys[which];
        k.priv.GenerateRandomWithKeySize(rng, 1024);
        k.modulus.resize(k.priv.GetModulus().MinEncodedSize());
        k.priv.GetModulus().Encode(k.modulus.data(), k.modulus.size());
        k.exponent.resize(k.priv.GetPublicExponent().MinEncodedSize());
        k.priv.GetPublicExponent().Encode(k.exponent.data(), k.exponent.size());
        made[which] = true;
    }
    return keys[which];
}

inline Bytes rsaOaepDecrypt(const ServerKey& key, const Bytes& cipher) {
    CryptoPP::AutoSeededRandomPool rng;
    CryptoPP::RSAES_OAEP_SHA_Decryptor decryptor(key.priv);
    const size_t piece = decryptor.FixedCiphertextLength();
    Bytes out;
    if (cipher.empty() || cipher.size() % piece) {
        ADD_FAILURE() << "ciphertext of " << cipher.size() << " bytes is not whole pieces of "
                      << piece;
        return out;
    }
    for (size_t at = 0; at < cipher.size(); at += piece) {
        Bytes plain(decryptor.FixedMaxPlaintextLength());
        CryptoPP::DecodingResult r =
            decryptor.Decrypt(rng, cipher.data() + at, piece, plain.data());
        EXPECT_TRUE(r.isValidCoding);
        out.insert(out.end(), plain.begin(), plain.begin() + long(r.messageLength));
    }
    return out;
}

inline Bytes md5Of(const Bytes& in) {
    Bytes d(CryptoPP::Weak::MD5::DIGESTSIZE);
    CryptoPP::Weak::MD5().CalculateDigest(d.data(), in.data(), in.size());
    return d;
}

// The scrambled password as the account server checks it, from the shared values.
inline Bytes scrambled(const std::string& password) {
    const AuthProtocolConfig* c = authProtocolConfig();
    Bytes buf(16, 0);
    std::memcpy(buf.data(), password.data(), std::min<size_t>(password.size(), 16));
    Bytes keyBytes;
    for (int w = 0; w < 4; ++w) {
        uint32_t word = uint32_t(buf[4 * w]) | uint32_t(buf[4 * w + 1]) << 8 |
                        uint32_t(buf[4 * w + 2]) << 16 | uint32_t(buf[4 * w + 3]) << 24;
        word = word * c->scrambleMultipliers[w] + c->scrambleAddends[w];
        for (int b = 0; b < 4; ++b)
            keyBytes.push_back(uint8_t(word >> (8 * b)));
    }
    uint8_t x = 0;
    for (int i = 0; i < 16; ++i) {
        x = uint8_t(x ^ keyBytes[i] ^ buf[i]);
        buf[i] = x ? x : c->scrambleFill;
    }
    return buf;
}

// The 94-byte block the account server expects for a name already trimmed and lower-cased.
inline Bytes expectedLoginBlock(int opcode, const std::string& name, const std::string& password,
                                uint32_t connectionId) {
    Bytes credential, extra(64, 0);
    if (opcode == AQ_LOGIN_MD5) {
        credential = scrambled(password);
        CryptoPP::Adler32 adler;
        uint8_t a[4];
        adler.CalculateDigest(a, reinterpret_cast<const uint8_t*>(name.data()), name.size());
        // The digest's bytes read as a little-endian word, printed as eight digits.
        char hex[9];
        std::snprintf(
            hex, sizeof hex, "%08x",
            uint32_t(a[0]) | uint32_t(a[1]) << 8 | uint32_t(a[2]) << 16 | uint32_t(a[3]) << 24);
        std::string text = password + hex;
        CryptoPP::SHA512().CalculateDigest(
            extra.data(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
        for (size_t w = 0; w < 64; w += 8)
            std::reverse(extra.begin() + long(w), extra.begin() + long(w) + 8);
    } else {
        Bytes fields(30, 0);
        std::memcpy(fields.data(), name.data(), name.size());
        std::memcpy(fields.data() + 14, password.data(), password.size());
        credential = md5Of(fields);
    }
    Bytes keyed = credential;
    const std::string id = std::to_string(int32_t(connectionId));
    keyed.insert(keyed.end(), id.begin(), id.end());
    Bytes block(14, 0);
    std::memcpy(block.data(), name.data(), name.size());
    Bytes digest = md5Of(keyed);
    block.insert(block.end(), digest.begin(), digest.end());
    block.insert(block.end(), extra.begin(), extra.end());
    return block;
}

// The server's end of one connection, with its own cipher state.
class AccountServer {
public:
    // On 127.0.0.1 at a free port, or at the loopback address and port given (a client that
    // only dials the standard port reaches one on an address of its own).
    explicit AccountServer(uint32_t ip = kIpLoopback, int port = 0) {
        SocketAddress bound;
        listener_ = vtrtest::bindLoopback(true, &bound, ip, port);
        EXPECT_TRUE(osSocketListen(listener_, 4));
        port_ = ntohsPort(bound.port);
    }
    ~AccountServer() {
        join();
        if (client_ != kSocketInvalid) osSocketClose(client_);
        osSocketClose(listener_);
    }
    AccountServer(const AccountServer&) = delete;
    AccountServer& operator=(const AccountServer&) = delete;

    int port() const { return port_; }
    // How long run() waits for the client to connect.
    int acceptWaitMs = 2000;
    // How long each request's bytes are awaited (a script whose client draws slowly between
    // requests waits longer; the wait ends when they come).
    int requestWaitMs = 2000;

    // Accepts one client, then runs the script on the server's thread.
    void run(std::function<void(AccountServer&)> script) {
        thread_ = std::thread([this, script] {
            if (!vtrtest::waitReadable(listener_, acceptWaitMs)) {
                ADD_FAILURE() << "no client connected";
                return;
            }
            client_ = osSocketAccept(listener_, nullptr);
            if (client_ == kSocketInvalid) {
                ADD_FAILURE() << "accept failed";
                return;
            }
            script(*this);
        });
    }
    void join() {
        if (thread_.joinable()) thread_.join();
    }

    // Cipher state as the protocol version reply sets it on both ends.
    void setKeys(uint32_t connectionId, bool block) {
        block_ = block;
        sendKey_ = receiveKey_ =
            connectionId ? (uint64_t(authProtocolConfig()->streamKeyHigh) << 32 | connectionId) : 0;
        const char* text = authProtocolConfig()->blockKey;
        blowfishInit(int(std::strlen(text)) + 1, &blowfish_,
                     reinterpret_cast<const uint8_t*>(text));
    }

    // AC_PROTOCOL_VER with the given key, then the keys it implies.
    void protocolVersion(uint32_t connectionId, uint32_t version, const ServerKey& key) {
        Writer w;
        w.u8(AC_PROTOCOL_VER).u32(connectionId).u32(version);
        w.u32(uint32_t(key.exponent.size())).raw(key.exponent);
        w.u32(uint32_t(key.modulus.size())).raw(key.modulus);
        reply(w.bytes);
        const uint32_t v = version ? version : 30810;
        setKeys(connectionId, v > 30809);
    }

    // The frame of a payload under the server's cipher.
    Bytes frame(Bytes payload) {
        if (block_) {
            const size_t filled = (payload.size() + 7) / 8 * 8;
            payload.resize(filled + 8, 0);
            uint32_t sum = 0;
            for (size_t at = 0; at < filled; at += 4)
                sum ^= le32(payload.data() + at);
            for (int b = 0; b < 4; ++b)
                payload[filled + size_t(b)] = uint8_t(sum >> (8 * b));
            blowfishEncrypt(payload.size(), payload.data(), &blowfish_);
        } else if (sendKey_) {
            uint8_t previous = 0;
            for (size_t i = 0; i < payload.size(); ++i) {
                payload[i] = uint8_t(payload[i] ^ previous ^ uint8_t(sendKey_ >> (8 * (i % 8))));
                previous = payload[i];
            }
            sendKey_ += payload.size();
        }
        Bytes wire = {uint8_t((payload.size() + 2) & 0xFF), uint8_t((payload.size() + 2) >> 8)};
        wire.insert(wire.end(), payload.begin(), payload.end());
        return wire;
    }
    void reply(const Bytes& payload) { sendRaw(frame(payload)); }

    // Bytes as they are, in pieces of the given size (0: all at once) a little apart.
    void sendRaw(const Bytes& bytes, size_t piece = 0) {
        for (size_t at = 0; at < bytes.size();) {
            const size_t n = piece ? std::min(piece, bytes.size() - at) : bytes.size() - at;
            if (osSocketSend(client_, bytes.data() + at, int(n)) != int(n)) {
                ADD_FAILURE() << "server send failed";
                return;
            }
            at += n;
            if (piece) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Exactly n bytes from the client; false when they do not come within two seconds.
    bool receiveRaw(size_t n, Bytes* out) {
        out->assign(n, 0);
        for (size_t at = 0; at < n;) {
            if (!vtrtest::waitReadable(client_, requestWaitMs)) return false;
            const int r = osSocketReceive(client_, out->data() + at, int(n - at));
            if (r <= 0) return false;
            at += size_t(r);
        }
        return true;
    }

    // One request, deciphered; its wire length (header included) in *wireLength.
    bool request(Bytes* payload, size_t* wireLength = nullptr) {
        Bytes header;
        if (!receiveRaw(2, &header)) return false;
        const size_t n = size_t(header[0] | header[1] << 8) - 2;
        if (wireLength) *wireLength = n + 2;
        if (!receiveRaw(n, payload)) return false;
        if (block_) {
            EXPECT_EQ(n % 8, 0u);
            EXPECT_GE(n, 8u);
            blowfishDecrypt(n, payload->data(), &blowfish_);
            uint32_t sum = 0;
            for (size_t at = 0; at + 8 < n; at += 4)
                sum ^= le32(payload->data() + at);
            EXPECT_EQ(sum, le32(payload->data() + n - 8)) << "block checksum";
            payload->resize(n - 8);
        } else if (receiveKey_) {
            uint8_t previous = 0;
            for (size_t i = 0; i < n; ++i) {
                const uint8_t c = (*payload)[i];
                (*payload)[i] = uint8_t(c ^ previous ^ uint8_t(receiveKey_ >> (8 * (i % 8))));
                previous = c;
            }
            receiveKey_ += n;
        }
        return true;
    }

    // True when the client sends nothing (more) within the time.
    bool quietFor(int milliseconds) {
        if (client_ == kSocketInvalid) return true;
        SocketSet read;
        osSocketSetClear(&read);
        osSocketSetAdd(&read, client_);
        return osSocketSelect(&read, nullptr, nullptr, int64_t(milliseconds) * 1000) == 0;
    }

    void closeClient() {
        osSocketClose(client_);
        client_ = kSocketInvalid;
    }

    // The next client after closeClient (a login tried again); false when none comes in time.
    bool acceptNext() {
        setKeys(0, false);  // a new connection starts without the old one's cipher state
        if (!vtrtest::waitReadable(listener_)) return false;
        client_ = osSocketAccept(listener_, nullptr);
        return client_ != kSocketInvalid;
    }

    // Whether another client is waiting to be accepted within the time.
    bool anotherConnects(int milliseconds) {
        SocketSet read;
        osSocketSetClear(&read);
        osSocketSetAdd(&read, listener_);
        return osSocketSelect(&read, nullptr, nullptr, int64_t(milliseconds) * 1000) == 1;
    }

    // Closes this client and accepts the next one, with the cipher state of a new connection;
    // false when none connects within the time.
    bool acceptAnother(int milliseconds = 2000) {
        if (client_ != kSocketInvalid) closeClient();
        block_ = false;
        sendKey_ = receiveKey_ = 0;
        if (!vtrtest::waitReadable(listener_, milliseconds)) return false;
        client_ = osSocketAccept(listener_, nullptr);
        return client_ != kSocketInvalid;
    }

private:
    static int ntohsPort(uint16_t networkPort) {
        return (networkPort >> 8) | ((networkPort & 0xFF) << 8);
    }
    static uint32_t le32(const uint8_t* p) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }

    SocketHandle listener_ = kSocketInvalid;
    SocketHandle client_ = kSocketInvalid;
    int port_ = 0;
    std::thread thread_;
    bool block_ = false;
    uint64_t sendKey_ = 0;
    uint64_t receiveKey_ = 0;
    BlowfishKey blowfish_{};
};

// A clock that moves only when the link sleeps: waits of any length end at once.
struct FakeClock {
    static double& now() {
        static double t = 0;
        return t;
    }
    static double seconds() { return now(); }
    static void sleep(uint32_t ms) { now() += ms / 1000.0; }
    static int& sleeps(uint32_t ms) {
        static int connectRetries = 0, polls = 0;
        return ms == kAuthConnectRetryMs ? connectRetries : polls;
    }
    static void countingSleep(uint32_t ms) {
        ++sleeps(ms);
        sleep(ms);
    }
};

// Each test starts and ends with a disconnected link on the system's clock and the defaults.
class AuthLinkTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        authDisconnect();
        authSetClock(nullptr);
        authSetTimeouts(0, 0);
        authSetServerPort(0);
    }
    void useFakeClock() {
        FakeClock::now() = 1000;
        FakeClock::sleeps(kAuthConnectRetryMs) = 0;
        FakeClock::sleeps(kAuthPollSleepMs) = 0;
        static const AuthClock clock = {&FakeClock::seconds, &FakeClock::countingSleep};
        authSetClock(&clock);
    }
    // Connects the link to the server (which must be running its script).
    void connectTo(const AccountServer& server) {
        authSetServerPort(server.port());
        ASSERT_TRUE(authConnect("127.0.0.1"));
    }
};

}  // namespace authtest
