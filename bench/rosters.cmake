# The rosters of 100 servers at once against the loopback simulator, beside an A2S_INFO pass over
# the same servers, and the same for 200 hostile servers each packing 11,000 players into one
# compressed part; each case in a child process, with its peak memory:
# build/<dir>/bin/bench_rosters [ROUNDS]
add_executable(bench_rosters ${CMAKE_CURRENT_LIST_DIR}/rosters_bench.cpp)
target_link_libraries(bench_rosters PRIVATE lapwire_discovery lapwire_simulator lapwire_build_options)
