// Web links, the link token and the authorization relay.
#include "frontend/weblinks.h"

#include "app/cmdparse.h"
#include "character/character.h"
#include "character/classes.h"
#include "core/language/locale.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "file/conprint.h"
#include "frontend/webbrowser.h"
#include "net/crypt.h"
#include "protocol/authclient.h"
#include "protocol/clientcomm.h"
#include "protocol/dbclient.h"
#include "protocol/mapcmds.h"
#include "net/packet.h"
#include "system/registry.h"
#include "system/timing.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

namespace {

// Builds the web links that identify the player, keeps the link token encrypted in memory and
// relays a page's login challenge to a server and the answer back to the browser. webLinkBuild
// joins a configured template with the player's data and adds the token only for trusted hosts;
// the open and fetch functions hand the result to the browser and wipe their copies. Challenges
// are numbered and kept in a ring, where only the newest can be answered or time out. The same
// host check decides who sees the token and who may issue a challenge.
WebConfig g_config;
bool g_configSet = false;  // set in code; otherwise the settings are read at each use

// The store holds the encrypted bytes and length their count; the plain text exists only in
// short-lived strings. A time of 0 also selects the other link form in webLinkBuild, with "sn" and
// "digest" in place of the time stamp and signature.
struct Token {
    uint32_t time = 0;
    uint8_t store[kWebTokenMax + 1] = {};
    size_t length = 0;
};
Token g_token;

WebAuthRequest g_requests[kWebAuthRing];
// Ids count up from 0 and the slot is the id modulo the ring size, so a new request overwrites the
// one a full ring earlier.
int g_nextRequestId = 0;
uint32_t (*g_now)() = nullptr;

uint32_t now() { return g_now ? g_now() : timerCpuSeconds(); }

void wipe(std::string* text) {
    // Clearing a string only resets its length, so the characters are overwritten first, with a
    // call that the optimizer may not drop.
    if (!text->empty()) explicit_bzero(text->data(), text->size());
    text->clear();
}

// Plain range tests instead of isalnum, so the result does not depend on the C locale.
bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Values go in percent-encoded, so no value can add a parameter or end the query.
void appendEncoded(std::string* out, const char* text) {
    static const char kHex[] = "0123456789ABCDEF";
    // Read as unsigned bytes: a negative char would give an index outside the hex table. "a b&c"
    // becomes "a%20b%26c", and each byte of a multi-byte character is encoded separately.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (unreserved(*p)) {
            out->push_back(char(*p));
        } else {
            out->push_back('%');
            out->push_back(kHex[*p >> 4]);
            out->push_back(kHex[*p & 15]);
        }
    }
}

// The flag is shared by all calls for one link: the first parameter gets "?", the later ones "&".
// It must start as false when the template already has a query.
void appendParam(std::string* out, bool* first, const char* name, const char* value) {
    out->append(*first ? "?" : "&");
    *first = false;
    appendEncoded(out, name);
    out->push_back('=');
    appendEncoded(out, value);
}

// The host of an absolute "https://" address, lower-cased; empty for anything else.
std::string httpsHost(const char* url) {
    if (!url || strncasecmp(url, "https://", 8) != 0) return {};
    const char* p = url + 8;
    // The host part ends at the first slash, question mark or hash, so an "@" or ":" further along
    // does not count. From "Host:8443/a" the result is "host"; the port plays no part in the trust
    // decision.
    const char* end = p + std::strcspn(p, "/?#");
    const char* at = static_cast<const char*>(memchr(p, '@', size_t(end - p)));
    if (at) return {};  // credentials in the address: never trusted
    const char* colon = static_cast<const char*>(memchr(p, ':', size_t(end - p)));
    std::string host(p, colon ? colon : end);
    for (char& c : host) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return host;
}

// Expects the host in lower case, as httpsHost returns it. List entries are separated by commas,
// and blanks around them, letter case and empty entries do not matter.
bool hostAllowed(const std::string& host, const std::string& list) {
    if (host.empty()) return false;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        std::string entry = list.substr(start, comma - start);
        while (!entry.empty() && entry.front() == ' ') entry.erase(entry.begin());
        while (!entry.empty() && entry.back() == ' ') entry.pop_back();
        for (char& c : entry) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (!entry.empty()) {
            if (entry.front() == '.') {
                const std::string bare = entry.substr(1);
                // An entry with a leading dot covers the domain and its subdomains. ".a.test"
                // accepts "a.test" and "x.a.test" but not "ba.test", because the dot is part of
                // the compared ending.
                if (host == bare || (host.size() > entry.size() &&
                                     host.compare(host.size() - entry.size(), entry.size(), entry) == 0))
                    return true;
            } else if (host == entry) {
                return true;
            }
        }
        start = comma + 1;
    }
    return false;
}

