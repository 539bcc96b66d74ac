# Lua 5.4, running the same requirement conditions as precompiled chunks.
find_library(LUA54_LIBRARY lua5.4)
find_path(LUA54_INCLUDE lua.h PATH_SUFFIXES lua5.4)
vtr_require(LUA54_LIBRARY liblua5.4-dev "Lua 5.4")
target_include_directories(bench_chareval PRIVATE ${LUA54_INCLUDE})
target_link_libraries(bench_chareval PRIVATE ${LUA54_LIBRARY})
