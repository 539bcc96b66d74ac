// The HUD tests' fixture: a fresh entity table with the player, a character whose current build
// holds invented power sets, stand-in camera and world for targeting, the game menu current, the
// chat lines caught, and a reader of the client input packet's bits.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/services.h"
#include "character/character.h"
#include "character/powerdefs.h"
#include "character/powerinfo.h"
#include "character/powers.h"
#include "character/targetrel.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entcoll.h"
#include "entity/entinstall.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "entity/enttargetsvc.h"
#include "entity/tray.h"
#include "hud/activate.h"
#include "hud/targeting.h"
#include "hud/trays.h"
#include "hud/traywindow.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "support/entity/seqkit.h"
#include "ui/uiart.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"
#include "ui/uimenu.h"
#include "widgets/uimouse.h"

namespace hudtest {

using enttest::FakeSeq;
using enttest::SeqDoubles;

// ---- Hand-written bits: least significant first, as the stream lays a field.
inline std::string field(uint64_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (v >> i) & 1 ? '1' : '0';
    return s;
}
// A packed value: all-ones groups while it does not fit, the width doubling, then the rest.
inline std::string packed(uint32_t v, int start) {
    std::string s;
    uint64_t w = uint64_t(start), rest = v;
    while (w < 32 && rest >= (uint64_t(1) << w) - 1) {
        s += std::string(size_t(w), '1');
        rest -= (uint64_t(1) << w) - 1;
        w *= 2;
    }
    return s + field(rest, int(std::min<uint64_t>(w, 32)));
}
inline std::string f32(float f) { return field(std::bit_cast<uint32_t>(f), 32); }
inline std::string autoBits(uint32_t v) {
    const int widths[4] = {2, 10, 24, 32};
    int j = 0;
    while (j < 3 && v >= (uint64_t(1) << widths[j])) ++j;
    return field(uint32_t(j), 2) + field(v, widths[j]);
}
inline std::string cmdId(int id) { return packed(uint32_t(id), 1); }

// Everything written into the client input packet so far, then emptied.
inline std::string takeSent() {
    Packet* p = commInputPacket();
    std::string out;
    for (uint32_t i = 0; i < p->stream.bitLength; ++i) out += (p->stream.data[i / 8] >> (i % 8)) & 1 ? '1' : '0';
    commFreeInputPacket();
    return out;
}

// The interface's text layer recording every printed text while it lives, with where and in
// what top colour; measured, texts are 6 units a byte wide and lines 10 high (times the scale),
// else they measure 0.
struct PrintedTexts {
    struct Placed {
        std::string text;
        float x, y;
        uint32_t top;
    };
    std::vector<std::string> lines;
    std::vector<Placed> placed;
    explicit PrintedTexts(bool measured = false) {
        current() = this;
        UiTextSeam text;
        text.print = [](int, float x, float y, float, float, float, int, uint32_t top, uint32_t, const char* t) {
            current()->lines.push_back(t);
            current()->placed.push_back({t, x, y, top});
        };
        if (measured) {
            text.width = [](int, float scale, const char* t) { return 6 * scale * float(std::strlen(t)); };
            text.height = [](int, float scale) { return 10 * scale; };
        }
        uiTextSetSeam(text);
    }
    ~PrintedTexts() {
        uiTextSetSeam({});
        current() = nullptr;
    }
    PrintedTexts(const PrintedTexts&) = delete;
    PrintedTexts& operator=(const PrintedTexts&) = delete;
    static PrintedTexts*& current() {
        static PrintedTexts* p = nullptr;
        return p;
    }
};

// The reference screen (1024 x 768, one unit a pixel) as the render target while it lives.
// The windows' places, sizes and modes as a test found them, put back when it is done (a layout
// made by windowInitAll, a window opened). The draw functions stay as they are: the program
// installs them once per process, and a test may have been the one to do it.
class KeptWindowLayout {
public:
    KeptWindowLayout() {
        for (int id = 0; id < kWdwStateCount; ++id)
            if (const WindowState* w = windowState(id)) saved_[size_t(id)] = *w;
    }
    ~KeptWindowLayout() {
        for (int id = 0; id < kWdwStateCount; ++id) {
            WindowState* w = windowState(id);
            if (!w) continue;
            const WindowDrawFn draw = w->drawFunction;
            *w = saved_[size_t(id)];
            w->drawFunction = draw;
        }
    }
    KeptWindowLayout(const KeptWindowLayout&) = delete;
    KeptWindowLayout& operator=(const KeptWindowLayout&) = delete;

private:
    std::vector<WindowState> saved_ = std::vector<WindowState>(size_t(kWdwStateCount));
};

struct ReferenceScreen {
    UiLowerState before = uiLowerState();
    ReferenceScreen() {
        UiLowerState screen = before;
        screen.renderTargetSize = [](int* w, int* h) {
            *w = 1024;
            *h = 768;
            return true;
        };
        uiSetLowerState(screen);
    }
    ~ReferenceScreen() { uiSetLowerState(before); }
    ReferenceScreen(const ReferenceScreen&) = delete;
    ReferenceScreen& operator=(const ReferenceScreen&) = delete;
};

// A window open at scale 1 with that place and size.
inline void openWindowAt(int id, float x, float y, float w, float h) {
    windowSetMode(id, kWdwOpen);
    WindowState* ws = windowState(id);
    ws->base.scale = 1;
    windowSetDims(id, x, y, w, h);
}

// The frame's mouse at (x, y) with one event of the left or right button when given.
inline void mouseFrame(float x, float y, int left = 0, int right = 0) {
    MouseEvent ev{};
    ev.x = int(x);
    ev.y = int(y);
    ev.left = left;
    ev.right = right;
    mouseSetFrameForTests(left || right ? &ev : nullptr, left || right ? 1 : 0, int(x), int(y));
}

struct Scene {
    std::vector<std::string> chat;
    std::deque<int> draws;  // the confusion generator's next values
};
inline Scene*& scene() {
    static Scene* s = nullptr;
    return s;
}

// Invented powers: one set per entry of defs, one power per definition.
struct PowerBook {
    std::vector<std::unique_ptr<BasePower>> defs;
    std::vector<std::unique_ptr<BasePowerSet>> setDefs;
    std::vector<std::unique_ptr<PowerSet>> sets;
    std::vector<std::unique_ptr<Power>> powers;
};

class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        entResetForTests();
        entInstall();
        trayModelResetForTests();
        targetResetForTests();
        activateResetForTests();
        trayWindowResetForTests();
        commFreeInputPacket();
        scene() = &sc;
        menuSetGame();
        ChatServices chat;
        chat.systemMessage = [](const char* text, int type) {
            scene()->chat.push_back(std::to_string(type) + " " + text);
        };
        svcSetChat(chat);
        activateSetRandom([] {
            if (scene()->draws.empty()) return 0;
            const int v = scene()->draws.front();
            scene()->draws.pop_front();
            return v;
        });
        EntTargetServices s;
        s.cameraMat = [](Mat4 m) {
            identityMat4(m);
            m[3][2] = 50;
        };
        s.pointInView = [](const Vec3) { return true; };
        s.lineBlocked = [](const Vec3, const Vec3, uint32_t, const void*) { return false; };
        s.selectTarget = [](Entity* e) {
            if (e) targetSetEntity(e);
            else targetClear();
        };
        entSvcSetTarget(s);

