# librsync, measured beside the binary diff on the same buffers.
find_library(RSYNC_LIBRARY rsync)
find_path(RSYNC_INCLUDE librsync.h)
vtr_require(RSYNC_LIBRARY librsync-dev "librsync")
target_include_directories(bench_bindiff PRIVATE ${RSYNC_INCLUDE})
target_link_libraries(bench_bindiff PRIVATE ${RSYNC_LIBRARY})
