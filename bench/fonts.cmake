# HarfBuzz shaping over FreeType and SDL2_ttf's blended rendering, beside our string sizes, page
# drawing and cold glyphs.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTR_HARFBUZZ QUIET IMPORTED_TARGET harfbuzz)
vtr_require(VTR_HARFBUZZ_FOUND libharfbuzz-dev "HarfBuzz")
pkg_check_modules(VTR_SDL2TTF QUIET IMPORTED_TARGET SDL2_ttf)
vtr_require(VTR_SDL2TTF_FOUND libsdl2-ttf-dev "SDL2_ttf")
target_link_libraries(bench_fonts PRIVATE PkgConfig::VTR_HARFBUZZ PkgConfig::VTR_SDL2TTF)
