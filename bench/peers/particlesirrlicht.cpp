// Irrlicht's CPU particle node on the null driver.
#include "peers/particlesirrlicht.h"

#include <irrlicht/irrlicht.h>

namespace {

irr::IrrlichtDevice* g_device = nullptr;
unsigned g_now = 0;

}  // namespace

bool irrParticlesStart(int particles, int nodes) {
    g_device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2d<irr::u32>(640, 480));
    if (!g_device) return false;
    irr::scene::ISceneManager* smgr = g_device->getSceneManager();
    smgr->addCameraSceneNode(nullptr, irr::core::vector3df(0, 0, -50), irr::core::vector3df(0, 0, 0));
    // Particles live one second: each node emitting its share a second keeps the whole alive.
    // A node holds at most 16,250 (its 16-bit indices), so the particles are spread over nodes.
    const irr::u32 rate = irr::u32(particles / nodes);
    for (int i = 0; i < nodes; ++i) {
        irr::scene::IParticleSystemSceneNode* node = smgr->addParticleSystemSceneNode(false);
        node->setPosition(irr::core::vector3df(irr::f32(i % 8) * 3, 0, irr::f32(i / 8) * 3));
        node->setParticleSize(irr::core::dimension2d<irr::f32>(1.0f, 1.0f));
        irr::scene::IParticleEmitter* em = node->createBoxEmitter(
            irr::core::aabbox3d<irr::f32>(-5, 0, -5, 5, 1, 5), irr::core::vector3df(0.0f, 0.01f, 0.0f), rate, rate,
            irr::video::SColor(0, 255, 255, 255), irr::video::SColor(0, 255, 255, 255), 1000, 1000, 10);
        em->setMaxParticlesPerSecond(rate);
        node->setEmitter(em);
        em->drop();
        irr::scene::IParticleAffector* fade = node->createFadeOutParticleAffector();
        node->addAffector(fade);
        fade->drop();
        irr::scene::IParticleAffector* gravity = node->createGravityAffector();
        node->addAffector(gravity);
        gravity->drop();
    }
    g_device->getTimer()->stop();
    g_now = 1;
    g_device->getTimer()->setTime(g_now);
    return true;
}

// The node emits and moves its particles as it registers for drawing, by the device's clock,
// which stands still between frames here; the null driver draws nothing but counts the
// triangles it is given, two a particle.
unsigned irrParticlesFrame(unsigned ms) {
    g_now += ms;
    g_device->getTimer()->setTime(g_now);
    irr::video::IVideoDriver* driver = g_device->getVideoDriver();
    driver->beginScene(false, false);
    g_device->getSceneManager()->drawAll();
    driver->endScene();
    return driver->getPrimitiveCountDrawn(0) / 2;
}

void irrParticlesStop() {
    if (g_device) g_device->drop();
    g_device = nullptr;
}
