// Supergroup rank permissions in the registration's editor.
#include "social/sgperms.h"

#include "protocol/groups.h"

// Decides what the rank editor shows and lets a member change, working on a Supergroup copy that
// the caller passes in. Table rows are the permission bits whose entry has a flag, so a row number
// must be turned into a bit before toggling. The toggles check the editor's rank and right first
// and return false with the copy untouched when refused. Titles and panel size are computed from
// text widths that the caller measures or supplies.
const char* const kSgBaseEntryKeys[kSgBaseEntryCount] = {
    "SgBaseEntryPermissionNone", "SgBaseEntryPermissionCoalition", "SgBaseEntryPermissionLeaderTeammates"};

namespace {

bool shown(int bit) { return bit >= 0 && bit < kSgPermissionCount && kSgPermissions[bit].flag != 0; }

bool validRank(int rank) { return rank >= 0 && rank < kSupergroupRanks; }

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xc0u) == 0x80u; }

// The first n characters (UTF-8 code points) of the text.
std::string firstChars(const char* text, int n) {
    size_t end = 0;
    for (; text[end] && n > 0; --n)
        for (++end; text[end] && continuation(text[end]);) ++end;
    return std::string(text, end);
}

// Removes the trailing continuation bytes and then the lead byte, so a whole character goes at
// once.
void dropLastChar(std::string& s) {
    while (!s.empty() && continuation(s.back())) s.pop_back();
    if (!s.empty()) s.pop_back();
}

}  // namespace

int sgPermShownCount() {
    int n = 0;
    for (int bit = 0; bit < kSgPermissionCount; ++bit) n += shown(bit);
    return n;
}

int sgPermShownBit(int row) {
    // row counts down only on shown bits, because && skips the decrement for the others. With bits
    // 0, 2 and 3 shown, row 1 gives bit 2. A negative row never reaches 0 and gives -1.
    for (int bit = 0; bit < kSgPermissionCount; ++bit)
        if (shown(bit) && row-- == 0) return bit;
    return -1;
}

bool sgPermCanToggle(int rank, int ownRank, int editRight) {
    return rank >= 0 && rank < ownRank && rank <= 4 && editRight != 0;
}

bool sgPermToggle(Supergroup* copy, int rank, int bit, int ownRank, int editRight) {
    if (!copy || !shown(bit) || !sgPermCanToggle(rank, ownRank, editRight)) return false;
    // The checks above keep rank within 0 to 4 and bit within the table, so neither the index nor
    // the shift leaves its range.
    copy->ranks[rank].permissions ^= 1u << bit;
    return true;
}

bool sgBaseEntryEditable(const Supergroup* copy, int ownRank) {
    return copy && validRank(ownRank) && (copy->ranks[ownRank].permissions >> kSgPermBaseEntry) & 1u;
}

bool sgBaseEntryToggle(Supergroup* copy, int index, int ownRank) {
    // Entry 0 cannot be toggled; index 2 flips the value 4.
    if (index < 1 || index >= kSgBaseEntryCount || !sgBaseEntryEditable(copy, ownRank)) return false;
    copy->baseEntryPermissions ^= 1 << index;
    return true;
}

bool sgPermCanReset(int ownRank) { return ownRank == kSgRankAll; }

bool sgPermResetDefaults(Supergroup* copy, int ownRank) {
    if (!copy || !sgPermCanReset(ownRank)) return false;
    sgroup_SetDefaultRankPermissions(copy);
    return true;
}

SgEditorTitles sgPermFitTitles(const Supergroup* copy, SgTextWidthFn width) {
    SgEditorTitles out;
    for (int c = 0; c < kSgEditorColumns; ++c) {
        // Column 0 is the highest rank, so the rank falls as the column rises.
        const char* title = copy ? copy->ranks[kSgRankAll - c].title : "";
        out.text[c] = firstChars(title, kSgEditorTitleChars);
    }
    // Without a measuring function the titles are cut by character count only and the scale stays
    // 1.
    if (!width) return out;
    auto widest = [&] {
        float w = 0;
        for (const std::string& t : out.text)
            if (width(t.c_str(), out.scale) > w) w = width(t.c_str(), out.scale);
        return w;
    };
    // Whole steps, so that six of them land on 0.85 and not a rounding error above it.
    for (int steps = 1; steps <= 6 && widest() >= kSgEditorTitleRoom + 1; ++steps) out.scale = 1.0f - 0.025f * float(steps);
    for (std::string& t : out.text) {
        // Measured at the final common scale. Each pass drops one more character before adding the
        // dots; if nothing fits, the dots stand alone.
        if (width(t.c_str(), out.scale) <= kSgEditorTitleRoom) continue;
        std::string base = t;
        while (!base.empty()) {
            dropLastChar(base);
            t = base + "...";
            if (width(t.c_str(), out.scale) <= kSgEditorTitleRoom) break;
        }
        if (base.empty()) t = "...";
    }
    return out;
}

void sgPermPanelSize(float widestText, float* width, float* height) {
    if (width) *width = 746 + widestText + 20;
    // With 20 rows shown the height is 175 + 500 = 675.
    if (height) *height = 175 + 25.0f * float(sgPermShownCount());
}
