# Raw Bullet (the engine under the wrapper) and ODE run the same scene; the kit's floor model is
# a header.
find_package(PkgConfig QUIET)
pkg_check_modules(BULLET QUIET bullet)
vtr_require(BULLET_FOUND libbullet-dev "Bullet")
target_include_directories(bench_physics SYSTEM PRIVATE ${BULLET_INCLUDE_DIRS})
target_include_directories(bench_physics PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(bench_physics PRIVATE BulletDynamics BulletCollision LinearMath)
pkg_check_modules(ODE QUIET ode)
vtr_require(ODE_FOUND libode-dev "ODE")
target_include_directories(bench_physics SYSTEM PRIVATE ${ODE_INCLUDE_DIRS})
target_link_libraries(bench_physics PRIVATE ${ODE_LIBRARIES})
