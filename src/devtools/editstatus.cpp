// The world editor's status block and selection information.
#include "devtools/editstatus.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "anim/geo.h"
#include "anim/lodinfo.h"
#include "anim/model.h"
#include "anim/trick.h"
#include "anim/trickload.h"
#include "app/cmdgamevars.h"
#include "app/window.h"
#include "core/earray.h"
#include "core/estring.h"
#include "devtools/editgizmo.h"
#include "devtools/editmenus.h"
#include "devtools/editmsg.h"
#include "devtools/editstate.h"
#include "devtools/edittransform.h"
#include "graphics/camera.h"
#include "graphics/debugtext.h"
#include "graphics/gfxframe.h"
#include "graphics/vistray.h"
#include "renderer/modelsetup.h"
#include "renderer/texbind.h"
#include "renderer/texture.h"
#include "renderthread/rtblend.h"
#include "textparser/parserwrite.h"
#include "world/group.h"
#include "world/texswap.h"
#include "world/tracker.h"

namespace {

// Prints the editor's text in two passes: editStatusDraw writes the status block and default
// parent path, and editSelectionInfo writes the quick placement, beacon and selection rows. Each
// row goes through emit, which hands it to the sink when one is set and otherwise to one of two
// debug-text printers. The passes share g_frame, which times the blinking colours, and g_totals,
// which is recounted only after the selection changes while polycount is on. The file also answers
// which texture a sub-object is drawn with and writes a model's auto-LOD bands as trick text.
constexpr uint8_t kWhite[3] = {255, 255, 255}, kRed[3] = {255, 0, 0}, kYellow[3] = {255, 255, 0};
constexpr uint8_t kCyan[3] = {0, 255, 255};
constexpr int kBackgroundWidth = 232, kBackgroundHeight = 192;

EditStatusSink g_sink = nullptr;
int g_frame = 0;
int g_undos = 0, g_redos = 0;
EditSelectionTotals g_totals{};

// The attribute makes the compiler check arguments from the sixth on against the format in the
// fifth, so a wrong argument type shows up at build time.
void emit(float x, float y, bool cell, const uint8_t rgb[3], const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// Formats into a fixed buffer, so text beyond 1023 characters is cut. With cell set, x and y are
// column and row and are cut to whole numbers; otherwise they are debug-text positions.
void emit(float x, float y, bool cell, const uint8_t rgb[3], const char* format, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    if (g_sink) {
        EditStatusText t{x, y, cell, {rgb[0], rgb[1], rgb[2]}, text};
        g_sink(t);
    } else if (cell) {
        // The finished text goes through "%s" because a percent sign in a model or group name
        // would otherwise be read as a format.
        xyprintfcolor(int(x), int(y), rgb[0], rgb[1], rgb[2], "%s", text);
    } else {
        debugTextAddEx(text, x, y, rgb[0], rgb[1], rgb[2]);
    }
}

// Yellow for the first half of each period and red for the second: blink(32) gives 16 frames of
// each. The count advances once per editStatusDraw. The period must not be zero, since it is the
// divisor.
const uint8_t* blink(int period) { return (g_frame % period) < period / 2 ? kYellow : kRed; }

// Returns the def only when exactly one entry is selected and it has a tracker. The def itself may
// still be null, so callers test the result.
const GroupDef* singleDef() {
    const EditSel& sel = editSel();
    if (sel.count != 1 || !sel.entries[0].tracker) return nullptr;
    return sel.entries[0].tracker->def;
}

void defaultParentRows() {
    const DefTracker* parent = editGroupTargets().groupUnder;
    if (!parent) return;
    std::vector<const DefTracker*> path;
    // The walk runs from the chosen parent up to its root, so the path is printed in reverse. For
    // a parent two levels below the root, the root is at row 62 column 1, and the parent ends up
    // at row 64 column 3.
    for (const DefTracker* t = parent; t; t = t->parent) path.push_back(t);
    emit(1, 61, true, kWhite, "Default parent:");
    int row = 62, column = 1;
    for (auto it = path.rbegin(); it != path.rend(); ++it, ++row, ++column)
        emit(float(column), float(row), true, kWhite, "%s", (*it)->def && (*it)->def->name ? (*it)->def->name : "");
}

bool defHasBeacon(const GroupDef* def) { return def && (def->contentFlags & kGroupContentBeacon); }

void defFlagsLine(const GroupDef* def, int row) {
    std::string s = "DefFlags: ";
    const uint32_t c = def->contentFlags, st = def->stateFlags;
    // OutsideTray appears only for a def that also has the tray content flag; the outside state
    // without it prints nothing here.
    if (c & kGroupContentVisTray) s += (st & kGroupStateVisOutside) ? "OutsideTray " : "Tray ";
    if (st & kGroupStateVisWindow) s += "Window ";
    if (st & kGroupStateVisBlocker) s += "VisBlocker ";
    if (st & kGroupStateVisAngleBlocker) s += "VisAngleBlocker ";
    if (c & kGroupContentAmbient) s += "Ambient ";
    if (c & kGroupContentOmni) s += "Light ";
    if (c & kGroupContentCubemap) s += "Cubemap ";
    if (st & kGroupStateSound) s += "Sound ";
    // At most one LOD source is named, in this order of precedence: trick, automatic, group text.
    // A def with both the trick and the automatic flag shows only LodFromTrick.
    if (st & kGroupStateLodFromTrick)
        s += "LodFromTrick ";
    else if (st & kGroupStateAutoLod)
        s += "LodAutoGen ";
    else if (def->loadFlags & kGroupLoadTextLod)
        s += "LodFromGroup ";
    if (c & kGroupContentBeacon) s += "Beacon ";
    if (st & kGroupStateTint) s += "TintColor ";
    if (st & kGroupStateVisDoorFrame) s += "VisDoorFrame ";
    if (def->editFlags & kGroupEditParentFade) s += "ParentFade ";
    if (st & kGroupStateVolumeTrigger) s += "VolumeTrigger ";
    if (def->model && def->model->trick && (def->model->trick->flags1 & kTrickEditorVisible)) s += "EditorVisibleOnly ";
    emit(3, float(row), true, kWhite, "%s", s.c_str());
}

// Prints from row a downwards: name line, distance at a + 2, the optional LOD table, then one row
// per texture binding. The variable last carries the lowest row used so far, so the bindings move
// down when the table is present.
void modelInfo(const Model* m, float distance, int a) {
    // A load state of zero passes, and so does any state with the loaded bit. Any other state
    // prints nothing at all, not even the name.
    if (!(m->loadState & kGeoStateLoaded) && m->loadState != 0) return;
    const uint32_t trick = m->trick ? m->trick->flags1 : 0;
    const char* sort = (trick & kTrickSimpleAlphaSort) ? "ALPHASORT" : "OPAQUE";
    const char* blend = m->render && m->render->count ? rtBlendModeName(m->render->blend) : "various";
    emit(3, float(a), true, kWhite, "FullName:%s   Sorttype:%s   BlendMode:%s   Flags:%s%s", m->name ? m->name : "", sort,
         blend, "", "");
    if (trick & kTrickNotSelectable) emit(10, 10, true, kWhite, "Not selectable");
    emit(3, float(a + 2), true, kWhite, "Distance: %f", double(distance));
    int last = a + 2;
    if (const LODInfo* info = m->lodInfo) {
        emit(3, float(a + 4), true, kWhite, "AutoLODs: %d", eaSize(&info->lods));
        const int h = a + 5;
        emit(8, float(h), true, kWhite, "LOD #");
        emit(18, float(h), true, kWhite, "Tri Count");
        emit(33, float(h), true, kWhite, "Lod Near");
        emit(47, float(h), true, kWhite, " Lod Far");
        emit(63, float(h), true, kWhite, "Allowed Error");
        emit(83, float(h), true, kWhite, "Flags");
        last = h;
        // A scale of zero or less falls back to 1. Without that, a zero scale would make every
        // band empty and no row would be marked.
        const float scale = gfx_state.lodScale > 0 ? gfx_state.lodScale : 1;
        for (int i = 0; i < eaSize(&info->lods); ++i) {
            const AutoLOD* l = info->lods[i];
            const int row = ++last;
            // The near end is included and the far end is not, so bands that meet never both turn
            // red. The scale affects this test but not the printed distances: at scale 2 a band
            // from 50 to 100 is red from 100 up to, but not including, 200.
            const bool inRange = distance >= l->lodNear * scale && distance < l->lodFar * scale;
            const uint8_t* c = inRange ? kRed : kWhite;
            // Band 0 shows the model's full count. Later bands are estimates that treat the
            // allowed error as the percentage removed: 2000 triangles with an error of 25 show as
            // 1500.
            const int tris = i == 0 ? m->triangleCount : int(float(m->triangleCount) * (100 - l->allowedError) / 100);
            emit(8, float(row), true, c, "% 5d", i);
            emit(18, float(row), true, c, "% 9d", tris);
            emit(33, float(row), true, c, "% 8.2f", double(l->lodNear));
            emit(47, float(row), true, c, "% 8.2f", double(l->lodFar));
            emit(63, float(row), true, c, "% 13.1f", double(l->allowedError));
        }
    }
    if (!m->render) return;
    for (int i = 0; i < m->render->count; ++i) {
        const TexBind* b = m->render->binds[i];
        if (!b) continue;
        // Leaves one empty row after the text above. The row follows the binding's index, so a
        // null binding leaves a gap and the others keep their places.
        const int row = last + 2 + i;
        // The model's blend word for this binding takes precedence; the binding's own is used only
        // when the model has no blends array. The alpha test and the blend name both use this
        // word.
        const uint32_t blendWord = m->render->blends ? m->render->blends[i] : b->blend;
        emit(3, float(row), true, kWhite, "%s", texBindHasAlpha(b, blendWord) ? "ALPHA " : "OPAQUE");
        emit(11, float(row), true, kWhite, "%s", rtBlendModeName(blendWord));
        const char* l0 = b->layers[0] && b->layers[0]->name ? b->layers[0]->name : "";
        const char* l1 = b->layers[1] && b->layers[1]->name ? b->layers[1]->name : "";
        emit(27, float(row), true, kWhite, "%s/%s  %s %s", b->dirname ? b->dirname : "", b->name ? b->name : "", l0, l1);
    }
}

// The texture run of the model that covers a sub-object index, -1 when none does.
int textureRunOf(const Model* m, int subObject) {
    // The runs lie end to end, so first is the sum of the counts before run i. With counts of 2
    // and 3, sub-object 3 falls in the second run, which covers 2 to 4, and the result is 1. A
    // null model or a missing run table gives -1.
    int first = 0;
    for (int i = 0; m && m->texIdx && i < m->texCount; ++i) {
        if (subObject >= first && subObject < first + m->texIdx[i].count) return i;
        first += m->texIdx[i].count;
    }
    return -1;
}

// The model's own name for a texture run, before any def renames it.
std::string ownTextureName(const Model* m, int run) {
    // The binding's name is tried first, then the owner's name table through the run's id. The run
    // must be a valid index from textureRunOf, because texIdx is read here without a check.
    if (m->render && run < m->render->count && m->render->binds[run] && m->render->binds[run]->name)
        return m->render->binds[run]->name;
    if (m->owner && m->texIdx[run].id < m->owner->texNameCount && m->owner->texNames[m->texIdx[run].id])
        return m->owner->texNames[m->texIdx[run].id];
    return "";
}

// With nothing selected: the texture of the sub-object under the cursor, what it is drawn with
// and the model's trick.
void underCursorRows() {
    // These rows and the single-selection LOD rows share a part of the block, and this test keeps
    // them from being printed together.
    if (editSel().count != 0) return;
    const EditHitInfo& hit = editHitInfo();
    const DefTracker* t = hit.tracker;
    if (!t || hit.subObject < 0 || !t->def || !t->def->model) return;
    const Model* m = t->def->model;
    const int run = textureRunOf(m, hit.subObject);
    if (run < 0) return;
    const std::string own = ownTextureName(m, run);
    const std::string drawn = editSubObjectTexName(hit.subObject, t);
    emit(8600, 8606, false, kWhite, "%s", own.c_str());
    // The comparison is exact, including case. Equal names mean that no binding rename or swap
    // changed the texture; otherwise the resulting name is shown in yellow.
    if (drawn == own)
        emit(8600, 8614, false, kWhite, "Base: %s", own.c_str());
    else
        emit(8600, 8614, false, kYellow, "SWAPPED: %s", drawn.c_str());
    if (m->trick && m->trick->info && m->trick->info->name) emit(8600, 8598, false, kWhite, "Trick: %s", m->trick->info->name);
}

}  // namespace

void editStatusSetSink(EditStatusSink sink) { g_sink = sink; }
const EditSelectionTotals& editSelectionTotals() { return g_totals; }
void editStatusSetUndoCounts(int undos, int redos) {
    g_undos = undos;
    g_redos = redos;
}
EditUndoCounts editStatusUndoCounts() { return {g_undos, g_redos}; }

void editStatusDraw() {
    // The frame count is raised before any row is written, so all blinking rows of one draw are in
    // the same phase.
    const EditState& s = editState();
    ++g_frame;
    debugTextSetScale(1, 1);
    // The backdrop is a single character stretched over the block in half-transparent black. It is
    // added before the text, and it is left out when a sink is set, so the sink receives only rows
    // of text.
    if (!g_sink) {
        const char background[2] = {1, 0};
        const uint8_t rgba[4] = {0, 0, 0, 128};
        debugTextAddColored(background, 8592, 8608, rgba, float(kBackgroundWidth) / kDebugTextCell,
                            float(kBackgroundHeight) / kDebugTextCell);
    }
    Vec3 p;
    editRulerLastPoint(p);
    emit(8600, 8624, false, kWhite, "%-3.2f %-3.2f %-3.2f", double(p[0]), double(p[1]), double(p[2]));
    emit(8600, 8632, false, kWhite, "undos/redos %d/%d", g_undos, g_redos);
    if (s.noerrcheck) emit(8672, 8632, false, (g_frame % 8) < 4 ? kYellow : kRed, "noerrcheck");
    if (s.editorig == 2)
        emit(8600, 8640, false, blink(32), "EditLib");
    else if (s.editorig == 1)
        emit(8600, 8640, false, blink(32), "EditOrig");
    else
        emit(8600, 8640, false, kWhite, "EditCopy");
    if (s.quickplacement || s.beaconselect)
        emit(8672, 8640, false, blink(8), "%s", s.quickplacement ? "QuickPlacing" : "BeaconSelect");
    if (s.snaptovert) emit(8672, 8640, false, kWhite, "SnapToVert");
    emit(8600, 8648, false, kWhite, "%s", s.scale ? "SCALE" : s.posrot ? "MoveRot" : "MovePos");
    emit(8672, 8648, false, kWhite, "%s", editHitInfo().snapText);
    const uint8_t* gridColour = s.useObjectAxes ? kCyan : kWhite;
    // Index 0 needs its own text because the whole-number formula would give 1 / 2 = 0. From there
    // the size doubles with each step: index 1 gives 1 and index 3 gives 8 / 2 = 4.
    if (s.gridIndex == 0)
        emit(8600, 8656, false, gridColour, "Grid 0.5");
    else
        emit(8600, 8656, false, gridColour, "Grid %d", (1 << s.gridIndex) / 2);
    emit(8672, 8656, false, gridColour, "Deg %2.1f", double(editRotStep()));
    static const char* const kAxes[3] = {"Y", "X", "Z"};
    static const char* const kPlanes[3] = {"XZ", "ZY", "YX"};
    // A plane outside 0 to 2 prints no axis row, which also keeps the index within both name
    // tables.
    if (s.plane >= 0 && s.plane <= 2) {
        if (s.posrot) {
            emit(8600, 8664, false, kWhite, "Axis %s", kAxes[s.plane]);
        } else {
            std::string plane = kPlanes[s.plane];
            // Single-axis movement keeps only the first letter of the plane, so "XZ" is shown as
            // "X".
            if (s.singleaxis) plane.pop_back();
            emit(8600, 8664, false, kWhite, "Axis %s", plane.c_str());
        }
    }
    if (s.snap3) emit(8672, 8664, false, kWhite, "Snap3");
    if (s.colormemory) emit(8672, 8664, false, kWhite, "RgbMem");
    if (s.ignoretray) emit(8726, 8664, false, kWhite, "NoTray");
    underCursorRows();
    if (const GroupDef* def = singleDef()) {
        // A def with a count above zero shows only its LOD scale; one without shows its near and
        // far distances and their fades instead.
        if (def->count > 0) {
            emit(8600, 8608, false, kWhite, "LodScale % -3.2f", double(def->lodScale));
        } else {
            emit(8600, 8608, false, kWhite, "Near  %3.1f", double(def->lodNear));
            emit(8696, 8608, false, kWhite, "Far   %3.1f", double(def->lodFar));
            emit(8600, 8616, false, kWhite, "NearF %3.1f", double(def->lodNearFade));
            emit(8696, 8616, false, kWhite, "FarF  %3.1f", double(def->lodFarFade));
        }
    }
    defaultParentRows();
}

// Distances and yaw are worked out separately, and any of the three output pointers may be null.
// The result is whether the summed distance is non-zero, so two beacons at the same point also
// give false.
bool editBeaconMeasure(float* distance, float* horizontal, float* yaw) {
    const EditSel& sel = editSel();
    float d = 0, h = 0;
    for (int i = 0; i + 1 < sel.count; ++i) {
        const DefTracker* a = sel.entries[i].tracker;
        const DefTracker* b = sel.entries[i + 1].tracker;
        // The chain ends at the first pair that is not two beacons, and the sum up to there is
        // kept. Selection order therefore matters: beacon, beacon, other, beacon measures only the
        // first pair.
        if (!a || !b || !defHasBeacon(a->def) || !defHasBeacon(b->def)) break;
        d += std::sqrt(distance3Squared(a->mat[3], b->mat[3]));
        // The horizontal part leaves out the height, which is element 1 of the position. Beacons
        // at (0,0,0) and (3,4,0) add 5 to the distance and 3 to the horizontal sum.
        const float dx = b->mat[3][0] - a->mat[3][0], dz = b->mat[3][2] - a->mat[3][2];
        h += std::sqrt(dx * dx + dz * dz);
    }
    float y = 0;
    if (sel.count >= 3) {
        const DefTracker* t[3] = {sel.entries[0].tracker, sel.entries[1].tracker, sel.entries[2].tracker};
        if (t[0] && t[1] && t[2] && defHasBeacon(t[0]->def) && defHasBeacon(t[1]->def) && defHasBeacon(t[2]->def)) {
            const float a1 = std::atan2(t[1]->mat[3][0] - t[0]->mat[3][0], t[1]->mat[3][2] - t[0]->mat[3][2]);
            const float a2 = std::atan2(t[2]->mat[3][0] - t[0]->mat[3][0], t[2]->mat[3][2] - t[0]->mat[3][2]);
            // The difference of two headings can pass half a turn, so it is wrapped before the
            // sign is dropped. Headings of 170 and -170 degrees differ by -340, which wraps to 20.
            float deg = (a2 - a1) * 180 / float(M_PI);
            while (deg > 180) deg -= 360;
            while (deg < -180) deg += 360;
            y = std::fabs(deg);
        }
    }
    if (distance) *distance = d;
    if (horizontal) *horizontal = h;
    if (yaw) *yaw = y;
    return d != 0;
}

void editSelectionInfo() {
    EditState& s = editState();
    EditSel& sel = editSel();
    // The quick placement and beacon rows come before the test for an empty selection, so
    // placement text appears even with nothing selected.
    if (s.quickplacement) {
        Vec3 pyr;
        getMat3PYR(s.quickRotation, pyr);
        emit(1, 44, true, kWhite, "quick placement object: %s", s.quickplacementobject);
        emit(1, 45, true, kWhite, "                   pyr: %1.2f, %1.2f, %1.2f", double(pyr[0]), double(pyr[1]),
             double(pyr[2]));
    }
    float d = 0, h = 0, yaw = 0;
    if (editBeaconMeasure(&d, &h, &yaw))
        emit(1, 44, true, kWhite, "beacon connection distance: %1.2fft, %1.2fft horiz, yaw: %1.2fdeg", double(d),
             double(h), double(yaw));
    if (sel.count <= 0) return;
    // The selection rows are placed relative to this one: the summary is on it, the names are
    // below, and some details are above. Changing it moves them all together.
    const int base = windowScaleFrom480(46);
    const GroupInfo* g = groupInfo();
    for (int i = 0; i < sel.count; ++i) {
        const EditSelEntry& e = sel.entries[i];
        // One entry whose root is out of range, empty or without a def clears the whole selection.
        // The entries are removed from the end, so the lower indexes stay valid during the
        // removal.
        if (e.rootId < 0 || e.rootId >= g->refCount || !g->refs[e.rootId] || !g->refs[e.rootId]->def) {
            // A reload took the root away: the selection is stale.
            for (int k = sel.count - 1; k >= 0; --k) editSelRemoveAt(k);
            sel.count = 0;
            s.selectionChanged = true;
            return;
        }
    }
    // The flag is cleared only after a recount. A selection made while polycount is off therefore
    // stays marked and is counted as soon as polycount is turned on.
    if (s.polycount && s.selectionChanged) {
        g_totals = EditSelectionTotals{};
        for (int i = 0; i < sel.count; ++i) {
            GroupDef* def = sel.entries[i].tracker ? sel.entries[i].tracker->def : nullptr;
            if (!def) continue;
            g_totals.tris += groupDefTriCount(def);
            g_totals.objects += groupDefObjectCount(def);
            // The added one stands for the def itself: a subtree count of 4 adds 5 groups.
            g_totals.groups += def->subtreeCount + 1;
        }
        s.selectionChanged = false;
    }
    // Only the names are limited; the summary row still gives the full number selected.
    for (int i = 0; i < sel.count && i < kEditSelectionNamesShown; ++i) {
        const GroupDef* def = sel.entries[i].tracker ? sel.entries[i].tracker->def : nullptr;
        const char* file = def && def->file && def->file->shortName ? def->file->shortName : "";
        emit(1, float(base + 1 + i), true, kWhite, "%s/%s", file, def && def->name ? def->name : "");
    }
    // The totals are those of the last recount, so with polycount off they do not follow the
    // selection.
    emit(1, float(base), true, kWhite, "%d groups (%lld tris, %lld objects, %lld total groups)", sel.count,
         g_totals.tris, g_totals.objects, g_totals.groups);
    if (sel.count != 1) return;
    const DefTracker* t = sel.entries[0].tracker;
    const GroupDef* def = t->def;
    if (s.objinfo) {
        defFlagsLine(def, base + 3);
        Vec3 camera;
        copyVec3(camera, cam_info.mat[3]);
        const float distance = std::sqrt(distance3Squared(camera, t->mat[3]));
        if (def->model)
            modelInfo(def->model, distance, base + 5);
        else
            emit(3, float(base + 5), true, kWhite, "No geometry");
        // The rows above base hold the radius and portal details, away from the model rows, whose
        // number depends on bands and bindings.
        emit(3, float(base - 10), true, kWhite, "Radius: %f  Vis dist: %f  UID: %d", double(def->radius),
             double(def->visDist), trackerGetUid(t));
        if (const VisTrayCounts* tray = vistrayCounts(t)) {
            emit(3, float(base - 5), true, kWhite, "portals: %d   (%p)", tray->portals, static_cast<const void*>(t));
            emit(3, float(base - 4), true, kWhite, "details: %d", tray->details);
        }
    } else if (g_gameVars.soundInfo && (def->stateFlags & kGroupStateSound)) {
        const bool script = def->soundScript && def->soundScript[0];
        // A non-empty script takes the place of the sound name and is marked SCR. The stored
        // volume is divided by 128, so 64 is shown as 0.50.
        emit(1, float(base - 2), true, kWhite, "Sound: %s(%s), Vol %.2f, Radius: %.1f  Ramp %.1f  %s",
             script ? def->soundScript : (def->soundName ? def->soundName : ""), script ? "SCR" : "SPH",
             double(def->soundVolume) / 128, double(def->soundRadius), double(def->soundRamp),
             (def->stateFlags & kGroupStateSoundExclude) ? "EXCLUDE" : "");
    }
}

void editAutoLodTrickText(std::string* out) {
    // The output is cleared before any test, so an early return leaves an empty string and not the
    // text of an earlier call.
    out->clear();
    const GroupDef* def = singleDef();
    if (!def || !def->model) return;
    const Model* m = def->model;
    *out = std::string("Trick ") + (m->name ? m->name : "") + "\n";
    if (m->lodInfo) {
        for (int i = 0; i < eaSize(&m->lodInfo->lods); ++i) {
            char* text = nullptr;
            ParserWriteTextString(&text, kAutoLodTable, m->lodInfo->lods[i]);
            *out += "\tAutoLOD\n";
            // The parser's text is split at line breaks and indented afresh. Blank lines and its
            // own "End" are dropped, because the block's header and end are written here; a null
            // text gives an empty block.
            const char* p = text ? text : "";
            while (*p) {
                const char* e = p + std::strcspn(p, "\r\n");
                std::string line(p, e);
                const size_t first = line.find_first_not_of(" \t");
                line = first == std::string::npos ? std::string() : line.substr(first);
                if (!line.empty() && line != "End") *out += "\t" + line + "\n";
                p = e;
                while (*p == '\r' || *p == '\n') ++p;
            }
            *out += "\tEnd\n";
            // Each band gets its own string from the parser writer, so it is released inside the
            // loop, after its lines have been copied to the output.
            estrDestroy(&text);
        }
    }
    *out += "End\n";
}

std::string editSubObjectTexName(int subObject, const DefTracker* tracker) {
    if (!tracker || !tracker->def || !tracker->def->model) return "";
    const Model* m = tracker->def->model;
    const int run = textureRunOf(m, subObject);
    if (run < 0) return "";
    // A model set up for drawing: its binding, renamed as the object menu renames it.
    std::string name;
    // When the menu supplies a binding name it is final, and the swap walk below is skipped.
    // Otherwise the search goes on with the model's own name.
    if (m->render && run < m->render->count && editMenuBinding(tracker, run, &name)) return name;
    name = ownTextureName(m, run);
    if (name.empty()) return "";
    // Swaps apply from the tracker's def up to the root, each to the name as changed so far. If a
    // child swaps a to b and its parent b to c, the result is c. Within one def the list order
    // decides: with b to c listed before a to b, the result is b.
    for (const DefTracker* t = tracker; t; t = t->parent) {
        if (!t->def) continue;
        for (int i = 0; i < eaSize(&t->def->texSwaps); ++i) {
            const TexSwap* sw = t->def->texSwaps[i];
            if (sw && sw->source && sw->dest && name == sw->source) name = sw->dest;
        }
    }
    return name;
}

// Puts back the starting state, including the null sink, so text goes to the debug-text printers
// again.
void editStatusResetForTests() {
    g_sink = nullptr;
    g_frame = 0;
    g_undos = g_redos = 0;
    g_totals = EditSelectionTotals{};
}