// Returns a pointer into the class data, past the prefix if there is one: "Class_Mastermind" gives
// "Mastermind". A missing class or name gives an empty string.
const char* className(const Character* c) {
    const char* name = c->characterClass && c->characterClass->pchName ? c->characterClass->pchName : "";
    return strncmp(name, "Class_", 6) == 0 ? name + 6 : name;
}

void freeRecord(WebAuthRequest* r) {
    r->active = false;
    // An id of -1 matches no request, so an answer that arrives after this is ignored.
    r->id = -1;
    r->url.clear();
    wipe(&r->challenge);
}

WebAuthRequest* newest() {
    if (g_nextRequestId == 0) return nullptr;
    WebAuthRequest* r = &g_requests[(g_nextRequestId - 1) % kWebAuthRing];
    // The slot may have been freed since, which the id comparison detects; the result is then
    // null.
    return r->id == g_nextRequestId - 1 ? r : nullptr;
}

}  // namespace

// From here on the settings are no longer read, until webLinksReset.
void webSetConfig(const WebConfig& config) {
    g_config = config;
    g_configSet = true;
}

static WebConfig webConfigFromSettings() {
    WebConfig c;
    char text[kRegAppStringSize];
    // The one buffer serves all the settings in turn, so each value is copied into its string
    // before the next read.
    c.base = regGetAppString(text, "WebBaseAddress");
    for (int kind = 1; kind <= kWebLinkKinds; ++kind) {
        char name[32];
        std::snprintf(name, sizeof name, "WebLink%d", kind);
        c.templates[kind] = regGetAppString(text, name);
    }
    c.userIdPrefix = regGetAppString(text, "WebUserIdPrefix");
    c.serverName = regGetAppString(text, "WebServerName");
    // The host list is replaced only by a setting that is not empty; otherwise WebConfig's own
    // initial value stays in force.
    if (regGetAppString(text, "WebTrustedHosts")[0]) c.trustedHosts = text;
    return c;
}

const WebConfig& webConfig() {
    // Links are rare: the settings are read afresh, so a changed setting holds at once.
    if (!g_configSet) g_config = webConfigFromSettings();
    // Refers to the shared copy, whose strings a later call may reassign; a caller that needs a
    // value for longer must copy it.
    return g_config;
}

const char* webLanguage() {
    const int locale = locGetRegistryLocale();
    // The European test comes first, so the locale's own code counts only when neither the region
    // nor the locale is European.
    if (locGetRegion() == LOCREGION_EU || locIsEuropean(locale)) return "en-gb";
    const char* code = locGetCode(locale);
    return code && *code ? code : "en";
}

bool webTrustedUrl(const char* url) { return hostAllowed(httpsHost(url), webConfig().trustedHosts); }

