# The Web API body, from bytes to records (texts go through network_text): corpus
# replay, and the fuzzer with LAPWIRE_FUZZ=ON (run it with -max_len=65536 -timeout=1 so that a
# parse slower than linear shows as a slow input).
lapwire_add_fuzz_target(web_api_body
  ENTRY ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_web_api_body.cpp
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/web_api_corpus
  LIBS lapwire_discovery
  FUZZ_SOURCES ${CMAKE_SOURCE_DIR}/src/discovery/server_entry.cpp ${CMAKE_SOURCE_DIR}/src/core/json_parse.cpp
               ${CMAKE_SOURCE_DIR}/src/core/server_record.cpp ${CMAKE_SOURCE_DIR}/src/core/network_text.cpp)
