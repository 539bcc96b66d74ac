// The raid windows drawn: the raid list (62) with its three sections of 22-unit rows, their
// scroll bar and the buttons; the raid window settings (63) with the seven day boxes and the
// hour combo box; and the raid time window (79). What each shows and does is kept by sgraid.
#include <algorithm>
#include "core/standin.h"
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/mainloop.h"
#include "core/language/msgformat.h"
#include "core/stringutil.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/supergroup.h"
#include "social/sgdrawutil.h"
#include "social/sgraid.h"
#include "social/socialplace.h"
#include "system/timing.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uitimelabel.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicombobox.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uistdbutton.h"

namespace {

// Colours are packed as red, green, blue, alpha from the high byte down, so the last two digits
// hold the opacity.
constexpr uint32_t kWhite = 0xffffffffu, kGrey = 0xa0a0a0ffu;
// These sizes are in unscaled units and get multiplied by the window scale where they are used. A
// 20-unit box in a 22-unit row leaves a gap of 2 between neighbouring boxes.
constexpr float kRow = 22, kRowBoxWidth = 400, kRowBoxHeight = 20, kSymbol = 15;
constexpr float kButtonHeight = 24, kButtonArea = 34;

// State kept between frames. The layout values are set again by sgRaidListWindow before any row is
// drawn, while the scroll bar, combo boxes and labels carry over. The scroll bar's offset is in
// unscaled units.
struct RaidDraw {
    ScrollBar bar{};
    // The layout cursor of the frame: the next row's top, the visible area and the scale.
    float cursor = 0, visibleTop = 0, visibleBottom = 0, scale = 1, left = 0, z = 0;
    // Window 63's hours and their combo box, rebuilt when the offset changes.
    ComboBox hours63{};
    // The labels own the characters and the list below holds pointers into them, so the two must
    // be rebuilt together, as hoursCombo does.
    std::vector<std::string> labels63;
    std::vector<const char*> strings63;
    // Starts at a value far outside any hour offset, so the first placed frame of window 63 sees a
    // change and fills the combo box.
    int offset63 = 1 << 30;
    // Window 79's hours.
    ComboBox hours79{};
    std::vector<std::string> labels79;
    std::vector<const char*> strings79;
    bool rebuild79 = true;
    float pulse = 0;
};
RaidDraw g;

// Gives 0 without a player or supergroup, which sections() takes as having none and then leaves
// out the defend and attack sections.
int ownSgId() {
    const Entity* e = entPlayerPtr();
    return e && e->supergroup ? e->supergroupId : 0;
}

const char* ownSgName() {
    const Entity* e = entPlayerPtr();
    return e && e->supergroup ? e->supergroup->name : "";
}

// Entries the hook fails to deliver are skipped, so the result can be shorter than raidCount. The
// sort is stable: raids with the same start keep the hook's order and don't swap places between
// frames.
std::vector<SgScheduledRaid> raidsByStart() {
    const SgRaidHooks& h = sgRaidHooks();
    std::vector<SgScheduledRaid> out;
    const int n = VTR_CALL_HOOK(h, raidCount);
    for (int i = 0; i < n; ++i) {
        SgScheduledRaid r;
        if (VTR_CALL_HOOK(h, raidAt, i, &r)) out.push_back(r);
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    return out;
}

// Keeps the hook's order, which matters because sections() looks at the first entry for the
// player's own supergroup.
std::vector<SgRaidInfo> infos() {
    const SgRaidHooks& h = sgRaidHooks();
    std::vector<SgRaidInfo> out;
    const int n = VTR_CALL_HOOK(h, infoCount);
    for (int i = 0; i < n; ++i) {
        SgRaidInfo info;
        if (VTR_CALL_HOOK(h, infoAt, i, &info)) out.push_back(info);
    }
    return out;
}

// The row is drawn only when some of it lies inside the visible area; it always takes 22 units.
bool rowVisible(float top) { return top + kRow * g.scale > g.visibleTop && top < g.visibleBottom; }

std::string clockText(uint32_t t) {
    char buf[64];
    // The subtraction runs in signed 64 bits before narrowing, so a negative offset works too:
    // time 1000 with offset -3600 gives 4600.
    formatTimeLabel(uint32_t(int64_t(t) - int64_t(timerServerOffset())), buf, sizeof buf);
    return buf;
}

// One row: symbol, date and times, text; its box selects it. True when the row was drawn.
bool raidRow(const char* symbol, uint32_t start, int lengthHours, const std::string& text, const SgRaidSelection& row,
             float* buttonX) {
    const float top = g.cursor, s = g.scale;
    // The cursor moves even when the row is hidden. The total height for the scroll bar is
    // measured from it, so skipping hidden rows here would shrink the content while scrolling.
    g.cursor += kRow * s;
    // On this path buttonX is left unwritten, so a caller that places a button must first test the
    // result.
    if (!rowVisible(top)) return false;
    CBox box;
    BuildCBox(&box, g.left, top, kRowBoxWidth * s, kRowBoxHeight * s);
    const SgRaidSelection& sel = sgRaidSelected();
    // A row is known by raid, supergroup and start together. Open window rows don't set a raid id,
    // so supergroup and start tell them apart. Size and length are carried along but not compared.
    const bool selected = sel.raidId == row.raidId && sel.supergroupId == row.supergroupId && sel.start == row.start;
    if (selected || mouseCollision(&box))
        drawFlatFrame(selected ? 0xffffff40u : 0xffffff20u, 0xffffff60u, 1, 4, g.left, top, g.z + 1, kRowBoxWidth * s,
                      kRowBoxHeight * s, s);
    // The whole row is copied, with the length and any size the caller filled in. The highlight
    // above was already chosen, so the stronger selected colour shows from the next frame.
    if (mouseClickHit(&box, kMouseButtonLeft)) sgRaidSelected() = row;
    float x = g.left + 2 * s;
    sgSprite(uiArt(symbol), x, top + (kRowBoxHeight - kSymbol) / 2 * s, g.z + 2, kSymbol * s, kSymbol * s, kWhite);
    x += (kSymbol + 5) * s;
    char date[kDayDateBufferSize];
    formatDayDate(date, uint32_t(int64_t(start) - int64_t(timerServerOffset())));
    std::string when = std::string(date) + " " + clockText(start);
    // A length of 0 shows the start alone. Otherwise the end is worked out in seconds, so 2 hours
    // add 7200.
    if (lengthHours) when += " - " + clockText(start + uint32_t(lengthHours) * 3600u);
    sgPrint(when.c_str(), x, top + 4 * s, g.z + 2, s, kWhite);
    // The text column starts 150 units along, or further if the date needs it. At scale 1 a date
    // 130 wide still gives 150, while one 160 wide gives 170.
    x += std::max(150 * s, uiTextWidth(kUiFontDefault, s, when.c_str()) + 10 * s);
    sgPrint(text.c_str(), x, top + 4 * s, g.z + 2, s, kWhite);
    *buttonX = g.left + (kRowBoxWidth - 35) * s;
    return true;
}

void scheduledRow(const SgScheduledRaid& raid, bool defending) {
    const Entity* me = entPlayerPtr();
    const int dbId = me ? me->dbId : 0;
    int participants = 0;
    const int* side = defending ? raid.defenders : raid.attackers;
    // A zero in the side's list is an empty place, so only non-zero ids count as participants.
    for (int i = 0; i < kRaidParticipants; ++i) participants += side[i] != 0;
    SgRaidSelection row;
    row.supergroupId = raid.defender;
    row.start = raid.start;
    row.raidId = raid.id;
    row.length = int(raid.length);  // hours
    float bx = 0;
    if (!raidRow("createsymbol_Hero.tga", raid.start, row.length, sgRaidStatusText(raid, defending, participants), row,
                 &bx))
        return;
    // The button is offered only before the start; from the very second the raid begins the row
    // stays but can no longer be joined or dropped here.
    if (raid.start <= timerServerSecondsSince2000()) return;
    const bool in = sgRaidIsParticipant(raid, defending, dbId);
    const float s = g.scale;
    // raidRow has already moved the cursor on, so one row is taken off to find this row's top
    // again. At scale 1 a cursor of 122 gives top 100 and button centre 110. The button is 60 wide
    // around 365, so it ends at 395, inside the 400-unit box.
    if (drawStdButton(bx, g.cursor - kRow * s + kRowBoxHeight / 2 * s, g.z + 3, 60 * s, 18 * s, kWhite,
                      in ? "RaidButtonDrop" : "RaidButtonJoin", s * 0.8f, 0) == kStdButtonClicked)
        sgRaidJoinOrDrop(raid, defending);
}

void windowRows(const SgRaidInfo& info) {
    const SgRaidHooks& h = sgRaidHooks();
    // The hook is called directly below, so it has to be installed first; without it no open
    // windows are listed.
    if (!VTR_HOOK_INSTALLED(h, windowStarts)) return;
    uint32_t starts[2] = {};
    h.windowStarts(&info, timerServerSecondsSince2000(), &starts[0], &starts[1]);
    for (uint32_t start : starts) {
        // Both starts begin as 0 and a 0 means no window in that place, so an info yields none,
        // one or two rows.
        if (!start) continue;
        SgRaidSelection row;
        row.supergroupId = info.supergroupId;
        row.start = start;
        row.size = info.maxRaidSize;
        row.length = info.windowLength;
        float bx = 0;
        // Open windows have no button, so both the result and the button position are ignored.
        raidRow(info.playerType == 1 ? "createsymbol_Villain.tga" : "createsymbol_Hero.tga", start, info.windowLength,
                localizedPrintf("RaidStatusOpen"), row, &bx);
    }
}

void sectionHeader(const char* text) {
    const float top = g.cursor, s = g.scale;
    g.cursor += kRow * s;
    if (!rowVisible(top)) return;
    const float w = uiTextWidth(kUiFontDefault, s, text);
    sgSprite(uiArt("Headerbar_VertDivider_MID.tga"), g.left, top + 3 * s, g.z + 2, 3 * s, 16 * s, kWhite);
    sgPrint(text, g.left + 8 * s, top + 4 * s, g.z + 2, s, kWhite);
    // The rule fills what the title leaves of the row width. At scale 1 a title 100 wide puts it
    // at 114 with length 286, ending at 400. A title too long for the row gives length 0, not a
    // negative one.
    sgSprite(uiArt("Headerbar_HorizDivider_R.tga"), g.left + 14 * s + w, top + 10 * s, g.z + 2,
             std::max(0.0f, (kRowBoxWidth - 14) * s - w), 2 * s, kWhite);
}

void line(const char* key) {
    const float top = g.cursor;
    g.cursor += kRow * g.scale;
    if (rowVisible(top)) sgPrintKey(key, g.left + 20 * g.scale, top + 4 * g.scale, g.z + 2, g.scale, kGrey);
}

// Raids and infos are fetched once, so the three sections work from the same lists within a frame.
// Everything drawn here moves g.cursor, which must be set beforehand.
void sections() {
    const int own = ownSgId();
    const std::vector<SgScheduledRaid> raids = raidsByStart();
    const std::vector<SgRaidInfo> info = infos();
    const std::string escaped = strEscapeMarkup(ownSgName());
    if (own) {
        sectionHeader(localizedPrintf("RaidHeaderDefend", escaped.c_str()));
        const bool defends =
            std::any_of(raids.begin(), raids.end(), [own](const SgScheduledRaid& r) { return r.defender == own; });
        if (defends || !info.empty()) {
            for (const SgScheduledRaid& r : raids)
                if (r.defender == own) scheduledRow(r, true);
            // Only the first entry is tested for the own supergroup; the last section leaves the
            // own supergroup out.
            if (!info.empty() && info[0].supergroupId == own) windowRows(info[0]);
        } else {
            line("NotOpenForRaid");
        }
        sectionHeader(localizedPrintf("RaidHeaderAttack", escaped.c_str()));
        int attacks = 0;
        for (const SgScheduledRaid& r : raids)
            if (r.attacker == own) {
                scheduledRow(r, false);
                ++attacks;
            }
        if (!attacks) line("NoScheduledRaids");
    }
    sectionHeader(localizedPrintf("RaidHeaderOtherSG"));
    for (const SgRaidInfo& i : info)
        if (i.supergroupId != own) windowRows(i);
}

// The centre is already in screen units while the width is unscaled. The result is also masked
// with the availability, so a disabled button can't report a click.
bool button(float cx, float cy, float w, uint32_t colour, const char* key, bool available, float s, float z) {
    return drawStdButton(cx, cy, z, w * s, kButtonHeight * s, colour, key, s, available ? 0 : kStdButtonDisabled) ==
               kStdButtonClicked &&
           available;
}

// A combo box of hour labels, set up again with the labels' strings.
void hoursCombo(ComboBox* cb, std::vector<std::string>* labels, std::vector<const char*>* strings,
                const std::vector<int>& hours, int window) {
    labels->clear();
    strings->clear();
    for (int h : hours) {
        char buf[32];
        formatHourAmPm(h, buf, sizeof buf, 0, false);
        labels->push_back(buf);
    }
    // Pointers are taken only once all labels are in place. Growing the vector can move its
    // strings, and pointers taken in the first loop could then dangle.
    for (const std::string& l : *labels) strings->push_back(l.c_str());
    comboboxClear(cb);
    comboboxInit(cb, 0, 0, 5, 110, 20, 200, strings, window);
    cb->current = 0;
}

}  // namespace

int sgRaidListWindow() {
    // Notices and the first-frame work come before the placement test, so they also run on frames
    // where the window isn't drawn.
    VTR_CALL_HOOK(sgRaidHooks(), notices);
    sgRaidListFirstFrame();
    SocialPlacement p;
    if (!socialWindowPlaced(kWdwRaidList, &p)) return 0;
    const float s = p.scale;
    drawFramePlain(p.back, p.colour, 1, 10, p.x, p.y, p.z, p.width, p.height, s);
    // Leaves 5 units above the rows, and below them 5 plus the 34-unit button strip. The width
    // keeps 20 units free on the right for the scroll bar. A window smaller than its margins gets
    // height 0.
    UIBox area{p.x + 5 * s, p.y + 5 * s, p.width - 25 * s, std::max(0.0f, p.height - (kButtonArea + 10) * s)};
    clipperPush(&area);
    g.scale = s;
    g.z = p.z;
    g.left = area.x;
    g.visibleTop = area.y;
    g.visibleBottom = area.y + area.height;
    // Scrolling starts the rows above the visible area: an offset of 44 at scale 1 puts the first
    // two rows out of sight.
    g.cursor = area.y - float(g.bar.offset) * s;
    const float start = g.cursor;
    sections();
    clipperPop();
    const float content = g.cursor - start;
    if (content > area.height) {
        CBox wheel;
        BuildCBox(&wheel, area.x, area.y, area.width, area.height);
        // The bar works in unscaled units, so the scaled area and content are divided by the scale
        // first.
        doScrollBar(&g.bar, int(area.height / s), int(content / s), p.x + p.width - 10 * s, area.y, p.z + 2, &wheel,
                    nullptr, s, s);
        // The bar moves by whole rows.
        g.bar.offset = int(std::lround(float(g.bar.offset) / kRow) * kRow);
    } else {
        g.bar.offset = 0;
    }

    // The buttons sit in the middle of three equal columns: a 460-unit window at scale 1 has
    // columns of 150 and centres at 80, 230 and 380.
    const float by = p.y + p.height - kButtonArea / 2 * s, third = (p.width - 10 * s) / 3;
    if (button(p.x + 5 * s + third / 2, by, 130, p.colour, "RaidRefreshButton", true, s, p.z + 2)) sgRaidListRequest();
    if (sgRaidCanSchedule()) {
        if (button(p.x + 5 * s + third * 1.5f, by, 130, p.colour, "RaidWindowButton", true, s, p.z + 2))
            sgRaidWindowToggle();
        bool available = false;
        const char* third3 = sgRaidThirdButton(&available);
        if (button(p.x + 5 * s + third * 2.5f, by, 130, p.colour, third3, available, s, p.z + 2))
            sgRaidThirdButtonClick();
    }
    return 0;
}

int sgRaidScheduleWindow() {
    sgRaidWindowFirstFrame();
    SocialPlacement p;
    if (!socialWindowPlaced(kWdwRaidWindow, &p)) return 0;
    const float s = p.scale, z = p.z + 2;
    drawFramePlain(p.back, p.colour, 1, 10, p.x, p.y, p.z, p.width, p.height, s);
    const int offset = sgRaidHourOffset();
    // The combo box is rebuilt only when the offset changes, because a rebuild puts the choice
    // back to the first hour.
    if (offset != g.offset63) {
        g.offset63 = offset;
        hoursCombo(&g.hours63, &g.labels63, &g.strings63, sgRaidOfferedHours(offset), kWdwRaidWindow);
    }
    float y = p.y + 8 * s;
    sgPrintKey("RaidWindowTitle", p.x + 10 * s, y, z, 1.2f * s, kWhite);
    y += 22 * s;
    sgPrintKey("RaidWindowHelpLine1", p.x + 10 * s, y, z, s, kGrey);
    y += 14 * s;
    sgPrintKey("RaidWindowHelpLine2", p.x + 10 * s, y, z, s, kGrey);
    y += 20 * s;
    static const char* const kDays[7] = {"SundayFull",   "MondayFull", "TuesdayFull", "WednesdayFull",
                                         "ThursdayFull", "FridayFull", "SaturdayFull"};
    g.pulse += 0.2f * float(TIMESTEP);
    for (int d = 0; d < 7; ++d) {
        const float ry = y + float(d) * 20 * s;
        CBox hit;
        BuildCBox(&hit, p.x + 10 * s, ry, 150 * s, 18 * s);
        const bool hover = mouseCollision(&hit);
        // Under the mouse the box swings by 5 percent, between 13.3 and 14.7 units. The position
        // below is worked out from the centre, so it grows evenly on all sides.
        const float size = 14 * s * (hover ? 1 + 0.05f * std::sin(g.pulse) : 1);
        const float bx = p.x + 17 * s - size / 2, byy = ry + 9 * s - size / 2;
        sgSprite(uiArt("Context_checkbox_empty.tga"), bx, byy, z, size, size, kWhite);
        // Bit d stands for entry d of kDays, so Wednesday is bit 3 with value 8.
        if (sgRaidDays().set & (1 << d)) sgSprite(uiArt("Context_checkbox_filled.tga"), bx, byy, z + 0.5f, size, size, kWhite);
        sgPrintKey(kDays[d], p.x + 30 * s, ry + 3 * s, z, s, kWhite);
        if (mouseClickHit(&hit, kMouseButtonLeft)) sgRaidDayClick(d);
    }
    y += 7 * 20 * s + 6 * s;
    sgPrintKey("RaidWindowBegin", p.x + 10 * s, y + 3 * s, z, s, kWhite);
    // The position is given relative to the window and unscaled, so y is converted back; the steps
    // above add up to 210.
    comboboxSetPosition(&g.hours63, 80, (y - p.y) / s, 5);
    comboboxDisplay(&g.hours63);
    // Turns the chosen index back into an hour through the list the labels came from. An index
    // outside the labels gives hour 0.
    const int chosen = g.hours63.current >= 0 && g.hours63.current < int(g.labels63.size())
                           ? sgRaidOfferedHours(offset)[size_t(g.hours63.current)]
                           : 0;
    sgPrintKey("RaidWindowEnd", p.x + 200 * s, y + 3 * s, z, s, kWhite);
    char end[32];
    // The end shown is two hours after the chosen begin, so 18 gives 20.
    formatHourAmPm(chosen + 2, end, sizeof end, 0, false);
    sgPrint(end, p.x + 240 * s, y + 3 * s, z, s, kWhite);
    const float by = p.y + p.height - kButtonArea / 2 * s;
    if (button(p.x + p.width / 4, by, 100, p.colour, "CancelString", true, s, z)) sgRaidWindowToggle();
    if (button(p.x + p.width * 3 / 4, by, 100, p.colour, "OkString", sgRaidOkAvailable(), s, z)) sgRaidWindowOk(chosen);
    return 0;
}

int sgRaidTimeWindow() {
    SocialPlacement p;
    if (!socialWindowPlaced(kWdwRaidTime, &p)) return 0;
    const float s = p.scale, z = p.z + 2;
    drawFramePlain(p.back, p.colour, 1, 10, p.x, p.y, p.z, p.width, p.height, s);
    // The call stands first so that it is made on each placed frame; after the flag, a set flag
    // would skip it.
    if (sgRaidTimeRebuildTaken() || g.rebuild79) {
        g.rebuild79 = false;
        hoursCombo(&g.hours79, &g.labels79, &g.strings79, sgRaidTimeHours(), kWdwRaidTime);
    }
    sgPrintKey("ChooseRaidTime", p.x + 10 * s, p.y + 10 * s, z, 1.2f * s, kWhite);
    comboboxSetPosition(&g.hours79, 10, 45, 5);
    comboboxDisplay(&g.hours79);
    const float by = p.y + p.height - kButtonArea / 2 * s;
    if (button(p.x + p.width / 4, by, 100, p.colour, "CancelString", true, s, z)) sgRaidTimeToggle();
    // An empty hour list disables OK. The index into the list is passed on here, while window 63
    // passes the hour itself.
    if (button(p.x + p.width * 3 / 4, by, 100, p.colour, "OkString", !g.labels79.empty(), s, z))
        sgRaidTimeOk(g.hours79.current);
    return 0;
}

void sgRaidDrawResetForTests() {
    // The combo boxes are cleared before the labels and strings they were set up with are emptied.
    comboboxClear(&g.hours63);
    comboboxClear(&g.hours79);
    g.bar = ScrollBar{};
    g.offset63 = 1 << 30;
    g.rebuild79 = true;
    g.pulse = 0;
    g.labels63.clear();
    g.labels79.clear();
    g.strings63.clear();
    g.strings79.clear();
}
