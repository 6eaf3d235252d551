# The loopback simulator's player and rules answers, checked byte for byte (split and compressed
# answers are unpacked with libbz2 in the test itself).
find_package(BZip2 REQUIRED)
lapwire_add_test(test_simulator_details SOURCES test_simulator_details.cpp LIBS lapwire_simulator lapwire_discovery BZip2::BZip2)
