# Protocol Buffers beside the data-set loader: its text format and its binary parse of the same
# records, from messages that protoc generates out of bench/parserload.proto.
pkg_check_modules(VTR_PROTOBUF REQUIRED IMPORTED_TARGET protobuf)
find_program(VTR_PROTOC protoc)
if(VTR_PROTOC)
  set(VTR_PROTOC_FOUND TRUE)
endif()
vtr_require(VTR_PROTOC_FOUND protobuf-compiler "protoc")
set(parserload_proto_out ${CMAKE_CURRENT_BINARY_DIR}/parserload_proto)
file(MAKE_DIRECTORY ${parserload_proto_out})
add_custom_command(
  OUTPUT ${parserload_proto_out}/parserload.pb.cc ${parserload_proto_out}/parserload.pb.h
  COMMAND ${VTR_PROTOC} --cpp_out=${parserload_proto_out} -I${CMAKE_CURRENT_SOURCE_DIR}
          ${CMAKE_CURRENT_SOURCE_DIR}/parserload.proto
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/parserload.proto
  COMMENT "protoc parserload.proto")
target_sources(bench_parserload PRIVATE ${parserload_proto_out}/parserload.pb.cc)
target_include_directories(bench_parserload PRIVATE ${parserload_proto_out})
target_link_libraries(bench_parserload PRIVATE PkgConfig::VTR_PROTOBUF)
