// Writers of what the map server sends the developer tools: the debug menu's tree and the entity
// debug blocks, bit for bit as the readers take them. The tests and the fuzz seeds use them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/packet.h"

namespace devtest {

// One entry of a menu list: an item (group or command) or a prefix pair.
struct MenuNode {
    bool prefix = false;  // a prefix pair: display and command are the two prefixes
    bool group = false;
    bool open = false;
    std::string rollover;  // empty: none
    std::string display;
    std::string command;
    std::vector<MenuNode> children;
};

// Takes the children by value and moves them in, so a caller may pass a temporary list or keep its
// own nodes.
inline MenuNode group(const std::string& display, std::vector<MenuNode> children, bool open = false) {
    MenuNode n;
    n.group = true;
    n.open = open;
    n.display = display;
    n.children = std::move(children);
    return n;
}
// Leaves open false, which the packet format depends on: a non-group with that bit set is read as
// a prefix pair.
inline MenuNode command(const std::string& display, const std::string& text) {
    MenuNode n;
    n.display = display;
    n.command = text;
    return n;
}
inline MenuNode prefixes(const std::string& display, const std::string& text) {
    MenuNode n;
    n.prefix = true;
    n.display = display;
    n.command = text;
    return n;
}

// Writes one entry and, for a group, its children by recursion. The leading 1 says that an entry
// follows; lists carry no count and end with a 0 bit.
inline void writeMenuNode(Packet* p, const MenuNode& n) {
    pktSendBits(p, 1, 1);
    if (n.prefix) {
        // Not a group, yet open: this otherwise meaningless combination marks a prefix pair. It
        // has no rollover bit, and the two strings follow at once.
        pktSendBits(p, 1, 0);
        pktSendBits(p, 1, 1);
        pktSendString(p, n.display.c_str());
        pktSendString(p, n.command.c_str());
        return;
    }
    pktSendBits(p, 1, n.group ? 1 : 0);
    pktSendBits(p, 1, n.open ? 1 : 0);
    // The rollover costs a single 0 bit when empty; a reader must test the bit before it takes a
    // string.
    pktSendBits(p, 1, n.rollover.empty() ? 0 : 1);
    if (!n.rollover.empty()) pktSendString(p, n.rollover.c_str());
    pktSendString(p, n.display.c_str());
    if (n.group) {
        for (const MenuNode& c : n.children) writeMenuNode(p, c);
        // Closes this group's list. A group without children consists of its header, its display
        // text and this bit.
        pktSendBits(p, 1, 0);
    } else {
        pktSendString(p, n.command.c_str());
    }
}

// The whole message: the root, then the message of the day.
inline void writeMenu(Packet* p, const MenuNode& root, const std::string& motd) {
    // The root stands alone and not in a list, so no closing 0 bit comes between it and the
    // message.
    writeMenuNode(p, root);
    pktSendString(p, motd.c_str());
}

// The heights field picks one of two forms: with it the optional up and down values are sent,
// without it just the flag. The fields of the other form are ignored.
struct Point {
    float x, y, z;
    bool heights;
    bool flag;
    bool hasUp, hasDown;
    float up, down;
};
struct Labelled {
    uint32_t colour;
    float x, y, z;
    std::string label;
};
struct LineItem {
    float x, y, z;
    uint32_t colour;
};
struct EntityBlock {
    std::string text;
    std::vector<Point> points;
    std::vector<Labelled> labelled;
    std::vector<LineItem> lines;
    std::vector<int> related;
};

// The order of the sections is the format, since nothing in the packet names them. Points,
// labelled points and related ids are preceded by a count, while lines are chained by a 1 bit
// each.
inline void writeEntityBlock(Packet* p, const EntityBlock& b) {
    pktSendString(p, b.text.c_str());
    pktSendBitsPack(p, 1, uint32_t(b.points.size()));
    for (const Point& pt : b.points) {
        pktSendF32(p, pt.x);
        pktSendF32(p, pt.y);
        pktSendF32(p, pt.z);
        pktSendBits(p, 1, pt.heights);
        if (pt.heights) {
            // Both heights have a presence bit of their own, so either can be sent without the
            // other.
            pktSendBits(p, 1, pt.hasUp);
            if (pt.hasUp) pktSendF32(p, pt.up);
            pktSendBits(p, 1, pt.hasDown);
            if (pt.hasDown) pktSendF32(p, pt.down);
        } else {
            pktSendBits(p, 1, pt.flag);
        }
    }
    pktSendBitsPack(p, 1, uint32_t(b.labelled.size()));
    for (const Labelled& l : b.labelled) {
        pktSendBits(p, 32, l.colour);
        pktSendF32(p, l.x);
        pktSendF32(p, l.y);
        pktSendF32(p, l.z);
        pktSendString(p, l.label.c_str());
    }
    for (const LineItem& l : b.lines) {
        pktSendBits(p, 1, 1);
        pktSendF32(p, l.x);
        pktSendF32(p, l.y);
        pktSendF32(p, l.z);
        pktSendBits(p, 32, l.colour);
    }
    // Ends the chain of lines, and is needed even when there are none.
    pktSendBits(p, 1, 0);
    pktSendBitsPack(p, 1, uint32_t(b.related.size()));
    // Ids are packed with 8 where the counts use 1; the reader has to unpack with the same number.
    for (int id : b.related) pktSendBitsPack(p, 8, uint32_t(id));
    // Three zero fields of 24 bits close the block, whatever the lists held.
    for (int i = 0; i < 3; ++i) pktSendBits(p, 24, 0);
}

struct WorldLine {
    float x, y, z;
    uint32_t colour;
    bool line, post;
};
struct WorldText {
    float x, y, z;
    std::string text;
    uint32_t value;
};
struct Beacon {
    float x, y, z;
    uint32_t colour;
    int spin;
    std::string label;  // empty: none
    uint32_t time;      // 0: none
};
// The beacons are written only if beaconsPresent is set; filling the list alone sends nothing. A
// set flag with an empty list sends a count of 0.
struct GlobalBlock {
    std::vector<WorldLine> lines;
    std::vector<WorldText> texts;
    bool stats = false;
    bool beaconsPresent = false;
    std::vector<Beacon> beacons;
    std::vector<std::pair<std::string, std::string>> buttons;
};

// Lines, texts and buttons are chains ended by a 0 bit, stats and beacons are optional sections
// behind one bit. An empty block is therefore five 0 bits.
inline void writeGlobalBlock(Packet* p, const GlobalBlock& g) {
    for (const WorldLine& l : g.lines) {
        pktSendBits(p, 1, 1);
        pktSendF32(p, l.x);
        pktSendF32(p, l.y);
        pktSendF32(p, l.z);
        pktSendBits(p, 32, l.colour);
        pktSendBits(p, 1, l.line);
        pktSendBits(p, 1, l.post);
    }
    pktSendBits(p, 1, 0);
    for (const WorldText& t : g.texts) {
        pktSendBits(p, 1, 1);
        pktSendF32(p, t.x);
        pktSendF32(p, t.y);
        pktSendF32(p, t.z);
        pktSendString(p, t.text.c_str());
        pktSendBitsPack(p, 1, t.value);
    }
    pktSendBits(p, 1, 0);
    pktSendBits(p, 1, g.stats);
    if (g.stats) {
        // The stats are fixed numbers, mostly different from one another, so a reader that swaps
        // two fields shows up in a test. These three are 4, 5 and 6.
        for (int i = 0; i < 3; ++i) pktSendBitsPack(p, 1, uint32_t(4 + i));
        for (float f : {55.5f, 1.5f, 0.5f}) pktSendF32(p, f);
        pktSendBitsPack(p, 1, 1);
        // Gives 10, 21, 22, 10, 24, 25: two groups of three that both begin with 10.
        for (int i = 0; i < 6; ++i) pktSendBitsPack(p, 1, uint32_t(i % 3 == 0 ? 10 : 20 + i));
        pktSendF32(p, 0.25f);
        pktSendF32(p, 0.75f);
        pktSendBitsPack(p, 1, 3);
        pktSendBitsPack(p, 1, 40);
        pktSendBitsPack(p, 1, 5);
        // A chain with the single entry 90, closed by the 0 bit after it.
        pktSendBits(p, 1, 1);
        pktSendBitsPack(p, 1, 90);
        pktSendBits(p, 1, 0);
    }
    pktSendBits(p, 1, g.beaconsPresent);
    if (g.beaconsPresent) {
        pktSendBitsPack(p, 1, uint32_t(g.beacons.size()));
        for (const Beacon& b : g.beacons) {
            pktSendF32(p, b.x);
            pktSendF32(p, b.y);
            pktSendF32(p, b.z);
            pktSendBits(p, 32, b.colour);
            pktSendBitsPack(p, 1, uint32_t(b.spin));
            pktSendBits(p, 1, !b.label.empty());
            if (!b.label.empty()) pktSendString(p, b.label.c_str());
            // Zero stands for no time, so a time of 0 cannot be sent as a value.
            pktSendBits(p, 1, b.time != 0);
            if (b.time) pktSendBits(p, 32, b.time);
        }
    }
    for (const auto& [label, text] : g.buttons) {
        pktSendBits(p, 1, 1);
        pktSendString(p, label.c_str());
        pktSendString(p, text.c_str());
    }
    pktSendBits(p, 1, 0);
}

// A small tree with every feature: a prefix pair that covers the commands after it but not
// the nested group, "$$" keys, a rollover text and an open group.
inline MenuNode sampleMenu() {
    MenuNode nested = group("Nested", {command("Inner", "inner_cmd")});
    // "Set " and "setpower " come after Before, so that command stays plain, while Veraviri and
    // Quillo on either side of the nested group are covered.
    MenuNode powers = group("Powers", {command("Before", "plain"), prefixes("Set ", "setpower "),
                                       command("Veraviri", "1"), nested, command("Quillo", "2")}, true);
    // The two groups share the text after "$$" and differ before it, which gives a reader two
    // entries with equal text and distinct keys.
    MenuNode keyA = group("a$$Shared", {command("One", "one")});
    MenuNode keyB = group("b$$Shared", {command("Two", "two")});
    MenuNode root = group("Server", {powers, keyA, keyB});
    root.rollover = "Commands of the map server";
    return root;
}

}  // namespace devtest
