// The draw functions of the team and league windows (6, 115), the looking-for-group window (26)
// and the friends window (10), immediate-mode over the window's placement. The lists and rules
// they show are kept by groupwindow, league, lfg and friendwindow.
#include <algorithm>
#include <string>
#include <vector>

#include "core/language/msgformat.h"
#include "core/standin.h"
#include "font/smfutil.h"
#include "graphics/atlas.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "protocol/groups.h"
#include "protocol/socialcmds.h"
#include "social/chatmembers.h"
#include "social/chatmodel.h"
#include "social/chatroute.h"
#include "social/friendwindow.h"
#include "social/gfriends.h"
#include "social/groupwindow.h"
#include "social/league.h"
#include "social/lfg.h"
#include "social/socialhooks.h"
#include "social/socialplace.h"
#include "social/petition.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibutton.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicursor.h"
#include "widgets/uicombobox.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uiedit.h"
#include "widgets/uifocus.h"
#include "widgets/uimouse.h"
#include "widgets/uitabcontrol.h"
#include "widgets/uitooltip.h"
#include "app/cmdparse.h"
#include "app/mainloop.h"

namespace {

// Colours are packed as red, green, blue, alpha from the high byte down, so the trailing ff makes
// each of them opaque.
constexpr uint32_t kHealthColour = 0xff6666ffu;
constexpr uint32_t kAbsorbColour = 0x888888ffu;
constexpr uint32_t kEnduranceColour = 0x6666ffffu;
// Indexed by the league team index, from 0 to kLeagueTeamsMax - 1. If that limit grows without new
// colours here, the added entries are zero, which has no alpha, and those teams' badges lose their
// tinted layer.
constexpr uint32_t kTeamColours[kLeagueTeamsMax] = {0xff00ffffu, 0xffff00ffu, 0x00ffffffu,
                                                    0xff0000ffu, 0xffa500ffu, 0x111155ffu};
// This and the sizes below are in unscaled window units. Drawing code multiplies them by the
// window's scale before adding them to a screen position.
constexpr float kEmptyWidth = 300, kEmptyHeight = 192;
constexpr float kBottomHeight = 30;
constexpr float kHeaderHeight = 20;
constexpr float kButtonRow = 26;
constexpr float kBadgeWidth = 14;
constexpr float kHandle = 12;
constexpr float kMinScale = 0.5f;

using Placement = SocialPlacement;
// False means there is nothing to draw this frame. The window functions then return before they
// touch any widget or mouse state.
bool placed(int id, Placement* p) { return socialWindowPlaced(id, p); }

// The point x, y is the button's centre, as the tooltip areas laid around these buttons show. The
// width is in unscaled units and is multiplied here, unlike in direct calls to drawGenericButton,
// which pass a width already scaled. The final test keeps a greyed button from reporting a click.
bool button(const char* key, float x, float y, float z, float width, float scale, bool enabled) {
    return drawGenericButton(0, key, nullptr, nullptr, x, y, z, width * scale, scale, enabled ? 0 : kGenericGrey) &&
           enabled;
}

// Stretches the art to the exact width and height in pixels under the current clipper. Missing art
// draws nothing, so callers can pass the result of a lookup directly.
void stretched(AtlasTex* t, float x, float y, float z, float width, float height, uint32_t rgba) {
    if (!t) return;
    display_sprite_ex(t, nullptr, x, y, z, artStretchX(width, t), artStretchY(height, t), rgba, rgba, rgba, rgba, 0, 0,
                      1, 1, 0, 0, clipperGetCurrent(), 1, 0, 0);
}

void icon(const char* name, float x, float y, float z, float size, uint32_t rgba) {
    stretched(uiArt(name), x, y, z, size, size, rgba);
}

// A bar filled to the fraction: flat, or (the league style) the named art tinted.
void bar(const char* art, float x, float y, float z, float width, float height, float fraction, uint32_t colour) {
    // Zero and negative fractions are skipped, which the absorb bar relies on when health is
    // already full. There is no upper limit here: a fraction above 1 would run past the width, so
    // the caller has to cap it.
    if (fraction <= 0) return;
    // The art is squeezed to the filled length, not cropped: a bar 100 wide at 0.25 shows the
    // whole picture in 25 pixels.
    if (art) stretched(uiArt(art), x, y, z, width * fraction, height, colour);
    else drawFlatFrame(colour, colour, 1, 1, x, y, z, width * fraction, height, 1);
}

// An arrow button of the header: true when clicked.
bool arrow(bool expanded, float x, float y, float z, float scale) {
    // The picture shows what a click will do: contract while expanded, expand while not. The hit
    // box below covers the same square of 12 units.
    icon(expanded ? "teamup_arrow_contract.tga" : "teamup_arrow_expand.tga", x, y, z, 12 * scale, 0xffffffffu);
    CBox box;
    BuildCBox(&box, x, y, 12 * scale, 12 * scale);
    return mouseClickHit(&box, kMouseButtonLeft);
}

// One row of the window, built afresh for each draw. The name is borrowed from the team or league
// record, so a Member must not be kept beyond the frame. The slot is the place in that record, for
// map names and lock flags, and can differ from the row's position in the list.
struct Member {
    int dbId;
    const char* name;
    int team;  // league team index, -1 in the team window
    int slot;  // index in the team or league record
};

// The members the window shows, in order: the team, or the league's current view.
std::vector<Member> members(int window, const Entity* player) {
    std::vector<Member> out;
    if (window == kWindowTeamId) {
        // With no members to show the function ends here, so the team record is read only after a
        // nonzero count.
        if (!groupWindowMemberCount(window, player)) return out;
        const Teamup* t = player->teamup;
        // The count is capped at kTeamMembersMax before it indexes the record.
        for (int i = 0; i < std::min(t->memberCount, kTeamMembersMax); ++i)
            out.push_back({t->memberIds[i], t->memberNames[i], -1, i});
        return out;
    }
    // A league window without a league gives an empty list, which groupWindow then draws as a bare
    // frame.
    if (!player || !player->leagueId || !player->league) return out;
    const League* l = player->league;
    const auto& teams = leagueTeamLists();
    // Finds the team that lists a slot by searching the team lists, or -1 when none does. Only the
    // focus view needs it, because its members come in focus order and not team by team.
    auto teamOf = [&](int slot) {
        for (size_t t = 0; t < teams.size() && t < size_t(kLeagueTeamsMax); ++t)
            for (int m : teams[t])
                if (m == slot) return int(t);
        return -1;
    };
    const int view = groupLeagueView();
    if (view == kGroupViewFocus) {
        // Focus indices are kept apart from the league record, so an index outside the current
        // member count is skipped.
        for (int m : leagueFocusIndices())
            if (m >= 0 && m < std::min(l->memberCount, kLeagueMembersMax))
                out.push_back({l->memberIds[m], l->memberNames[m], teamOf(m), m});
        return out;
    }
    // A view of 0 or more names one team: view 2 passes over all but team index 2. A negative view
    // takes the teams one after another, so members of a team stay together, which the row
    // placement in the "All" view depends on.
    for (size_t t = 0; t < teams.size() && t < size_t(kLeagueTeamsMax); ++t) {
        if (view >= 0 && size_t(view) != t) continue;
        for (int m : teams[t]) out.push_back({l->memberIds[m], l->memberNames[m], int(t), m});
    }
    return out;
}

// The rank shown on a row: 0 for none, 1 for the leader in the team window, 2 for the leader of a
// team within a league, 3 for the league's leader. For the league window the player must have a
// league, which holds for rows that came from members().
int leaderKind(int window, const Entity* player, int dbId) {
    if (window == kWindowTeamId) return player->teamup && player->teamup->leaderId == dbId ? 1 : 0;
    const League* l = player->league;
    // Tested before the team leaders, so someone who leads both the league and a team gets the
    // league star.
    if (l->leaderId == dbId) return 3;
    // A league team is identified by its leader's database id, so a member whose team id equals
    // their own id leads that team.
    for (int i = 0; i < std::min(l->memberCount, kLeagueMembersMax); ++i)
        if (l->memberIds[i] == dbId && l->memberTeams[i] == dbId) return 2;
    return 0;
}

// Null for kind 0, which tells the frame drawing to leave the whole width to the name. The old
// style changes only the team window's icon.
const char* leaderIcon(int kind, bool oldStyle) {
    switch (kind) {
    case 1: return oldStyle ? "MissionPicker_icon_star.tga" : "League_Icon_Team_Leader_Icon";
    case 2: return "League_Icon_Team_Leader_Icon";
    case 3: return "League_Icon_League_Leader_Star";
    default: return nullptr;
    }
}

// A row of buttons of one set across the width; disabled ones drawn grey.
void buttonRow(int set, float x, float y, float z, float width, float scale, int window) {
    const GroupButton* b = groupButtons(set);
    // Both the passed width and the cell are in pixels, already scaled. Buttons are placed by
    // their centres: with cells 50 wide, button 0 sits at x + 25 and button 1 at x + 75.
    const float cell = width / float(kGroupButtonsPerSet);
    for (int i = 0; i < kGroupButtonsPerSet; ++i) {
        const bool enabled = groupButtonEnabled(b[i]);
        const float cx = x + cell * (float(i) + 0.5f);
        if (drawGenericButton(0, b[i].caption, b[i].icon, b[i].overlay, cx, y, z, cell - 4 * scale, scale,
                              enabled ? 0 : kGenericGrey))
            groupButtonPress(b[i]);
        // The id combines set and position, so two sets shown in the same window do not share a
        // tooltip. The area is the whole cell, shifted back by half because cx and y are the
        // button's centre.
        groupToolTip(kGroupTipButton + set * kGroupButtonsPerSet + i, cx - cell / 2, y - kButtonRow * scale / 2, cell,
                     kButtonRow * scale, b[i].tip, false, window);
    }
}

// The looking-for-group panel: the status box, "CommentString" and the comment box.
void lfgPanel(const Placement& p, float y) {
    Entity* player = entOwnPlayer();
    fontSet(&defaultFont);
    fontColor(0xffffffffu, 0xffffffffu);
    ComboBox* status = groupStatusCombo();
    groupStatusComboSync();
    // Taken after the sync, so a value the sync itself put in the box is not mistaken for the
    // player's choice below.
    const int before = status->current;
    // The box places itself in the window: offsets and width in the window's units.
    comboboxSetPosition(status, 10, (y - p.y) / p.scale + 10, 5);
    status->width = status->listWidth = kEmptyWidth - 20;
    comboboxDisplay(status);
    // Only a change made while the box was displayed counts as a choice, and the range test keeps
    // an empty selection or an unknown entry from being sent on.
    if (status->current != before && status->current >= 0 && status->current < kLfgStatusCount)
        groupLfgChoose(status->current);
    printTextEx(p.x + 10 * p.scale, y + 58 * p.scale, p.z + 2, p.scale, p.scale, 0, "CommentString");
    UIEdit* box = groupCommentBox();
    const float bx = p.x + 10 * p.scale, by = y + 64 * p.scale, bw = (kEmptyWidth - 20) * p.scale,
                bh = 80 * p.scale;
    petitionTextField(box, bx, by, p.z + 2, bw, bh, p.scale);
    CBox area;
    BuildCBox(&area, bx, by, bw, bh);
    // A press outside the field gives up the focus. It comes before the focus step below, which
    // therefore learns of the loss in the same frame.
    if (uiHasFocus(box) && mouseDownAny(kMouseButtonLeft) && !mouseCollision(&area)) uiEditReturnFocus(box);
    groupCommentFocusStep(uiHasFocus(box));
    (void)player;
}

// The resize handle in the lower-right corner: a drag changes the window's scale.
void resizeHandle(int window, const Placement& p, float width, float height) {
    // A drag spans many draw calls, so its state lives in statics: the scale, height and mouse row
    // at the moment of the press.
    static bool dragging = false;
    static float startScale = 1, startHeight = 0;
    static int startY = 0;
    const float hx = p.x + width - kHandle * p.scale, hy = p.y + height - kHandle * p.scale;
    drawFlatFrame(p.colour, p.colour, 1, 2, hx, hy, p.z + 4, kHandle * p.scale, kHandle * p.scale, 1);
    CBox box;
    BuildCBox(&box, hx, hy, kHandle * p.scale, kHandle * p.scale);
    if (dragging || mouseCollision(&box)) cursorSet(nullptr, "cursor_win_diagresize_foreward.tga", 0, 10, 10);
    int mx = 0, my = 0;
    mouseGetPos(&mx, &my);
    // The press has to land on the handle, but once the drag runs the mouse may leave it, as
    // happens when the window lags behind the pointer.
    if (!dragging && mouseDownHit(&box, kMouseButtonLeft)) {
        dragging = true;
        // The new scale is worked out from these starting values each frame and not from the
        // previous frame's result, so rounding does not build up during the drag.
        startScale = p.scale;
        startHeight = height;
        startY = my;
    }
    if (!dragging) return;
    // Letting go anywhere ends the drag, and the window keeps the scale set in the last frame the
    // button was down.
    if (!mouseIsDown(kMouseButtonLeft)) {
        dragging = false;
        return;
    }
    // Only vertical movement counts, and kMinScale is passed as the lower limit. The current frame
    // has already been drawn at the old scale.
    windowSetScale(window, groupResizeScale(startScale, startHeight, float(my - startY), kMinScale));
}

}  // namespace

