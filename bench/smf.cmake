# Pango's markup layout over FreeType (PangoFT2) beside our formatted-text parse and layout.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTR_PANGOFT2 QUIET IMPORTED_TARGET pangoft2)
vtr_require(VTR_PANGOFT2_FOUND libpango1.0-dev "Pango")
target_link_libraries(bench_smf PRIVATE PkgConfig::VTR_PANGOFT2)
