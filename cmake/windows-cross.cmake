# Lapwire for Windows, cross-built on Linux with MinGW-w64 against the Windows Qt that
# scripts/build-windows-qt.sh makes (the `windows` preset). Included by the top-level CMakeLists
# before any target is made.

# nlohmann-json is header-only: the host's headers serve, copied into the build tree so that the
# cross compiler is never pointed at the host's /usr/include.
find_package(nlohmann_json 3.10 QUIET)
if(NOT nlohmann_json_FOUND)
  find_path(LAPWIRE_HOST_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT LAPWIRE_HOST_NLOHMANN_DIR)
    message(FATAL_ERROR "nlohmann/json.hpp not found on the host (package nlohmann-json3-dev)")
  endif()
  file(COPY ${LAPWIRE_HOST_NLOHMANN_DIR}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/host-headers)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_BINARY_DIR}/host-headers)
endif()

# SQLite for the history of player counts: the static library scripts/build-windows-sqlite.sh makes
# (named by LAPWIRE_WINDOWS_SQLITE, as ./test does, or else where the script builds it), linked
# into lapwire.exe so that no DLL is added to what is shipped.
set(LAPWIRE_WINDOWS_SQLITE "$ENV{LAPWIRE_WINDOWS_SQLITE}" CACHE PATH "SQLite built for Windows by scripts/build-windows-sqlite.sh")
if(NOT LAPWIRE_WINDOWS_SQLITE)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/build-windows-sqlite.sh --print
                  OUTPUT_VARIABLE sqlite_prefix OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(LAPWIRE_WINDOWS_SQLITE "${sqlite_prefix}" CACHE PATH "SQLite built for Windows by scripts/build-windows-sqlite.sh" FORCE)
endif()
if(NOT EXISTS "${LAPWIRE_WINDOWS_SQLITE}/lib/libsqlite3.a")
  message(FATAL_ERROR "SQLite for Windows not found in '${LAPWIRE_WINDOWS_SQLITE}': run scripts/build-windows-sqlite.sh")
endif()
add_library(SQLite::SQLite3 STATIC IMPORTED)
set_target_properties(SQLite::SQLite3 PROPERTIES
  IMPORTED_LOCATION ${LAPWIRE_WINDOWS_SQLITE}/lib/libsqlite3.a
  INTERFACE_INCLUDE_DIRECTORIES ${LAPWIRE_WINDOWS_SQLITE}/include)

# GCC 12 reports a copy inside libstdc++'s own std::string as overlapping (-Wrestrict) when it
# inlines it at -O3; the report is known to be false (GCC bug 105329), and the cross build keeps
# its other warnings as errors.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options(-Wno-restrict)
endif()

# The MinGW runtime DLLs every program here needs beside it (or on Wine's path).
set(LAPWIRE_MINGW_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(path "${path}" REALPATH)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "the MinGW runtime ${dll} was not found")
  endif()
  list(APPEND LAPWIRE_MINGW_RUNTIME_DLLS ${path})
endforeach()

# Tests run under Wine: ctest starts every test program through this script, in one Wine prefix
# per build folder, with the Qt DLLs and the MinGW runtime on Wine's path.
get_filename_component(LAPWIRE_WINDOWS_QT_PREFIX "${Qt6_DIR}/../../.." ABSOLUTE)
set(wine_path "${LAPWIRE_WINDOWS_QT_PREFIX}/bin")
foreach(dll IN LISTS LAPWIRE_MINGW_RUNTIME_DLLS)
  get_filename_component(dir "${dll}" DIRECTORY)
  list(APPEND wine_path "${dir}")
endforeach()
list(REMOVE_DUPLICATES wine_path)
list(JOIN wine_path ":" wine_path)
set(LAPWIRE_WINE_DLL_DIRS ${wine_path})
set(LAPWIRE_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_SOURCE_DIR}/tests/windows/wine_emulator.sh ${LAPWIRE_WINE_PREFIX} ${wine_path})
