# The mixing benchmark makes its Ogg with libvorbisenc; its anchors are OpenAL Soft itself playing
# static buffers on the same loopback device, and SDL_mixer's channels on SDL's dummy driver.
pkg_check_modules(VTR_VORBISENC REQUIRED IMPORTED_TARGET vorbisenc)
pkg_check_modules(VTR_SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
target_link_libraries(bench_soundmix PRIVATE PkgConfig::VTR_VORBISENC PkgConfig::VTR_SDL2_MIXER)
