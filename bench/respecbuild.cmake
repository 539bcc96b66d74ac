# Protocol Buffers beside the respecification's build message and boost's spin sort beside the
# pile's stable sort.
vtr_bench_protobuf(respecbuild)
