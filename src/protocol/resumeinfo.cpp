// The auto-resume login file.
#include "protocol/resumeinfo.h"

#include "core/tokenize.h"
#include "net/userprotect.h"
#include "platform/userdata.h"
#include "protocol/loginfields.h"

#include <cstring>
#include <string>

namespace {

// A secret's buffer, scrubbed however the scope ends.
struct Scrubbed {
    std::string text;
    ~Scrubbed() {
        if (!text.empty()) explicit_bzero(text.data(), text.size());
    }
};

}  // namespace

void resumeInfoSave() {
    const LoginFields* fields = loginFields();
    Scrubbed file;
    file.text = std::string("\"") + fields->accountName + "\"\n";
    char password[kSavedPasswordSize];
    loginFieldsGetPassword(password);
    std::string protectedForm;
    // Never the password itself: without the protection the line stays empty.
    if (!userProtectHex(password, std::strlen(password), kResumeInfoPurpose, &protectedForm)) protectedForm.clear();
    explicit_bzero(password, sizeof password);
    file.text += protectedForm + "\n";
    userPrivateFileWrite(kResumeInfoFile, file.text.data(), file.text.size(), true);
}

int resumeInfoLoad() {
    loginFieldsSetPassword(nullptr);
    Scrubbed file;
    if (!userPrivateFileRead(kResumeInfoFile, &file.text)) return 0;
    char* words[kResumeInfoWords];
    char* rest = nullptr;
    int count = tokenizeLine(file.text.data(), words, kResumeInfoWords, &rest);
    if (!rest) return 0;
    if (count > 0) loginFieldsSetAccountName(words[0]);

    char* line = rest;
    count = tokenizeLine(line, words, kResumeInfoWords, &rest);
    if (!rest) return 0;
    if (count > 0) {
        char password[kSavedPasswordSize] = {};
        // A protected block this user cannot open (another key, a changed file) leaves the
        // password empty; only a word of another shape is the older plain form.
        const bool plainForm = !userProtectedForm(words[0]);
        if (plainForm) std::strncpy(password, words[0], kLoginPasswordMax);
        else if (userUnprotectHex(words[0], kResumeInfoPurpose, password, kLoginPasswordMax) < 0) password[0] = '\0';
        loginFieldsSetPassword(password);
        explicit_bzero(password, sizeof password);
        // The older form held the password in the clear: it is rewritten protected at once.
        if (plainForm) resumeInfoSave();
    }
    return 1;
}
