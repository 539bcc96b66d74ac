/*
 * Draws the panel in which a player picks, part by part, the part's own colour or a supergroup
 * colour, and keeps the tailor session's costume, colour codes and preview stance in step with the
 * clicks. A ring click writes the colour into the session costume, saves its colours and applies
 * them to the player. On the full screen, each frame then encodes the variant into row 1 of the
 * session's codes, applies the costume again and sets the preview's sequencer bits. Accept sends
 * that row before ending the session, while Cancel ends it without sending the row. Scroll and
 * first-frame flags live in one static panel state, which is put back to its defaults whenever a
 * screen session starts or ends. Costumes received from the server come in through a separate path
 * that swaps them in and frees the old ones.
 */
#include "charcreate/sgcostume.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "anim/seqinst.h"
#include "anim/seqstate.h"
#include "app/mainloop.h"
#include "charcreate/costumemodel.h"
#include "charcreate/creation.h"
#include "charcreate/creatorframes.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/previewcamera.h"
#include "charcreate/spritehelpers.h"
#include "charcreate/tailor.h"
#include "charcreate/uiutilmenu.h"
#include "character/defsets.h"
#include "core/earray.h"
#include "core/language/menumessages.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "costume/costumenet.h"
#include "costume/costumesg.h"
#include "costume/costumetailor.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "font/ttformat.h"
#include "font/ttsize.h"
#include "protocol/clientcmds.h"
#include "protocol/gamecmdservices.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uifont.h"
#include "ui/uimenu.h"
#include "widgets/uiclipper.h"
#include "widgets/uimouse.h"

