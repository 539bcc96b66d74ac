# Protocol Buffers beside the power load: its text format and its binary parse of the same
# records, from messages that protoc generates out of bench/powerload.proto.
pkg_check_modules(VTR_PROTOBUF REQUIRED IMPORTED_TARGET protobuf)
find_program(VTR_PROTOC protoc)
if(VTR_PROTOC)
  set(VTR_PROTOC_FOUND TRUE)
endif()
vtr_require(VTR_PROTOC_FOUND protobuf-compiler "protoc")
set(powerload_proto_out ${CMAKE_CURRENT_BINARY_DIR}/powerload_proto)
file(MAKE_DIRECTORY ${powerload_proto_out})
add_custom_command(
  OUTPUT ${powerload_proto_out}/powerload.pb.cc ${powerload_proto_out}/powerload.pb.h
  COMMAND ${VTR_PROTOC} --cpp_out=${powerload_proto_out} -I${CMAKE_CURRENT_SOURCE_DIR}
          ${CMAKE_CURRENT_SOURCE_DIR}/powerload.proto
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/powerload.proto
  COMMENT "protoc powerload.proto")
target_sources(bench_powerload PRIVATE ${powerload_proto_out}/powerload.pb.cc)
target_include_directories(bench_powerload PRIVATE ${powerload_proto_out})
target_link_libraries(bench_powerload PRIVATE PkgConfig::VTR_PROTOBUF)
