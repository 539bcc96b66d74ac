// Web links to the publisher's pages, the signed token that identifies the player on them, and
// the relay of the browser's authorization challenges to the server and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr int kWebLinkKinds = 12;         // kinds 1 .. 12
inline constexpr int kWebLinkSupport = 7;        // support pages and knowledge-base articles
inline constexpr int kWebLinkResetData = 12;     // the new-features pages' data
inline constexpr size_t kWebLinkSize = 2048;
inline constexpr size_t kWebTokenMax = 128;      // longer tokens are refused
inline constexpr int kWebAuthRing = 4;
inline constexpr uint32_t kWebAuthTimeoutSeconds = 45;
inline constexpr char kWebPartnerAccessId[] = "Dovrik";

// The account configuration the server provides (and the settings it falls back to).
struct WebConfig {
    std::string base;                        // prefixed to templates beginning with "/"
    std::string templates[kWebLinkKinds + 1]; // by kind; [0] unused
    std::string userIdPrefix;
    std::string serverName;                  // "sn"
    // Hosts whose pages may get the token and signed answers (https only); comma-separated,
    // a leading "." allows subdomains.
    std::string trustedHosts = ".vtr.example";
};
// Set in code it holds until webLinksReset; otherwise each use reads the application's settings
// "WebBaseAddress", "WebLink1" .. "WebLink12", "WebUserIdPrefix", "WebServerName" and
// "WebTrustedHosts" (kept at its default when empty).
void webSetConfig(const WebConfig& config);
const WebConfig& webConfig();

struct WebLinkPair {
    const char* name;
    const char* value;
};

// The link of a kind, or false with out emptied (no base, no template, too long for size).
// Values are percent-encoded; the token goes only into https links to a trusted host.
bool webLinkBuildUrl(const char* suffix, int kind, int count, const WebLinkPair* pairs, char* out, size_t size);
// The same without a size limit; false and empty when the link cannot be built.
bool webLinkBuild(const char* suffix, int kind, int count, const WebLinkPair* pairs, std::string* out);
// Builds and opens the link in the browser.
bool webOpenLink(const char* suffix, int kind, int count, const WebLinkPair* pairs);
// The support page (-1) or a knowledge-base article.
bool webOpenHelpArticle(int articleId);
// Fetches the new-features data (kind 12) through the browser library.
bool webGetResetData(void (*received)(int item, const char* name));

// The client's language code for pages: "en-gb" in the European region or locale.
const char* webLanguage();
// The text with the values of "signature" and "digest" parameters replaced by "*", for logs.
std::string webRedactLink(const char* url);
// Whether the address is https to a trusted host.
bool webTrustedUrl(const char* url);

// ---- The token

// The token arrives: kept enciphered, the clear text never stored. A token longer than
// kWebTokenMax is refused (the store is left empty).
void webAuthEncrypt(uint32_t time, const char* text);
// The clear token into out (wiped first); the caller wipes it after use.
void webAuthDecrypt(std::string* out);
uint32_t webAuthTokenTime();
size_t webAuthTokenLength();
// The stored bytes, for tests that check the clear text is not kept.
const uint8_t* webAuthTokenStore();

// ---- Challenges

// The browser's challenge for a page; files a request and sends it (pages of untrusted hosts
// are refused).
void webAuthOnChallenge(const char* challenge, const char* url);
void webAuthResponseReceived(int requestId, const char* text);
// Every frame: answers "timeout" for the newest request after 45 seconds.
void webAuthCheckTimeout();
struct WebAuthRequest {
    bool active = false;
    int id = -1;
    std::string url;
    uint32_t sentAt = 0;
    std::string challenge;
};
const WebAuthRequest& webAuthRequest(int slot);
int webAuthNextRequestId();

// The clock of the time-out, in seconds (null: the tick clock's seconds).
void webAuthSetClock(uint32_t (*now)());
// Forgets the token, the requests and the configuration.
void webLinksReset();
