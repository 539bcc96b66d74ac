// Cloth builders: the definition text of hand-made cloths, grid placement, the particle grid of a
// cape model's triangle list, the harness that pins a cape, and the coarser resampled levels.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "fx/cloth.h"
#include "fx/clothsample.h"
#include "system/strprintf.h"

namespace {

// Turns definition text, triangle lists or a finer cloth into simulated particle grids. All three
// routes run in one order: allocate the particles, fill in positions and inverse masses, build the
// constraints, then set up the render data, each step reading what the one before it wrote. Grids
// are row-major (row * width + column), and an inverse mass of 0 marks a pinned particle. Pinned
// particles become the eyelets that the harness ties to hooks, and the reduced levels resample the
// first level's positions, masses and hooks, so a cape's harness has to be attached before its
// reduced levels are made.
constexpr const char* kDelimiters = " \t=,()";
constexpr int kMaxLinks = 6;
constexpr int kMaxHookIndex = kClothMaxVertices - 1;

// Shared last step once constraints exist. `generate` is 1 for text grids, which bring no texture
// coordinates, and 0 for triangle lists, whose own coordinates are already copied into the render
// arrays.
void finishBuild(Cloth* c, int generate) {
    ClothRenderSetup(c, generate);
    ClothCopyToRender(c, nullptr, 1);
    ClothRenderCalcNormals(&c->render);
}

// ---- Definition text ----

struct Line {
    // Token 0 is the command word, so reading starts at 1. Each successful read moves `next` on,
    // which lets handlers take their arguments in order with plain successive calls.
    std::vector<std::string> tokens;
    std::size_t next = 1;
    bool more() const { return next < tokens.size(); }
    // Fails only when the line has run out of tokens; a token that is not a number still succeeds
    // and reads as 0, because strtol is called without an end pointer.
    bool integer(int* out) {
        if (!more()) return false;
        *out = int(std::strtol(tokens[next++].c_str(), nullptr, 10));
        return true;
    }
    bool real(float* out) {
        if (!more()) return false;
        *out = float(std::strtod(tokens[next++].c_str(), nullptr));
        return true;
    }
};

// Delimiters separate tokens and are dropped, and runs of them count as one, so "origin = (0, 8,
// 4)" and "origin 0 8 4" both give four tokens. A line of blanks gives no tokens, which the caller
// must check before looking at token 0.
Line splitLine(const std::string& text) {
    Line line;
    std::size_t i = 0;
    while (true) {
        i = text.find_first_not_of(kDelimiters, i);
        if (i == std::string::npos) break;
        const std::size_t end = text.find_first_of(kDelimiters, i);
        line.tokens.push_back(text.substr(i, end == std::string::npos ? std::string::npos : end - i));
        if (end == std::string::npos) break;
        i = end;
    }
    return line;
}

// Compares only the length of `word`, ignoring case, so longer spellings match as well:
// "Constraint" is taken as "constrain". A new command must therefore not begin with an existing
// one unless it is tested first.
bool keyword(const std::string& token, const char* word) {
    return strncasecmp(token.c_str(), word, std::strlen(word)) == 0;
}

// Grid settings gathered from separate lines until a "grid" or "constrain" line uses them. They
// start afresh with each "lod" line, so nothing carries over from one level to the next.
struct Level {
    int width = 0, height = 0;
    Vec3 origin = {0, 0, 0};
    float xScale = 1.0f;
    int diagonal = 0, circle = 0;
};

// Runs the commands one line at a time. `cloth` points at the cloth of the level last opened,
// which belongs to the set, and stays null until the first "lod" line. Handlers return 0 to go on
// and a negative value to stop.
struct Parser {
    ClothLodSet* set;
    Level level;
    int lods = 0;
    Cloth* cloth = nullptr;

    // Checks both coordinates before forming the index, since an x past the width would otherwise
    // land silently in the next row. On a grid 5 wide, x 2 and y 1 give 1 * 5 + 2 = 7. Before a
    // "grid" line has allocated particles there is no valid position to name.
    int particleAt(const char* command, int x, int y, int* index) const {
        if (x < 0 || y < 0 || x >= cloth->width || y >= cloth->height)
            return clothErrorf("Parsing %s: %d, %d outside the %d x %d grid", command, x, y, cloth->width,
                               cloth->height);
        *index = y * cloth->width + x;
        return 0;
    }

