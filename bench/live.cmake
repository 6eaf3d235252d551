# A keystroke in the find window over 12,800 drivers and over 51,200 (200 full rosters), a roster
# arriving in the larger list, and applying one live pass of 200 records, each beside filling a
# plain QTreeWidget with the same rows:  build/<dir>/bin/bench_live
add_executable(bench_live ${CMAKE_CURRENT_LIST_DIR}/live_bench.cpp)
target_link_libraries(bench_live PRIVATE lapwire_app_windows lapwire_build_options)
