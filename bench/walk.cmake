# Bullet's dynamic AABB tree (libbullet-dev) answers the walk's frustum question over the same
# city's boxes; the city is built with the world's test kit.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(BULLET QUIET bullet)
endif()
vtr_require(BULLET_FOUND libbullet-dev "Bullet")
target_sources(bench_walk PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/world/worldkit.cpp)
target_include_directories(bench_walk PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_include_directories(bench_walk SYSTEM PRIVATE ${BULLET_INCLUDE_DIRS})
target_link_libraries(bench_walk PRIVATE BulletCollision LinearMath)