    int needCloth() const { return cloth ? 0 : clothErrorf("Command before LOD"); }

    int run(Line& ln) {
        const std::string& t = ln.tokens[0];
        if (keyword(t, "lod")) return lod(ln);
        // Width, height, origin, xscale, diagonal and circle are only stored here. They take
        // effect when a later "grid" or "constrain" line reads them, so they have to come before
        // it.
        if (keyword(t, "width")) return ln.integer(&level.width) ? 0 : clothErrorf("Parsing Width");
        if (keyword(t, "height")) return ln.integer(&level.height) ? 0 : clothErrorf("Parsing Height");
        if (keyword(t, "origin")) {
            for (float& v : level.origin)
                if (!ln.real(&v)) return clothErrorf("Parsing Origin");
            return 0;
        }
        if (keyword(t, "xscale")) return ln.real(&level.xScale) ? 0 : clothErrorf("Parsing XScale");
        if (keyword(t, "diagonal")) return ln.integer(&level.diagonal) ? 0 : clothErrorf("Parsing Diagonal");
        // Accepted so that definitions carrying a colour still parse; its arguments are not read.
        if (keyword(t, "color")) return 0;
        if (keyword(t, "colrad")) return withFloat(ln, "Parsing Colrad", [](Cloth* c, float v) { ClothSetColRad(c, v); });
        if (keyword(t, "drag")) return withFloat(ln, "Parsing Drag", [](Cloth* c, float v) { ClothSetDrag(c, v); });
        if (keyword(t, "gravity"))
            return withFloat(ln, "Parsing Gravity", [](Cloth* c, float v) { ClothSetGravity(c, v); });
        if (keyword(t, "circle")) return ln.integer(&level.circle) ? 0 : clothErrorf("Parsing Circle");
        if (keyword(t, "iterate")) {
            int n;
            if (!ln.integer(&n)) return clothErrorf("Parsing Iterations");
            if (needCloth()) return -1;
            ClothSetIterations(cloth, n);
            return 0;
        }
        if (keyword(t, "constrain")) return constrain(ln);
        if (keyword(t, "grid")) return grid(ln);
        if (keyword(t, "attach") || keyword(t, "eyelet")) return attach(ln);
        if (keyword(t, "weight")) return weight(ln);
        if (keyword(t, "set")) return setParticle(ln);
        return clothErrorf("Parsing Unknown Command: %s", t.c_str());
    }

    // Handles commands that pass one number to a cloth setter. The argument is read first, so a
    // line that lacks it reports that error even when no level is open.
    template <typename Fn>
    int withFloat(Line& ln, const char* error, Fn fn) {
        float v;
        if (!ln.real(&v)) return clothErrorf("%s", error);
        if (needCloth()) return -1;
        fn(cloth, v);
        return 0;
    }

    int lod(Line& ln) {
        int n, lo, hi;
        if (!ln.integer(&n)) return clothErrorf("Parsing LOD");
        if (!ln.integer(&lo)) return clothErrorf("Parsing minsublod");
        if (!ln.integer(&hi)) return clothErrorf("Parsing maxsublod");
        // Levels must be numbered 0, 1, 2 and so on, in the order they appear.
        if (n != lods) return clothErrorf("Unexpected LOD");
        ++lods;
        // A maximum outside 0 to 3 means 3, and it is then raised to the minimum if it is below
        // it: a minimum of 2 with a maximum of 1 gives 2 and 2.
        if (hi < 0 || hi > 3) hi = 3;
        hi = std::max(hi, lo);
        if (ClothLodSetAddLevel(set, hi, lo) < 0) return -1;
        // The new level must sit at index n for the lookup below to find it. This fails if the set
        // already held levels when parsing began.
        if (set->count != n + 1) return clothErrorf("LOD:???");
        cloth = set->objects[n]->cloth;
        level = Level{};
        return 0;
    }

