# glm is header-only: its package (libglm-dev) puts the headers on the default path.
find_path(GLM_INCLUDE glm/gtc/quaternion.hpp)
vtr_require(GLM_INCLUDE libglm-dev "glm")
target_include_directories(bench_entity_interp SYSTEM PRIVATE ${GLM_INCLUDE})
