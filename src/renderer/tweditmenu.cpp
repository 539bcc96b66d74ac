// The editor's pop-up menu tree: every entry sends one of the editor's commands.
#include "renderer/twedit.h"

#include "core/earray.h"
#include "renderer/texture.h"
#include "renderer/texword.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Declared apart from its body because GCC takes a trailing attribute on a declaration but not on
// a definition. With it the compiler checks each call's arguments against the format, so a
// std::string has to be passed as c_str().
std::string fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* format, ...) {
    char text[1200];
    // vsnprintf never writes past the buffer and always ends the text with a null, so a label or
    // command of 1200 characters or more is cut to 1199 instead of overflowing.
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// A leaf of the tree. An empty command is used for lines that only inform.
TwMenuEntry item(const std::string& label, const std::string& command) {
    return TwMenuEntry{label, command, {}};
}

// A branch: it has no command of its own. Adding a named entry to its parent with push_back copies
// the whole subtree, so a submenu must be filled first; children added to the local variable
// afterwards would not reach the tree.
TwMenuEntry sub(const std::string& label, std::vector<TwMenuEntry> children = {}) {
    return TwMenuEntry{label, "", std::move(children)};
}

// A list entry marked when it is the current choice.
TwMenuEntry choice(const std::string& label, const std::string& command, bool selected) {
    // The mark becomes part of the label, so twEditMenuFind finds the current choice only under
    // the label with its mark.
    return item(selected ? label + " ^2[Selected]" : label, command);
}

// Adds the colour entries for one colour slot of a layer: which is 0 for the entry named Color and
// 1 to 4 for Color0 to Color3.
void colours(TwMenuEntry& menu, int id, int which) {
    const TwEditState& s = twEditState();
    // The four numbers are only in the label and date from when the menu was built; the command
    // carries just the layer id and the slot.
    menu.children.push_back(item(fmt("Set to current color: %d %d %d %d", s.colour[0], s.colour[1], s.colour[2], s.colour[3]),
                                 fmt("layercolorchange %d %d", id, which)));
    // Turns a percentage into an alpha from 0 to 255, adding 0.5 before the cut to int: 25 gives
    // 64.25 and so 64, 75 gives 191, 100 gives 255.
    for (int percent : {10, 25, 50, 75, 90, 100})
        menu.children.push_back(item(fmt("%d%%", percent), fmt("layeralphachange %d %d %d", id, which, int(percent * 2.55 + 0.5))));
    menu.children.push_back(item("ASK", fmt("layeralphachange %d %d ASK", id, which)));
}

// Builds the menu of one layer, and through one recursive call that of its sub-layer. Ids start at
// 1 for top-level layers, and a sub-layer has its parent's id plus 100: the layer at index 2 is 3
// and its sub-layer 103. The commands carry these ids and no pointers, so the tree must be rebuilt
// when layers are added, removed or reordered.
TwMenuEntry layerMenu(TexWord* layout, TexWordLayer* l, int id, bool isSub) {
    // Indexed by the layer's type value, so the order must follow the kTwLayer constants.
    static constexpr const char* kTypes[] = {"None", "BaseImage", "Text", "Image"};
    const char* name = l->name ? l->name : "";
    // A type outside 0 to 3 is shown as None, which keeps the index inside the table.
    TwMenuEntry m = sub(isSub ? fmt("Sub-Layer ^7%s", name)
                              : fmt("Layer ^7%s ^5(%s)", name, kTypes[l->type >= 0 && l->type <= 3 ? l->type : 0]));
    m.children.push_back(item("Change Name", fmt("layername %d", id)));
    TwMenuEntry type = sub("Type");
    // Starts at the base image, so None can appear in a title but is not offered as a choice.
    for (int t = kTwLayerBaseImage; t <= kTwLayerImage; ++t)
        type.children.push_back(choice(kTypes[t], fmt("layertype %d %d", id, t), l->type == t));
    m.children.push_back(type);
    TwMenuEntry hidden = sub("Hidden");
    hidden.children.push_back(choice("On", fmt("layerhide %d 1", id), l->hidden));
    hidden.children.push_back(choice("Off", fmt("layerhide %d 0", id), !l->hidden));
    hidden.children.push_back(item("Hide all other layers", fmt("layersolo %d", id)));
    m.children.push_back(hidden);
    m.children.push_back(item("Edit Extents", fmt("layerextents %d", id)));
    TwMenuEntry image = sub("Image");
    image.children.push_back(item("Browse for image...", fmt("layerimage %d browse", id)));
    image.children.push_back(item("White", fmt("layerimage %d white", id)));
    TwMenuEntry recent = sub("Most Recently Used");
    for (const std::string& r : twEditState().textureRecent.items) recent.children.push_back(item(r, fmt("layerimage %d %s", id, r.c_str())));
    image.children.push_back(recent);
    m.children.push_back(image);
    TwMenuEntry stretch = sub("Stretch");
    // Each label is paired with its constant, so this list may be reordered freely, unlike the
    // tables indexed by value.
    static constexpr struct {
        const char* label;
        int value;
    } kStretch[] = {{"None", kTwStretchNone}, {"Tile", kTwStretchTile}, {"Full", kTwStretchFull}};
    for (const auto& st : kStretch) stretch.children.push_back(choice(st.label, fmt("layerstretch %d %d", id, st.value), l->stretch == st.value));
    m.children.push_back(stretch);
    // Text and font entries exist only for text layers, so changing a layer's type changes the
    // shape of its menu and needs a rebuild.
    if (l->type == kTwLayerText) {
        m.children.push_back(item(fmt("Text: %s", l->text ? l->text : ""), fmt("layertextchange %d", id)));
        TwMenuEntry style = sub("Font Style");
        // Bold and Italic are toggles: the mark shows the present state while the command carries
        // the opposite one. For layer 3 with bold on, the entry is marked and sends
        // "layerfontstyle 3 bold 0".
        style.children.push_back(choice("Bold", fmt("layerfontstyle %d bold %d", id, l->font.bold ? 0 : 1), l->font.bold));
        style.children.push_back(choice("Italic", fmt("layerfontstyle %d italic %d", id, l->font.italic ? 0 : 1), l->font.italic));
        // Each string is both the label and the argument of the command, so rewording the label
        // would change what is sent.
        for (const char* field : {"dropxyoffs", "dropxoffs", "dropyoffs"}) {
            TwMenuEntry drop = sub(field);
            for (int v = 0; v <= 4; ++v) drop.children.push_back(item(fmt("%d", v), fmt("layerfontstyle %d %s %d", id, field, v)));
            style.children.push_back(drop);
        }
        TwMenuEntry outline = sub("Outline");
        outline.children.push_back(choice("None", fmt("layerfontstyle %d outline 0", id), l->font.outline == 0));
        for (int v = 1; v <= 10; ++v)
            outline.children.push_back(choice(fmt("%d px", v), fmt("layerfontstyle %d outline %d", id, v), l->font.outline == v));
        style.children.push_back(outline);
        // Size 0 stands for Auto. A size that is not in the list leaves every entry unmarked.
        TwMenuEntry size = sub("Font Size");
        size.children.push_back(choice("Auto", fmt("layerfontstyle %d size 0", id), l->font.size == 0));
        for (int v : {8, 12, 16, 32, 64, 128})
            size.children.push_back(choice(fmt("%d", v), fmt("layerfontstyle %d size %d", id, v), l->font.size == v));
        style.children.push_back(size);
        m.children.push_back(style);
    }
    TwMenuEntry colour = sub("Color");
    colour.children.push_back(item("Single color", fmt("layercolormode %d 1", id)));
    colour.children.push_back(item("4-color mode", fmt("layercolormode %d 4", id)));
    // The label counts one behind the slot: slot 0 is "Color", slot 1 is "Color0" and slot 4 is
    // "Color3".
    for (int which = 0; which <= 4; ++which) {
        TwMenuEntry c = sub(which == 0 ? "Color" : fmt("Color%d", which - 1));
        colours(c, id, which);
        colour.children.push_back(c);
    }
    m.children.push_back(colour);
    for (const char* field : {"X", "Y", "ROT", "WIDTH", "HEIGHT"}) m.children.push_back(item(field, fmt("layerask %d %s", id, field)));
    TwMenuEntry copyFrom = sub("Copy from layer");
    // Only top-level layers are offered as sources, numbered i + 1 like their ids. The layer
    // itself is skipped by comparing pointers, not names, so another layer with the same name
    // stays in the list.
    for (int i = 0; i < eaSize(&layout->layers); ++i) {
        const TexWordLayer* other = layout->layers[i];
        if (other == l) continue;
        const char* otherName = other->name ? other->name : "";
        copyFrom.children.push_back(item(fmt("Size of %s", otherName), fmt("layercopysize %d %d", id, i + 1)));
        copyFrom.children.push_back(item(fmt("Position of %s", otherName), fmt("layercopypos %d %d", id, i + 1)));
        copyFrom.children.push_back(item(fmt("Rotation of %s", otherName), fmt("layercopyrot %d %d", id, i + 1)));
    }
    m.children.push_back(copyFrom);
    TwMenuEntry filters = sub("FILTERS");
    static constexpr const char* kFilterTypes[] = {"None", "Blur", "DropShadow", "Desaturate"};
    static constexpr const char* kBlends[] = {"Overlay", "Multiply", "Add", "Subtract", "Replace"};
    // Labels count filters from 1 but the commands from 0: "Filter 1" of layer 3 sends "3 0".
    for (int f = 0; f < eaSize(&l->filters); ++f) {
        const TexWordFilter* filter = l->filters[f];
        TwMenuEntry fm = sub(fmt("Filter %d", f + 1));
        for (int t = kTwFilterBlur; t <= kTwFilterDesaturate; ++t)
            fm.children.push_back(choice(kFilterTypes[t], fmt("layerfiltertype %d %d %d", id, f, t), filter->type == t));
        for (int v : {1, 2, 3, 4, 5, 7, 10, 15})
            fm.children.push_back(choice(fmt("Magnitude %d px", v), fmt("layerfilterstyle %d %d magnitude %d", id, f, v), filter->magnitude == v));
        // Shown as percentages but sent as fractions; %g drops trailing zeros, so 25 is sent as
        // 0.25 and 100 as 1.
        for (int v : {0, 10, 25, 50, 75, 90, 100}) {
            fm.children.push_back(item(fmt("Percent %d%%", v), fmt("layerfilterstyle %d %d percent %g", id, f, v / 100.0)));
            fm.children.push_back(item(fmt("Spread %d%%", v), fmt("layerfilterstyle %d %d spread %g", id, f, v / 100.0)));
        }
        for (int v = -10; v <= 10; ++v)
            fm.children.push_back(item(fmt("Offset %d", v), fmt("layerfilterstyle %d %d offsetXY %d", id, f, v)));
        fm.children.push_back(item("Set to current color", fmt("layerfiltercolor %d %d", id, f)));
        // kBlends is indexed by the blend value, so its order must follow the kTwBlend constants.
        // Filters are offered the whole table, Replace included.
        for (int b = 0; b <= kTwBlendReplace; ++b)
            fm.children.push_back(choice(kBlends[b], fmt("layerfilterblend %d %d %d", id, f, b), filter->blend == b));
        fm.children.push_back(item("^1Remove Filter", fmt("layerfilterdelete %d %d", id, f)));
        filters.children.push_back(fm);
    }
    // The position sent is the current number of filters, one past the last index: with two
    // filters present it is 2.
    filters.children.push_back(item("Insert New Filter", fmt("layerfilterinsert %d %d", id, eaSize(&l->filters))));
    m.children.push_back(filters);
    // Cloning, deleting, moving and nesting are for top-level layers only. This test also ends the
    // recursion after one level.
    if (!isSub) {
        m.children.push_back(item("Duplicate Layer", fmt("layerclone %d", id)));
        m.children.push_back(item("^1Delete Layer", fmt("layerdelete %d", id)));
        // layerswap is given indexes from 0, not ids. Layer 3 has index 2, so "Move up" sends
        // "layerswap 2 1". The first layer gets no "Move up" and the last no "Move down".
        const int index = id - 1;
        if (index > 0) m.children.push_back(item("Move up", fmt("layerswap %d %d", index, index - 1)));
        if (index + 1 < eaSize(&layout->layers)) m.children.push_back(item("Move down", fmt("layerswap %d %d", index, index + 1)));
        if (eaSize(&l->sublayers)) {
            // Only the first sub-layer gets a menu, and a new one can be inserted only while there
            // is none.
            TwMenuEntry s = layerMenu(layout, l->sublayers[0], id + 100, true);
            TwMenuEntry blend = sub("BLEND");
            // These entries sit in the sub-layer's menu but send the parent's id, since the parent
            // holds subBlend. The loop stops at Subtract, so Replace is not offered here.
            for (int b = kTwBlendOverlay; b <= kTwBlendSubtract; ++b)
                blend.children.push_back(choice(kBlends[b], fmt("layersubblend %d %d", id, b), l->subBlend == b));
            s.children.push_back(blend);
            TwMenuEntry weight = sub("BLENDWEIGHT");
            for (int v : {10, 25, 50, 75, 90, 100}) weight.children.push_back(item(fmt("%d%%", v), fmt("layersubblendweight %d %g", id, v / 100.0)));
            weight.children.push_back(item("ASK", fmt("layersubblendweight %d ask", id)));
            s.children.push_back(weight);
            m.children.push_back(s);
        } else {
            m.children.push_back(item("Insert New Sub-Layer", fmt("layersubinsert %d", id)));
        }
    }
    return m;
}

}  // namespace