    // Closes a level's geometry: constraints record build distances and a factor of the inverse
    // masses, so the "grid", "set" and "weight" lines belong before this one. Up to two optional
    // numbers follow the connection count.
    int constrain(Line& ln) {
        int connections;
        if (!ln.integer(&connections)) return clothErrorf("Parsing Constraint NConnections");
        float values[2];
        int valueCount = 0;
        while (valueCount < 2 && ln.real(&values[valueCount])) ++valueCount;
        if (needCloth()) return -1;
        // The count of distance levels, 1 to 3, fills bits 0-1, and the two diagonal bits move up
        // to bits 2 and 3. Two connections with diagonal 3 give 2 | 4 | 8 = 14.
        int flags = std::clamp(connections, 1, 3);
        if (level.diagonal & 1) flags |= 4;
        if (level.diagonal & 2) flags |= 8;
        ClothBuildConstraints(cloth, flags, valueCount, valueCount ? values : nullptr);
        finishBuild(cloth, 1);
        return 0;
    }

    // Allocates and places the particles of the level, so "attach", "weight" and "set" lines,
    // which address particles by grid position, come after it.
    int grid(Line& ln) {
        Vec3 step;
        for (float& v : step)
            if (!ln.real(&v)) return clothErrorf("Parsing Grid");
        if (needCloth()) return -1;
        if (level.width == 0 || level.height == 0) return clothErrorf("Parsing: Grid before height/width set");
        return ClothPlaceGrid(cloth, level.width, level.height, step, level.origin, level.xScale, level.circle);
    }

    int attach(Line& ln) {
        int hook, x, y, index = 0;
        if (!ln.integer(&hook)) return clothErrorf("Parsing Eyelet Hook Index");
        if (!ln.integer(&x)) return clothErrorf("Parsing Eyelet X");
        if (!ln.integer(&y)) return clothErrorf("Parsing Eyelet Y");
        if (needCloth() || particleAt("Eyelet", x, y, &index)) return -1;
        if (hook < 0 || hook > kMaxHookIndex) return clothErrorf("Parsing Eyelet Hook Index %d", hook);
        // A text eyelet hangs from a single hook, so the same hook fills both ends and takes the
        // full weight. Blends of two hooks arise when a cloth is resampled.
        return ClothAddAttachment(cloth, index, hook, hook, 1.0f) < 0 ? -1 : 0;
    }

    int weight(Line& ln) {
        int x, y, index = 0;
        float mass;
        if (!ln.integer(&x)) return clothErrorf("Parsing Weight X");
        if (!ln.integer(&y)) return clothErrorf("Parsing Weight Y");
        if (!ln.real(&mass)) return clothErrorf("Parsing Weight val");
        if (needCloth() || particleAt("Weight", x, y, &index)) return -1;
        // Stores the inverse: mass 4 gives 0.25, mass 0 pins the particle, and a negative mass
        // leaves the present value as it is.
        if (mass > 0) cloth->invMass[index] = 1.0f / mass;
        else if (mass == 0) cloth->invMass[index] = 0;
        return 0;
    }

