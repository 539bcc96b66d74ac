// Fuzzes the registration step's reading of a character's texts as the server keeps them: the
// input, cut at its first NUL byte, is the description and the battle cry. Loaded into the edit
// blocks, no markup of the server's words survives as markup (every tag left is a line break),
// and stored back they are the words loaded, within their byte limits on whole characters, the
// tabs as four blanks and the battle cry without line breaks.
#include "charcreate/register.h"
#include "core/stringutil.h"
#include "entity/entplayer.h"
#include "font/smf.h"
#include "ownplayer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string expected(std::string text, bool cry, size_t room) {
    std::string out;
    for (char c : text) {
        if (c == '\t' && !cry) out += "    ";
        else if (c == '\n' && cry) continue;
        else out += c;
    }
    std::string cut(room, '\0');
    utf8CopyWhole(cut.data(), room, out.c_str());
    return cut.c_str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size > 4096) return 0;
    static Entity* me = [] {
        fuzz::startCommands();
        return fuzz::ownPlayer(42);
    }();
    const std::string all(reinterpret_cast<const char*>(in), size);
    const size_t cut = all.find('\0');
    // The fields hold what fits; a text stops at its first NUL as the entity's field does.
    std::snprintf(me->strings->description, kEntDescriptionSize, "%s", all.substr(0, cut).c_str());
    std::snprintf(me->strings->battleCry, kEntBattleCrySize, "%s",
                  cut == std::string::npos ? "" : all.substr(cut + 1).c_str());
    const std::string description = me->strings->description, cry = me->strings->battleCry;
    registerResetForTests();
    registerInitTexts();
    const RegisterState& s = registerState();
    for (const SMFBlock* b : {s.descriptionBlock, s.battleCryBlock}) {
        fuzz::check(b && !b->trustedCommands);
        for (size_t at = b->text.find('<'); at != std::string::npos; at = b->text.find('<', at + 1))
            fuzz::check(b->text.compare(at, 4, "<br>") == 0);
    }
    registerStoreTexts(me, false);
    fuzz::check(std::string(me->strings->description) ==
                expected(description, false, kRegisterDescriptionBytes + 1));
    fuzz::check(std::string(me->strings->battleCry) == expected(cry, true, kRegisterBattleCryBytes + 1));
    registerResetForTests();
    return 0;
}
