// Fuzzes the auto-resume file's reader: any bytes as the file in a settings folder of the run's
// own; the login fields stay within their sizes and an older plain file is rewritten without
// its password in it.
#include "fuzzutil.h"
#include "scratchsettings.h"
#include "platform/userdata.h"
#include "protocol/loginfields.h"
#include "protocol/resumeinfo.h"
#include "system/error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void setUp() {
    fuzz::useScratchSettingsFolder();
    errorSetCallback(fuzz::quiet);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size > 4096) return 0;
    static const bool ready = (setUp(), true);
    (void)ready;
    fuzz::check(userPrivateFileWrite(kResumeInfoFile, in, size, false));
    *loginFields() = LoginFields{};
    resumeInfoLoad();
    const LoginFields* fields = loginFields();
    fuzz::check(strnlen(fields->accountName, sizeof fields->accountName) < sizeof fields->accountName);
    char password[kSavedPasswordSize];
    loginFieldsGetPassword(password);
    const size_t length = std::strlen(password);
    fuzz::check(length <= size_t(kLoginPasswordMax));
    // A password read in the clear is never left in the file (one of hexadecimal digits alone
    // could turn up in the protected form by chance).
    if (length >= 4 && std::strspn(password, "0123456789abcdefABCDEF") < length) {
        std::string after;
        if (userPrivateFileRead(kResumeInfoFile, &after)) {
            const std::string second = after.substr(after.find('\n') + 1);
            fuzz::check(second.find(password) == std::string::npos);
        }
    }
    return 0;
}
