# nanoflann is header-only: its package (libnanoflann-dev) puts the header on the default path.
find_path(NANOFLANN_INCLUDE nanoflann.hpp)
vtr_require(NANOFLANN_INCLUDE libnanoflann-dev "nanoflann")
target_include_directories(bench_zonemap SYSTEM PRIVATE ${NANOFLANN_INCLUDE})