    int setParticle(Line& ln) {
        int x, y, index = 0;
        Vec3 p;
        if (!ln.integer(&x)) return clothErrorf("Parsing Set X");
        if (!ln.integer(&y)) return clothErrorf("Parsing Set Y");
        for (float& v : p)
            if (!ln.real(&v)) return clothErrorf("Parsing Set Pos");
        if (needCloth() || particleAt("Set", x, y, &index)) return -1;
        ClothSetParticle(cloth, p, index, -1);
        return 0;
    }
};

// ---- Triangle list to grid ----

struct Node {
    // A vertex of the triangle list as a graph node. `links` is kept symmetric: if a lists b, b
    // lists a. `candidates` holds those links that could still be a quad's diagonal.
    Vec3 pos;
    std::vector<int> links;
    std::vector<int> candidates;
};

bool linked(const Node& n, int other) {
    return std::find(n.links.begin(), n.links.end(), other) != n.links.end();
}

// Removes the edge from both ends, keeping the links symmetric. Callers that loop over a node's
// links must not call this inside the loop, as it changes the vector.
void unlink(std::vector<Node>& nodes, int a, int b) {
    auto drop = [](std::vector<int>& v, int x) { v.erase(std::remove(v.begin(), v.end(), x), v.end()); };
    drop(nodes[a].links, b);
    drop(nodes[b].links, a);
}

// Neighbours of v that share more than one further neighbour with it: the diagonals of quads.
bool findCandidates(std::vector<Node>& nodes, int v) {
    // In one quad with corners 0, 1, 2, 3 and diagonal 0-3, the ends of the diagonal share both 1
    // and 2, while side 0-1 shares only 3. Sides between two triangles inside a larger grid also
    // share two, so a candidate is a possible diagonal, not a certain one.
    Node& n = nodes[v];
    n.candidates.clear();
    for (int b : n.links) {
        int shared = 0;
        for (int x : nodes[b].links)
            if (x != v && linked(n, x)) ++shared;
        if (shared > 1) n.candidates.push_back(b);
    }
    return int(n.candidates.size()) <= kMaxLinks;
}

// Peels diagonals off from where they are certain. Inside the grid, sides and diagonals look
// alike, but a vertex with exactly one candidate leaves no doubt. Removing that edge lowers the
// shared counts around it, which settles further vertices, until a pass removes nothing.
// Candidates left at that point mean the mesh could not be reduced to plain quads.
bool removeDiagonals(std::vector<Node>& nodes) {
    const int n = int(nodes.size());
    for (int v = 0; v < n; ++v)
        if (!findCandidates(nodes, v)) return false;
    bool removed = true;
    while (removed) {
        removed = false;
        for (int v = 0; v < n; ++v) {
            if (nodes[v].candidates.size() != 1) continue;
            const int b = nodes[v].candidates[0];
            nodes[v].candidates.clear();
            unlink(nodes, v, b);
            removed = true;
            // The lost edge changes the shared counts of its far end and of the neighbours of both
            // ends, so their candidate lists are stale and must be rebuilt before the scan reaches
            // them.
            std::vector<int> again = {b};
            again.insert(again.end(), nodes[v].links.begin(), nodes[v].links.end());
            again.insert(again.end(), nodes[b].links.begin(), nodes[b].links.end());
            for (int x : again)
                if (!findCandidates(nodes, x)) return false;
        }
    }
    for (const Node& node : nodes)
        if (!node.candidates.empty()) return false;
    return true;
}

// Walks the grid rows from the start corner; the vertex order, or empty on failure.
std::vector<int> orderGrid(std::vector<Node>& nodes, int start, int axis, int* width) {
    // Uses up the links as it walks, so the graph cannot be walked twice. It needs x to rise
    // strictly along each row and at least two columns. The first row sets the width, and later
    // rows must match it.
    std::vector<int> order;
    *width = 0;
    int rowStart = start;
    while (true) {
        std::vector<int> row = {rowStart};
        int cur = rowStart;
        while (true) {
            // Detects the far corner of the first row. In a 3 x 3 grid the top middle vertex has 3
            // links and 2 after the arriving one is cut, so the walk goes on; the corner has 2 and
            // then 1, which ends the row at width 3.
            if (*width == 0 && cur != rowStart && nodes[cur].links.size() == 1) break;
            if (*width && int(row.size()) == *width) break;
            int next = -1;
            // Among neighbours with greater x, the highest along the axis wins. In a cape that
            // flares out, the vertex below may also have greater x, and this keeps the walk on its
            // row.
            for (int b : nodes[cur].links)
                if (nodes[b].pos[0] > nodes[cur].pos[0] && (next < 0 || nodes[b].pos[axis] > nodes[next].pos[axis]))
                    next = b;
            if (next < 0) {
                if (*width == 0 && nodes[cur].links.empty() && cur != rowStart) break;
                return {};
            }
            unlink(nodes, cur, next);
            row.push_back(next);
            cur = next;
        }
        if (*width == 0) *width = int(row.size());
        if (int(row.size()) != *width || *width < 2) return {};
        // Cuts the links down to the next row, so that row then looks like a top row to the walk.
        // With the sideways links already used up, a vertex may have one link left at most; more
        // means this is no regular grid.
        for (std::size_t i = 1; i < row.size(); ++i) {
            Node& n = nodes[row[i]];
            if (n.links.size() > 1) return {};
            if (n.links.size() == 1) unlink(nodes, row[i], n.links[0]);
        }
        order.insert(order.end(), row.begin(), row.end());
        const Node& s = nodes[rowStart];
        // The row's first vertex keeps its link down as the way to the next row. Having none means
        // the last row is done.
        if (s.links.empty()) break;
        if (s.links.size() > 1) return {};
        const int below = s.links[0];
        unlink(nodes, rowStart, below);
        rowStart = below;
    }
    return order;
}

}  // namespace

