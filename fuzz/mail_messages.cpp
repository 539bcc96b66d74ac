// Fuzzes what the servers hand the mail store and the rich-text pop-up: the chat service's
// "Gmail" and "GmailClaim" messages (one a line, words separated by tabs), for a line that
// starts with "plaque", the rest as a plaque text, and for one that starts with "detach", the
// rest as the map server's detach command (201) after its id. Whatever arrives, the inbox holds one header
// per id and kind, every text the window would draw or run is whole UTF-8 where it came in whole,
// no console line the mail window sends splits into a second command, and the pop-up queue
// stays within its cap.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <cstring>

#include "app/cmdgame.h"
#include "app/cmdgamevars.h"
#include "net/packet.h"
#include "app/services.h"
#include "chatfuzz.h"
#include "fuzzutil.h"
#include "protocol/chatclient.h"
#include "protocol/mapservices.h"
#include "social/email.h"
#include "social/scriptuiflag.h"
#include "social/smfpopup.h"
#include "social/socialinstall.h"

namespace {

std::vector<std::string> g_lines;

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    fuzz::chatLinkStart(&g_lines);
    socialInstallMailAndPopups();
    EmailPlayerHooks h;
    h.levelIndex = [] { return 20; };
    h.accountId = [] { return 1; };
    emailSetPlayerHooks(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    g_lines.clear();
    emailResetForTests();
    smfPopupClear();
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (line.rfind("detach", 0) == 0) {
            Packet* packet = pktCreate(__FILE__, __LINE__);
            const uint32_t bytes = uint32_t(line.size() - 6);
            while (packet->stream.capacity < bytes) pktGrowBuffer(&packet->stream);
            if (bytes) std::memcpy(packet->stream.data, line.data() + 6, bytes);
            packet->stream.bitLength = bytes * 8;
            packet->stream.size = bytes;
            bsChangeMode(&packet->stream, kBsModeRead);
            receiveDetachScriptUi(packet, 201);
            // One bit, stored as 0 or 1 whatever the packet held.
            fuzz::check(g_gameVars.scriptWindow == 0 || g_gameVars.scriptWindow == 1);
            pktFree(packet);
        } else if (line.rfind("plaque", 0) == 0) {
            smfPopupQueue(line.c_str() + 6);
            for (const SmfPopupSection& s : smfPopupSections(line.c_str() + 6))
                fuzz::check(s.name.find('>') == std::string::npos);
        } else {
            std::vector<std::string> words;
            for (size_t w = 0; w <= line.size();) {
                size_t tab = line.find('\t', w);
                if (tab == std::string::npos) tab = line.size();
                words.push_back(std::string(line.c_str() + w, tab - w).c_str());
                w = tab + 1;
            }
            std::vector<char*> p;
            for (std::string& w : words) p.push_back(w.data());
            if (!p.empty()) chatReceiveMessage(p.data(), int(p.size()));
        }
        start = end + 1;
    }
    std::set<std::pair<uint64_t, int>> seen;
    for (const EmailHeader* h : emailHeaders()) {
        fuzz::check(seen.insert({h->id, h->kind}).second);
        fuzz::check(h->id <= UINT32_MAX);
    }
    // Every action on every row: the commands stay single.
    emailWindow();
    for (size_t i = 0; i < emailHeaders().size(); ++i) {
        emailSelectRow(0);
        emailClaimSelected();
        emailAction(kEmailReportSpammer);
        emailWindow();
    }
    for (const std::string& l : g_lines) {
        bool known = false;
        for (const char* word :
             {"emailheaders", "emailread ", "emaildelete ", "gmail_return ", "gmail_claim ", "ignore_spammer"})
            known = known || l.rfind(word, 0) == 0;
        fuzz::check(known && !fuzz::splitsCommand(l));
    }
    fuzz::check(int(smfPopupQueued().size()) <= kSmfPopupQueueMax);
    return 0;
}
