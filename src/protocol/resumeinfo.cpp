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

// Whether the line has a line end; *next is where the line after it starts.
bool endsLine(char* line, char** next) {
    char* end = line + std::strcspn(line, "\r\n");
    if (!*end) return false;
    *next = end + (end[0] == '\r' && end[1] == '\n' ? 2 : 1);
    return true;
}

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
    char* line = file.text.data();
    char* next = nullptr;
    if (!endsLine(line, &next)) return 0;
    if (tokenizeLine(line, words, kResumeInfoWords, nullptr) > 0) loginFieldsSetAccountName(words[0]);

    line = next;
    if (!endsLine(line, &next)) return 0;
    if (tokenizeLine(line, words, kResumeInfoWords, nullptr) > 0) {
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
