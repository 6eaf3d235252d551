# Web API body to entries for 300,000 sibling entries and a body at the size cap, beside the JSON
# library's plain parse of the same body, and the delay of a cancel:  build/<dir>/bin/bench_web_api_parse
add_executable(bench_web_api_parse ${CMAKE_CURRENT_LIST_DIR}/web_api_parse_bench.cpp)
target_link_libraries(bench_web_api_parse PRIVATE lapwire_discovery lapwire_build_options)
