# The sound benchmark makes its Ogg with libvorbisenc and decodes it beside libvorbisfile's own
# file path.
pkg_check_modules(VTR_VORBISENC REQUIRED IMPORTED_TARGET vorbisenc)
target_link_libraries(bench_sound PRIVATE PkgConfig::VTR_VORBISENC)
