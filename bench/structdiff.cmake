# protobuf's dynamic messages, serialising and parsing the same partial records as the diffs.
pkg_check_modules(VTR_PROTOBUF REQUIRED IMPORTED_TARGET protobuf)
target_link_libraries(bench_structdiff PRIVATE PkgConfig::VTR_PROTOBUF)