namespace {

// Reset as a whole by assigning a fresh PanelState, so a field added here restarts with each
// supergroup screen session without further code.
struct PanelState {
    bool firstTime = true;  // once a session
    float scroll = 0;
    bool titleRestart = true;
} g_panel;

// Owned here: sgReceiveCostume replaces it and destroys the previous one, so pointers handed out
// earlier do not outlive the next registration costume.
Costume* g_registration = nullptr;

// Code bits and their sequencer states: fixed numbers, or names looked up.
struct StanceBit {
    int bit;
    int state;  // -1: by name
    const char* name;
};
// A code is the OR of these bits. For example 3 gives PROFILE and HIGH (states 11 and 47), and 5
// gives PROFILE and COMBAT (11 and 20).
const StanceBit kStanceBits[] = {
    {0x1, 11, "PROFILE"},       {0x2, 47, "HIGH"},       {0x4, 20, "COMBAT"},         {0x8, -1, "WEAPON"},
    {0x10, 89, "SHIELD"},       {0x20, 84, "RIGHTHAND"}, {0x40, 88, "EPICRIGHTHAND"}, {0x80, 85, "LEFTHAND"},
    {0x100, 86, "TWOHAND"},     {0x200, 87, "DUALHAND"}, {0x400, -1, "KATANA"},       {0x800, -1, "GUN"},
    {0x1000, -1, "2HLARGE"},
};
// Compared with the number after the P in a part's display name; it is above the signed 32-bit
// range, so both sides have to stay unsigned.
constexpr uint32_t kCombatAuraKey = 3636920680u;
constexpr int kHeadingWidth = 200;  // a colour column's heading, in reference units

// Null, empty and "none" all count as no geometry or texture.
bool isNone(const char* s) { return !s || !*s || nocase::equal(s, "none"); }

bool named(const char* s, const char* what) { return s && nocase::equal(s, what); }

// The second component of an effect path ("Fx", split at '/' or '\').
std::string secondComponent(const char* fx) {
    // "A/B/C" and "A/B" both give "B"; a null path or one without a separator gives an empty
    // string, which the stance lookup skips.
    if (!fx) return {};
    std::string s = fx;
    const size_t a = s.find_first_of("/\\");
    if (a == std::string::npos) return {};
    const size_t b = s.find_first_of("/\\", a + 1);
    return s.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
}

bool containsSkin(const char* tex) {
    if (!tex) return false;
    std::string t = tex;
    // The cast keeps bytes above 127 from reaching tolower as negative values, for which its
    // behaviour is undefined.
    for (char& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
    return t.find("skin") != std::string::npos;
}

void toScreen(float* x, float* y) { scaleToScreen(x, y, true); }

// The supergroup variant wins when the session has one, so the same panel edits the plain tailored
// costume otherwise. The result can be null, and sgColorPanel then draws nothing.
Costume* panelCostume() {
    TailorSession& s = tailorSession();
    return s.sgVariant ? s.sgVariant : s.tailored;
}

// One ring set; returns true when a ring was clicked.
bool ringSet(CostumePart* part, int colour, float column, float y, float z, uint32_t sg1, uint32_t sg2) {
    // Colours 1 and 3 sit in the left column and are shifted by 15: from column 292 the rings land
    // at x 307, 371 and 405. Colours 2 and 4 start on the column itself.
    const float x = colour == 1 || colour == 3 ? column + 15 : column;
    uint32_t rings[3];
    const int n = sgRingColours(part, colour, sg1, sg2, rings);
    const float dx[3] = {0, 64, 98};
    bool clicked = false;
    for (int i = 0; i < n; ++i) {
        // Alpha is forced on both sides so that only the colour decides the selection. Rings with
        // equal colours therefore all show as selected.
        const uint32_t now = part->color[colour - 1] | 0xFF000000u;
        const int flags = kRingClickable | (now == (rings[i] | 0xFF000000u) ? kRingSelected : 0);
        // Rings are drawn with 0xRRGGBBAA; parts hold red in the low byte.
        const uint32_t c = rings[i];
        // 0xFF112233 has red 0x33 in its low byte and becomes 0x332211FF for drawing.
        const uint32_t rgba = (c & 0xFFu) << 24 | (c >> 8 & 0xFFu) << 16 | (c >> 16 & 0xFFu) << 8 | 0xFFu;
        if (drawColorRing(x + dx[i], y, z, flags, rgba, 1) == kUtilClicked) {
            part->color[colour - 1] = rings[i] | 0xFF000000u;
            clicked = true;
        }
    }
    return clicked;
}

// Falls back from the localized display name to the raw part name, then to an empty string, so the
// caller can build a std::string from the result without a null check.
const char* slotName(const CostumePart* p) {
    if (p && p->displayName && *p->displayName) return localizedPrintf(p->displayName);
    return p && p->name ? p->name : "";
}

}  // namespace

// The weapon table is tried first, through the effect path's second component, and its stance gets
// the weapon bits added: a table stance of 0x20 returns 0x2D. A part without a display name is
// standing whatever its effect.
int sgStanceOfPart(const CostumePart* part) {
    if (!part || !part->displayName || !*part->displayName) return kSgStanceStanding;
    const std::string weapon = secondComponent(part->fx);
    if (!weapon.empty()) {
        for (int i = 0; i < eaSize(&g_CostumeWeaponStances.ppStances); ++i) {
            const CostumeWeaponStance* w = g_CostumeWeaponStances.ppStances[i];
            if (w && w->pchName && nocase::equal(w->pchName, weapon.c_str())) return w->iStance | kSgStanceWeaponBits;
        }
    }
    unsigned key = 0;
    char rest = 0;
    // The trailing %c makes the match exact: with nothing after the digits sscanf returns 1, with
    // any further character it returns 2 and the part is rejected.
    if (std::sscanf(part->displayName, "P%u%c", &key, &rest) == 1 && key == kCombatAuraKey &&
        named(part->bodySetName, "Combat Aura"))
        return 5;
    return kSgStanceStanding;
}

// Slot order decides between several weapon parts. A null or empty costume is standing.
int sgStanceOfCostume(const Costume* c) {
    for (int slot = 0; c && slot < eaSize(&c->parts); ++slot) {
        const int code = sgStanceOfPart(c->parts[slot]);
        if (code != kSgStanceStanding) return code;
    }
    return kSgStanceStanding;
}

std::vector<int> sgStanceStates(int code) {
    std::vector<int> states;
    for (const StanceBit& b : kStanceBits) {
        if (!(code & b.bit)) continue;
        // Names are looked up on each call, and a negative result is dropped so it never reaches
        // seqSetState as a state number.
        const int n = b.state >= 0 ? b.state : seqGetStateNumberFromName(b.name);
        if (n >= 0) states.push_back(n);
    }
    return states;
}

// Clears the whole state array, not just the stance bits, so states set earlier in the frame are
// lost; use previewAddStanceBits to keep them.
void previewStanceBits(Entity* e, int code) {
    if (!e || !e->seq) return;
    std::fill(std::begin(e->seq->state), std::end(e->seq->state), 0u);
    previewAddStanceBits(e, code);
}

void previewAddStanceBits(Entity* e, int code) {
    if (!e || !e->seq) return;
    for (int n : sgStanceStates(code)) seqSetState(e->seq->state, n);
}

std::vector<SgPanelRow> sgPanelRows(const Costume* c) {
    std::vector<SgPanelRow> rows;
    for (int slot = 0; c && slot < eaSize(&c->parts); ++slot) {
        const CostumePart* p = c->parts[slot];
        const bool second = !isNone(p->texture2);
        // A part without geometry still gets a row when it has a second texture.
        if (isNone(p->geometry) && !second) continue;
        // Skin in the first texture takes the second colour's rings away, on the inside row as
        // well.
        const bool skin = containsSkin(p->texture1);
        rows.push_back({slot, false, !skin});
        // Wings can carry the capes region too, but get no inside row. A cape with two textures
        // gives two rows for one slot: colours 1 and 2, then 3 and 4.
        const bool cape = named(p->regionName, "capes") && !named(p->bodySetName, "wings");
        if (second && (cape || named(p->bodySetName, "trench coat"))) rows.push_back({slot, true, !skin});
    }
    return rows;
}

// Returns 0 for a null part or a colour outside 1 to 4, else 2 or 3. Entries of out beyond the
// returned count are not written, so callers must stop at the count.
int sgRingColours(const CostumePart* part, int colour, uint32_t sg1, uint32_t sg2, uint32_t out[3]) {
    if (!part || colour < 1 || colour > 4) return 0;
    out[0] = part->words[colour - 1];
    out[1] = sg1;
    // Compared without regard to alpha, so two supergroup colours that look the same do not
    // produce a duplicate ring.
    if ((sg1 | 0xFF000000u) == (sg2 | 0xFF000000u)) return 2;
    out[2] = sg2;
    return 3;
}

void sgEncodeRow(const Entity* e, const Costume* c, uint32_t row[6]) {
    uint32_t sg1 = 0, sg2 = 0;
    // Filled before the checks, so a missing costume or missing supergroup colours leaves a valid
    // row of own codes.
    std::fill(row, row + kCostumeSgMaskWords, kCostumeSgOwnColors);
    if (!c || !costume_SgColors(e, &sg1, &sg2)) return;
    uint32_t codes[kCostumeSgMaskWords];
    costume_EncodeSgMasks(c, sg1, sg2, codes);
    // Codes 2 and 3 have their high bit set; without one every colour is the part's own.
    bool follows = false;
    // Each word packs 16 two-bit codes, and the mask keeps the high bit of each. 0x55555555 gives
    // 0, while 0x55555557 has a 3 in its lowest code, gives 2 and makes the whole set of words be
    // copied.
    for (uint32_t w : codes) follows = follows || (w & 0xAAAAAAAAu) != 0;
    if (follows) std::copy(codes, codes + kCostumeSgMaskWords, row);
}

// Sent to the server at the click, without waiting for Accept.
void sgHideEmblemToggle() {
    Entity* e = entPlayerPtr();
    if (!e || !e->pl) return;
    e->pl->hideEmblem = !e->pl->hideEmblem;
    uiNet_sendHideEmblemUpdate(e->pl->hideEmblem != 0);
}

void sgColorPanel(float g, bool sgScreen, float, float) {
    Entity* e = entPlayerPtr();
    Costume* c = panelCostume();
    if (!e || !c) return;
    // Done once so that later frames do not snap the camera back or rebuild the part lists. It
    // comes before the growth check, so it runs even while the panel is still too small to draw.
    if (g_panel.firstTime) {
        costumeMenuFollowBodyType(e, true);
        previewCamera().zoomedIn = false;
        float view[3];
        costumeDefaultView(false, view);
        costumeCameraMove(view, true);
        setGameState(2);
        costumeMenuRefreshParts(false);
        g_panel.firstTime = false;
    }
    if (g < 0.05f) return;
    // The offset moves the top edge but not the bottom: at full growth 187 + 495 and 107 + 575
    // both end at 682.
    const float d = sgScreen ? -80.0f : 0.0f;
    const float fy = 187 + d, fh = (495 - d) * g;
    drawBlueFrame(kBlueFrame25, 48, fy, 4000, 662, fh, 0xFFFFFFFFu, 0x000000AAu);
    const int skin = menuMessagesGetUiSkin();
    const uint32_t tops[3] = {0xFFFFFFFFu, 0xFFFF00FFu, 0x5050FFFFu}, bottoms[3] = {0x88B6FFFFu, 0xFF0000FFu, 0x8888CCFFu};
    const uint32_t headings[3] = {0x63E1FCFFu, 0xFCA91AFFu, 0x6E6E6EFFu};
    const int k = skin == 1 || skin == 2 ? skin : 0;
    const bool full = g >= 1;
    if (full) {
        drawDottedTitle("SuperColor1", 342, d + 174.5f, 4001, tops[k], bottoms[k], 1);
        drawDottedTitle("SuperColor2", 565, d + 174.5f, 4001, tops[k], bottoms[k], 1);
    }
    float cx = 48 + 3, cy = fy + 3, cw = 662 - 6, ch = fh - 6;
    toScreen(&cx, &cy);
    float sx = 1, sy = 1;
    calcScreenScale(&sx, &sy);
    CBox clip;
    cornerBoxFromScreen(&clip, cx, cy, cw * sx, ch * sy);
    // Everything up to clipperPop is cut to the frame's inside; an early return added in between
    // would leave the clip region pushed.
    clipperPushCorners(&clip);
    const float top = fy - g_panel.scroll;
    if (full) {
        // The column headings are formatted text in the default font, each centred on its
        // column with its line's middle at top + 20. The text is drawn in reference units that
        // the font layer scales to the screen; the letterbox offset is added here in those units.
        float xoff = 0, xs = 1, ys = 1, yoff = 0;
        if (isScreenScaled()) calcScreenScaleOffset(&xoff, &xs, &ys, &yoff);
        TTDrawContext* font = fontGet();
        // The font and its colours are shared drawing state, so they are saved here and put back
        // after the headings.
        const uint32_t colourTop = fontColorTop(), colourBottom = fontColorBottom();
        fontSet(&defaultFont);
        fontColor(headings[k], headings[k]);
        // The font layer puts a block's first baseline one line height (in screen pixels) below
        // the given y, then scales the sum; the baseline sits 0.3 of a line below the middle.
        const float line = float(int(ttFontGetHeight(&defaultFont, 1, 1)));
        const float sy = ys != 0 ? ys : 1;
        const struct {
            const char* key;
            float x;
        } columns[] = {{"CurrentColor", 292}, {"TeamColors", 515}};
        for (const auto& c : columns) {
            const FormattedText* t = formattedTextCurrentFont(localizedPrintf(c.key), kHeadingWidth, 1);
            // The block is 200 wide and starts 100 left of its column, so the heading at 292 spans
            // 192 to 392. The letterbox offset is in pixels and is divided by the scale, with a
            // zero scale guarded.
            formattedTextDraw(4002, t, 1, c.x - kHeadingWidth / 2.0f + (xs != 0 ? xoff / xs : 0),
                              top + 20 + yoff / sy + 0.3f * line / sy - line, float(kHeadingWidth));
        }
        fontSet(font);
        fontColor(colourTop, colourBottom);
    }
    uint32_t sg1 = 0, sg2 = 0;
    costume_SgColors(e, &sg1, &sg2);
    const std::vector<SgPanelRow> rows = sgPanelRows(c);
    float y = top + 48;
    const uint32_t nameColour = skin == 0 ? 0x63E1FCFFu : 0xFFFFFFFFu;
    for (const SgPanelRow& r : rows) {
        CostumePart* p = c->parts[r.slot];
        drawBlueFrame(kBlueFrame12, 72, y - 15, 4002, 615, 30, 0xFFFFFF55u, 0x00000055u);
        std::string name = slotName(p);
        if (r.inside) name = localizedPrintf("CapePartInside", name.c_str(), localizedPrintf("InsideParen"));
        float nx = 100, ny = y + 5;
        toScreen(&nx, &ny);
        uiTextPrint(kUiFontDefault, nx, ny, 4003, 1, 1, 0, nameColour, nameColour, name.c_str());
        drawDottedTitle("", 82, y, 4003, tops[k], bottoms[k], 0.5f);
        const int first = r.inside ? 3 : 1;
        bool changed = ringSet(p, first, 292, y, 4003, sg1, sg2);
        // ringSet has to stand left of the ||: it also draws the rings, and short-circuiting would
        // leave the second set undrawn in the frame where the first was clicked.
        if (r.secondColour) changed = ringSet(p, first + 1, 530, y, 4003, sg1, sg2) || changed;
        if (changed) {
            // A recoloured weapon or combat aura puts the preview in its stance; other parts leave
            // the current stance alone.
            tailorSession().stance = sgStanceOfPart(p) != kSgStanceStanding ? sgStanceOfPart(p) : tailorSession().stance;
            costume_SaveColors(c);
            costume_Apply(e);
        }
        y += 40;
    }
    // The hide-emblem box below the rows.
    {
        // Placed after the last row and inside the clip region, so the box scrolls with the rows.
        float bx = 325, by = y + 10;
        toScreen(&bx, &by);
        CBox box;
        cornerBoxFromScreen(&box, bx - 12 * sx, by - 12 * sy, 24 * sx, 24 * sy);
        const bool over = mouseCollision(&box);
        const bool held = over && mouseDown(0);
        const bool on = e->pl && e->pl->hideEmblem;
        const bool hero = skin == 0;
        std::string art = on ? (hero ? "costume_button_link_check" : "costume_button_link_check_grey")
                             : (hero ? "costume_button_link_off" : "costume_button_link_off_tintable");
        if (held) art += "_press";
        art += ".tga";
        if (over)
            displaySpriteAnchored(0xFFFFFFFFu, uiArt("costume_button_link_glow.tga"), bx, by, 4004, 1.1f * sx, 1.1f * sy,
                                  kAnchorCentre, kAnchorCentre);
        displaySpriteAnchored(0xFFFFFFFFu, uiArt(art.c_str()), bx, by, 4005, sx, sy, kAnchorCentre, kAnchorCentre);
        float tx = bx + 20 * sx, ty = by + 6 * sy;
        uiTextPrint(kUiFontDefault, tx, ty, 4005, 1, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu,
                    localizedPrintf("HideSupergroupEmblem"));
        // Toggled after the art was chosen and drawn, so the new state shows from the next frame.
        if (mouseClickHit(&box, 0)) sgHideEmblemToggle();
    }
    clipperPop();
    // The height that does not fit: 48 above the rows, 40 a row and 40 for the emblem box. At full
    // growth on the supergroup screen (575 high), 12 rows need 568 and fit, while 13 need 608 and
    // leave 33 to scroll.
    const float content = 48 + 40 * float(rows.size()) + 40 - fh;
    if (full && content > 0) {
        float bx = 48 + 662, by = fy + fh / 2;
        toScreen(&bx, &by);
        // The knob runs from 1 at the top to -1 at the bottom, and the line after the bar inverts
        // this: with 33 to scroll, a returned 0 means a scroll of 16.5. Clamping keeps the scroll
        // valid when the row count shrinks.
        const float position = 1 - 2 * std::clamp(g_panel.scroll / content, 0.0f, 1.0f);
        const float moved = drawScrollKnobBar(bx, by, 4006, fh, position);
        g_panel.scroll = std::clamp((1 - moved) / 2 * content, 0.0f, content);
    } else {
        g_panel.scroll = 0;
    }
}

void supercostumeMenu() {
    TailorSession& s = tailorSession();
    Entity* e = entPlayerPtr();
    // The session starts on the first frame the menu is drawn. The panel state is reset with it,
    // which makes the first-time camera setup run again.
    if (!tailorSessionActive()) {
        g_panel = PanelState{};
        tailorSessionStart(true);
    }
    drawTitleBar(10, 30, "ChooseSuperGroupColors", 1, g_panel.titleRestart);
    g_panel.titleRestart = false;
    drawCreationScreenBase(kNavNone);
    sgColorPanel(1, true, 1, 1);
    // Checked again after the panel, since the steps below need both a running session and a
    // player.
    if (!tailorSessionActive() || !e) return;
    // The codes follow the variant; its colours come back from the memory with them applied.
    if (s.sgVariant) sgEncodeRow(e, s.sgVariant, s.sgRows[1]);
    costume_Apply(e);
    // The stance goes to the camera's entity when that service is installed, and to the player
    // otherwise or when it returns null.
    Entity* preview = VTR_HOOK_INSTALLED(entSvcMovement(), camEnt) ? entSvcMovement().camEnt() : e;
    previewStanceBits(preview ? preview : e, s.stance);
    avatarRotateButtons(870, 670, false, true);
    float xs = 1, ys = 1;
    calcScreenScale(&xs, &ys);
    const int bits = drawAcceptCancelButtons(0, xs, ys);
    // Cancel is tested first and wins if both bits are set.
    if (bits & kCancelClicked) sgCostumeCancel();
    else if (bits & kAcceptClicked) sgCostumeAccept();
}

// The hook is optional: without it the session still ends and no window is opened.
void sgCostumeCancel() {
    tailorSessionEnd(true);
    g_panel = PanelState{};
    // The registration window again (it refuses a shapeshifted player itself).
    if (const auto reopen = VTR_HOOK_MEMBER(commGameCmdServices(), supergroupModeSwitch)) reopen();
}

void sgCostumeAccept() {
    Entity* e = entPlayerPtr();
    // Has to come before tailorSessionEnd, because the row is read straight from the session.
    uiNet_sendSendSgcostumeData(&tailorSession().sgRows[1], e && e->pl && e->pl->hideEmblem, 1);
    tailorSessionEnd(false);
    g_panel = PanelState{};
}

// Null until a registration costume has been received. The caller borrows the pointer and must not
// destroy it.
Costume* sgRegistrationCostume() { return g_registration; }

bool sgReceiveCostume(Packet* packet, bool registration) {
    Entity* e = entPlayerPtr();
    Costume** into = registration ? &g_registration : e && e->pl ? &e->pl->sgCostume : nullptr;
    Costume* scratch = costume_Create(kCostumePartSlots);
    // Received into a scratch costume, so a failed read leaves the present one untouched. The read
    // happens even without a destination; the scratch is then destroyed and the result still
    // reports whether reading worked.
    const int ok = costume_Receive(packet, scratch);
    if (!ok || !into) {
        costume_Destroy(scratch);
        return ok != 0;
    }
    if (!*into) *into = scratch;
    else {
        Costume* old = *into;
        *into = scratch;
        // A player wearing the old costume is moved to the new one before the old is destroyed, or
        // the entity would keep a pointer to freed memory.
        if (e && e->costume == old) entSetCostume(e, scratch);
        costume_Destroy(old);
    }
    return true;
}

void sgCostumeResetForTests() {
    g_panel = PanelState{};
    costume_Destroy(g_registration);
    g_registration = nullptr;
}
