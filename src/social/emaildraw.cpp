// The draw functions of the mail window (14) and the compose window (15), immediate-mode over
// the window's placement. What they show and do is kept by email and emailcompose.
#include <algorithm>
#include "core/standin.h"
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "graphics/atlas.h"
#include "font/smf.h"
#include "font/smfselect.h"
#include "font/smfutil.h"
#include "social/chatroute.h"
#include "social/email.h"
#include "social/emailcompose.h"
#include "social/gifts.h"
#include "social/socialhooks.h"
#include "social/socialplace.h"
#include "system/timing.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibutton.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uijoinedframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicursor.h"
#include "widgets/uilistview.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"

namespace {

// Draws the mail window and the compose window anew each frame, and handles their clicks as part
// of the drawing. emailWindow brings the list view in line with the mail store, draws it, hands
// its order and selection back, and then draws the selected mail and the action buttons.
// emailComposeWindow lays out four text fields, an attachment box and two buttons, with syncField
// carrying text between the model and the text blocks. What must last from one frame to the next
// is kept in g for the mail window and in c for the compose window.
constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kRowColour = 0x63e1fcffu;  // (99, 225, 252)
constexpr float kListPanel = 150;
// Sizes here are in unscaled units; the drawing code multiplies them by the window's scale.
constexpr float kMinHeight = 356, kMinWidth = 495;
constexpr float kButtonHeight = 26, kButtonGap = 5;
constexpr float kComposeStrip = 40;
constexpr const char* kTabSet = "EmailTabNavigationSet";

using Placement = SocialPlacement;
bool placed(int id, Placement* p) { return socialWindowPlaced(id, p); }

// Takes the wanted size on screen and works out the stretch from the texture. A missing texture
// draws nothing, so callers need not test for it.
void stretched(AtlasTex* t, float x, float y, float z, float width, float height) {
    if (!t) return;
    display_sprite_ex(t, nullptr, x, y, z, artStretchX(width, t), artStretchY(height, t), kWhite, kWhite, kWhite,
                      kWhite, 0, 0, 1, 1, 0, 0, clipperGetCurrent(), 1, 0, 0);
}

// ---- The mail list

struct MailDraw {
    UIListView* view = nullptr;
    int scroll = 0;
    SMFBlock* pane = nullptr;
    int paneScroll = 0;
    bool paneShown = false;  // the pane holds the shown header's text
    // Id and kind together name a mail, as in emailGetMessage, so both are compared before the
    // pane's text is kept.
    uint64_t paneId = 0;
    int paneKind = -1;
    ToolTip* lockTip = nullptr;
    // The body's width at its last layout; a different width forces a new layout.
    float lastWidth = 0;
};
MailDraw g;

const EmailHeader* headerOf(const void* item) { return static_cast<const EmailHeader*>(item); }

// The list hands its items over as they are, so each argument is the header pointer itself.
int bySender(const void* a, const void* b) {
    return nocase::compare(headerOf(a)->sender.c_str(), headerOf(b)->sender.c_str());
}
int bySubject(const void* a, const void* b) {
    return nocase::compare(headerOf(a)->subject.c_str(), headerOf(b)->subject.c_str());
}
// Compared rather than subtracted: the difference of two uint32_t values wraps and may not fit an
// int.
int compareDates(uint32_t a, uint32_t b) { return a < b ? -1 : a > b ? 1 : 0; }
int byDate(const void* a, const void* b) { return compareDates(headerOf(a)->date, headerOf(b)->date); }
// Local mail does not expire: it sorts as 0.
int byExpiry(const void* a, const void* b) {
    // Among global mails the order of the dates stands for the order of expiry.
    auto expiry = [](const EmailHeader* h) { return h->kind == kEmailKindGlobal ? h->date : 0u; };
    return compareDates(expiry(headerOf(a)), expiry(headerOf(b)));
}

// Local time shifted to the server's clock. The sum is signed and 64 bits wide, so a negative
// offset works.
uint32_t now() { return uint32_t(int64_t(timerSecondsSince2000()) + timerServerOffset()); }

// Cells are chosen by column name, not position, so the row follows the header's own layout. The
// names must match those given to listViewAddColumn in mailView; an unknown one leaves its cell
// blank.
UIBox drawMailRow(UIBox, UIListView* list, float x, float y, float z, uint32_t, void* item, int) {
    const EmailHeader* h = headerOf(item);
    const float s = list->scale;
    const float rowHeight = float(list->rowHeight) * s;
    const uint32_t colour = item == list->selected ? kWhite : kRowColour;
    fontSet(&defaultFont);
    fontColor(colour, colour);
    ListViewHeaderIter it{};
    listViewHeaderIterBegin(list->header.get(), &it);
    while (listViewHeaderIterNext(&it, s)) {
        const float cx = x + it.x * s;
        const float baseline = y + 18 * s;
        const std::string& name = it.column->name;
        if (name == "EmailFrom") {
            printTextRaw(cx, baseline, z + 1, s, s, 0, h->sender.c_str());
        } else if (name == "EmailSubject") {
            float tx = cx;
            if (emailCarriesAttachment(h)) {
                stretched(uiArt("email_attach"), cx, y, z + 1, rowHeight, rowHeight);
                // The subject moves right to make room for the icon.
                tx += 22 * s;
            }
            printTextRaw(tx, baseline, z + 1, s, s, 0, h->subject.c_str());
        } else if (name == "EmailDate") {
            printTextRaw(cx, baseline, z + 1, s, s, 0, emailFormatDate(h->date).c_str());
        } else if (name == "EmailExpiration") {
            const std::string days = emailExpiryText(*h, now());
            if (!days.empty()) printTextRaw(cx, baseline, z + 1, s, s, 0, days.c_str());
        }
    }
    return UIBox{x, y, float(list->header->width), rowHeight};
}

// Measured at scale 1, because column widths are kept unscaled. A long translated caption widens
// its column instead of being cut.
float captionWidth(const char* key, float least) {
    return std::max(least, uiTextWidth(kUiFontDefault, 1, localizedPrintf(key)));
}

// Built on first use and kept, so the column setup and the chosen sorting last between frames.
UIListView* mailView() {
    if (g.view) return g.view;
    g.view = listViewCreate();
    ListViewHeader* header = g.view->header.get();
    const float from = captionWidth("EmailFromHeader", 10), subject = captionWidth("EmailSubjectHeader", 10);
    const float date = captionWidth("EmailDateHeader", 110), expires = captionWidth("EmailExpiresHeader", 110);
    listViewAddColumn(header, "EmailFrom", "EmailFromHeader", from, std::max(from, 270.0f), 1);
    listViewAddColumn(header, "EmailSubject", "EmailSubjectHeader", subject, std::max(subject, 500.0f), 1);
    // A date caption narrower than 110 gives the widths 110 and 220.
    listViewAddColumn(header, "EmailDate", "EmailDateHeader", date, 2 * date, 0);
    listViewAddColumn(header, "EmailExpiration", "EmailExpiresHeader", expires, 2 * expires, 0);
    // The date first: the list is sorted by it until the player picks another column.
    listViewSetColumnSort("EmailDate", g.view, &byDate);
    listViewSetColumnSort("EmailFrom", g.view, &bySender);
    listViewSetColumnSort("EmailSubject", g.view, &bySubject);
    listViewSetColumnSort("EmailExpiration", g.view, &byExpiry);
    g.view->rowCallback = &drawMailRow;
    listViewSetSelectable(g.view, 1);
    listViewSetHoverable(g.view, 1);
    listViewSetMouse(g.view, 1);
    return g.view;
}

// The list view shows the store's rows; its own order (a column the player picked) goes back
// to the store, so the actions and the selection see what is drawn.
void syncRows(UIListView* v) {
    const std::vector<EmailHeader*>& rows = emailRows();
    // Tests for the same set of rows and ignores their order, because the view may have sorted
    // them differently from the store. The search compares pointers without following them, so a
    // row that has left the store is not read here.
    bool same = v->items.size() == rows.size();
    for (size_t i = 0; same && i < rows.size(); ++i)
        same = std::find(v->items.begin(), v->items.end(), static_cast<void*>(rows[i])) != v->items.end();
    if (!same) {
        listViewClear(v);
        // The view holds the store's own header pointers, not copies, which is why syncRows must
        // run before the list is drawn.
        for (EmailHeader* h : rows) listViewAddItem(v, h);
    }
    // A negative sort column means no sorting, and the rows keep the store's order.
    if (v->header->sortColumn >= 0) listViewResort(v);
    std::vector<EmailHeader*> order;
    for (void* item : v->items) order.push_back(static_cast<EmailHeader*>(item));
    // The selected header is passed along with the order, so the selection stays with its mail and
    // not with a row number.
    emailSetRowOrder(order, emailSelectedHeader());
    v->selected = emailSelectedHeader();
}

// Shows the selected mail between the two given heights. While its message is absent or has an
// empty body nothing is drawn, and the next frame asks again.
void messagePane(const Placement& p, float top, float bottom) {
    const float s = p.scale;
    if (emailRows().empty()) return;
    // A negative row means nothing is selected; the first mail is then taken, so the pane has
    // something to show.
    if (emailSelectedRow() < 0) emailSelectRow(0);
    EmailHeader* h = emailSelectedHeader();
    if (!h) return;
    EmailMessage* m = emailGetMessage(h->id, h->kind);
    if (!m || m->body.empty()) return;
    // The text is set only when another mail is shown. Setting it each frame would throw the
    // reader back to the top through the scroll reset below.
    const bool changed = !g.paneShown || g.paneId != h->id || g.paneKind != h->kind;
    if (changed || !g.pane) {
        g.paneScroll = 0;
        g.paneShown = true;
        g.paneId = h->id;
        g.paneKind = h->kind;
        if (!g.pane) {
            g.pane = smfblock_Create();
            // The body is another player's text: its "cmd:" links stay inert.
            smf_SetTrustedCommands(g.pane, false);
            g.pane->tabGroup = kTabSet;
        }
        // Censoring works in place on the stored message, and must come before the copy into the
        // pane.
        if (!chatOption("AllowProfanity")) profanityCensor(m->body.data());
        g.pane->text = m->body;
        g.pane->textChanged = true;
    }
    const float left = p.x + 8 * s, right = p.x + p.width - 8 * s;
    float textRight = right;

    // The attachment of a global mail, at the right of the pane.
    if (emailCarriesAttachment(h)) {
        // Wide enough for its influence line.
        const std::string influence =
            h->influence ? localizedPrintf("InfColonValue", int(std::clamp<int64_t>(h->influence, INT32_MIN, INT32_MAX)))
                         : "";
        // Worked out in unscaled units: a text 130 wide gives a frame of 142, while one of 90
        // gives 102 and so falls back to 110.
        const float kArea = std::max(110.0f, uiTextWidth(kUiFontDefault, 1, influence.c_str()) + 12);
        const float ax = right - kArea * s, ay = top + 4 * s;
        float cy = ay + 8 * s;
        // In a low window the frame ends at the pane's bottom instead of running into the buttons.
        const float areaHeight = std::min(bottom - ay, 150 * s);
        drawFramePlain(0, p.colour, 1, 10, ax, ay, p.z + 1, kArea * s, areaHeight, s);
        const auto& hooks = emailPlayerHooks();
        // The influence line and the button move down by 80 units only when the hook reports that
        // it drew the item, so no gap is left otherwise.
        if (!h->itemName.empty() && VTR_HOOK_INSTALLED(hooks, drawCatalogItem) &&
            hooks.drawCatalogItem(h->itemName.c_str(), right - 90 * s, cy, p.z + 2, s))
            cy += 80 * s;
        fontColor(kWhite, kWhite);
        if (!influence.empty()) printTextRaw(ax + 6 * s, cy + 12 * s, p.z + 2, s, s, 0, influence.c_str());
        if (drawGenericButton(0, "ClaimString", nullptr, nullptr, ax + kArea * s / 2, cy + 30 * s, p.z + 2, 80 * s, s,
                              0))
            emailClaimSelected();
        // The divider and the body end left of the attachment frame.
        textRight = ax - 4 * s;
    }

    // The header lines.
    fontSet(&defaultFont);
    const char* fromLabel = localizedPrintf("EmailFromField");
    // Copied at once, so the label does not depend on how long the result of localizedPrintf stays
    // valid across the next call.
    std::string fromText = fromLabel;
    const char* subjectLabel = localizedPrintf("EmailSubjectField");
    // The wider label sets the column, so sender and subject start at the same x.
    const float labelWidth = std::max(uiTextWidth(kUiFontDefault, s, fromText.c_str()),
                                      uiTextWidth(kUiFontDefault, s, subjectLabel));
    const float line = uiTextHeight(kUiFontDefault, s);
    const float y1 = top + line + 4 * s, y2 = y1 + line;
    fontColor(kWhite, kWhite);
    printTextRaw(left, y1, p.z + 2, s, s, 0, fromText.c_str());
    printTextRaw(left, y2, p.z + 2, s, s, 0, subjectLabel);
    // This changes the header that the list also draws from, so the list shows the censored
    // subject too.
    if (!chatOption("AllowProfanity") && !h->subject.empty()) profanityCensor(h->subject.data());
    fontColor(kRowColour, kRowColour);
    printTextRaw(left + labelWidth + 3 * s, y1, p.z + 2, s, s, 0, h->sender.c_str());
    printTextRaw(left + labelWidth + 3 * s, y2, p.z + 2, s, s, 0, h->subject.c_str());

    // The divider, and the body under it.
    const float dy = y2 + 6 * s;
    AtlasTex* end = uiArt("Headerbar_HorizDivider_R.tga");
    const float endWidth = end ? float(end->width) * s : 0;
    AtlasTex* mid = uiArt("Headerbar_VertDivider_MID.tga");
    // Without the texture the bar still takes up 2 units, which keeps the body's position defined.
    const float barHeight = mid ? float(mid->height) * s : 2 * s;
    stretched(mid, left, dy, p.z + 2, std::max(0.0f, textRight - left - endWidth), barHeight);
    if (end) stretched(end, textRight - endWidth, dy, p.z + 2, endWidth, barHeight);
    const float by = dy + barHeight + 10 * s;
    const float bw = textRight - left, bh = bottom - by;
    // A pane too small for the body stops here, before its scroll position or layout width is
    // touched.
    if (bw <= 0 || bh <= 0) return;
    // The block does its own scrolling while it is displayed, so the position goes in before the
    // call and is read back after it.
    g.pane->scrollY = g.paneScroll;
    const bool relayout = g.lastWidth != bw;
    g.lastWidth = bw;
    smf_Display(g.pane, left, by, p.z + 2, bw, bh, false, relayout, &smfDefaultAttribs, nullptr);
    g.paneScroll = g.pane->scrollY;
}

// Six equal cells with five gaps between them: at scale 1 a width of 600 leaves 590 inside the
// margins, and (590 - 25) / 6 gives about 94 for each button.
void buttonRow(const Placement& p, float width, float height) {
    const float s = p.scale;
    constexpr int kBits[6] = {kEmailNew, kEmailReply, kEmailReplyAll, kEmailForward, kEmailDelete,
                              kEmailReportSpammer};
    // The captions stand in the same order as kBits, since one index serves both. The delete
    // caption is asked for each frame because it can change.
    const char* captions[6] = {"NewString", "ReplyStringword", "Replyall", "ForwardString", emailDeleteCaption(),
                               "IgnoreSpammer"};
    const float inner = width - 2 * kButtonGap * s;
    const float cell = (inner - 5 * kButtonGap * s) / 6;
    const float cy = p.y + height - (kButtonGap + kButtonHeight / 2) * s;
    int action = 0;
    for (int i = 0; i < 6; ++i) {
        const bool enabled = emailActionEnabled(kBits[i]);
        const float left = p.x + kButtonGap * s + float(i) * (cell + kButtonGap * s);
        // The drawing call comes first in the condition, so a disabled button is still drawn, in
        // grey, and a click on it is then dropped by the second test.
        if (drawGenericButton(p.colour, captions[i], nullptr, nullptr, left + cell / 2, cy, p.z + 2, cell, s,
                              kGenericCustomColour | (enabled ? 0 : kGenericGrey)) &&
            enabled)
            action = kBits[i];
        if (i == 0) {
            // Below level 10 the disabled button says when it opens.
            if (!g.lockTip) {
                // The tip is made once and kept in g; after that it is only added or removed as
                // the lock changes.
                g.lockTip = toolTipCreate();
                addToolTip(g.lockTip);
            }
            const float area[4] = {left, cy - kButtonHeight * s / 2, cell, kButtonHeight * s};
            CBox box;
            BuildCBox(&box, area[0], area[1], area[2], area[3]);
            if (emailLocked()) {
                addToolTip(g.lockTip);
                if (mouseCollision(&box)) showToolTipNow(g.lockTip, area, "EmailUnlockedAtLevel10", 0, kEmailWindow);
            } else {
                removeToolTip(g.lockTip);
            }
        }
    }
    // The action runs after the loop, so that all six buttons are drawn from the same state even
    // if it changes the selection or deletes the mail.
    if (action) emailAction(action);
}

}  // namespace

