# Bullet's soft bodies (libbullet-dev) simulate the same 9 x 9 patch beside the cloth solver.
find_package(PkgConfig QUIET)
pkg_check_modules(BULLET QUIET bullet)
vtr_require(BULLET_FOUND libbullet-dev "Bullet")
target_include_directories(bench_cloth SYSTEM PRIVATE ${BULLET_INCLUDE_DIRS})
target_include_directories(bench_cloth PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(bench_cloth PRIVATE BulletSoftBody BulletDynamics BulletCollision LinearMath)
