# The loopback simulator of the Steam Web API and of A2S game servers: a library for tests and the
# benchmark, and a program for the demo (tools/demo.sh).
find_package(BZip2 REQUIRED)  # split answers may be sent compressed, as the game's servers may do
add_library(lapwire_simulator STATIC
  ${CMAKE_CURRENT_LIST_DIR}/simulator/a2s_simulator.cpp ${CMAKE_CURRENT_LIST_DIR}/simulator/a2s_simulator.h)
target_include_directories(lapwire_simulator PUBLIC ${CMAKE_CURRENT_LIST_DIR}/simulator)
target_link_libraries(lapwire_simulator PUBLIC Qt6::Core Qt6::Network nlohmann_json::nlohmann_json
                      PRIVATE BZip2::BZip2 lapwire_build_options)

qt_add_executable(lapwire-simulator ${CMAKE_CURRENT_LIST_DIR}/simulator/main.cpp)
target_link_libraries(lapwire-simulator PRIVATE lapwire_simulator lapwire_build_options)