bool webLinkBuild(const char* suffix, int kind, int count, const WebLinkPair* pairs, std::string* out) {
    out->clear();
    // Called to refresh g_config, which the code below reads directly.
    webConfig();
    if (g_config.base.empty() || kind < 1 || kind > kWebLinkKinds || g_config.templates[kind].empty()) return false;
    std::string tmpl = g_config.templates[kind];
    std::string fragment;
    // The fragment is cut off here and put back after the parameters, since anything behind a "#"
    // would not be part of the query. "/help#top" with one parameter becomes "/help?a=1#top".
    const size_t hash = tmpl.find('#');
    const bool hasFragment = hash != std::string::npos;
    if (hasFragment) {
        fragment = tmpl.substr(hash + 1);
        tmpl.resize(hash);
    }
    std::string link;
    bool first = tmpl.find('?') == std::string::npos;
    // Only a template that begins with a slash is joined to the base address and given the
    // player's data. Any other is taken as a complete address and receives just the caller's
    // pairs.
    if (!tmpl.empty() && tmpl[0] == '/') {
        link = g_config.base + tmpl;
        char userId[64];
        const std::string prefix = g_config.userIdPrefix;
        std::string value = prefix;
        // The prefix and the account id are joined by a dot: prefix "P" and account 42 give
        // "P.42".
        snprintf(userId, sizeof userId, ".%u", authLastAccountId());
        value += userId;
        appendParam(&link, &first, "userid", value.c_str());
        if (g_token.time == 0) appendParam(&link, &first, "sn", g_config.serverName.c_str());
        const char* lang = webLanguage();
        if (*lang) appendParam(&link, &first, "lang", lang);
        const Entity* player = entPlayerPtr();
        if (player && player->pchar) {
            char level[16];
            snprintf(level, sizeof level, "%d", player->pchar->level);
            appendParam(&link, &first, "r.charlevel", level);
            appendParam(&link, &first, "r.archetype", className(player->pchar));
        }
        // The token identifies the player: only pages of trusted https hosts see it.
        if (webTrustedUrl(link.c_str())) {
            std::string token;
            webAuthDecrypt(&token);
            if (g_token.time) {
                char stamp[24];
                // The three zeros multiply by 1000 as text, so a time of 7 gives "7000". Done in
                // 32 bits, the multiplication would overflow for times above 4294967.
                snprintf(stamp, sizeof stamp, "%u000", g_token.time);
                appendParam(&link, &first, "timestamp", stamp);
                appendParam(&link, &first, "partneraccessid", kWebPartnerAccessId);
                appendParam(&link, &first, "signature", token.c_str());
            } else {
                appendParam(&link, &first, "digest", token.c_str());
            }
            // The finished link still contains the token, so the caller has to wipe that as well.
            wipe(&token);
        }
    } else {
        link = tmpl;
    }
    // Pairs with a null name, or a null or empty value, are left out altogether.
    for (int i = 0; i < count && pairs; ++i)
        if (pairs[i].name && pairs[i].value && *pairs[i].value)
            appendParam(&link, &first, pairs[i].name, pairs[i].value);
    if (hasFragment) link += "#" + fragment;
    // Added last and without encoding, so a suffix can bring its own fragment, as
    // webOpenHelpArticle does.
    if (suffix) link += suffix;
    *out = std::move(link);
    return true;
}

bool webLinkBuildUrl(const char* suffix, int kind, int count, const WebLinkPair* pairs, char* out, size_t size) {
    if (out && size) out[0] = 0;
    std::string link;
    const bool built = webLinkBuild(suffix, kind, count, pairs, &link);
    // All or nothing: a link cut short would be a wrong address. The buffer needs room for the
    // terminator, so 100 characters need a size of 101; on failure it holds an empty string.
    const bool fits = built && out && link.size() < size;
    if (fits) std::memcpy(out, link.c_str(), link.size() + 1);
    wipe(&link);
    return fits;
}

// True means that the link was built and handed over. Whether a page loads depends on the browser
// being open.
bool webOpenLink(const char* suffix, int kind, int count, const WebLinkPair* pairs) {
    char link[kWebLinkSize];
    if (!webLinkBuildUrl(suffix, kind, count, pairs, link, sizeof link)) return false;
    webBrowserGoto(link);
    explicit_bzero(link, sizeof link);
    return true;
}

bool webOpenHelpArticle(int articleId) {
    if (articleId == -1) return webOpenLink(nullptr, kWebLinkSupport, 0, nullptr);
    char suffix[64];
    snprintf(suffix, sizeof suffix, "#/en/answers/kbdetail/a_id/%d", articleId);
    return webOpenLink(suffix, kWebLinkSupport, 0, nullptr);
}

bool webGetResetData(void (*received)(int item, const char* name)) {
    std::string link;
    if (!webLinkBuild(nullptr, kWebLinkResetData, 0, nullptr, &link)) return false;
    webBrowserInit();
    const bool asked = webBrowserFetchData(link.c_str(), received);
    wipe(&link);
    return asked;
}

std::string webRedactLink(const char* url) {
    std::string text = url ? url : "";
    for (const char* name : {"signature=", "digest="}) {
        size_t at = 0;
        while ((at = text.find(name, at)) != std::string::npos) {
            // The name counts only at the start of a parameter, so "xsignature=" is left as it is.
            // "?a=1&signature=AB&b=2" becomes "?a=1&signature=*&b=2".
            const bool starts = at == 0 || text[at - 1] == '?' || text[at - 1] == '&';
            at += std::strlen(name);
            if (!starts) continue;
            const size_t end = text.find_first_of("&#", at);
            text.replace(at, (end == std::string::npos ? text.size() : end) - at, "*");
        }
    }
    return text;
}

// ---- The token

void webAuthEncrypt(uint32_t time, const char* text) {
    // The old token is erased before the new one is looked at, so a refused or empty text leaves
    // none behind.
    explicit_bzero(g_token.store, sizeof g_token.store);
    g_token.length = 0;
    g_token.time = time;
    const size_t length = text ? std::strlen(text) : 0;
    if (length > kWebTokenMax) {
        // Cutting it would sign pages with a broken token; none at all is honest.
        g_token.time = 0;
        if (accessLevel() > 0) conPrintf("web: *warning* - token of %zu characters refused\n", length);
        return;
    }
    if (length) cryptAesEncrypt(g_token.store, text, length);
    g_token.length = length;
}

