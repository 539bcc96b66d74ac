// Irrlicht's side of the particle benchmark, in its own translation unit: Irrlicht 1.8's headers
// build only as C++17.
#pragma once

// A null-driver device with `nodes` CPU particle nodes whose box emitters keep about `particles`
// alive between them (gravity and fade-out affectors), and a camera so that billboards are built.
bool irrParticlesStart(int particles, int nodes);
// One frame of `ms` milliseconds through the scene manager: the node's emission, affectors and
// ageing, and its billboard vertices. Returns the particles drawn.
unsigned irrParticlesFrame(unsigned ms);
void irrParticlesStop();
