# Live queries of a whole load against the loopback simulator, beside a sequential baseline and
# Debian's qstat:  build/<dir>/bin/bench_a2s_load
add_executable(bench_a2s_load ${CMAKE_CURRENT_LIST_DIR}/a2s_load_bench.cpp)
target_link_libraries(bench_a2s_load PRIVATE lapwire_discovery lapwire_simulator lapwire_build_options)