// Draws one member row purely from the filled frame: background, class icon, bars, then leader
// icon and name. It reads no entity and changes no state, so everything it shows must be set
// beforehand.
void groupMemberFrameDraw(const GroupMemberFrame& f) {
    const float s = f.scale;
    // Two units less than the distance between rows, which leaves a gap between neighbouring
    // frames.
    const float h = kGroupRowHeight * s - 2 * s;
    drawFramePlain(f.highlighted ? 0x305080aau : 0x000000aau, f.borderColour, 1, 4, f.x, f.y, f.z, f.width, h, s);
    float left = f.x + 4 * s;
    if (f.classIcon) {
        icon(f.classIcon, f.x + 2 * s, f.y + 2 * s, f.z + 2, h - 4 * s, 0xffffffffu);
        // At scale 1 the icon ends at x + h - 2 and the bars now start at x + h + 2, so four units
        // separate them. Without an icon the bars and name start near the frame's left edge.
        left += h - 2 * s;
    }
    const float barWidth = f.x + f.width - 4 * s - left;
    // The lower bar covers health and absorb together, capped at full. The absorb colour is then
    // laid over its right part, one step higher in z.
    const float health = std::min(f.health + f.absorb, 1.0f);
    const bool league = f.windowId == kWindowLeagueId;
    // Null art makes bar() draw flat colour, which is how the team window looks.
    const char* healthArt = league ? "League_HealthBar_Tintable_Fill" : nullptr;
    const char* enduranceArt = league ? "League_EnergyBar_Fill" : nullptr;
    bar(healthArt, left, f.y + 12 * s, f.z + 1, barWidth, 4 * s, health, kHealthColour);
    // The overlay starts where health ends and is cut to the room left. With health 0.7 and absorb
    // 0.5, the lower bar fills to 1.0 and the overlay covers 0.3, from 0.7 to 1.0. At full health
    // the fraction is 0 and nothing is drawn.
    bar(healthArt, left + barWidth * f.health, f.y + 12 * s, f.z + 2, barWidth, 4 * s,
        std::min(f.absorb, 1 - f.health), kAbsorbColour);
    bar(enduranceArt, left, f.y + 17 * s, f.z + 1, barWidth, 3 * s, f.endurance, kEnduranceColour);
    float nameRight = f.x + f.width - 4 * s;
    if (const char* leader = leaderIcon(f.leaderKind, f.oldStyle)) {
        icon(leader, nameRight - 9 * s, f.y + 1 * s, f.z + 3, 9 * s, 0xffffffffu);
        // The icon's nine units and one of spacing are taken from the name's room, so a long name
        // shrinks instead of running under the icon.
        nameRight -= 10 * s;
    }
    fontSet(&defaultFont);
    fontColor(f.selected ? 0xffff00ffu : 0xffffffffu, f.selected ? 0xffff00ffu : 0xffffffffu);
    // Shrunk to fit the room left of the leader icon.
    const float room = nameRight - left;
    const float wanted = uiTextWidth(kUiFontDefault, 0.7f * s, f.name.c_str());
    // Names are only ever shrunk. A name 120 wide in a room of 90 gets 0.75, so it prints at 0.525
    // of the window scale instead of 0.7. The test for a positive width keeps the division valid.
    const float fit = wanted > room && wanted > 0 ? room / wanted : 1;
    printTextRaw(left, f.y + 10 * s, f.z + 3, s * 0.7f * fit, s * 0.7f * fit, 0, f.name.c_str());
}

