lapwire_add_test(test_steam_launch SOURCES test_steam_launch.cpp LIBS lapwire_launch_core)
# The stand-in xdg-open and steam are shell scripts, and links are handed to xdg-open only off
# Windows.
if(UNIX)
  lapwire_add_test(test_launch_actions SOURCES test_launch_actions.cpp LIBS lapwire_ui)
endif()
