// The name field and its availability check. The server holds a checked name for ten minutes,
// so a held name is asked for again before that; an answer that does not come within a few
// seconds returns the button to idle so the player may ask again.
#include "charcreate/namecheck.h"
#include "core/standin.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/launcher.h"
#include "app/mainloop.h"
#include "charcreate/creation.h"
#include "charcreate/creatorframes.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/spritehelpers.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/stringutil.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "character/character.h"
#include "font/smf.h"
#include "font/smfselect.h"
#include "graphics/atlas.h"
#include "entity/entclient.h"
#include "protocol/dbclient.h"
#include "system/timing.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "widgets/uibox.h"
#include "widgets/uicombobox.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uimouse.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Maximum length handed to the text block in setOptions, shared by the three forms.
constexpr int kFieldChars = 20;
constexpr float kAnimationFrames = 21;

NameFieldState g_field;
NameTitleHooks g_titles;
StageSource g_stage = nullptr;
NameCheckSender g_sender = nullptr;
// Null means the real server clock; nameCheckNow makes the choice on every call.
uint32_t (*g_clock)() = nullptr;
// The title drop-down, built once by drawTitleChoice. The pointers refer to the characters owned
// by texts, so texts must not change while the box uses them.
struct TitleCombo {
    bool made = false;
    ComboBox box;
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
};
TitleCombo g_combo;

// Two values differ from the struct's defaults. With cycleDone true an idle button draws its icon
// instead of the waiting animation, and titleLast at -1 matches no index, so the first
// drawTitleChoice applies even title 0. The old block is not freed here; nameFieldReset does that
// first.
void firstValues() {
    g_field = NameFieldState{};
    g_field.cycleDone = true;
    g_field.titleLast = -1;
}

// Runs during static initialisation. g_field is defined above it in the same file, so it is
// already constructed when firstValues assigns to it.
struct Init {
    Init() { firstValues(); }
} g_init;

// Returns false without writing its outputs when the launcher is inactive or at stage 0;
// stageInfoPending passes in zeroed locals, so its own callers still get zeros.
bool launcherStage(int* stage, float* progress) {
    const LwcState* s = lwcState();
    if (!s || !s->active || s->stage == 0) return false;
    *stage = s->stage;
    *progress = s->nextStageFraction;
    return true;
}

// The pointer leads into the block's own string and is good only until that text changes.
const char* fieldText() { return g_field.block ? g_field.block->text.c_str() : ""; }

void setFieldText(const std::string& text) {
    if (!g_field.block) return;
    g_field.block->text = text;
    g_field.block->textChanged = true;
}

// Creates the block on first use and does nothing afterwards, until nameFieldReset destroys it.
void ensureBlock() {
    if (g_field.block) return;
    g_field.block = smfblock_Create();
    g_field.block->groupName = "checkNameTextEdit";
    smf_SetEditSounds(g_field.block);
}

// Applied on every draw because the one block serves all three forms: inputMode is 0 for form 2
// and 1 for forms 0 and 1.
void setOptions(int form) {
    SMFBlock* b = g_field.block;
    b->interactMode = 3;
    b->formatMode = 1;
    b->inputMode = form == 2 ? 0 : 1;
    b->scrollMode = 2;
    b->plainCopyMode = 2;
    b->menuItems = 0;
    b->maxLength = kFieldChars;
    b->groupName = "checkNameTextEdit";
}

// The player's title words before the name, as the character list shows them.
std::string fullName() {
    Entity* e = entPlayerPtr();
    if (!e) return "";
    std::string out;
    // Null and empty words are skipped along with their space, so an unset title leaves no gap
    // before the name.
    auto add = [&out](const char* word) {
        if (word && *word) {
            out += word;
            out += ' ';
        }
    };
    const int level = e->pchar ? e->pchar->level : 0;
    if (e->pl) {
        add(e->pl->titlePrefix);
        // The common title needs level 14 and the origin title level 24. Without a character the
        // level counts as 0 and neither is added.
        if (level > 13) add(e->pl->commonTitle);
        if (level > 23) add(e->pl->originTitle);
    }
    out += e->name;
    return out;
}

// The server's reservation takes a second value that nothing here distinguishes: 0.
void sendCheck(const char* name) {
    if (g_sender) g_sender(name);
    else dbReserveName(name, 0);
}

AtlasTex* art(const char* name) { return uiArt(name); }