// The model step and the creation of the compose fields come before the placement test, so they
// happen even while this window is not shown.
int emailWindow() {
    emailWindowModelStep();
    emailComposeCreateFields();
    Placement p;
    if (!placed(kEmailWindow, &p)) return 0;
    const float s = p.scale;
    UIListView* v = mailView();
    // The extra 6 units are the list's margins of 3 on either side. Wider columns raise the least
    // width above kMinWidth.
    const float minWidth = std::max(kMinWidth, float(listViewHeaderWidth(v->header.get())) + 6);
    if (p.height < kMinHeight * s || p.width < minWidth * s) {
        // Corrected in p as well as in the window, so this frame is already drawn at the new size.
        // At scale 1.5 the least height is 534.
        p.height = std::max(p.height, kMinHeight * s);
        p.width = std::max(p.width, minWidth * s);
        windowSetDims(kEmailWindow, p.x, p.y, p.width, p.height);
    }
    const float listHeight = kListPanel * s;
    UIBox listBox{}, readBox{};
    drawJoinedFrameEx(1, 10, p.x, p.y, p.z, s, p.width, listHeight, p.height - listHeight, p.colour, p.back, &listBox,
                      &readBox, 0);
    // While the window grows or shrinks only its frame is drawn; the contents wait until it is
    // fully open.
    if (windowGetMode(kEmailWindow) != kWdwOpen) return 0;

    // The list panel.
    syncRows(v);
    listViewSetScale(v, s);
    listViewSetColour(v, p.colour);
    const float lx = p.x + 3 * s, ly = p.y + 3 * s, lw = p.width - 6 * s, lh = listHeight - 6 * s;
    // Clamped at 0 first, because converting a negative float to an unsigned integer is undefined.
    listViewSetWidth(uint32_t(std::max(0.0f, lw - 16 * s)), v->header.get());
    listViewSetHeight(v, uint32_t(std::max(0.0f, lh)));
    listViewDisplayScrolled(v, &g.scroll, lx, ly, p.z + 1, lw, lh, s);
    if (v->flags & kListRowClicked) v->flags &= ~kListRowClicked;
    // A click on a header re-sorts the view; the store follows its order and selection.
    std::vector<EmailHeader*> order;
    for (void* item : v->items) order.push_back(static_cast<EmailHeader*>(item));
    emailSetRowOrder(order, static_cast<EmailHeader*>(v->selected));

    // The reading panel, above the button row.
    const float buttonsTop = p.y + p.height - (kButtonHeight + 2 * kButtonGap) * s;
    // Drawn after the selection went back to the store, so a mail clicked in this frame is already
    // the one shown.
    messagePane(p, p.y + listHeight, buttonsTop);
    buttonRow(p, p.width, p.height);
    return 0;
}