// Builds the whole tree from the editor's present state and returns it by value. Labels, marks and
// ids are a snapshot, so a later change shows only after another build; the frame loop asks for
// one when a rebuild is requested or the menu is to be opened.
TwMenuEntry twEditBuildMenu() {
    TwEditState& s = twEditState();
    TwMenuEntry root = sub("TexWords Editor Menu");
    TwMenuEntry colors = sub("Colors");
    colors.children.push_back(item("To sample, hold ^3[SHIFT]", ""));
    colors.children.push_back(item("ASK", "color -1 -1 -1 -1 "));
    colors.children.push_back(item("ColorPicker ^3[C]", "colorpick 1"));
    colors.children.push_back(item("White", "color 255 255 255 255"));
    colors.children.push_back(item("Black", "color 0 0 0 255"));
    colors.children.push_back(item("Invisible", "color 255 255 255 0"));
    TwMenuEntry mru = sub("Most Recently Used");
    for (const std::string& c : s.colourRecent.items) {
        // The label keeps the commas of the stored colour while the command needs spaces:
        // "255,0,0,255" becomes "color 255 0 0 255".
        std::string values = c;
        for (char& ch : values)
            if (ch == ',') ch = ' ';
        mru.children.push_back(item(c, "color " + values));
    }
    colors.children.push_back(mru);
    root.children.push_back(colors);
    // Falls back to the file name when no texture is loaded or it has no name. The pointer is
    // borrowed from the editor's state and is used only during this build.
    const char* textureName = s.texture && s.texture->name ? s.texture->name : s.file.c_str();
    if (s.layout) {
        // Both formats must take exactly one string, as they share the argument. Being read-only
        // changes the heading and adds a notice; the editing entries stay.
        root.children.push_back(item(fmt(s.readOnly ? "^1Editing texture layout for: %s" : "Editing texture layout for: %s", textureName), ""));
        if (s.readOnly) root.children.push_back(item("^1TexWord file is read-only", ""));
        TwMenuEntry layers = sub("Layers");
        for (int i = 0; i < eaSize(&s.layout->layers); ++i) layers.children.push_back(layerMenu(s.layout, s.layout->layers[i], i + 1, false));
        root.children.push_back(layers);
        TwMenuEntry insert = sub("Insert New Layer");
        // layerinsert is given the index the new layer is to take. With three layers, the top is
        // 0, under the first is 1, and both under the last and the bottom are 3.
        insert.children.push_back(item("On top", "layerinsert 0"));
        for (int i = 0; i < eaSize(&s.layout->layers); ++i)
            insert.children.push_back(item(fmt("Under Layer ^7%s", s.layout->layers[i]->name ? s.layout->layers[i]->name : ""),
                                           fmt("layerinsert %d", i + 1)));
        insert.children.push_back(item("On bottom", fmt("layerinsert %d", eaSize(&s.layout->layers))));
        root.children.push_back(insert);
        root.children.push_back(item("Unhide all layers ^3[J]", "layerunhideall"));
        root.children.push_back(item("Copy all Layers to clipboard", "layercopyall"));
        root.children.push_back(item("Paste all Layers from clipboard", "layerpasteall"));
        // Auto is shown only when both sizes are 0; with one of them set, the other appears as 0,
        // as in 256x0.
        TwMenuEntry size = sub(s.layout->size[0] || s.layout->size[1]
                                   ? fmt("DTS$$Dynamic Texture Size: ^5%dx%d", s.layout->size[0], s.layout->size[1])
                                   : std::string("DTS$$Dynamic Texture Size: ^5Auto"));
        for (int axis = 0; axis < 2; ++axis) {
            TwMenuEntry list = sub(axis ? "Height" : "Width");
            // Each entry gives a value for one axis and -1 for the other: Width 256 sends "size
            // 256 -1" and Height 64 sends "size -1 64".
            for (int v : {0, 16, 32, 64, 128, 256, 512})
                list.children.push_back(choice(v ? fmt("%d", v) : std::string("Auto"), axis ? fmt("size -1 %d", v) : fmt("size %d -1", v),
                                               s.layout->size[axis] == v));
            size.children.push_back(list);
        }
        root.children.push_back(size);
    } else {
        TwMenuEntry none = sub("No TexWord defined for this texture");
        none.children.push_back(item(fmt("Create %s", textureName), "create"));
        root.children.push_back(none);
    }
    TwMenuEntry general = sub("General Options");
    TwMenuEntry background = sub("Background");
    background.children.push_back(item("^1Red", "bgcolor 1.0 0.2 0.2 1.0"));
    background.children.push_back(item("^2Green", "bgcolor 0.2 1.0 0.2 1.0"));
    background.children.push_back(item("^5Blue", "bgcolor 0.2 0.2 1.0 1.0"));
    background.children.push_back(item("^0White", "bgcolor 1.0 1.0 1.0 1.0"));
    general.children.push_back(background);
    // Like the font toggles, these two send the state opposite to the one marked.
    general.children.push_back(choice("Preview Stretched ^3[SPACE]", s.stretch ? "stretch 0" : "stretch 1", s.stretch));
    general.children.push_back(choice("Preview Original ^3[TAB]", s.orig ? "orig 0" : "orig 1", s.orig));
    root.children.push_back(general);
    TwMenuEntry file = sub("File");
    file.children.push_back(item("Load new Texture/.TexWord", "fileload"));
    file.children.push_back(item("Save .TexWord ^3[F7]", "filesave"));
    file.children.push_back(item("Save As New Dynamic .TexWord", "filesavedynamic"));
    file.children.push_back(item("Remove .TexWord from this texture", "filenew"));
    file.children.push_back(item(fmt("Checkin %s", s.file.c_str()), fmt("filecheckin \"%s\"", s.file.c_str())));
    file.children.push_back(item(fmt("Checkout %s", s.file.c_str()), fmt("filecheckout \"%s\"", s.file.c_str())));
    file.children.push_back(item("Undo ^3[Ctrl-Z]^0 or ^3[F12]", "undo"));
    file.children.push_back(item("Redo ^3[Ctrl-Y]", "redo"));
    file.children.push_back(item("Save list to texture_localization.txt", "filesavelist"));
    file.children.push_back(item("Open previous file ^3[<]", "fileloadnext 0 1"));
    file.children.push_back(item("Open next file ^3[>]", "fileloadnext 1 1"));
    root.children.push_back(file);
    root.children.push_back(item("Quit", "quit"));
    return root;
}

// Walks down from the root, one label per part of the path, and returns the entry reached. The
// root's own label is not part of the path, and a null or empty path gives the root itself. The
// result points into the caller's tree, so it is valid only while that tree lives unchanged.
const TwMenuEntry* twEditMenuFind(const TwMenuEntry& root, const char* path) {
    const TwMenuEntry* at = &root;
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        // Without a slash, find returns npos and substr takes all that is left, which makes this
        // the last round. A trailing slash changes nothing: "File/" finds the same entry as
        // "File".
        const std::string label = rest.substr(0, slash);
        rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
        const TwMenuEntry* next = nullptr;
        // Labels must match exactly, colour codes and key hints included. The loop runs on after a
        // match, so the last of several children with equal labels wins.
        for (const TwMenuEntry& c : at->children)
            if (c.label == label) next = &c;
        // One unknown label fails the whole path; the deepest entry reached so far is not
        // returned.
        if (!next) return nullptr;
        at = next;
    }
    return at;
}
