// The login: an account name and a password become a list of game servers through the
// account server (or a character server named directly with "db"), the failure's message key,
// and the retry used when the player goes back to the server list. Main thread only.
#pragma once

#include <cstdint>

// A character server named directly is reached on this UDP port.
inline constexpr int kDirectCharServerPort = 7000;
inline constexpr int kDirectServerId = 1;
inline constexpr int kLoginAccountNameMax = 127;
inline constexpr int kLoginPasswordDigestBytes = 16;
inline constexpr uint32_t kLoginRetryIntervalMs = 250;
inline constexpr double kLoginRetrySeconds = 45.0;
// The server's reason while it still holds the account's previous login.
inline constexpr int kAuthReasonAlreadyLoggedIn = 7;

// Frees the previous lists, clears the result, keeps the name and the password's digest; then
// either logs in through the account server named by "auth" (connect, protocol version,
// login, server list) or, when "db" (or "cs") names a character server, makes that the one
// entry of the server list without any connection. False with the result telling why; the
// account link stays open either way for the play grant.
bool authLogin(const char* accountName, const char* password);
// authLogin again with the account name of the last login, every 250 ms for at most 45 s while
// it fails for the link (type -1) or because the server still holds the previous login
// (reason 7). False at once while the account link is open or without a name or password.
bool authLoginRetry(const char* password);
// The message key of the recorded failure: the reason's key, else "AuthFail:Type%d__Reason%d"
// with type and reason. The failure type is then cleared (the reason stays): a second call
// answers null. The text lives until the next call.
const char* authFailMessageKey();
// The key of a failure reason; null for one without a key of its own.
const char* authReasonKey(int reason);

// The account name of the last login (at most 127 characters), for the character server.
const char* authLoginAccountName();
// MD5 of the last login's password (16 bytes); zeros before the first login.
const uint8_t* authLoginPasswordDigest();
