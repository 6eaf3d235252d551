# Reading favorites.json (and saving what was read): corpus replay, and the fuzzer with
# LAPWIRE_FUZZ=ON.
if(NOT WIN32)
  lapwire_add_fuzz_target(favorites_file
    ENTRY ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_favorites_file.cpp
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/favorites_corpus
    LIBS lapwire_favorites_core)
endif()
