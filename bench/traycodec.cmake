# Protocol Buffers beside the tray set: a message with the same fields built, serialised and
# parsed, from the classes protoc generates out of bench/traycodec.proto.
if(NOT TARGET PkgConfig::VTR_PROTOBUF)
  pkg_check_modules(VTR_PROTOBUF REQUIRED IMPORTED_TARGET protobuf)
endif()
find_program(VTR_PROTOC protoc)
if(VTR_PROTOC)
  set(VTR_PROTOC_FOUND TRUE)
endif()
vtr_require(VTR_PROTOC_FOUND protobuf-compiler "protoc")
set(traycodec_proto_out ${CMAKE_CURRENT_BINARY_DIR}/traycodec_proto)
file(MAKE_DIRECTORY ${traycodec_proto_out})
add_custom_command(
  OUTPUT ${traycodec_proto_out}/traycodec.pb.cc ${traycodec_proto_out}/traycodec.pb.h
  COMMAND ${VTR_PROTOC} --cpp_out=${traycodec_proto_out} -I${CMAKE_CURRENT_SOURCE_DIR}
          ${CMAKE_CURRENT_SOURCE_DIR}/traycodec.proto
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/traycodec.proto
  COMMENT "protoc traycodec.proto")
target_sources(bench_traycodec PRIVATE ${traycodec_proto_out}/traycodec.pb.cc)
target_include_directories(bench_traycodec PRIVATE ${traycodec_proto_out})
target_link_libraries(bench_traycodec PRIVATE PkgConfig::VTR_PROTOBUF)
target_include_directories(bench_traycodec PRIVATE ${CMAKE_SOURCE_DIR}/tests)
