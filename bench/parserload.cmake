# Protocol Buffers beside the data-set loader: its text format and its binary parse of the same
# records, from messages that protoc generates out of bench/parserload.proto.
vtr_bench_protobuf(parserload)
