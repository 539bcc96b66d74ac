# Bullet's ray tests over the same capsules, measured beside the entity picks and tab targeting.
target_link_libraries(bench_entity_pick PRIVATE PkgConfig::VTR_BULLET)
