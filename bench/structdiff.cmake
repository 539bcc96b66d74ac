# Protocol Buffers beside the record diffs: the class protoc generates out of
# bench/structdiff.proto for the same 50 fields.
vtr_bench_protobuf(structdiff)
