// The map server's full load of a map whose defs come from the map file itself (as a map server
// sends a map the client has on disk): the map file by name and the root placements its text
// holds, for the stand-in map servers of the program tests and the session test.
#pragma once

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "net/packet.h"
#include "net/pktfield.h"
#include "system/mathutil.h"

namespace vtrtest {

struct MapPlacement {
    std::string def;
    Vec3 pos = {0, 0, 0};
    Vec3 pyr = {0, 0, 0};  // degrees, as the map text writes them
};

// The root placements ("Ref" blocks) of a map file's text (its lines end in CR LF or LF).
inline std::vector<MapPlacement> mapRootPlacements(const std::string& mapText) {
    std::vector<MapPlacement> out;
    std::istringstream in(mapText);
    bool inRef = false;
    for (std::string line; std::getline(in, line);) {
        line.erase(0, line.find_first_not_of(" \t"));
        line.erase(line.find_last_not_of(" \t\r") + 1);
        auto floats = [&](Vec3 v) {
            std::string rest = line.substr(line.find(' ') + 1);
            std::replace(rest.begin(), rest.end(), ',', ' ');
            std::istringstream values(rest);
            values >> v[0] >> v[1] >> v[2];
        };
        if (line.rfind("Ref ", 0) == 0) {
            out.push_back(MapPlacement{line.substr(4)});
            inRef = true;
        } else if (inRef && line.rfind("Pos ", 0) == 0) {
            floats(out.back().pos);
        } else if (inRef && line.rfind("PYR ", 0) == 0) {
            floats(out.back().pyr);
        } else if (line.rfind("End", 0) == 0) {
            inRef = false;
        }
    }
    return out;
}

// SERVER_GROUPS (after its id) of a full load of the map: the one file, whose defs come from
// the file, and its root placements.
inline void writeMapLoad(Packet* p, const std::string& mapPath, const std::vector<MapPlacement>& roots) {
    pktSendBitsPack(p, 1, 1);  // update serial
    pktSendBitsPack(p, 1, 0);  // kind
    pktSendBits(p, 1, 1);      // full load
    pktSendBits(p, 2, 0);
    pktSendBitsPack(p, 1, 0);
    pktSendBitsPack(p, 1, 0);
    pktSendBitsPack(p, 1, 0);
    pktSendBitsAuto(p, 0);
    pktSendBitsPack(p, 3, 0);
    pktSendBits(p, 1, 0);  // no loading screens
    pktSendString(p, "");
    pktSendString(p, mapPath.c_str());
    pktSendBits(p, 1, 0);
    pktSendBitsPack(p, 1, 1);  // one file: the map
    pktSendBits(p, 1, 1);
    pktSendString(p, mapPath.c_str());
    pktSendBits(p, 32, 0);
    pktSendBits(p, 1, 0);
    pktSendBitsPack(p, 1, 0);  // its defs come from the file
    for (size_t i = 0; i < roots.size(); ++i) {
        pktSendBitsPack(p, 1, uint32_t(i));
        pktSendString(p, roots[i].def.c_str());
        Mat4 m;
        identityMat4(m);
        Vec3 angles;
        for (int a = 0; a < 3; ++a) angles[a] = roots[i].pyr[a] * float(M_PI / 180.0);
        if (angles[0] != 0 || angles[1] != 0 || angles[2] != 0) createMat3PYR(m, angles);
        copyVec3(m[3], roots[i].pos);
        pktSendMat4(p, m);
    }
    pktSendBitsPack(p, 1, 0xffffffffu);
    pktSendBitsPack(p, 1, 0);
    pktSendBitsPack(p, 1, 0);
    pktSendBits(p, 32, 0);
    pktSendBits(p, 32, 0);
}

}  // namespace vtrtest
