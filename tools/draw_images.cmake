# Draws the shipped images (images/Header.png, images/icons/*.png). Built by hand, not by ./test:
#   cmake --build <build> --target draw_images
#   QT_QPA_PLATFORM=offscreen <build>/bin/draw_images <source folder>
add_executable(draw_images EXCLUDE_FROM_ALL draw_images/main.cpp)
target_link_libraries(draw_images PRIVATE Qt6::Gui lapwire_build_options)
