# The Web API body, from bytes to records: corpus replay, and the fuzzer with LAPWIRE_FUZZ=ON. Its
# inputs stay under 64 KiB so that a parse slower than linear shows as a slow input (run it by hand
# with -timeout=1 as well).
lapwire_add_fuzz_target(web_api_body
  ENTRY ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_web_api_body.cpp
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/web_api_corpus
  LIBS lapwire_discovery
  FUZZ_ARGS -max_len=65536)
