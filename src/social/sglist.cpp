// The supergroup list window.
#include "social/sglist.h"

#include <cctype>
#include <cstring>

#include "core/nocase.h"
#include "core/stringutil.h"
#include "font/smfutil.h"
#include "net/packet.h"
#include "protocol/clientcmds.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdutil.h"
#include "protocol/mapcmds.h"
#include "social/chatroute.h"
#include "system/textutil.h"
#include "system/timing.h"
#include "ui/uiwindows.h"
#include "widgets/uilistview.h"

namespace {

// Asks the server for supergroups, by name or by prestige, and keeps the answer as the rows of a
// sortable list view. A search passes a time limit, then its text is cut down and sent; the reply
// replaces the stored lines, refills the view and opens the window. The lines stored here own the
// data and the view is given raw pointers to them, so the view must be emptied whenever the lines
// are. The view is made on first use, possibly after a reply has come, so both paths refill it.
std::vector<std::unique_ptr<SupergroupLine>> g_lines;
UIListView* g_view = nullptr;
uint32_t g_lastSearch = 0;
bool g_searched = false;

const SupergroupLine* line(const void* p) { return static_cast<const SupergroupLine*>(p); }

int byName(const void* a, const void* b) { return nocase::compare(line(a)->name.c_str(), line(b)->name.c_str()); }

// Larger prestige gives -1, so it comes first while the order is not reversed; equal prestige
// falls back to the name. Comparing rather than subtracting avoids signed overflow.
int byPrestige(const void* a, const void* b) {
    const int pa = line(a)->prestige, pb = line(b)->prestige;
    if (pa != pb) return pa > pb ? -1 : 1;
    return byName(a, b);
}

int byDescription(const void* a, const void* b) {
    return nocase::compare(line(a)->description.c_str(), line(b)->description.c_str());
}

// A received text unescaped and cut to n characters.
std::string readText(Packet* packet, int n) {
    const std::string escaped = gcmdGetString(packet);
    std::vector<char> plain(escaped.size() + 1);
    unescapeString(plain.data(), escaped.c_str(), nullptr);
    std::string s = plain.data();
    size_t end = 0;
    // n counts UTF-8 characters, not bytes: each step takes one lead byte and then its
    // continuation bytes, so the cut does not split a character.
    for (int c = 0; end < s.size() && c < n; ++c)
        for (++end; end < s.size() && (static_cast<unsigned char>(s[end]) & 0xc0u) == 0x80u;) ++end;
    s.resize(end);
    return s;
}

void refill() {
    if (!g_view) return;
    listViewClear(g_view);
    for (auto& l : g_lines) listViewAddItem(g_view, l.get());
    listViewResort(g_view);
}

}  // namespace

bool sgListPrepareName(const char* name, std::string* out) {
    std::string n = name ? name : "";
    if (!n.empty()) {
        // "O'Brien" is cut to "O", while "'Brien" leaves nothing and is refused. An empty or null
        // name skips this and passes, which the top-prestige request relies on.
        const size_t quote = n.find('\'');
        if (quote != std::string::npos) n.resize(quote);
        if (n.empty()) return false;
    }
    std::string kept;
    for (char c : n) {
        // isalnum is undefined for a negative char, hence the cast. Bytes of multi-byte characters
        // pass neither test and are dropped.
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x80 && std::isalnum(u)) || std::strchr(" '-.?", c)) kept += c;
    }
    *out = kept;
    return true;
}

void sgListRequest(bool topPrestige, const char* name) {
    std::string n;
    if (!sgListPrepareName(name, &n)) return;
    uiNet_sendSupergroupListRequest(topPrestige, n.c_str());
}

bool sgListSearch(const char* text) {
    const uint32_t now = timerServerSecondsSince2000();
    // After a search at second 100, one at 105 is refused and one at 106 goes out. g_searched lets
    // the first search through whatever the clock says.
    if (g_searched && now - g_lastSearch <= kSgListSearchInterval) return false;
    g_searched = true;
    g_lastSearch = now;
    sgListRequest(false, text);
    return true;
}

void sgListReceive(Packet* packet, int) {
    const uint32_t count = pktGetBitsPack(packet, 1);
    g_lines.clear();
    if (g_view) listViewClear(g_view);
    for (uint32_t i = 0; i < count && !packet->stream.errorFlags; ++i) {
        auto l = std::make_unique<SupergroupLine>();
        l->id = int(pktGetBitsPack(packet, 1));
        l->name = readText(packet, kSgListNameMax);
        l->description = readText(packet, kSgListDescriptionMax);
        l->prestige = int(pktGetBitsPack(packet, 1));
        if (packet->stream.errorFlags) break;
        // Lines past the limit are still read, which keeps the packet position right, but are not
        // stored.
        if (g_lines.size() < size_t(kSgListLinesMax)) g_lines.push_back(std::move(l));
    }
    refill();
    windowSetMode(kWdwSupergroupList, kWdwGrowing);
}

void sgListInstallHandlers() { commSetGameCmdHandler(SERVER_SUPERGROUP_LIST, &sgListReceive); }

const std::vector<std::unique_ptr<SupergroupLine>>& sgListLines() { return g_lines; }

UIListView* sgListView() {
    if (g_view) return g_view;
    g_view = listViewCreate();
    ListViewHeader* h = g_view->header.get();
    listViewAddColumn(h, "Name", "NameString", 20, 200, 1);
    listViewAddColumn(h, "Prestige", "PrestigeString", 20, 100, 1);
    listViewAddColumnAutoWidth("DescriptionString", h, "Desc", 10);
    listViewSetColumnSort("Name", g_view, &byName);
    listViewSetColumnSort("Prestige", g_view, &byPrestige);
    listViewSetColumnSort("Desc", g_view, &byDescription);
    // Shows lines received before the view existed; g_view must already be set, as refill returns
    // without it.
    refill();
    return g_view;
}

std::string sgListShownDescription(const SupergroupLine& l) {
    // The censor writes in place, so it works on a copy and the stored line keeps the received
    // text.
    std::string d = l.description;
    if (!chatOption("AllowProfanity") && !d.empty()) profanityCensor(d.data());
    return d;
}

void sgListSortBy(int column, bool descending) {
    UIListView* v = sgListView();
    v->header->sortColumn = column;
    v->sortDescending = descending ? 1 : 0;
    listViewResort(v);
}

void sgListResetForTests() {
    g_lines.clear();
    if (g_view) listViewDestroy(g_view);
    g_view = nullptr;
    g_lastSearch = 0;
    g_searched = false;
}
