# Reading settings.json: corpus replay, and the fuzzer with LAPWIRE_FUZZ=ON.
lapwire_add_fuzz_target(settings_file
  ENTRY ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_settings_file.cpp
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/settings_corpus
  LIBS lapwire_core
  FUZZ_SOURCES ${CMAKE_SOURCE_DIR}/src/core/settings_store.cpp ${CMAKE_SOURCE_DIR}/src/core/json_file.cpp
               ${CMAKE_SOURCE_DIR}/src/core/json_parse.cpp ${CMAKE_SOURCE_DIR}/src/core/diagnostics.cpp)
