// Irrlicht's CPU particle node on the null driver.
#include "peers/particlesirrlicht.h"

#include <irrlicht/irrlicht.h>

namespace {

irr::IrrlichtDevice* g_device = nullptr;
irr::scene::IParticleSystemSceneNode* g_node = nullptr;
unsigned g_now = 0;

}  // namespace

bool irrParticlesStart(int particles) {
    g_device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2d<irr::u32>(640, 480));
    if (!g_device) return false;
    irr::scene::ISceneManager* smgr = g_device->getSceneManager();
    smgr->addCameraSceneNode(nullptr, irr::core::vector3df(0, 0, -50), irr::core::vector3df(0, 0, 0));
    g_node = smgr->addParticleSystemSceneNode(false);
    g_node->setParticleSize(irr::core::dimension2d<irr::f32>(1.0f, 1.0f));
    // Particles live one second: emitting `particles` a second keeps that many alive.
    const irr::u32 rate = irr::u32(particles);
    irr::scene::IParticleEmitter* em = g_node->createBoxEmitter(
        irr::core::aabbox3d<irr::f32>(-5, 0, -5, 5, 1, 5), irr::core::vector3df(0.0f, 0.01f, 0.0f), rate, rate,
        irr::video::SColor(0, 255, 255, 255), irr::video::SColor(0, 255, 255, 255), 1000, 1000, 10);
    em->setMaxParticlesPerSecond(rate);
    g_node->setEmitter(em);
    em->drop();
    irr::scene::IParticleAffector* fade = g_node->createFadeOutParticleAffector();
    g_node->addAffector(fade);
    fade->drop();
    irr::scene::IParticleAffector* gravity = g_node->createGravityAffector();
    g_node->addAffector(gravity);
    gravity->drop();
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
    g_node = nullptr;
}