SMFBlock* emailReadingPane() { return g.pane; }
// Null until the mail window has been drawn with a placement.
UIListView* emailListView() { return g.view; }

// The tip is taken out of the active tips before it is freed, so none of them points to freed
// memory. The final assignment clears the pointers, and the next draw builds everything anew.
void emailDrawResetForTests() {
    listViewDestroy(g.view);
    if (g.pane) smfblock_Destroy(g.pane);
    if (g.lockTip) {
        removeToolTip(g.lockTip);
        toolTipFree(g.lockTip);
    }
    g = MailDraw{};
}

// ---- The compose window

namespace {

struct ComposeDraw {
    SMFBlock* fields[4] = {};
    // The baseline for spotting typing: a block whose text differs from it was edited by the
    // player.
    std::string shown[4];  // each field's text as last set or read
};
ComposeDraw c;

// The numbering is shared by fields, shown, changed and emailComposeField, so a new order must be
// made in all of them.
std::string* fieldText(EmailCompose* m, int i) {
    switch (i) {
        case 0: return &m->to;
        case 1: return &m->subject;
        case 2: return &m->influence;
        default: return &m->body;
    }
}

// The model's text into the block when it changed there, the block's back when it was typed.
void syncField(EmailCompose* m, int i) {
    SMFBlock* b = c.fields[i];
    std::string* text = fieldText(m, i);
    // A change in the model wins over typing that has not been read back yet.
    if (m->changed[i]) {
        // The body goes both ways unaltered, as formatted source. The other three are escaped on
        // the way in and decoded on the way back, so their characters are shown and not taken as
        // markup.
        b->text = i == 3 ? *text : smfEscapeForDisplay(*text);
        b->textChanged = true;
        // Recorded at once, or the next call would take the model's own text for typing.
        c.shown[i] = b->text;
    } else if (b->text != c.shown[i]) {
        *text = i == 3 ? b->text : smfDecodeEntities(b->text);
        c.shown[i] = b->text;
    }
}

// Syncs twice: before the display to bring in the model's text, and after it to pick up what was
// typed during the display.
void drawField(EmailCompose* m, int i, float x, float y, float z, float w, float h, float s) {
    drawFramePlain(0x00000080u, kWhite, 1, 6, x, y, z, w, h, s);
    SMFBlock* b = c.fields[i];
    syncField(m, i);
    // A copy, so that the white text colour stays with this field and the shared defaults keep
    // theirs.
    SmfTextDefaults attribs = smfDefaultAttribs;
    attribs.value[kSmfStackColor] = intptr_t(kWhite);
    // The empty influence field shows what it is for while it is not being edited.
    if (i == 2 && b->text.empty() && smf_FocusedBlock() != b) {
        fontColor(0x999999ffu, 0x999999ffu);
        printTextEx(x + 4 * s, y + h - 5 * s, z + 2, s, s, 0, "InfluenceString");
    }
    smf_Display(b, x + 3 * s, y + 2 * s, z + 1, w - 6 * s, h - 4 * s, false, m->changed[i], &attribs, nullptr);
    // Must be cleared before the second sync; otherwise that call would write the model's old text
    // over what was just typed.
    m->changed[i] = false;
    syncField(m, i);
}

// Shows the attachment or a hint, lets it be dragged, and takes what is dropped on it. A missing
// hook merely leaves out its part.
void attachmentBox(EmailCompose* m, float x, float y, float z, float w, float h, float s) {
    drawFramePlain(0x00000080u, kWhite, 1, 6, x, y, z, w, h, s);
    CBox box;
    BuildCBox(&box, x, y, w, h);
    const EmailAttachment& a = m->attachment;
    const auto& hooks = emailPlayerHooks();
    if (a.type != kAttachNone) {
        if (VTR_HOOK_INSTALLED(hooks, drawAttachment)) hooks.drawAttachment(a.type, a.iset, a.ipow, a.index, x, y, z + 1, s);
        if (mouseCollision(&box)) cursorSet(nullptr, "cursor_hand_open.tga", 0, 2, 2);
        if (mouseDragHit(&box) && VTR_HOOK_INSTALLED(hooks, dragAttachment)) hooks.dragAttachment(a.type, a.iset, a.ipow, a.index, s);
    } else {
        fontColor(0x999999ffu, 0x999999ffu);
        printTextEx(x + 4 * s, y + h / 2 + 4 * s, z + 1, 0.7f * s, 0.7f * s, 0, "AttachmentString");
    }
    // A tray object released over the box is attached (or refused); the drag ends either way.
    const SocialHudHooks& hud = socialHudHooks();
    // Null when nothing is being dragged, so an ordinary click on the box attaches nothing.
    const TrayObj* dragged = VTR_CALL_HOOK(hud, draggedTrayObj);
    if (dragged && mouseUpHit(&box, kMouseButtonLeft)) {
        const GiftObject o = giftObjectOfTray(dragged);
        // The result is not needed: emailComposeAttach changes the model itself, and the drag ends
        // in both cases.
        emailComposeAttach(EmailAttachment{o.type, o.iset, o.ipow, o.index});
        VTR_CALL_HOOK(hud, dragEnd);
    }
}

}  // namespace

