# Protocol Buffers beside the powers block: a message with the same fields built, serialised and
# parsed, from the classes protoc generates out of bench/charnet.proto.
pkg_check_modules(VTR_PROTOBUF REQUIRED IMPORTED_TARGET protobuf)
find_program(VTR_PROTOC protoc)
if(VTR_PROTOC)
  set(VTR_PROTOC_FOUND TRUE)
endif()
vtr_require(VTR_PROTOC_FOUND protobuf-compiler "protoc")
set(charnet_proto_out ${CMAKE_CURRENT_BINARY_DIR}/charnet_proto)
file(MAKE_DIRECTORY ${charnet_proto_out})
add_custom_command(
  OUTPUT ${charnet_proto_out}/charnet.pb.cc ${charnet_proto_out}/charnet.pb.h
  COMMAND ${VTR_PROTOC} --cpp_out=${charnet_proto_out} -I${CMAKE_CURRENT_SOURCE_DIR}
          ${CMAKE_CURRENT_SOURCE_DIR}/charnet.proto
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/charnet.proto
  COMMENT "protoc charnet.proto")
target_sources(bench_charnet PRIVATE ${charnet_proto_out}/charnet.pb.cc)
target_include_directories(bench_charnet PRIVATE ${charnet_proto_out})
target_link_libraries(bench_charnet PRIVATE PkgConfig::VTR_PROTOBUF)
target_include_directories(bench_charnet PRIVATE ${CMAKE_SOURCE_DIR}/tests)
