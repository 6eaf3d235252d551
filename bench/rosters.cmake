# The rosters of 100 servers at once against the loopback simulator, beside an A2S_INFO pass over
# the same servers:  build/<dir>/bin/bench_rosters [ROUNDS]
add_executable(bench_rosters ${CMAKE_CURRENT_LIST_DIR}/rosters_bench.cpp)
target_link_libraries(bench_rosters PRIVATE lapwire_discovery lapwire_simulator lapwire_warnings)