// Serves both the team and the league window, told apart by the window being drawn. It works out
// the size first, then draws header, member rows, empty places and the bottom area, and handles
// clicks and drags as it goes. The list, layout values and drag state are read once near the top,
// so a change made by a click mostly shows in the next frame.
int groupWindow() {
    const int window = windowCurrent() == kWindowLeagueId ? kWindowLeagueId : kWindowTeamId;
    Placement p;
    Entity* player = entOwnPlayer();
    if (!placed(window, &p) || !player) return 0;
    const std::vector<Member> list = members(window, player);
    const int target = socialTargetView().id;
    const bool oldStyle = chatOption("UseOldTeamUI") != 0;
    const bool inLeague = window == kWindowLeagueId && player->leagueId && player->league;
    // A player in a league whose current view has no members goes on to the full drawing, so the
    // tabs stay reachable for picking another view.
    if (list.empty() && !inLeague) {
        windowSetDims(window, p.x, p.y, kEmptyWidth * p.scale, kEmptyHeight * p.scale);
        drawFramePlain(p.back, p.colour, 1, 10, p.x, p.y, p.z, kEmptyWidth * p.scale, kEmptyHeight * p.scale, p.scale);
        // An empty league window stops at its frame; the search panel belongs to the team window
        // alone.
        if (window != kWindowTeamId) return 0;
        // A teamless player still in task force mode gets only the way out of it, in place of the
        // search panel.
        if (player->pl && player->pl->taskforceMode) {
            if (button("QuitTaskForce", p.x + 150 * p.scale, p.y + 170 * p.scale, p.z + 2, 120, p.scale, true))
                cmdParseDefault("leaveTeam");
            return 0;
        }
        p.width = kEmptyWidth * p.scale;
        lfgPanel(p, p.y);
        if (button("FindMember", p.x + 150 * p.scale, p.y + 170 * p.scale, p.z + 2, 120, p.scale, true))
            groupFindMember(window);
        groupToolTip(kGroupTipFindMember, p.x + 90 * p.scale, p.y + 158 * p.scale, 120 * p.scale, 24 * p.scale,
                     "FindMemberTip", false, window);
        return 0;
    }
    // Capped so that a team index stays within kTeamColours and teamTop.
    const int teams = inLeague ? int(std::min(leagueTeamLists().size(), size_t(kLeagueTeamsMax))) : 0;
    const bool allView = inLeague && groupLeagueView() == kGroupViewAll;
    const bool several = inLeague && (groupLeagueFlags() & kLeagueSeveralColumns);
    // The several-columns setting matters only in the "All" view. Other views fall back to one
    // column but leave the setting as it is.
    const int columns = several && allView ? groupLeagueColumns() : 1;
    const bool compact = inLeague && (groupLeagueFlags() & kLeagueCompact);
    const float s = p.scale;
    const float width = groupWindowWidth(window, s, columns, oldStyle);
    const bool teamSet = groupShowsButtons(window, player, kGroupTeamButtons);
    const bool leagueTeamSet = groupShowsButtons(window, player, kGroupLeagueTeamButtons);
    const bool leagueSet = groupShowsButtons(window, player, kGroupLeagueButtons);

    // Rows per column: the "All" view gives every team its eight places.
    std::vector<int> rowsIn(size_t(columns), 0);
    if (allView) {
        // Room is reserved by team, not by member. If teams 0 and 1 share the first column and
        // team 2 has the second, the columns hold 16 and 8 rows, and the window is sized for 16.
        for (int t = 0; t < teams; ++t) rowsIn[size_t(groupLeagueColumnOf(t, teams, columns))] += kLeagueTeamFull;
    } else {
        rowsIn[0] = int(list.size());
    }
    // The tallest column sets the height. There must be at least one column, since the largest
    // element of an empty list cannot be read.
    const int rows = *std::max_element(rowsIn.begin(), rowsIn.end());
    const float top = p.y + (kHeaderHeight + (leagueTeamSet ? kButtonRow : 0)) * s;
    // Still in unscaled units, whereas top is already a screen position; the height below scales
    // only this part and the rows. At scale 1 without button rows, the height is 20 for the
    // header, 30 for the bottom, 4 of margin and the rows.
    const float bottom = ((teamSet || leagueSet) ? kButtonRow : 0) + kBottomHeight;
    const float height = top - p.y + (kGroupRowHeight * float(rows) + bottom + 4) * s;
    windowSetDims(window, p.x, p.y, width, height);
    drawFramePlain(p.back, p.colour, 1, 10, p.x, p.y, p.z, width, height, s);

    // The header: the league's tabs, and the arrows.
    float ax = p.x + width - 16 * s;
    if (window == kWindowTeamId) {
        if (arrow(groupDetails(), ax, p.y + 4 * s, p.z + 3, s)) groupSetDetails(!groupDetails());
    } else {
        if (arrow(compact, ax, p.y + 4 * s, p.z + 3, s)) groupLeagueToggle(kLeagueCompact);
        // Arrows are laid from the right edge leftwards, 14 units apart for pictures 12 wide.
        // Whatever remains left of the last one becomes the width of the tabs, so the arrows must
        // be placed first.
        ax -= 14 * s;
        if (arrow(several, ax, p.y + 4 * s, p.z + 3, s)) groupLeagueToggle(kLeagueSeveralColumns);
        if (several) {
            ax -= 14 * s;
            // Here the arrow pictures stand for the column count: expand adds a column and
            // contract removes one.
            if (arrow(false, ax, p.y + 4 * s, p.z + 3, s)) groupLeagueStepColumns(1);
            ax -= 14 * s;
            if (arrow(true, ax, p.y + 4 * s, p.z + 3, s)) groupLeagueStepColumns(-1);
        }
        drawTabControl(groupTabControl(), p.x + 4 * s, p.y + 2 * s, p.z + 2, ax - p.x - 8 * s, (kHeaderHeight - 4) * s,
                       s, p.back, p.colour, 0);
    }
    if (leagueTeamSet)
        buttonRow(kGroupLeagueTeamButtons, p.x + 4 * s, p.y + (kHeaderHeight + kButtonRow / 2) * s, p.z + 2,
                  width - 8 * s, s, window);

    const float column = width / float(columns);
    // Read once, so a drag that starts or ends inside the loop does not change how the remaining
    // rows treat the mouse in this frame.
    const bool dragging = groupDraggedMember() != 0;
    // Set when a row has taken the drop, so the drop handling after the loop does not act on the
    // same release again.
    bool droppedOnMember = false;
    std::vector<float> filled(size_t(columns), 0);
    // Holds the list index of the first row drawn for each team, with -1 for a team that has not
    // had its badge yet.
    std::vector<int> teamTop(size_t(kLeagueTeamsMax), -1);
    // Turns a list index into a screen position. Outside the "All" view the row is simply the
    // index. In it, the row counts the places reserved by earlier teams in the same column plus
    // the team's earlier members: the third member of team 1 under team 0 lands on row 8 + 2 = 10.
    auto placeOf = [&](const Member& m, int i, float* x, float* y) {
        int c = 0, row = i;
        if (allView) {
            c = groupLeagueColumnOf(m.team, teams, columns);
            int before = 0;
            for (int t = 0; t < m.team; ++t)
                if (groupLeagueColumnOf(t, teams, columns) == c) before += kLeagueTeamFull;
            int within = 0;
            // Adds 1 for each earlier list entry of the same team, the comparison counting as 0 or
            // 1.
            for (int j = 0; j < i; ++j) within += list[size_t(j)].team == m.team;
            row = before + within;
        }
        *x = p.x + column * float(c) + 4 * s;
        *y = top + kGroupRowHeight * s * float(row);
    };
    for (size_t i = 0; i < list.size(); ++i) {
        const Member& m = list[i];
        GroupMemberFrame f{};
        placeOf(m, int(i), &f.x, &f.y);
        f.z = p.z + 1;
        f.width = column - 8 * s - (inLeague ? kBadgeWidth * s : 0);
        // The frame moves right by the badge's width and was narrowed by the same amount, so its
        // right edge stays four units inside the column.
        if (inLeague) f.x += kBadgeWidth * s;
        f.scale = s;
        // Can be null, for example for a member who is not on this map. The row is still drawn,
        // and with the details on shows the map name instead of buffs.
        Entity* e = entFromDbId(m.dbId);
        // Must come before the border colour below, which depends on the health and on whether it
        // is known.
        groupMemberFrameFill(e, &f);
        f.leaderKind = leaderKind(window, player, m.dbId);
        f.name = inLeague ? groupLeagueShownName(m.name, f.leaderKind != 0) : std::string(m.name);
        // A target of 0 means none, so it must not match a member.
        f.selected = target && target == m.dbId;
        f.activePlayer = m.dbId == player->dbId;
        f.memberIndex = int(i);
        f.windowId = window;
        f.oldStyle = oldStyle;
        f.compact = compact;
        f.classIcon = nullptr;
        const bool dead = groupMemberDead(e);
        if (AtlasTex* ci = groupMemberIcon(e, dead)) f.classIcon = ci->name;
        if (!f.healthUnknown) f.borderColour = groupMemberBorder(e, f.health, int(i), g_frame.frameCount);
        // Dims the frames of every second team so that neighbouring teams can be told apart. The
        // mask clears bits of the three colour bytes and keeps the alpha: 0xffffffff becomes
        // 0xaaaaaaff.
        if (allView && m.team % 2) f.borderColour &= 0xaaaaaaffu;
        CBox box;
        // Covers the full row height, including the gap under the frame, so there is no dead strip
        // between rows for clicks and drops.
        BuildCBox(&box, f.x, f.y, f.width, kGroupRowHeight * s);
        f.highlighted = dragging && mouseCollision(&box);
        groupMemberFrameDraw(f);

        // Tooltips: the leader icon, and health (or death, or the map elsewhere in the team window).
        if (window == kWindowTeamId && dead)
            groupToolTip(kGroupTipFrame + int(i), f.x, f.y, f.width, kGroupRowHeight * s, "deadTip", false, window);
        else if (window == kWindowTeamId && f.healthUnknown)
            // The server's map name is shown inside formatted text: escaped, it carries no markup.
            groupToolTip(kGroupTipFrame + int(i), f.x, f.y, f.width, kGroupRowHeight * s,
                         smfEscapeForDisplay(teamMemberMapName(m.slot)).c_str(), true, window);
        else
            groupToolTip(kGroupTipFrame + int(i), f.x, f.y, f.width, kGroupRowHeight * s, groupHealthTip(f).c_str(),
                         true, window);
        if (f.leaderKind)
            groupToolTip(kGroupTipLeader + int(i), f.x + f.width - 14 * s, f.y, 14 * s, 12 * s, "teamLeaderTip", false,
                         window);

        // Beside the frame: buffs on this map, else the map the member is on.
        if (groupDetails() && !compact) {
            // These details are drawn to the right of the window's frame and are not part of the
            // size given to windowSetDims.
            const float bx = p.x + width + 2 * s;
            if (e && !f.healthUnknown) {
                if (const auto buffs = VTR_HOOK_MEMBER(socialHudHooks(), drawBuffs)) buffs(e, bx, f.y, p.z, 120 * s, s);
            } else {
                fontColor(0xffffffffu, 0xffffffffu);
                printTextRaw(bx, f.y + 14 * s, p.z + 1, 0.7f * s, 0.7f * s, 0,
                             inLeague ? leagueMemberMapName(m.slot) : teamMemberMapName(m.slot));
            }
        }

        // The team badge at the top of each team in the league, with the lock.
        if (inLeague && m.team >= 0 && teamTop[size_t(m.team)] < 0) {
            // Marks the team as done, so its later rows get no badge. In the focus view, where
            // teams can be mixed, the badge goes to whichever member of the team is listed first.
            teamTop[size_t(m.team)] = int(i);
            const float bx = f.x - kBadgeWidth * s, by = f.y + 2 * s;
            icon("League_Team_Indicator_Shadow", bx, by, p.z + 2, 12 * s, 0xffffffffu);
            // Only the middle of the three layers takes the team's colour; the shadow below and
            // highlight above stay untinted. The number printed over them counts from 1.
            icon("League_Team_Indicator_Meat", bx, by, p.z + 3, 12 * s, kTeamColours[m.team]);
            icon("League_Team_Indicator_Highlight", bx, by, p.z + 4, 12 * s, 0xffffffffu);
            fontColor(0xffffffffu, 0xffffffffu);
            printTextEx(bx + 3 * s, by + 10 * s, p.z + 5, 0.7f * s, 0.7f * s, kPrintRaw, "%i", m.team + 1);
            // Looked up by the slot in the league record, since the row number i follows the
            // current view's order.
            if (player->league->memberFlagB[m.slot])
                icon("League_Icon_Lock_Closed", bx, by + 12 * s, p.z + 3, 10 * s, 0xffffffffu);
        }

        // Clicks: select, menu, gifts and (league) the member drag.
        if (mouseClickHit(&box, kMouseButtonLeft)) groupSelectMember(m.dbId, m.name);
        if (mouseClickHit(&box, kMouseButtonRight)) groupMemberMenu(m.dbId, m.name);
        if (mouseUpHit(&box, kMouseButtonLeft)) {
            if (dragging) {
                // A team of -1 with a member id means a drop onto that member; the drop after the
                // loop passes a team and a member id of 0.
                groupDragDrop(-1, m.dbId);
                droppedOnMember = true;
            } else {
                // Reached on any left release over the row while no member is being dragged, not
                // only at the end of an item drag.
                groupGiftDrop(m.dbId);
            }
        }
        if (inLeague && !dragging && mouseDragHit(&box)) groupDragStart(m.dbId);
    }

    // The empty places of each league team in the "All" view.
    if (allView) {
        for (int t = 0; t < teams; ++t) {
            const int have = int(leagueTeamLists()[size_t(t)].size());
            // Fills the rows after the last member: a team of five gets the text on places 5, 6
            // and 7. A full team adds nothing.
            for (int k = have; k < kLeagueTeamFull; ++k) {
                const int c = groupLeagueColumnOf(t, teams, columns);
                int before = 0;
                for (int u = 0; u < t; ++u)
                    if (groupLeagueColumnOf(u, teams, columns) == c) before += kLeagueTeamFull;
                fontColor(0x888888ffu, 0x888888ffu);
                // The horizontal offset repeats the one used for member frames in the league, so
                // the text lines up with them, and the row uses the same count of reserved places
                // as placeOf.
                printTextEx(p.x + column * float(c) + (4 + kBadgeWidth) * s,
                            top + kGroupRowHeight * s * float(before + k) + 14 * s, p.z + 2, 0.7f * s, 0.7f * s, 0,
                            "leagueEmptyString");
            }
        }
    }

    // A member dropped elsewhere: on a team's column area, or outside the teams (a new team).
    if (dragging && !droppedOnMember && mouseUp(kMouseButtonLeft)) {
        CBox windowBox;
        BuildCBox(&windowBox, p.x, p.y, width, height);
        // Stays -1 when no team lies under the mouse, and in any view other than "All", where
        // there are no team areas to hit.
        int team = -1;
        if (allView) {
            int mx = 0, my = 0;
            mouseGetPos(&mx, &my);
            for (int t = 0; t < teams && team < 0; ++t) {
                const int c = groupLeagueColumnOf(t, teams, columns);
                int before = 0;
                for (int u = 0; u < t; ++u)
                    if (groupLeagueColumnOf(u, teams, columns) == c) before += kLeagueTeamFull;
                CBox area;
                // The area spans all the reserved rows of the team, so its empty places accept a
                // drop too.
                BuildCBox(&area, p.x + column * float(c), top + kGroupRowHeight * s * float(before), column,
                          kGroupRowHeight * s * kLeagueTeamFull);
                if (mouseCollision(&area)) team = t;
            }
        }
        // A release outside the window cancels the drag and moves nobody.
        if (mouseCollision(&windowBox)) groupDragDrop(team, 0);
        else groupDragCancel();
    }

    // The bottom area: the button set, then the exit button.
    float by = p.y + height - (kBottomHeight / 2 + 2) * s;
    if (teamSet || leagueSet) {
        // The team set is preferred when both could show, as there is room for one row. It sits
        // one button row above the exit button.
        buttonRow(teamSet ? kGroupTeamButtons : kGroupLeagueButtons, p.x + 4 * s, by - kButtonRow * s, p.z + 2,
                  width - 8 * s, s, window);
    }
    const bool leads = player->teamup && player->teamup->leaderId == player->dbId;
    if (oldStyle) {
        // Only the caption depends on the task force: a member who does not lead sees
        // "QuitTaskForce", but both captions run the same command.
        const bool taskForce = player->pl && player->pl->taskforceMode && !leads;
        if (button(taskForce ? "QuitTaskForce" : "QuitTeam", p.x + width / 2, by, p.z + 2, 100, s, true))
            cmdParseDefault("leaveTeam");
    } else {
        // This call bypasses button(), so the width is scaled here.
        if (drawGenericButton(0, nullptr, "League_Icon_Withdrawal_Exit", nullptr, p.x + width / 2, by, p.z + 2, 40 * s,
                              s, 0))
            cmdParseDefault("leaveTeam");
        groupToolTip(kGroupTipExit, p.x + width / 2 - 20 * s, by - 12 * s, 40 * s, 24 * s, "QuitToolTip", false,
                     window);
    }
    // Comes last because it may change the window's scale, and everything above has to be drawn
    // with one and the same scale.
    resizeHandle(window, p, width, height);
    return 0;
}