void webAuthDecrypt(std::string* out) {
    // Whatever the caller's string held is wiped before it is resized; afterwards the caller owns
    // plain text and has to wipe it.
    wipe(out);
    out->resize(g_token.length);
    if (g_token.length) cryptAesDecrypt(out->data(), g_token.store, g_token.length);
}

uint32_t webAuthTokenTime() { return g_token.time; }
size_t webAuthTokenLength() { return g_token.length; }
const uint8_t* webAuthTokenStore() { return g_token.store; }

// ---- Challenges

void webAuthSetClock(uint32_t (*clock)()) { g_now = clock; }

void webAuthOnChallenge(const char* challenge, const char* url) {
    // A signed answer proves the player to the page: only trusted https pages may ask.
    if (!webTrustedUrl(url)) {
        if (accessLevel() > 0)
            conPrintf(" onVantaAuth: *failure* Authorization refused for '%s'.\n", webRedactLink(url).c_str());
        // The refusal goes straight back to the engine; no record is made, no id is used up and no
        // server is asked.
        webBrowserAuthorize(authLastAccountName(), "refused", challenge ? challenge : "");
        return;
    }
    // The slot may still hold a much older request, whose challenge is wiped before the slot is
    // filled again.
    WebAuthRequest* r = &g_requests[g_nextRequestId % kWebAuthRing];
    freeRecord(r);
    r->active = true;
    r->id = g_nextRequestId;
    r->url = url ? url : "";
    r->sentAt = now();
    r->challenge = challenge ? challenge : "";
    const char* account = authLastAccountName();
    // Both routes carry the id, the account and the challenge in this order. The id is what lets
    // webAuthResponseReceived find the record again.
    if (dbIsConnected()) {
        dbSendWebAuthorization(uint32_t(g_nextRequestId), account, r->challenge.c_str());
    } else {
        Packet* packet = commInputPacket();
        pktSendBitsPack(packet, 1, CLIENTINP_GET_WYVREL_AUTH_KEY);
        pktSendBitsAuto(packet, uint32_t(g_nextRequestId));
        pktSendString(packet, account);
        pktSendString(packet, r->challenge.c_str());
    }
    // Raised last, because the sends above use the current value; from here newest() finds this
    // request.
    ++g_nextRequestId;
}

void webAuthResponseReceived(int requestId, const char* text) {
    // A negative id would give a negative index into the ring.
    if (requestId < 0) return;
    WebAuthRequest* r = &g_requests[requestId % kWebAuthRing];
    // The slot is shared by ids a ring size apart, so the stored id must match too. Answered and
    // expired requests fail here, which drops duplicate and late answers.
    if (r->id != requestId || !r->active) return;
    if (requestId + 1 != g_nextRequestId) {
        r->active = false;  // a later challenge replaced it
        return;
    }
    // Must precede freeRecord, which wipes the challenge passed here.
    webBrowserAuthorize(authLastAccountName(), text ? text : "", r->challenge.c_str());
    if (accessLevel() > 0) conPrintf(" onVantaAuth: Authorization response received. Retrying request...\n");
    freeRecord(r);
}

void webAuthCheckTimeout() {
    WebAuthRequest* r = newest();
    // The limit itself is still in time; only more seconds than that expire a request. The
    // unsigned subtraction stays correct when the clock wraps past zero.
    if (!r || !r->active || now() - r->sentAt <= kWebAuthTimeoutSeconds) return;
    webBrowserAuthorize(authLastAccountName(), "timeout", r->challenge.c_str());
    freeRecord(r);
    if (accessLevel() > 0)
        conPrintf(" onVantaAuth: *failure* Authorization timeout. Server is not responding.\n");
}

// The second addition brings negative slots into range: -1 selects the last record.
const WebAuthRequest& webAuthRequest(int slot) { return g_requests[((slot % kWebAuthRing) + kWebAuthRing) % kWebAuthRing]; }
int webAuthNextRequestId() { return g_nextRequestId; }

void webLinksReset() {
    g_config = WebConfig{};
    g_configSet = false;
    explicit_bzero(g_token.store, sizeof g_token.store);
    g_token.length = 0;
    g_token.time = 0;
    // Freeing each record also wipes its challenge. A replaced clock stays in place.
    for (WebAuthRequest& r : g_requests) freeRecord(&r);
    g_nextRequestId = 0;
}
