# The bit-stream benchmark compares packed integers and strings with protobuf's varint coding.
pkg_check_modules(VTR_PROTOBUF REQUIRED IMPORTED_TARGET protobuf)
target_link_libraries(bench_bitstream PRIVATE PkgConfig::VTR_PROTOBUF)