// The bar behind the text: gold halves fading out from the centre, the rounded ends, the line.
void drawBar(float cx, float y, float half, uint32_t colour, float sx, float sy) {
    AtlasTex* white = art("white");
    AtlasTex* tip = art("checkname_circletip");
    AtlasTex* mid = art("checkname_circlemid");
    const float th = artHeight(tip), tw = artWidth(tip);
    // Colours are RGBA, so 0xFBCF3100 has zero alpha. It sits on the outer corners of each half
    // and the frame colour on the two corners at the centre, which makes the fade.
    displaySpriteCorners(white, cx - half * sx, y - th * sy / 2, 5000, half * sx / artWidth(white),
                         th * sy / artHeight(white), 0xFBCF3100u, kCreatorFrameColour, kCreatorFrameColour, 0xFBCF3100u,
                         kAnchorStart, kAnchorStart);
    displaySpriteCorners(white, cx, y - th * sy / 2, 5000, half * sx / artWidth(white), th * sy / artHeight(white),
                         kCreatorFrameColour, 0xFBCF3100u, 0xFBCF3100u, kCreatorFrameColour, kAnchorStart, kAnchorStart);
    // The tips are anchored at the ends of the bar and extend beyond it, so the drawn shape is
    // wider than 2 * half.
    displaySpriteAnchored(colour, tip, cx - half * sx, y, 5000, sx, sy, kAnchorEnd, kAnchorCentre);
    displaySpriteAnchored(colour, mid, cx, y, 5000, 2 * half * sx / artWidth(mid), sy, kAnchorCentre, kAnchorCentre);
    displaySpriteMirrorFlags(kMirrorX, colour, kAnchorCentre, kAnchorStart, tip, cx + half * sx, y, 5000, sx, sy);
    (void)tw;
}

bool titleAt(int index, BaseTitle* out) { return VTR_CALL_HOOK(g_titles, baseTitle, index, out); }

// Probes from index 0 until the first refusal, so titles must be numbered without gaps: anything
// after a gap is not counted. The result is not cached, so each call asks the hook again.
int titleCount() {
    BaseTitle t{};
    int n = 0;
    while (titleAt(n, &t)) ++n;
    return n;
}

// Writes the chosen title into the player entity: its text, its gender and its article value.
// Without a player or a title at that index nothing is changed.
void applyTitle(int index) {
    BaseTitle t{};
    Entity* e = entPlayerPtr();
    if (!e || !e->pl || !titleAt(index, &t)) return;
    utf8CopyWhole(e->pl->titlePrefix, sizeof e->pl->titlePrefix, t.title);
    e->nameGender = t.gender;
    e->pl->titleNumber = t.attachArticle;
}

