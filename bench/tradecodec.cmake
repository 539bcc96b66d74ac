# Protocol Buffers beside the trade updates: a message with the same fields built, serialised and
# parsed, from the classes protoc generates out of bench/tradecodec.proto.
if(NOT TARGET PkgConfig::VTR_PROTOBUF)
  pkg_check_modules(VTR_PROTOBUF REQUIRED IMPORTED_TARGET protobuf)
endif()
find_program(VTR_PROTOC protoc)
if(VTR_PROTOC)
  set(VTR_PROTOC_FOUND TRUE)
endif()
vtr_require(VTR_PROTOC_FOUND protobuf-compiler "protoc")
set(tradecodec_proto_out ${CMAKE_CURRENT_BINARY_DIR}/tradecodec_proto)
file(MAKE_DIRECTORY ${tradecodec_proto_out})
add_custom_command(
  OUTPUT ${tradecodec_proto_out}/tradecodec.pb.cc ${tradecodec_proto_out}/tradecodec.pb.h
  COMMAND ${VTR_PROTOC} --cpp_out=${tradecodec_proto_out} -I${CMAKE_CURRENT_SOURCE_DIR}
          ${CMAKE_CURRENT_SOURCE_DIR}/tradecodec.proto
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tradecodec.proto
  COMMENT "protoc tradecodec.proto")
target_sources(bench_tradecodec PRIVATE ${tradecodec_proto_out}/tradecodec.pb.cc)
target_include_directories(bench_tradecodec PRIVATE ${tradecodec_proto_out})
target_link_libraries(bench_tradecodec PRIVATE PkgConfig::VTR_PROTOBUF)
target_include_directories(bench_tradecodec PRIVATE ${CMAKE_SOURCE_DIR}/tests)
