# Bullet's BVH triangle mesh with its ray and convex sweep tests, measured beside the world
# collision queries over the same triangles.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(BULLET QUIET bullet)
endif()
vtr_require(BULLET_FOUND libbullet-dev "Bullet")
target_include_directories(bench_collgrid SYSTEM PRIVATE ${BULLET_INCLUDE_DIRS})
target_link_libraries(bench_collgrid PRIVATE BulletCollision LinearMath)
