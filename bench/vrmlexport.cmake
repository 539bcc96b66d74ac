# Coin3D (libcoin-dev) reads the editor's VRML export back.
find_package(Coin CONFIG QUIET)
vtr_require(Coin_FOUND libcoin-dev "Coin3D")
target_link_libraries(bench_vrmlexport PRIVATE Coin::Coin)
