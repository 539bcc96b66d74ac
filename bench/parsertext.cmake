# protobuf's text format, parsing and printing the same records beside the text reader and writer.
pkg_check_modules(VTR_PROTOBUF REQUIRED IMPORTED_TARGET protobuf)
target_link_libraries(bench_parsertext PRIVATE PkgConfig::VTR_PROTOBUF)