        me = place(0, 0, 0, 1, kEntKindPlayer);
        me->dbId = 100;
        std::snprintf(me->authName, sizeof me->authName, "%s", "veraviri");
        entTrackDbId(me);
        entInitPlayerVars(kEntKindPlayer, me);
        entSetOwnPlayer(me);
        if (!me->pl->tray) me->pl->tray = tray_Create();
        me->powerInfo = powerInfo_Create();
        give(me, kAllegianceHero)->attrCur.fPerceptionRadius = 500;
    }
    void TearDown() override {
        for (int slot = 1; slot < entitiesMax; ++slot)
            if (entities[slot] && entities[slot]->pchar) eaDestroy(&entities[slot]->pchar->powerSets);
        if (me && me->powerInfo) {
            powerInfo_Destroy(me->powerInfo);
            me->powerInfo = nullptr;
        }
        commFreeInputPacket();
        activateSetRandom(nullptr);
        entResetForTests();
        SeqDoubles::dropAll();
        entSvcResetAll();
        svcSetChat(ChatServices{});
        scene() = nullptr;
    }

    Entity* place(float x, float y, float z, int serverId, int kind = kEntKindCritter) {
        Entity* e = entCreate();
        entTypes[e->slot].kind = kind;
        e->serverId = serverId;
        e->uniqueId = 5000 + e->slot;
        entFromServerId[serverId] = e;
        std::snprintf(e->name, sizeof e->name, "Roreduzaro%d", serverId);
        const Vec3 pos = {x, y, z};
        entSetPos(e, pos);
        FakeSeq* s = SeqDoubles::attach(e);
        setVec3(s->type.capsuleSize, 2, 6, 2);
        s->type.selection = kEntSelectionCapsule;
        return e;
    }
    static Character* give(Entity* e, int allegiance) {
        if (!e->pchar) e->pchar = character_Alloc();
        e->pchar->entity = e;
        e->pchar->allegiance = allegiance;
        e->pchar->attrCur.fHitPoints = 10;
        return e->pchar;
    }
    Entity* foe(float x, int serverId) {
        Entity* e = place(x, 0, 0, serverId);
        give(e, kAllegianceVillain);
        return e;
    }

    // A power definition in a set of its own, added to the player's current build.
    BasePower* addPower(const char* name, PowerType type, TargetType target, TargetType secondary = kTargetType_None) {
        auto def = std::make_unique<BasePower>();
        def->pchName = def->pchFullName = def->pchDisplayName = name;
        def->eType = type;
        def->eTargetType = target;
        def->eTargetTypeSecondary = secondary;
        def->pchIconName = "white";
        eaiPush(&def->pAffected, target == kTargetType_Caster ? int(kTargetType_Caster) : int(kTargetType_Foe));
        auto setDef = std::make_unique<BasePowerSet>();
        setDef->pchName = name;
        auto set = std::make_unique<PowerSet>();
        set->pDefinition = setDef.get();
        set->pOwner = me->pchar;
        set->iIndex = eaSize(&me->pchar->powerSets);
        auto p = std::make_unique<Power>();
        p->pDefinition = def.get();
        p->pOwnerSet = set.get();
        p->iIndex = 0;
        p->bUsable = 1;
        eaPush(&set->ppPowerList, p.get());
        eaPush(&me->pchar->powerSets, set.get());
        BasePower* out = def.get();
        book.defs.push_back(std::move(def));
        book.setDefs.push_back(std::move(setDef));
        book.powers.push_back(std::move(p));
        book.sets.push_back(std::move(set));
        return out;
    }
    Power* powerAt(int iset) { return me->pchar->powerSets[iset]->ppPowerList[0]; }
    static TrayObj powerObj(int iset, int ipow = 0) {
        TrayObj o{};
        trayobj_InitPower(&o, iset, ipow, 0);
        o.trayKind = o.trayNum = o.slotNum = -1;
        return o;
    }
    TrayObj* slotOf(int trayNum, int slot, bool create = false) {
        return tray_GetObj(me->pl->tray, kTrayKind_Main, me->pchar->currentBuild, trayNum, slot, create);
    }
    // The trays as if the server's set had just come in whole.
    void received() { me->pl->tray->received = 1; }

    ~HudTest() override {
        for (auto& s : book.sets) eaDestroy(&s->ppPowerList);
        for (auto& d : book.defs) eaiDestroy(&d->pAffected);
    }

    SeqDoubles seqs;
    Scene sc;
    PowerBook book;
    Entity* me = nullptr;
};

}  // namespace hudtest