// Goes through the text line by line, skipping blank lines and those whose first token begins with
// '#'. Carriage returns and newlines both end a line, so either style of line ending works. The
// first error stops parsing with -1, and levels added before it stay in the set.
int ClothParseDefinition(ClothLodSet* set, const char* text) {
    if (!set || !text) return -1;
    const std::string all(text);
    std::size_t i = 0;
    Parser parser{set, Level{}};
    while (i < all.size()) {
        i = all.find_first_not_of("\n\r", i);
        if (i == std::string::npos) break;
        std::size_t end = all.find_first_of("\n\r", i);
        if (end == std::string::npos) end = all.size();
        Line line = splitLine(all.substr(i, end - i));
        i = end;
        if (line.tokens.empty() || line.tokens[0][0] == '#') continue;
        if (parser.run(line) < 0) return -1;
    }
    return 0;
}

int ClothPlaceGrid(Cloth* c, int width, int height, const Vec3 step, const Vec3 origin, float xScale, int circle) {
    if (!c) return -1;
    if (!ClothAllocParticles(width, height, c)) return clothErrorf("Unable to create cloth particles");
    // Length of the step from one row to the next, used by circle mode as the fixed distance
    // between a particle and the one above it.
    const float drop = std::sqrt(step[1] * step[1] + step[2] * step[2]);
    for (int i = 0; i < height; ++i) {
        // Widens or narrows the rows evenly from 1 at the top to xScale at the bottom: with 5 rows
        // and xScale 2, the middle row gets 1.5. A single row stays unscaled, which also avoids
        // dividing by zero.
        const float f = height > 1 ? 1 + (float(i) / float(height - 1)) * (xScale - 1) : 1.0f;
        for (int k = 0; k < width; ++k) {
            Vec3 p;
            // With no x step the columns run along y instead: y takes the column step and the row
            // scale, and rows advance in z alone. In both cases the origin is scaled too, so the
            // grid widens about coordinate 0 and not about its own middle.
            if (step[0] != 0) {
                setVec3(p, f * (step[0] * float(k) + origin[0]), float(i) * step[1] + origin[1],
                        float(i) * step[2] + origin[2]);
            } else {
                setVec3(p, origin[0], f * (float(k) * step[1] + origin[1]), float(i) * step[2] + origin[2]);
            }
            // Keeps the direction from the particle above but resets the distance to `drop`, so
            // flaring does not lengthen the columns. With a drop of 4, an offset of (3, 0, -4) has
            // length 5 and becomes (2.4, 0, -3.2). It reads the row above, so rows must be placed
            // from the top down.
            if (circle && i > 0) {
                const float* q = c->initialPos[(i - 1) * width + k];
                Vec3 d;
                subVec3(p, q, d);
                normalVec3(d);
                scaleAddVec3(q, drop, d, p);
            }
            ClothSetParticle(c, p, i * width + k, 1.0f);
        }
    }
    return 0;
}