// The button and its waiting animation; the state's sound plays in the frame the wait ends.
void drawCheckButton(float cx, float y, float sx, float sy) {
    NameFieldState& f = g_field;
    AtlasTex* icon = art("icon_namecheck_0");
    CBox box;
    // The hit box uses the icon's size without the hover enlargement, so growing the button does
    // not move the edge that decides whether it is hovered.
    cornerBoxFromScreen(&box, cx - artWidth(icon) * sx / 2, y - artHeight(icon) * sy / 2, artWidth(icon) * sx,
                        artHeight(icon) * sy);
    const bool hovered = mouseCollision(&box);
    const bool held = hovered && mouseIsDown(kMouseButtonLeft);
    const float scale = hovered ? 1.05f : 1.0f;
    const float shift = held ? 2.0f : 0.0f;
    // The click comes before the name comparison below: it copies the current name into
    // checkedName, so the new waiting state is not dropped straight away.
    if (hovered && mouseClickHit(&box, kMouseButtonLeft)) nameCheckClick();
    // A verdict belongs to the exact name that was checked. Editing the name, even just its letter
    // case, returns the button to idle, also during a wait.
    if (const char* name = nameFieldName(); name && f.checkState != kNameIdle && std::strcmp(name, f.checkedName) != 0)
        f.checkState = kNameIdle;

    bool endedNow = false;
    // The animation runs whole cycles. An answer arriving at frame 5 changes checkState at once,
    // but the waiting picture stays until the frame count passes 21; only then is cycleDone set
    // and the result shown.
    if (f.checkState == kNameWaiting || !f.cycleDone) {
        if (f.checkState == kNameWaiting) f.cycleDone = false;
        f.frame += TIMESTEP;
        if (f.frame > kAnimationFrames) {
            // Keeps the overshoot so the loop stays even: 20.5 plus a step of 1 gives 21.5, which
            // becomes 0.5.
            f.frame = std::fmod(f.frame, kAnimationFrames);
            if (f.checkState != kNameWaiting) {
                f.cycleDone = true;
                endedNow = true;
            }
        }
        if (!f.cycleDone) {
            creatorPlayOn("N_CheckName_Loop", kCreationSoundLoopOwner);
            char frame[32];
            // Pictures are numbered from 1: frame 0.5 draws namecheck_f1 and 20.9 draws
            // namecheck_f21.
            std::snprintf(frame, sizeof frame, "namecheck_f%d", int(f.frame) + 1);
            displaySpriteAnchored(kWhite, art(frame), cx + shift, y + shift, 5000, scale * sx, scale * sy, kAnchorCentre,
                                  kAnchorCentre);
            if (hovered) setCreationToolTip(&box, "CheckNameButtonWaiting");
            return;
        }
    }
    displaySpriteAnchored(0x000000FFu, icon, cx + 2 + shift, y + 2 + shift, 5000, scale * sx, scale * sy, kAnchorCentre,
                          kAnchorCentre);
    displaySpriteAnchored(kWhite, icon, cx + shift, y + shift, 5000, scale * sx, scale * sy, kAnchorCentre,
                          kAnchorCentre);
    displaySpriteAnchored(kWhite, art("icon_namecheck_1"), cx + shift, y + shift, 5000, scale * sx, scale * sy,
                          kAnchorCentre, kAnchorCentre);
    const char* tip = "CheckNameButtonIdle";
    if (f.checkState == kNameReserved || f.checkState == kNameRenewing) {
        displaySpriteAnchored(0x00FF00FFu, art("icon_namecheck_2"), cx + shift, y + shift, 5000, scale * sx,
                              scale * sy, kAnchorCentre, kAnchorCentre);
        tip = "CheckNameButtonLocked";
        if (endedNow) creatorPlayOn("N_Success", kCreationSoundLoopOwner);
    } else if (f.checkState == kNameUnavailable) {
        displaySpriteAnchored(0xF37961FFu, art("icon_namecheck_fail_0"), cx + shift, y + shift, 5000, scale * sx,
                              scale * sy, kAnchorCentre, kAnchorCentre);
        tip = "CheckNameButtonUnavailable";
        if (endedNow) creatorPlayOn("N_Error", kCreationSoundLoopOwner);
    } else if (endedNow) {
        // The cycle ended with neither a reservation nor a refusal, for example after a timeout or
        // an edit. No result sound is played on the loop's channel, so the channel is silenced
        // instead.
        creatorSilenceChannel(kCreationSoundLoopOwner);
    }
    if (hovered) setCreationToolTip(&box, tip);
}

}  // namespace

NameFieldState& nameField() { return g_field; }

const NameTitleHooks& nameTitleHooks() { return g_titles; }
void nameSetTitleHooks(const NameTitleHooks& hooks) { g_titles = hooks; }

// Null goes back to launcherStage.
void stageInfoSetSource(StageSource source) { g_stage = source; }

// Either output pointer may be null. A source that reports stage 0 counts as nothing pending, even
// when it returns true.
bool stageInfoPending(int* stage, float* progress) {
    int s = 0;
    float p = 0;
    const bool pending = (g_stage ? g_stage : &launcherStage)(&s, &p) && s != 0;
    if (stage) *stage = s;
    if (progress) *progress = p;
    return pending;
}

uint32_t nameCheckNow() { return g_clock ? g_clock() : timerServerSecondsSince2000(); }

// Returns how many characters to cut for a leading title and its space, or 0. With a title "The",
// "the Fox" gives 4, while "Theo" gives 0 because a space must follow. It also records the match
// in titlePending for drawTitleChoice, so it is not a pure query.
int nameFieldTitleLength(const char* text) {
    if (!text) return 0;
    const int n = titleCount();
    BaseTitle t{};
    // Searches from the last title down, so the higher index wins when several match.
    for (int i = n - 1; i >= 0; --i) {
        // An empty title has length 0 and would match any text that starts with a space.
        if (!titleAt(i, &t) || !t.title || !*t.title) continue;
        const size_t len = std::strlen(t.title);
        if (strncasecmp(text, t.title, len) == 0 && text[len] == ' ') {
            g_field.titlePending = i;
            return int(len) + 1;
        }
    }
    return 0;
}

