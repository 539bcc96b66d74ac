# libjpeg-turbo's TurboJPEG interface (libturbojpeg0-dev) compresses the same frame beside ours.
find_package(PkgConfig QUIET)
pkg_check_modules(TURBOJPEG QUIET libturbojpeg)
vtr_require(TURBOJPEG_FOUND libturbojpeg0-dev "TurboJPEG")
target_include_directories(bench_jpegwrite SYSTEM PRIVATE ${TURBOJPEG_INCLUDE_DIRS})
target_link_libraries(bench_jpegwrite PRIVATE ${TURBOJPEG_LIBRARIES})
