# Bullet's dynamic AABB-tree broadphase, measured beside the collision grid over the same boxes.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(BULLET QUIET bullet)
endif()
vtr_require(BULLET_FOUND libbullet-dev "Bullet")
target_include_directories(bench_grid SYSTEM PRIVATE ${BULLET_INCLUDE_DIRS})
target_link_libraries(bench_grid PRIVATE BulletCollision LinearMath)
