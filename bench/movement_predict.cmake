# Bullet's dynamics world steps a capsule body the same number of fixed steps.
target_link_libraries(bench_movement_predict PRIVATE PkgConfig::VTR_BULLET)
