lapwire_add_test(test_steam_launch SOURCES test_steam_launch.cpp LIBS lapwire_launch_core)
# The stand-in xdg-open and steam are shell scripts, and links are handed to xdg-open only off
# Windows.
if(UNIX)
  lapwire_add_test(test_launch_actions SOURCES test_launch_actions.cpp LIBS lapwire_app_windows)
endif()
# Windows: the VR join starts the steam.exe that the registry names (under Wine, a stand-in).
if(WIN32)
  add_executable(stand_in_steam stand_in_steam_win.cpp)
  target_link_options(stand_in_steam PRIVATE -municode -static)
  set_target_properties(stand_in_steam PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests OUTPUT_NAME steam)
  lapwire_add_test(test_vr_join_win SOURCES test_vr_join_win.cpp LIBS lapwire_launch_core)
  target_compile_definitions(test_vr_join_win PRIVATE LAPWIRE_STAND_IN_STEAM="$<TARGET_FILE:stand_in_steam>")
  add_dependencies(test_vr_join_win stand_in_steam)
endif()
