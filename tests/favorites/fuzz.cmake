# Reading favorites.json (and saving what was read): corpus replay, and the fuzzer with
# LAPWIRE_FUZZ=ON.
if(NOT WIN32)
  lapwire_add_fuzz_target(favorites_file
    ENTRY ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_favorites_file.cpp
    CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/favorites_corpus
    LIBS lapwire_favorites_core
    FUZZ_SOURCES ${CMAKE_SOURCE_DIR}/src/favorites/favorite.cpp ${CMAKE_SOURCE_DIR}/src/favorites/favorites_store.cpp
                 ${CMAKE_SOURCE_DIR}/src/favorites/password_protection_linux.cpp
                 ${CMAKE_SOURCE_DIR}/src/core/json_file.cpp ${CMAKE_SOURCE_DIR}/src/core/json_parse.cpp
                 ${CMAKE_SOURCE_DIR}/src/core/diagnostics.cpp
    FUZZ_LIBS PkgConfig::SODIUM PkgConfig::LIBSECRET)
endif()