// Recovers the grid from loose triangles: collect the edges, strip the diagonals, find the
// corners, then walk the rows. The cloth is not touched until the order is proven, so a rejected
// mesh leaves it as it was.
int ClothBuildGridFromTriList(int triCount, Cloth* c, int vertexCount, const Vec3* positions, const Vec2* texCoords,
                              const float* masses, float stiffness, const int* tris, const Vec3 scale) {
    if (!c || !positions || vertexCount <= 0 || triCount < 0 || (triCount && !tris))
        return clothErrorf("ClothBuildGridFromTriList: no geometry");
    if (vertexCount > kClothMaxVertices)
        return clothErrorf("ClothBuildGridFromTriList: %d vertices, at most %d", vertexCount, kClothMaxVertices);
    std::vector<Node> nodes(static_cast<std::size_t>(vertexCount));
    for (int v = 0; v < vertexCount; ++v)
        for (int i = 0; i < 3; ++i) nodes[v].pos[i] = positions[v][i] * scale[i];
    for (int t = 0; t < triCount; ++t)
        for (int e = 0; e < 3; ++e) {
            const int a = tris[3 * t + e], b = tris[3 * t + (e + 1) % 3];
            if (a < 0 || b < 0 || a >= vertexCount || b >= vertexCount)
                return clothErrorf("ClothBuildGridFromTriList: triangle %d names vertex outside 0..%d", t, vertexCount - 1);
            // An edge shared by two triangles turns up twice and must be linked once, or the link
            // counts that later identify corners would be wrong.
            if (a == b || linked(nodes[a], b)) continue;
            // Six is what an inner vertex has when all quads are split the same way: four sides
            // and two diagonals.
            if (int(nodes[a].links.size()) >= kMaxLinks || int(nodes[b].links.size()) >= kMaxLinks)
                return clothErrorf("ClothBuildGridFromTriList: > 6 connections");
            nodes[a].links.push_back(b);
            nodes[b].links.push_back(a);
        }
    if (!removeDiagonals(nodes)) return clothErrorf("ClothBuildGridFromTriList: Error removing diagonals");

    Vec3 lo = {1e30f, 1e30f, 1e30f}, hi = {-1e30f, -1e30f, -1e30f};
    for (const Node& n : nodes)
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], n.pos[i]);
            hi[i] = std::max(hi[i], n.pos[i]);
        }
    if (hi[0] - lo[0] <= 0.001f) return clothErrorf("Cloth lays on the the Y-Z plane, it must lay on either X-Y or X-Z");
    // Rows run along x, so the larger of the y and z extents is taken as the direction down the
    // cloth.
    const int axis = (hi[1] - lo[1] >= hi[2] - lo[2]) ? 1 : 2;
    std::vector<int> corners;
    // With the diagonals gone, a grid corner is a vertex with just two links; edge vertices have
    // three and inner ones four.
    for (int v = 0; v < vertexCount; ++v)
        if (nodes[v].links.size() == 2) corners.push_back(v);
    if (corners.size() < 2 || corners.size() > 4) return clothErrorf("ClothBuildGridFromTriList: Can not order grid");
    std::stable_sort(corners.begin(), corners.end(),
                     [&](int a, int b) { return nodes[a].pos[axis] > nodes[b].pos[axis]; });
    // The two highest corners bound the top row, and the one with smaller x starts the walk, which
    // always moves towards greater x.
    const int start = nodes[corners[0]].pos[0] <= nodes[corners[1]].pos[0] ? corners[0] : corners[1];
    int width = 0;
    std::vector<int> order = orderGrid(nodes, start, axis, &width);
    // Every vertex must land in the grid: a count that is not width x height is no grid.
    if (order.empty() || int(order.size()) != vertexCount || vertexCount % width != 0)
        return clothErrorf("ClothBuildGridFromTriList: Can not order grid");
    const int height = vertexCount / width;
    // Puts the pinned end first. If the first vertex has mass and the last has none, the whole
    // order is reversed, turning the grid by half a turn: 0 1 2 / 3 4 5 becomes 5 4 3 / 2 1 0.
    // Masses, positions and texture coordinates all follow `order`, so they stay matched.
    if (masses && masses[order.front()] != 0 && masses[order.back()] == 0) std::reverse(order.begin(), order.end());

    std::vector<float> gridMass(order.size());
    // Without given masses the first row is pinned and every other particle weighs 1.
    for (std::size_t i = 0; i < order.size(); ++i)
        gridMass[i] = masses ? masses[order[i]] : (int(i) < width ? 0.0f : 1.0f);
    const bool debug = clothSettings().debug != 0;
    if (debug) {
        consolePrintf("Cloth masses:\n");
        for (int r = 0; r < height; ++r) {
            consolePrintf("\t");
            for (int k = 0; k < width; ++k) consolePrintf("%4.2f ", double(gridMass[std::size_t(r * width + k)]));
            consolePrintf("\n");
        }
    }
    if (!ClothAllocParticles(width, height, c)) return clothErrorf("Unable to create cloth particles");
    if (debug) consolePrintf("Cloth TextureCoordinates:\n");
    for (int i = 0; i < c->count; ++i) {
        const int v = order[std::size_t(i)];
        if (texCoords) {
            copyVec2(c->render.texCoords[i], texCoords[v]);
            if (debug) consolePrintf("%4.2f,%4.2f ", double(texCoords[v][0]), double(texCoords[v][1]));
        }
        // The rest position and both buffers start equal, so no difference between them can pass
        // for motion.
        copyVec3(c->initialPos[i], nodes[v].pos);
        copyVec3(c->bufferA[i], nodes[v].pos);
        copyVec3(c->bufferB[i], nodes[v].pos);
        c->invMass[i] = gridMass[std::size_t(i)] > 0 ? 1.0f / gridMass[std::size_t(i)] : 0.0f;
    }
    ClothBuildConstraints(c, 2, 1, &stiffness);
    finishBuild(c, 0);
    return 0;
}

