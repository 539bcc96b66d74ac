// The login screen's fields.
#include "protocol/loginfields.h"

#include "net/crypt.h"
#include "protocol/authcipher.h"
#include "system/strprintf.h"

#include <cstring>

namespace {

// Holds the one record of login fields and works on its password block in place, always over all
// kSavedPasswordSize bytes. The first read or pointer request prepares the block if no password
// was set before it.
LoginFields g_fields;
bool g_passwordReady = false;

// The field starts as the enciphered empty password: zeros would decipher to noise.
void preparePassword() {
    if (g_passwordReady) return;
    g_passwordReady = true;
    std::memset(g_fields.password, 0, kSavedPasswordSize);
    cryptAesEncrypt(g_fields.password, g_fields.password, kSavedPasswordSize);
}

}  // namespace

LoginFields* loginFields() {
    preparePassword();
    return &g_fields;
}

void loginFieldsSetPassword(const char* plain) {
    // Set here too, so that a later preparePassword does not overwrite this password with the
    // empty one.
    g_passwordReady = true;
    uint8_t* field = g_fields.password;
    std::memset(field, 0, kSavedPasswordSize);
    // The block was zeroed first, so a shorter text stays zero-padded.
    if (plain) std::memcpy(field, plain, strnlen(plain, kLoginPasswordMax));
    cryptAesEncrypt(field, field, kSavedPasswordSize);
}

void loginFieldsGetPassword(char* out) {
    preparePassword();
    cryptAesDecrypt(out, g_fields.password, kSavedPasswordSize);
    out[kLoginPasswordMax] = '\0';
}

void loginFieldsSetAccountName(const char* name) {
    bufPrintf(g_fields.accountName, sizeof g_fields.accountName, "%s", name ? name : "");
}
