// The login screen's fields while no login screen holds them: the account name, the password
// (always enciphered in memory with the main thread's per-run key), the choice not to keep the
// name and the switch that the one-time login dialog was shown. The settings record and the
// auto-resume file fill them at start-up; the front end edits them in place.
#pragma once

#include "app/services.h"

#include <cstdint>

inline constexpr int kLoginNameFieldSize = 32;  // 31 characters and the terminating zero
inline constexpr int kLoginPasswordMax = kSavedPasswordSize - 1;

struct LoginFields {
    char accountName[kLoginNameFieldSize];
    uint8_t password[kSavedPasswordSize];  // all 32 bytes enciphered (cryptAesEncrypt)
    int dontSaveName;
    int showLoginDialog;
};

LoginFields* loginFields();
// Cuts the text to 31 characters and enciphers the whole field; null is the empty password.
void loginFieldsSetPassword(const char* plain);
// Deciphers the field into out (kSavedPasswordSize bytes, always zero-ended); the caller wipes it.
void loginFieldsGetPassword(char* out);
void loginFieldsSetAccountName(const char* name);  // cut to 31 characters