// Ties each pinned particle to a harness vertex of its own. Pinned particles are taken in grid
// order and hooks from low to high x. The stored hook numbers are indices into `harness`.
int ClothBuildAttachHarness(Cloth* c, int harnessCount, const Vec3* harness) {
    if (!c) return -1;
    std::vector<int> eyelets;
    for (int k = 0; k < c->count; ++k)
        if (c->invMass[k] == 0) eyelets.push_back(k);
    std::vector<int> hooks;
    // Takes the first vertices with distinct positions, as many as there are eyelets; render
    // meshes often repeat a vertex, and a repeat would give two eyelets the same spot. With 3
    // eyelets and x values 5, -3, 5 (same point), 0, vertices 0, 1 and 3 are kept, and sorting
    // orders them 1, 3, 0.
    for (int v = 0; harness && v < harnessCount && hooks.size() < eyelets.size(); ++v) {
        bool seen = false;
        for (int h : hooks)
            if (harness[h][0] == harness[v][0] && harness[h][1] == harness[v][1] && harness[h][2] == harness[v][2])
                seen = true;
        if (!seen) hooks.push_back(v);
    }
    const int nh = int(hooks.size()), ne = int(eyelets.size());
    if (clothSettings().debug) consolePrintf("Found %d hooks on harness, %d eyelets on cape\n", nh, ne);
    if (nh < ne)
        return clothErrorf("ClothBuildAttachHarness: too few unique hooks on harness (%d hooks on harness, %d eyelets on cape)",
                           nh, ne);
    std::stable_sort(hooks.begin(), hooks.end(), [&](int a, int b) { return harness[a][0] < harness[b][0]; });
    for (int i = 0; i < ne; ++i) {
        if (i >= nh)
            return clothErrorf("ClothBuildAttachHarness: too many eyelets (%d hooks on harness, %d eyelets on cape)", nh, ne);
        if (ClothAddAttachment(c, eyelets[std::size_t(i)], hooks[std::size_t(i)], hooks[std::size_t(i)], 1.0f) < 0)
            return -1;
    }
    return 0;
}

