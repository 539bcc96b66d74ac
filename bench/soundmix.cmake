# The mixing benchmark makes its Ogg with libvorbisenc; its anchor is OpenAL Soft itself playing
# static buffers on the same loopback device.
pkg_check_modules(VTR_VORBISENC REQUIRED IMPORTED_TARGET vorbisenc)
target_link_libraries(bench_soundmix PRIVATE PkgConfig::VTR_VORBISENC)
