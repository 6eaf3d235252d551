# Screenshots of the main, Settings and About windows in every language, for checking the look:
#   cmake --build <build> --target screenshots
#   QT_QPA_PLATFORM=offscreen <build>/bin/screenshots <output folder>
add_executable(screenshots EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/screenshots/main.cpp)
target_link_libraries(screenshots PRIVATE lapwire_app_windows lapwire_simulator lapwire_build_options)
target_compile_definitions(screenshots PRIVATE LAPWIRE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
