/*
 * Draws a list of textured meshes through Irrlicht's OpenGL driver and can hand back the finished
 * picture. Start opens the window, makes the textures and builds two mesh buffers for each texture
 * run, one opaque and one half transparent. A frame then picks between the two by the draw's
 * blended flag and sets the transforms itself, without a scene graph. The pieces share one
 * heap-allocated state, so a frame needs a start that returned true before it, and stop releases
 * what start made.
 */
#include "peers/sceneirrlicht.h"

#include <GL/gl.h>
#include <irrlicht/irrlicht.h>

#include <string>

namespace {

struct State {
    irr::IrrlichtDevice* device = nullptr;
    irr::video::IVideoDriver* driver = nullptr;
    // Per mesh one buffer a texture run; the blended copy has vertex alpha 128.
    std::vector<std::vector<irr::scene::SMeshBuffer*>> buffers, blended;
    // Indexed as [mesh][run], in step with both buffer lists. The driver owns the textures, so
    // stop does not drop these pointers.
    std::vector<std::vector<irr::video::ITexture*>> textures;
};
State* g_state = nullptr;

}  // namespace

bool irrSceneStart(int width, int height, const std::vector<IrrSceneMesh>& meshes,
                   const std::vector<std::vector<uint8_t>>& textures) {
    using namespace irr;
    // Set before the device is created, so that irrSceneStop can still free the state after a
    // start that failed.
    g_state = new State;
    SIrrlichtCreationParameters p;
    p.DriverType = video::EDT_OPENGL;
    p.WindowSize = core::dimension2d<u32>(u32(width), u32(height));
    p.Vsync = false;
    p.LoggingLevel = ELL_ERROR;
    g_state->device = createDeviceEx(p);
    if (!g_state->device) return false;
    video::IVideoDriver* driver = g_state->driver = g_state->device->getVideoDriver();
    std::vector<video::ITexture*> texs;
    for (size_t i = 0; i < textures.size(); ++i) {
        // With the first flag false Irrlicht copies the pixels, so the const_cast lets nothing
        // write to the caller's data. Each texture must hold 8 * 8 * 4 = 256 bytes.
        video::IImage* image = driver->createImageFromData(video::ECF_A8R8G8B8, core::dimension2d<u32>(8, 8),
                                                           const_cast<uint8_t*>(textures[i].data()), false, false);
        texs.push_back(driver->addTexture(("scene" + std::to_string(i)).c_str(), image));
        // The create call left one reference with this function; the texture does not need the
        // image any more.
        image->drop();
    }
    for (const IrrSceneMesh& m : meshes) {
        std::vector<scene::SMeshBuffer*> solid, alpha;
        std::vector<video::ITexture*> runTextures;
        // First triangle of the current run. Runs take consecutive triangles: runs of 10 and 6
        // cover triangles 0 to 9 and 10 to 15.
        size_t tri = 0;
        for (const IrrSceneMesh::Run& run : m.runs) {
            for (int copy = 0; copy < 2; ++copy) {
                auto* b = new scene::SMeshBuffer;
                // Every buffer gets the whole vertex list of the mesh, so the run's indices can be
                // used without renumbering.
                const size_t verts = m.verts.size() / 3;
                for (size_t v = 0; v < verts; ++v)
                    b->Vertices.push_back(video::S3DVertex(m.verts[3 * v], m.verts[3 * v + 1], m.verts[3 * v + 2],
                                                           m.norms[3 * v], m.norms[3 * v + 1], m.norms[3 * v + 2],
                                                           video::SColor(copy ? 128 : 255, 255, 255, 255),
                                                           m.sts[2 * v], m.sts[2 * v + 1]));
                // The second condition ends a run early when its count reaches past the triangle
                // list. Indices are narrowed to 16 bits, so a mesh may have at most 65,536
                // vertices.
                for (size_t t = tri; t < tri + size_t(run.tris) && 3 * t + 2 < m.tris.size(); ++t)
                    for (size_t c = 0; c < 3; ++c) b->Indices.push_back(u16(m.tris[3 * t + c]));
                b->recalculateBoundingBox();
                b->setHardwareMappingHint(scene::EHM_STATIC);
                (copy ? alpha : solid).push_back(b);
            }
            // An index out of range falls back to texture 0; -1 turns into a huge size_t and takes
            // the same way. A mesh with runs therefore needs at least one texture.
            runTextures.push_back(texs[size_t(run.texture) < texs.size() ? size_t(run.texture) : 0]);
            tri += size_t(run.tris);
        }
        g_state->buffers.push_back(solid);
        g_state->blended.push_back(alpha);
        g_state->textures.push_back(runTextures);
    }
    video::SLight light;
    light.Type = video::ELT_DIRECTIONAL;
    light.AmbientColor = video::SColorf(0.08f, 0.08f, 0.08f);
    light.DiffuseColor = video::SColorf(0.17f, 0.17f, 0.17f);
    light.Direction = core::vector3df(-0.35f, -0.8f, -0.5f);
    driver->addDynamicLight(light);
    return true;
}

void irrSceneFrame(const std::vector<IrrSceneDraw>& draws, const float projection[16], std::vector<uint8_t>* rgba) {
    using namespace irr;
    video::IVideoDriver* driver = g_state->driver;
    g_state->device->run();
    driver->beginScene(true, true, video::SColor(0, 89, 115, 153));
    core::matrix4 proj, view;
    proj.setM(projection);
    driver->setTransform(video::ETS_PROJECTION, proj);
    // The view stays the identity because each draw's matrix already goes from model to view
    // space. The light's direction is thus in view space too.
    driver->setTransform(video::ETS_VIEW, view);
    for (const IrrSceneDraw& d : draws) {
        core::matrix4 world;
        // Turns the 3x3 rows into matrix4's order, where elements 12 to 14 hold the translation:
        // row 0, column 1 is d.matrix[1] and lands in world[4].
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) world[c * 4 + r] = d.matrix[3 * r + c];
            world[12 + r] = d.matrix[9 + r];
        }
        driver->setTransform(video::ETS_WORLD, world);
        const auto& buffers = d.blended ? g_state->blended[size_t(d.mesh)] : g_state->buffers[size_t(d.mesh)];
        for (size_t b = 0; b < buffers.size(); ++b) {
            video::SMaterial mat;
            mat.Lighting = true;
            mat.BackfaceCulling = false;
            mat.setTexture(0, g_state->textures[size_t(d.mesh)][b]);
            mat.MaterialType = d.blended ? video::EMT_TRANSPARENT_VERTEX_ALPHA : video::EMT_SOLID;
            driver->setMaterial(mat);
            driver->drawMeshBuffer(buffers[b]);
        }
    }
    // Read before endScene, which swaps the buffers and leaves the back buffer's content
    // undefined. OpenGL hands over the bottom row first.
    if (rgba) {
        const core::dimension2d<u32> size = driver->getScreenSize();
        rgba->resize(size_t(size.Width) * size.Height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, GLsizei(size.Width), GLsizei(size.Height), GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
    }
    driver->endScene();
}

void irrSceneStop() {
    if (!g_state) return;
    for (auto* list : {&g_state->buffers, &g_state->blended})
        for (auto& v : *list)
            for (auto* b : v) b->drop();
    // Null when the device could not be created; the buffer lists are empty then.
    if (g_state->device) g_state->device->drop();
    delete g_state;
    g_state = nullptr;
}