// The field's text without one leading title, matched as in nameFieldTitleLength but without
// touching titlePending: "The Fox" gives "Fox". The result points into the block's text, so it
// must be used before that changes, and it is null until the block exists.
const char* nameFieldName() {
    if (!g_field.block) return nullptr;
    const char* text = fieldText();
    BaseTitle t{};
    const int n = titleCount();
    for (int i = n - 1; i >= 0; --i) {
        if (!titleAt(i, &t) || !t.title || !*t.title) continue;
        const size_t len = std::strlen(t.title);
        if (strncasecmp(text, t.title, len) == 0 && text[len] == ' ') return text + len + 1;
    }
    return text;
}

// Starts a check of the current name. The text block must already exist, as it does when
// drawNameField reaches the button, because the name is read from it.
void nameCheckClick() {
    NameFieldState& f = g_field;
    const uint32_t now = nameCheckNow();
    // Limits how often a check can be sent. A click at second 100 sets nextClick to 101, so clicks
    // at 100 and 101 are ignored and 102 is accepted. Zero means no click yet, and the signed
    // difference keeps the comparison right when the counter wraps.
    if (int32_t(now - f.nextClick) <= 0 && f.nextClick != 0) return;
    creatorPlaySound("N_SelectSmall");
    // State, time and name are stored before sending, so a reply delivered during the send already
    // finds the button waiting.
    f.checkState = kNameWaiting;
    f.checkTime = now;
    utf8CopyWhole(f.checkedName, sizeof f.checkedName, nameFieldName());
    sendCheck(f.checkedName);
    f.nextClick = now + 1;
}

// Moves the state on by time alone; it has to be called regularly for renewals and timeouts to
// happen.
void nameCheckTick() {
    NameFieldState& f = g_field;
    const uint32_t now = nameCheckNow();
    // Signed, so a checkTime slightly ahead of the clock gives a small negative age rather than a
    // huge one that would expire at once.
    const int32_t elapsed = int32_t(now - f.checkTime);
    switch (f.checkState) {
        case kNameReserved:
            if (elapsed >= kNameRenewSeconds) {
                // checkTime is left alone, so the renewing state's limit is counted from the same
                // moment as the reservation, not from this request.
                f.checkState = kNameRenewing;
                sendCheck(f.checkedName);
            }
            break;
        case kNameWaiting:
            // Only the state changes. cycleDone is still false, so drawCheckButton finishes the
            // current animation cycle before showing the idle icon.
            if (elapsed > kNameWaitSeconds) f.checkState = kNameIdle;
            break;
        case kNameRenewing:
            if (elapsed >= kNameRenewWaitSeconds) {
                // With no answer to the renewal the button stays locked, and restarting checkTime
                // schedules the next renewal a full kNameRenewSeconds from now.
                f.checkState = kNameReserved;
                f.checkTime = now;
            }
            break;
        default:
            break;
    }
}

void nameCheckSet(int state, uint32_t answeredAt) {
    // The server's word is only ever one of the states the button can show.
    if (state < kNameIdle || state > kNameUnavailable) return;
    g_field.checkState = state;
    // nameCheckTick measures its renewals and timeouts from this time, so it must come from the
    // same clock as nameCheckNow.
    g_field.checkTime = answeredAt;
}

int nameCheckState() { return g_field.checkState; }

// While a first check is waiting, available == 0 means unavailable whatever state came with it. In
// any other state, such as renewing, the given state is passed on as it is.
void nameCheckReply(int available, int state) {
    nameCheckSet(g_field.checkState == kNameWaiting && available == 0 ? kNameUnavailable : state, nameCheckNow());
}