// Fills an already allocated grid by blending four source particles for each of its own. It
// samples the source's current positions, not its initial ones, so the pose of the source at this
// moment becomes the rest shape here.
void ClothResampleFrom(Cloth* c, const Cloth* src, float bottomXScale) {
    if (!c || !src || !c->count || !src->count) return;
    const int W = c->width, H = c->height;
    for (int i = 0; i < H; ++i)
        for (int j = 0; j < W; ++j) {
            ClothSample s;
            clothSampleAt(i, j, W, H, src->width, src->height, &s);
            const int k = i * W + j;
            Vec3 p;
            clothSampleVec3(s, src->current, p);
            p[0] *= 1 + (bottomXScale - 1) * (H > 1 ? float(i) / float(H - 1) : 0.0f);
            copyVec3(c->initialPos[k], p);
            copyVec3(c->bufferA[k], p);
            copyVec3(c->bufferB[k], p);
            c->collideAmount[k] = 0;
            Vec2& uv = c->render.texCoords[k];
            uv[0] = uv[1] = 0;
            for (int q = 0; q < 4; ++q)
                for (int a = 0; a < 2; ++a) uv[a] += s.weight[q] * src->render.texCoords[s.index[q]][a];
            const float* m = src->invMass;
            const float m00 = m[s.index[0]], m01 = m[s.index[1]], m10 = m[s.index[2]], m11 = m[s.index[3]];
            const float* w = s.weight;
            if (m00 + m01 > 0 && m10 + m11 > 0) {
                // Averages masses, not inverse masses: the quotient equals 1 / (sum of weight /
                // inverse mass). Equal weights with inverse masses 1, 1, 0.5, 0.5 mean masses 1,
                // 1, 2, 2, average 1.5, result 0.667.
                const float den = w[0] * m01 * m10 * m11 + w[1] * m00 * m10 * m11 + w[2] * m00 * m01 * m11 +
                                  w[3] * m00 * m01 * m10;
                // Any pinned source pins the particle (and would make this 0 / 0).
                c->invMass[k] = den > 0 ? m00 * m01 * m10 * m11 / den : 0.0f;
                continue;
            }
            c->invMass[k] = 0;
            // Reached when at least one index pair is fully pinned. If the second pair can move,
            // the pinned pair is the first; otherwise the second is used.
            const bool top = m10 + m11 > 0;
            const int a = top ? s.index[0] : s.index[2], b = top ? s.index[1] : s.index[3];
            const float wa = top ? w[0] : w[2], wb = top ? w[1] : w[3];
            const int hookA = ClothFindHook(const_cast<Cloth*>(src), a);
            const int hookB = ClothFindHook(const_cast<Cloth*>(src), b);
            // Hangs the particle between the hooks of the two pinned sources, rescaling their
            // weights to sum to 1: 0.375 and 0.125 give 0.75 for hookA. Without a hook on both, it
            // is pinned but gets no attachment.
            if (hookA >= 0 && hookB >= 0) ClothAddAttachment(c, k, hookA, hookB, wa + wb > 0 ? wa / (wa + wb) : 1.0f);
        }
    clothCopySettings(c, src);
}

int ClothBuildReduced(int r, Cloth* c, const Cloth* src, float bottomXScale, float stiffness) {
    if (!c || !src) return -1;
    int w = src->width, h = src->height;
    // Halves each side r times, rounding up: 9 becomes 5, then 3. Rounding up keeps the middle and
    // both ends of an odd side.
    for (int i = 0; i < r; ++i) {
        w = (w + 1) / 2;
        h = (h + 1) / 2;
    }
    if (w <= 1 && h <= 1) return 1;
    if (!ClothAllocParticles(std::max(w, 2), std::max(h, 2), c)) return clothErrorf("Unable to create cloth particles");
    // Must run before the constraints are built, since those take their lengths and mass factors
    // from the positions and inverse masses written here.
    ClothResampleFrom(c, src, bottomXScale);
    ClothBuildConstraints(c, 2, 1, &stiffness);
    ClothRenderSetup(c, 0);
    ClothCopyToRender(c, nullptr, 1);
    ClothRenderPrepare(&c->render);
    return 0;
}

int ClothBuildReducedLevels(ClothLodSet* set, float bottomXScale, float stiffness) {
    if (!set || set->count <= 0) return 0;
    // Both levels are sampled from this first one, so errors do not build up from level to level.
    // The pointer is to the cloth itself, not to the slot in `objects`, so appending to the set
    // does not affect it.
    const Cloth* source = set->objects[0]->cloth;
    int s = source->minSubLod, added = 0;
    for (int r = 1; r <= 2; ++r) {
        // Each coarser level has a minimum sub-level one higher, up to 2: a source at 0 gives 1
        // and 2, and a source already above 2 keeps its value.
        if (s < 2) ++s;
        Cloth* c = ClothCreate(s);
        if (!c) break;
        if (ClothBuildReduced(r, c, source, bottomXScale, stiffness) < 0) {
            ClothDestroy(c);
            break;
        }
        auto* o = static_cast<ClothObj*>(std::calloc(1, sizeof(ClothObj)));
        if (!o) {
            ClothDestroy(c);
            break;
        }
        // From here the object holds the cloth, so a failed append destroys the object instead of
        // the cloth alone; after a successful append the set holds both.
        o->cloth = c;
        o->maxSubLod = 3;
        if (ClothLodSetAppend(set, o) < 0) {
            ClothObjDestroy(o);
            break;
        }
        ++added;
    }
    return added;
}
