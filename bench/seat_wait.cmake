# The wait for a free seat at its real pace against the loopback simulator: build/<dir>/bin/bench_seat_wait
add_executable(bench_seat_wait ${CMAKE_CURRENT_LIST_DIR}/seat_wait_bench.cpp)
target_link_libraries(bench_seat_wait PRIVATE lapwire_discovery lapwire_simulator lapwire_build_options)
