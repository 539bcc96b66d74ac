// The login sequence over the account-server link, the failure keys and the retry.
#include "protocol/authlogin.h"

#include "app/cmdgamevars.h"
#include "net/crypt.h"
#include "net/sock.h"
#include "protocol/authclient.h"
#include "system/crash.h"
#include "system/loadprogress.h"
#include "system/osutil.h"
#include "system/strprintf.h"

#include <cstring>

namespace {

constexpr int kFailKeySize = 64;

struct ReasonKey {
    int reason;
    const char* key;
};

// The account server's reasons and the client's own (-1 no connection, -2 no reply).
constexpr ReasonKey kReasonKeys[] = {
    {-1, "AuthConnectFail"},
    {-2, "AuthTimeout"},
    {0, "S_ALL_OK"},
    {1, "S_DATABASE_FAIL"},
    {2, "S_INVALID_ACCOUNT"},
    {3, "S_INCORRECT_PWD"},
    {4, "S_ACCOUNT_LOAD_FAIL"},
    {5, "S_LOAD_SSN_ERROR"},
    {6, "S_NO_SERVERLIST"},
    {7, "S_ALREADY_LOGIN"},
    {8, "S_SERVER_DOWN"},
    {9, "S_INCORRECT_MD5Key"},
    {10, "S_NO_LOGININFO"},
    {11, "S_KICKED_BY_WEB"},
    {12, "S_UNDER_AGE"},
    {13, "S_KICKED_DOUBLE_LOGIN"},
    {14, "S_ALREADY_PLAY_GAME"},
    {15, "S_LIMIT_EXCEED"},
    {16, "S_SERVER_CHECK"},
    {17, "S_MODIFY_PASSWORD"},
    {19, "S_NO_SPECIFICTIME"},
    {20, "S_SYSTEM_ERROR"},
    {21, "S_ALREADY_USED_IP"},
    {22, "S_BLOCKED_IP"},
    {24, "S_DELETE_CHRARACTER_OK"},
    {25, "S_CREATE_CHARACTER_OK"},
    {26, "S_INVALID_NAME"},
    {27, "S_INVALID_GENDER"},
    {28, "S_INVALID_CLASS"},
    {29, "S_INVALID_ATTR"},
    {30, "S_MAX_CHAR_NUM_OVER"},
    {31, "S_TIME_SERVER_LIMIT_EXCEED"},
    {32, "S_INVALID_USER_STATUS"},
    {33, "S_INCORRECT_AUTHKEY"},
};

char g_accountName[kLoginAccountNameMax + 1] = "";
uint8_t g_passwordDigest[kLoginPasswordDigestBytes] = {};
char g_failKey[kFailKeySize] = "";

// "db" names the character server; "cs" is its other name.
const char* directCharServer() {
    return g_gameVars.db[0] ? g_gameVars.db : g_gameVars.cs;
}

bool failStep(int type, int reason) {
    if (type) authSetFailure(type, reason);
    loadEndPrintf("failed");
    return false;
}

// A wait that ends without the reply it wanted leaves its reason in the result.
bool waitStep(int wanted) {
    if (!authWaitForReply(wanted)) return failStep(0, 0);
    loadEndPrintf("ok");
    return true;
}

bool loginThroughAccountServer(const char* password) {
    const char* host = g_gameVars.auth;
    loadStartPrintf("Auth:Connecting to %s:%d (TCP)... ", host, kAuthServerPort);
    if (!authConnect(host)) return failStep(kAuthFailLink, kAuthReasonConnect);
    loadEndPrintf("ok");

    loadStartPrintf("Auth:Waiting for protocol version... ");
    if (!waitStep(AC_PROTOCOL_VER)) return false;

    loadStartPrintf("Auth:Sending password... ");
    if (!authSendLogin(g_accountName, password, isTransgaming() ? 1 : 0)) {
        // A refusal of the link has recorded its reason and sent nothing; a failed send means
        // no reply can come, which is the link's failure.
        if (!authLink()->failType) authSetFailure(kAuthFailLink, kAuthReasonTimeout);
        return failStep(0, 0);
    }
    if (!waitStep(AC_LOGIN_OK)) return false;
    crashSetAccountName(g_accountName);

    loadStartPrintf("Auth:Requesting server list... ");
    if (!authRequestServerList()) return failStep(kAuthFailLink, kAuthReasonTimeout);
    return waitStep(AC_SEND_SERVER_LIST);
}

// The one server of a directly named character server; no connection is made.
void loginDirect() {
    char name[kBranchNameSize];
    bufPrintf(name, sizeof name, "%s", directCharServer());
    g_gameVars.auth[0] = '\0';
    // "test" names the branch's own character server; "!test" the host called "test".
    getBranchName(name);
    AuthServerEntry entry{};
    bufPrintf(entry.name, sizeof entry.name, "%s", name);
    entry.id = kDirectServerId;
    entry.up = 1;
    entry.userLimit = 1;
    entry.port = kDirectCharServerPort;
    entry.address = ipFromString(name);
    authServerListAdd(&entry);
}

}  // namespace

bool authLogin(const char* accountName, const char* password) {
    if (!password) password = "";
    authClearResults();
    bufPrintf(g_accountName, sizeof g_accountName, "%s", accountName ? accountName : "");
    // Taken from the caller's text: the login makes no copy of the password that would need
    // wiping. The account-server request cuts and wipes its own.
    cryptMD5Init();
    cryptMD5Update(password, std::strlen(password));
    cryptMD5Final(g_passwordDigest);

    if (g_gameVars.auth[0] && !directCharServer()[0]) return loginThroughAccountServer(password);
    if (!directCharServer()[0]) {
        // Neither server is named: there is nothing to connect to.
        authSetFailure(kAuthFailLink, kAuthReasonConnect);
        return false;
    }
    loginDirect();
    return true;
}

bool authLoginRetry(const char* password) {
    if (authLink()->socket || !g_accountName[0] || !password || !password[0]) return false;
    char name[kLoginAccountNameMax + 1];
    bufPrintf(name, sizeof name, "%s", g_accountName);
    const double start = authClockSeconds();
    for (;;) {
        if (authLogin(name, password)) return true;
        const AuthLink* link = authLink();
        const bool again = link->failType == kAuthFailLink || link->failReason == kAuthReasonAlreadyLoggedIn;
        if (!again || authClockSeconds() - start >= kLoginRetrySeconds) return false;
        authClockSleepMs(kLoginRetryIntervalMs);
    }
}

const char* authReasonKey(int reason) {
    for (const ReasonKey& r : kReasonKeys)
        if (r.reason == reason) return r.key;
    return nullptr;
}

const char* authFailMessageKey() {
    AuthLink* link = authLink();
    if (!link->failType) return nullptr;
    const char* key = authReasonKey(link->failReason);
    if (key) bufPrintf(g_failKey, sizeof g_failKey, "%s", key);
    else bufPrintf(g_failKey, sizeof g_failKey, "AuthFail:Type%d__Reason%d", link->failType, link->failReason);
    link->failType = kAuthFailNone;
    return g_failKey;
}

const char* authLoginAccountName() {
    return g_accountName;
}

const uint8_t* authLoginPasswordDigest() {
    return g_passwordDigest;
}