// Draws the field in one of three forms: 0 is the bar at the bottom with its check button, 1 the
// framed field with title choice and check button, 2 the framed field filled with the full name
// and without a check. The block is shared, so text carries over between forms.
void drawNameField(int form) {
    NameFieldState& f = g_field;
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    // Read before ensureBlock, which would make it false. Form 2 fills in the name only on the
    // draw that creates the block, so later edits are not overwritten.
    const bool first = !f.block;
    ensureBlock();
    if (first && form == 2) {
        setFieldText(fullName());
        f.touched = true;
    }
    setOptions(form);

    float cx = 512, y = 718;
    float half = 130, offset = 190;
    if (form == 0) {
        scaleToScreen(&cx, &y, true);
        AtlasTex* tip = art("checkname_circletip");
        CBox box;
        cornerBoxFromScreen(&box, cx - half * sx, y - artHeight(tip) * sy / 2, 2 * half * sx, artHeight(tip) * sy);
        const bool hovered = mouseCollision(&box);
        // Compared with the previous frame's hover so the sound plays once on entry, not on every
        // frame.
        if (hovered && !f.hovered) creatorPlaySound("N_PopHover");
        f.hovered = hovered;
        if (hovered && mouseClickHit(&box, kMouseButtonLeft)) {
            creatorPlaySound("N_SelectSmall");
            // Clicking the field hides the "enter name" prompt until nameFieldReset.
            f.touched = true;
        }
        drawBar(cx, y, half, hovered ? 0x232330FFu : 0x131320FFu, sx, sy);
        float lx = 512, ly = 718 + 5;
        scaleToScreen(&lx, &ly, true);
        displaySpriteAnchored(kWhite, art("botline_0"), lx, ly, 5000, sx, sy, kAnchorCentre, kAnchorStart);
    } else {
        const float fx = 512 - 466 * sx;
        drawDescriptionFrame(fx, 75 * sy, 5000, 550, 70, kDescClosed | kDescHoverBright, 0, 1, 0.5f, kAnchorStart);
        const char* label = localizedPrintf("RegisterCharacterName");
        uiTextPrint(kUiFontTitle12, fx + 15 * sx + 2, (75 + 24) * sy + 2, 5000, 1, 1, 0, 0x00000099u, 0x00000099u, label);
        uiTextPrint(kUiFontTitle12, fx + 15 * sx, (75 + 24) * sy, 5000, 1, 1, 0, kWhite, kWhite, label);
        cx = fx + 275 * sx;
        y = (75 + 47) * sy;
        half = 260;
        offset = 330;
        if (form == 1) {
            // The title box takes v from the left and the field's right edge stays put. At scale 1
            // with v = 100 the centre goes from 321 to 371 and half from 260 to 210, so the edge
            // is at 581 both times. Without titles v is 0 and the field keeps its full width.
            const float v = drawTitleChoice(fx + 15 * sx, (75 + 31) * sy);
            cx += v * sx / 2;
            half = 260 - v / 2;
            offset = 330 - v;
            CBox box;
            cornerBoxFromScreen(&box, cx - half * sx, y - 15 * sy, 2 * half * sx, 30 * sy);
            if (mouseDown(kMouseButtonLeft) && mouseCollision(&box)) f.touched = true;
        }
    }
    smf_Display(f.block, cx - half * sx, y - 10 * sy, 5001, 2 * half * sx, 30 * sy, false, false, &smfDefaultAttribs,
                nullptr);
    if (!f.touched) {
        AtlasTex* arrow = art("icon_typingarrow");
        uiTextPrint(kUiFontDefault, cx - (half - artWidth(arrow)) * sx, y + 4 * sy, 5001, 1, 1, 0, 0xCFCFFFFFu,
                    0xCFCFFFFFu, localizedPrintf("EnterNameHereText"));
        displaySpriteClippedUnscaled(kWhite, arrow, cx - half * sx, y - 10 * sy, 5001, sx, sy);
        if (form == 1) {
            // Swings between 0 and 255 as the cosine goes from -1 to 1. It becomes the alpha of a
            // red copy drawn over the plain prompt, which makes the prompt pulse.
            const int alpha = int((std::cos(-15 * creationTabPhase) + 1) * 127.5f);
            const uint32_t red = 0xFF000000u | uint32_t(alpha);
            uiTextPrint(kUiFontDefault, cx - (half - artWidth(arrow)) * sx, y + 4 * sy, 5001, 1, 1, 0, red, red,
                        localizedPrintf("EnterNameHereText"));
            displaySpriteClippedUnscaled(red, arrow, cx - half * sx, y - 10 * sy, 5001, sx, sy);
        }
    }
    if (form == 2) return;
    // A typed title is moved out of the name: "The Fox" becomes "Fox" and the title waits in
    // titlePending. In form 1 the title box was drawn earlier this frame, so it picks the title up
    // on the next one.
    if (const int cut = nameFieldTitleLength(fieldText())) {
        // The temporary string copies the tail first, since fieldText points into the very text
        // being replaced.
        setFieldText(std::string(fieldText() + cut));
        // The old selection was made over the longer text.
        smf_ClearSelection();
    }
    drawCheckButton(cx + offset * sx, y, sx, sy);
}

