# Bullet's broadphase and capsule contact tests, measured beside the entity capsule pushes.
target_link_libraries(bench_entity_coll PRIVATE PkgConfig::VTR_BULLET)
