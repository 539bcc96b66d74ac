// Fuzzes the supergroup commands through the game-command loop: the supergroup list (100), the
// registration's opening (99), the reply to a submitted registration (38, with the costume it
// may carry) and the permission answer (196). The list then holds whole lines within their
// caps, and every name the list would send back reaches the server only with its allowed
// characters.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "entity/entclient.h"
#include "entity/entinstall.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "file/conprint.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "ownplayer.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/groups.h"
#include "social/sglist.h"
#include "social/sgregister.h"
#include "social/socialinstall.h"
#include "system/error.h"
#include "system/log.h"

namespace {

void setUp() {
    fuzz::startCommands();
    groupsInstallHandlers();
    socialInstallSupergroups();
    fuzz::ownPlayer(100);
}

bool allowedName(const std::string& s) {
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr(" '-.?", c)))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    if (size > 65536) return 0;
    fuzz::receiveCommands(data, size);
    fuzz::check(sgListLines().size() <= size_t(kSgListLinesMax));
    for (const auto& line : sgListLines()) {
        fuzz::check(line->name.size() <= size_t(4 * kSgListNameMax));
        fuzz::check(line->description.size() <= size_t(4 * kSgListDescriptionMax));
        std::string sent;
        if (sgListPrepareName(line->name.c_str(), &sent)) fuzz::check(allowedName(sent) && sent.find('\'') == std::string::npos);
    }
    const int state = sgRegistrationState();
    fuzz::check(state >= 0 && state <= 4);
    sgRegistrationSetState(0);
    commNewInputPacket();
    return 0;
}