// Draws the title drop-down and returns its width before screen scaling, which drawNameField takes
// off the name field. With no titles it draws nothing and returns 0.
float drawTitleChoice(float x, float y) {
    TitleCombo& c = g_combo;
    const int n = titleCount();
    if (n == 0) return 0;
    // The entries are built once and kept until nameFieldReset clears made; after that only the
    // position is updated.
    if (!c.made) {
        c.texts.clear();
        c.pointers.clear();
        float widest = 0;
        BaseTitle t{};
        for (int i = 0; i < n && titleAt(i, &t); ++i) {
            c.texts.emplace_back(t.choose ? t.choose : "");
            widest = std::max(widest, uiTextWidth(kUiFontDemi9, 1, c.texts.back().c_str()));
        }
        // A separate pass, because strings can move while texts grows and pointers taken earlier
        // would dangle.
        for (const std::string& s : c.texts) c.pointers.push_back(s.c_str());
        // The list gets 22 units of height per title, so three titles give 66.
        comboboxInit(&c.box, x, y, 5005, widest + 44, 32, 22.0f * float(n), &c.pointers, 0);
        c.made = true;
    } else {
        comboboxSetPosition(&c.box, x, y, 5005);
    }
    // Takes over a title typed into the name field, once. Zero stands for nothing pending.
    if (g_field.titlePending) {
        c.box.current = g_field.titlePending;
        g_field.titlePending = 0;
    }
    comboboxDisplay(&c.box);
    // Checked after the box has been displayed, so a choice made this frame is applied at once.
    // Otherwise the player entity is written only when the index changes.
    if (c.box.current != g_field.titleLast) {
        applyTitle(c.box.current);
        g_field.titleLast = c.box.current;
    }
    return c.box.width;
}

// Shows a block owned by the caller on the same bar. Without a block the bar is still drawn and
// the result is 0.
float drawNamePlate(SMFBlock* block, float x, float y) {
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    CBox box;
    cornerBoxFromScreen(&box, x - 160 * sx, y - 15 * sy, 320 * sx, 30 * sy);
    drawBar(x, y, 150, mouseCollision(&box) ? 0x232330FFu : 0x131320FFu, sx, sy);
    if (!block) return 0;
    return float(smf_Display(block, x - 150 * sx, y - 10 * sy, 5001, 300 * sx, 30 * sy, false, false,
                             &smfDefaultAttribs, nullptr));
}

void drawStageInfo(float x, float y, float z, float scale) {
    int stage = 0;
    float progress = 0;
    if (!stageInfoPending(&stage, &progress)) return;
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    AtlasTex* circle = art("circulartab_2.tga");
    displaySpriteAnchored(0x046ECAFFu, circle, x, y, z, scale * sx, scale * sy, kAnchorCentre, kAnchorCentre);
    char percent[16];
    // Rounded down first because the format would round to nearest: 0.997 shows 99%, not 100%
    // before the stage is done.
    std::snprintf(percent, sizeof percent, "%2.0f%%", std::floor(progress * 100));
    // Stages are shown one higher than they are counted: stage 1 reads as 2.
    uiTextPrint(kUiFontDefault, x, y + 20 * scale * sy, z + 1, scale, scale, kUiPrintCentre, kWhite, kWhite,
                localizedPrintf("StageNum", stage + 1));
    uiTextPrint(kUiFontDefault, x, y, z + 1, scale, scale, kUiPrintCentre, kWhite, kWhite, percent);
    CBox box;
    cornerBoxFromScreen(&box, x - artWidth(circle) * scale * sx / 2, y - artHeight(circle) * scale * sy / 2,
                        artWidth(circle) * scale * sx, artHeight(circle) * scale * sy);
    if (mouseCollision(&box)) setCreationToolTip(&box, "LWCStageInfo");
}

// The block and the combo box are released before firstValues overwrites the only pointer to the
// block. Title hooks, stage source, sender and clock are kept.
void nameFieldReset() {
    if (g_field.block) smfblock_Destroy(g_field.block);
    if (g_combo.made) comboboxClear(&g_combo.box);
    g_combo.made = false;
    firstValues();
}

void nameFieldResetForTests() {
    nameFieldReset();
    g_titles = NameTitleHooks{};
    g_stage = nullptr;
    g_sender = nullptr;
    g_clock = nullptr;
}

void nameCheckSetSenderForTests(NameCheckSender sender) { g_sender = sender; }
void nameCheckSetClockForTests(uint32_t (*now)()) { g_clock = now; }
