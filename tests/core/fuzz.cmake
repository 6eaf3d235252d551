# Reading settings.json: corpus replay, and the fuzzer with LAPWIRE_FUZZ=ON.
lapwire_add_fuzz_target(settings_file
  ENTRY ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_settings_file.cpp
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/settings_corpus
  LIBS lapwire_core)