void emailComposeCreateFields() {
    // The four blocks are made together, so the first one tells whether all of them exist.
    if (c.fields[0]) return;
    // Influence gets no length limit of its own; its amount is tested in emailSendCheck.
    constexpr int kLimits[4] = {kEmailToLimit, kEmailSubjectLimit, 0, kEmailBodyLimit};
    for (int i = 0; i < 4; ++i) {
        SMFBlock* b = smfblock_Create();
        b->interactMode = 3;
        b->formatMode = i == 3 ? 0 : 1;
        b->inputMode = 1;
        b->scrollMode = 2;
        b->plainCopyMode = 2;
        b->maxLength = kLimits[i];
        b->tabGroup = kTabSet;
        // The Tab key thus follows To, Subject, Influence, Body.
        b->tabOrder = i;
        smf_SetEditSounds(b);
        c.fields[i] = b;
    }
    // The new blocks are empty, so the flags make the first draw copy in whatever the model
    // already holds.
    for (bool& changed : emailCompose()->changed) changed = true;
}

// Gives null for a number outside 0 to 3, and also before the fields have been created.
SMFBlock* emailComposeField(int field) { return field >= 0 && field < 4 ? c.fields[field] : nullptr; }

int emailComposeWindow() {
    emailComposeCreateFields();
    EmailCompose* m = emailCompose();
    Placement p;
    if (!placed(kEmailComposeWindow, &p)) {
        // Without a placement the attachment is dropped and the focus made ready for the next
        // opening. The four texts stay in the model and show again then, unless something clears
        // them.
        m->focusGiven = false;
        m->attachment = EmailAttachment{};
        if (smf_FocusedBlock() == c.fields[0]) smf_ClearSelection();
        return 0;
    }
    const float s = p.scale;
    drawFramePlain(p.back, p.colour, 1, 10, p.x, p.y, p.z, p.width, p.height, s);
    const float areaBottom = p.y + p.height - kComposeStrip * s;
    // Done once per opening; repeated each frame, it would pull the cursor back to the To field
    // while the player types elsewhere.
    if (!m->focusGiven) {
        smf_SetSelection(c.fields[0], 0);
        smf_TakeFocus(c.fields[0]);
        m->focusGiven = true;
    }
    fontSet(&defaultFont);
    const float left = p.x + 8 * s, right = p.x + p.width - 8 * s;
    const float fieldHeight = 20 * s;

    // First line: the recipients and the attachment box.
    const float y1 = p.y + 8 * s;
    constexpr float kAttachWidth = 60;
    // Laid out from the right edge: with x 0, width 400 and scale 1, right is 392, the box starts
    // at 332 and the influence field at 248. The text fields take what is left after their labels.
    const float ax = right - kAttachWidth * s;
    fontColor(kWhite, kWhite);
    const char* toLabel = localizedPrintf("EmailToField");
    const float toWidth = uiTextWidth(kUiFontDefault, s, toLabel);
    printTextRaw(left, p.y + 20 * s + 4 * s, p.z + 1, s, s, 0, toLabel);
    drawField(m, 0, left + toWidth + 3 * s, y1, p.z + 1, ax - 4 * s - (left + toWidth + 3 * s), fieldHeight, s);
    // The height is two fields and the 17 units between the lines, so the box ends level with the
    // second line.
    attachmentBox(m, ax, y1, p.z + 1, kAttachWidth * s, 2 * fieldHeight + 17 * s, s);

    // Second line: the subject and the influence.
    const float y2 = y1 + fieldHeight + 17 * s;
    constexpr float kInfluenceWidth = 80;
    const float ix = ax - 4 * s - kInfluenceWidth * s;
    fontColor(kWhite, kWhite);
    const char* subjectLabel = localizedPrintf("EmailSubjectField");
    const float subjectWidth = uiTextWidth(kUiFontDefault, s, subjectLabel);
    printTextRaw(left, y2 + 16 * s, p.z + 1, s, s, 0, subjectLabel);
    drawField(m, 1, left + subjectWidth + 3 * s, y2, p.z + 1, ix - 4 * s - (left + subjectWidth + 3 * s),
              fieldHeight, s);
    drawField(m, 2, ix, y2, p.z + 1, kInfluenceWidth * s, fieldHeight, s);

    // The body fills the rest above the button strip.
    const float by = std::max(y2 + fieldHeight + 6 * s, p.y + 70 * s);
    // In a window too low for it the body field is skipped. Its changed flag then stays set, and
    // the text is copied when the field is drawn again.
    if (areaBottom - by > 0) drawField(m, 3, left, by, p.z + 1, right - left, areaBottom - 4 * s - by, s);

    const float cy = p.y + p.height - kComposeStrip * s / 2;
    // Half the distance between the two button centres, which leaves 5 pixels between the buttons:
    // at scale 1 the centres lie 52.5 to either side of the middle.
    const float half = (100 * s + 5) / 2;
    // The result is ignored, since a refusal has already shown its dialog and a success waits for
    // emailSendResult to close the window.
    if (drawGenericButton(0, "SendString", nullptr, nullptr, p.x + p.width / 2 - half, cy, p.z + 2, 100 * s, s, 0))
        emailSendCheck();
    if (drawGenericButton(0, "CancelString", nullptr, nullptr, p.x + p.width / 2 + half, cy, p.z + 2, 100 * s, s, 0)) {
        emailComposeClear();
        // Needed beside the call above, which empties only the four texts.
        m->attachment = EmailAttachment{};
        windowSetMode(kEmailComposeWindow, kWdwShrinking);
    }
    return 0;
}