namespace {

// A caption and its left edge. The position in the table below is also the sort column number and
// the cell number used by the rows, so reordering entries means changing the sorting and the row
// drawing with them.
struct LfgColumnHead {
    const char* caption;
    float left;  // from the list's left edge, at scale 1
};
constexpr LfgColumnHead kLfgColumns[] = {{"Lfg", 0},       {"Level", 26},   {"Class", 58},       {"Origin", 92},
                                         {"NameString", 126}, {"MapString", 256}, {"CommentString", 386}};
constexpr float kLfgRow = 16, kLfgText = 0.65f;

}  // namespace

// Draws the filters, the name and mode boxes, the result list and the buttons. Clicks on rows are
// handled before the buttons are drawn, so picking someone enables the tell and invite buttons in
// the same frame.
int lfgWindow() {
    Placement p;
    if (!placed(kWdwSearch, &p) || !entOwnPlayer()) return 0;
    const float s = p.scale;
    drawFramePlain(p.back, p.colour, 1, 10, p.x, p.y, p.z, p.width, p.height, s);
    fontSet(&defaultFont);
    fontColor(0xffffffffu, 0xffffffffu);

    // The filter boxes in a row, the name box and the mode box under them.
    // The boxes place themselves in the window, in its units.
    float fx = 8;
    for (int f = 0; f < kLfgFilterCount; ++f) {
        ComboBox* cb = lfgFilter(f);
        comboboxSetPosition(cb, fx, 8, 10);
        comboboxDisplay(cb);
        // Measured in window units from the box's own width, so filters of different widths stay
        // six units apart.
        fx += cb->width + 6;
    }
    const float ny = p.y + 34 * s;
    printTextEx(p.x + 8 * s, ny + 16 * s, p.z + 2, s, s, 0, "NameColon");
    UIEdit* name = lfgNameBox();
    const float nx = p.x + 70 * s, nw = 150 * s, nh = 22 * s;
    // Read only while the name box has the focus, so Return typed elsewhere does not start a
    // search, and read before the box is drawn and handles its input.
    const int key = uiHasFocus(name) ? textFieldKeyPressed() : 0;
    CBox nameArea;
    BuildCBox(&nameArea, nx, ny, nw, nh);
    if (petitionTextField(name, nx, ny, p.z + 2, nw, nh, s) == 0 && mouseDownAny(kMouseButtonLeft) &&
        !mouseCollision(&nameArea))
        uiEditReturnFocus(name);
    if (key == INP_RETURN || key == INP_NUMPADENTER) {
        lfgSearchNow();
        uiEditReturnFocus(name);
    }
    // The checkbox works through a pointer to int, so the mode is copied into a local, and written
    // back only when the box reports a change.
    int league = lfgMode() == kWindowLeagueId;
    CheckboxParams mode{};
    mode.x = nx + nw + 16 * s;
    mode.y = ny + 4 * s;
    mode.z = p.z + 2;
    mode.scale = s;
    mode.label = "LeagueModeSearchString";
    mode.state = &league;
    mode.enabled = 1;
    if (drawCheckbox(0, &mode)) lfgSetMode(league ? kWindowLeagueId : kWindowTeamId);

    // The count line, the column headers (a click sorts) and the rows.
    const float listTop = p.y + 64 * s;
    printTextEx(p.x + 10 * s, listTop + 14 * s, p.z + 2, s, s, 0, lfgCountKey(), lfgMatchCount());
    const float headY = listTop + 20 * s;
    for (int c = 0; c < int(std::size(kLfgColumns)); ++c) {
        const float cx = p.x + (10 + kLfgColumns[c].left) * s;
        // A header's click area reaches to the next column, and the last one to the window's right
        // margin. At scale 1, "Level" runs from 36 to 68, so it is 32 wide.
        const float next = c + 1 < int(std::size(kLfgColumns)) ? p.x + (10 + kLfgColumns[c + 1].left) * s
                                                                 : p.x + p.width - 8 * s;
        const bool sorted = lfgSortColumn() == c;
        fontColor(sorted ? 0xffff00ffu : 0xffffffffu, sorted ? 0xffff00ffu : 0xffffffffu);
        printTextEx(cx, headY + 12 * s, p.z + 2, kLfgText * s, kLfgText * s, 0, kLfgColumns[c].caption);
        CBox head;
        BuildCBox(&head, cx, headY, next - cx, kLfgRow * s);
        if (mouseClickHit(&head, kMouseButtonLeft)) lfgSetSortColumn(c);
    }
    float y = headY + (kLfgRow + 12) * s;
    // Done before the rows, so a selection it changes is already highlighted in this frame.
    lfgFollowTarget();
    for (size_t i = 0; i < lfgResults().size(); ++i) {
        const LfgResult& r = lfgResults()[i];
        // The list does not scroll: rows that would reach the button area at the bottom are left
        // out.
        if (y > p.y + p.height - 40 * s) break;
        CBox row;
        // Here y is the text's baseline, so the row's box and highlight start 12 units above it.
        BuildCBox(&row, p.x, y - 12 * s, p.width, kLfgRow * s);
        if (mouseClickHit(&row, kMouseButtonLeft)) lfgPick(int(i));
        if (mouseClickHit(&row, kMouseButtonRight)) lfgMenu(int(i));
        // Compared after the click handling, so a row picked just now is highlighted at once.
        if (int(i) == lfgSelected())
            drawFlatFrame(0x304060ffu, 0x304060ffu, 1, 1, p.x + 4 * s, y - 12 * s, p.z + 1, p.width - 8 * s,
                          kLfgRow * s, 1);
        const LfgStatus& status = lfgStatusFor(r.lfgStatus);
        icon(status.icon, p.x + (10 + kLfgColumns[0].left) * s, y - 10 * s, p.z + 2, 10 * s, status.colour);
        auto at = [&](int c) { return p.x + (10 + kLfgColumns[c].left) * s; };
        const float t = kLfgText * s;
        fontColor(0xffffffffu, 0xffffffffu);
        // Levels are stored counting from 0, so a stored 49 is shown as 50.
        printTextEx(at(1), y, p.z + 2, t, t, kPrintRaw, "%d", r.level + 1);
        // Class and origin by their icons (their labels when they have none).
        if (AtlasTex* ci = lfgClassIcon(r.classIndex))
            stretched(ci, at(2), y - 12 * s, p.z + 2, 14 * s, 14 * s, 0xffffffffu);
        else printTextRaw(at(2), y, p.z + 2, t, t, 0, lfgClassLabel(r.classIndex).c_str());
        if (AtlasTex* oi = lfgOriginIcon(r.originIndex))
            stretched(oi, at(3), y - 12 * s, p.z + 2, 14 * s, 14 * s, 0xffffffffu);
        else printTextRaw(at(3), y, p.z + 2, t, t, 0, lfgOriginLabel(r.originIndex).c_str());
        printTextRaw(at(4), y, p.z + 2, t, t, 0, r.name);
        printTextRaw(at(5), y, p.z + 2, t, t, 0, r.mapName);
        printTextRaw(at(6), y, p.z + 2, t, t, 0, lfgShownComment(r.comment).c_str());
        y += kLfgRow * s;
    }
    const float by = p.y + p.height - 20 * s;
    if (button("SearchString", p.x + 70 * s, by, p.z + 2, 100, s, true)) lfgSearchNow();
    const bool chosen = lfgSelected() >= 0;
    if (button("TellString", p.x + 190 * s, by, p.z + 2, 100, s, chosen)) lfgTellSelected();
    if (button("InviteString", p.x + 310 * s, by, p.z + 2, 100, s, chosen)) lfgInviteSelected();
    return 0;
}

