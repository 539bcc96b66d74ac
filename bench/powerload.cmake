# Protocol Buffers beside the power load: its text format and its binary parse of the same
# records, from messages that protoc generates out of bench/powerload.proto.
vtr_bench_protobuf(powerload)
