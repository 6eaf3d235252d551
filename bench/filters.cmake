# Filter pass per keystroke with 200 and 5,000 records, beside the bare cost of inserting the same
# rows:  build/<dir>/bin/bench_filters
add_executable(bench_filters ${CMAKE_CURRENT_LIST_DIR}/filters_bench.cpp)
target_link_libraries(bench_filters PRIVATE lapwire_server_list_ui lapwire_build_options)