// Draws the tab list, then hands the area under it to the drawing for the current tab's kind. The
// local and levelling pact tabs share the row list below; the other kinds draw themselves and
// return early.
int friendWindow() {
    // Runs before the placement test, so the tabs are kept up to date even in frames where the
    // window is not drawn.
    friendWindowUpdateTabs();
    Placement p;
    Entity* player = entOwnPlayer();
    if (!placed(kWindowFriendsId, &p) || !player) return 0;
    // The placement was read before this call, so a width it changes takes effect in the next
    // frame.
    friendWindowFitGlobal();
    drawFramePlain(p.back, p.colour, 1, 10, p.x, p.y, p.z, p.width, p.height, p.scale);
    float top = p.y;
    if (!friendWindowLocalOnly()) {
        // The drop-down list of the tabs, its elements rebuilt when the captions change.
        static ComboBox tabsBox;
        const auto& tabs = friendWindowTabs();
        // A type of 0 marks a box that was never set up. Rebuilding only when a caption or the
        // count differs lets the box keep its state, such as being open, from frame to frame.
        bool same = tabsBox.type != 0 && tabsBox.elements.size() == tabs.size();
        for (size_t i = 0; same && i < tabs.size(); ++i) same = tabsBox.elements[i]->text == tabs[i].caption;
        if (!same) {
            comboboxInitMulti(&tabsBox, 0, 0, 0, 0, 20, 200, kWindowFriendsId);
            for (size_t i = 0; i < tabs.size(); ++i) {
                comboboxAddElementSimple(&tabsBox, 0, nullptr, tabs[i].caption.c_str(), int(i));
                tabsBox.elements[i]->flags |= kComboRawText;
            }
        }
        // The current tab is written in before the box is displayed and compared afterwards, so a
        // difference can only come from the player's pick.
        tabsBox.current = friendWindowCurrentTab();
        comboboxSetPosition(&tabsBox, 0, 0, 5);  // in the window's units
        // The box wants window units, so the pixel width is divided by the scale.
        tabsBox.width = tabsBox.listWidth = p.width / p.scale;
        comboboxDisplay(&tabsBox);
        if (tabsBox.current != friendWindowCurrentTab()) friendWindowPickTab(tabsBox.current);
        top += 25 * p.scale;
    }
    const auto& tabs = friendWindowTabs();
    // Read after the pick above, so a newly chosen tab is drawn in the same frame. With no tabs at
    // all the local friends are shown.
    const int kind = tabs.empty() ? kFriendTabLocal : tabs[size_t(friendWindowCurrentTab())].kind;
    // The chat server's lists and a joined channel's members draw themselves under the tab list.
    if (kind == kFriendTabGlobal || kind == kFriendTabIgnore) {
        (kind == kFriendTabGlobal ? globalFriendsTab : globalIgnoreTab)(p.x, top, p.z + 1, p.width,
                                                                       p.y + p.height - top, p.scale, p.colour);
        return 0;
    }
    if (kind == kFriendTabChannel) {
        channelMembersTab(p.x, top, p.z + 1, p.width, p.y + p.height - top, p.scale, p.colour,
                          chatJoinedChannelFind(tabs[size_t(friendWindowCurrentTab())].caption.c_str()));
        return 0;
    }
    // For any other kind, only the frame and tab list appear.
    if (kind != kFriendTabLocal && kind != kFriendTabPact) return 0;
    const std::vector<FriendRow> rows = kind == kFriendTabPact ? friendPactRows(player) : friendLocalRows(player);
    fontSet(&defaultFont);
    if (rows.empty()) {
        fontColor(0xffffffffu, 0xffffffffu);
        printTextEx(p.x + p.width / 2, top + (p.y + p.height - top) / 2, p.z + 2, p.scale, p.scale, 0,
                    kind == kFriendTabPact ? "LevelingPactNotAMember" : "NoFriendsString");
        return 0;
    }
    // Called before the rows so that a selection it changes is coloured in this frame.
    friendFollowTarget(rows);
    float y = top + 3 * p.scale;
    for (const FriendRow& r : rows) {
        // Rows are 20 units high and stop 40 units above the bottom edge to leave the button free.
        // There is no scrolling, so the rest is not shown.
        if (y + 20 * p.scale > p.y + p.height - 40 * p.scale) break;
        const uint32_t colour = r.dbId == friendSelectedId() ? 0xffffffffu : r.colour;
        fontColor(colour, colour);
        printTextRaw(p.x + 6 * p.scale, y + 18 * p.scale, p.z + 2, p.scale, p.scale, 0, r.name.c_str());
        if (kind == kFriendTabLocal)
            printTextRaw(p.x + p.width / 2, y + 18 * p.scale, p.z + 2, p.scale, p.scale, 0, r.status.c_str());
        CBox box;
        BuildCBox(&box, p.x, y, p.width, 20 * p.scale);
        if (mouseClickHit(&box, kMouseButtonLeft)) friendSelectRow(r);
        // The menu opens only on the selected row. Selection is handled first, so the test uses
        // the row just picked.
        if (r.dbId == friendSelectedId() && mouseClickHit(&box, kMouseButtonRight))
            groupMemberMenu(r.dbId, r.name.c_str());
        y += 20 * p.scale;
    }
    const float by = p.y + p.height - 23 * p.scale;
    if (kind == kFriendTabLocal) {
        // Greyed while nobody is selected, which an id of 0 stands for; button() then reports no
        // click.
        if (button("RemoveString", p.x + p.width / 2, by, p.z + 2, 75, p.scale, friendSelectedId() != 0))
            friendRemoveSelected(player);
    } else if (button("LevelingPactLeaveBtn", p.x + p.width / 2, by, p.z + 2, 100, p.scale, player->levelingPactId != 0)) {
        friendPactLeave(player);
    }
    return 0;
}
