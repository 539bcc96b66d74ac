# The Debian packages the client calls. Each failure names the package that provides it.
find_package(PkgConfig QUIET)
find_package(Threads REQUIRED)

# vtr_require(<found-var> <package> <what>): stop configuring with the package to install.
macro(vtr_require found pkg what)
  if(NOT ${found})
    message(FATAL_ERROR "${what} not found: install the Debian package ${pkg} "
                        "(scripts/setup.sh installs everything the build needs)")
  endif()
endmacro()

find_package(ZLIB QUIET)
vtr_require(ZLIB_FOUND zlib1g-dev "zlib")

find_package(Freetype QUIET)
vtr_require(FREETYPE_FOUND libfreetype-dev "FreeType")

find_package(JPEG QUIET)
vtr_require(JPEG_FOUND libjpeg62-turbo-dev "libjpeg")

if(NOT PkgConfig_FOUND)
  message(FATAL_ERROR "pkg-config not found: install the Debian package pkg-config")
endif()

pkg_check_modules(VTR_OGG QUIET IMPORTED_TARGET ogg)
vtr_require(VTR_OGG_FOUND libogg-dev "libogg")
pkg_check_modules(VTR_VORBISFILE QUIET IMPORTED_TARGET vorbisfile vorbis)
vtr_require(VTR_VORBISFILE_FOUND libvorbis-dev "libvorbis/vorbisfile")
pkg_check_modules(VTR_CRYPTOPP QUIET IMPORTED_TARGET libcrypto++)
vtr_require(VTR_CRYPTOPP_FOUND libcrypto++-dev "Crypto++")

# The rigid-body engine under client physics (single precision, as Debian builds it).
pkg_check_modules(VTR_BULLET QUIET IMPORTED_TARGET bullet)
vtr_require(VTR_BULLET_FOUND libbullet-dev "Bullet")
pkg_check_modules(VTR_OPENAL QUIET IMPORTED_TARGET openal)
vtr_require(VTR_OPENAL_FOUND libopenal-dev "OpenAL Soft")

pkg_check_modules(VTR_GLEW QUIET IMPORTED_TARGET glew)
vtr_require(VTR_GLEW_FOUND libglew-dev "GLEW")
find_package(X11 QUIET)
vtr_require(X11_FOUND libx11-dev "Xlib")
# Our own client of the desktop's input method speaks D-Bus.
pkg_check_modules(VTR_DBUS QUIET IMPORTED_TARGET dbus-1)
vtr_require(VTR_DBUS_FOUND libdbus-1-dev "D-Bus")
# The embedded browser's engine (GTK 3, libsoup 3).
pkg_check_modules(VTR_WEBKIT QUIET IMPORTED_TARGET webkit2gtk-4.1 libsoup-3.0)
vtr_require(VTR_WEBKIT_FOUND libwebkit2gtk-4.1-dev "WebKitGTK 4.1")
find_package(SDL2 QUIET)
vtr_require(SDL2_FOUND libsdl2-dev "SDL2")
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL QUIET COMPONENTS OpenGL EGL GLX)
vtr_require(OpenGL_FOUND "libgl-dev and libegl-dev" "OpenGL")
# The GL information file names the GLU library's version and extensions.
pkg_check_modules(VTR_GLU QUIET IMPORTED_TARGET glu)
vtr_require(VTR_GLU_FOUND libglu1-mesa-dev "GLU")

# The renderer decodes DXT images through libsquish (Debian's libsquish.pc names no prefix, so
# the library is found by its files).
find_path(VTR_SQUISH_INCLUDE_DIR squish.h)
find_library(VTR_SQUISH_LIBRARY squish)
if(VTR_SQUISH_INCLUDE_DIR AND VTR_SQUISH_LIBRARY)
  add_library(vtr_squish INTERFACE IMPORTED)
  target_include_directories(vtr_squish INTERFACE ${VTR_SQUISH_INCLUDE_DIR})
  target_link_libraries(vtr_squish INTERFACE ${VTR_SQUISH_LIBRARY})
  set(VTR_SQUISH_FOUND TRUE)
endif()
vtr_require(VTR_SQUISH_FOUND libsquish-dev "libsquish")

if(VTR_BUILD_TESTS)
  find_package(GTest QUIET)
  vtr_require(GTest_FOUND "libgtest-dev and libgmock-dev" "GoogleTest")
  include(GoogleTest)
  # Tests read back the images the program writes with an independent reader.
  find_package(TIFF QUIET)
  vtr_require(TIFF_FOUND libtiff-dev "libtiff")
  # Link escapes are checked against an independent URI parser.
  pkg_check_modules(VTR_URIPARSER QUIET IMPORTED_TARGET liburiparser)
  vtr_require(VTR_URIPARSER_FOUND liburiparser-dev "uriparser")
endif()

if(VTR_BUILD_BENCH)
  find_package(benchmark QUIET)
  vtr_require(benchmark_FOUND libbenchmark-dev "Google Benchmark")
endif()
