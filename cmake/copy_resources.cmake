# Copies the shipped images and fonts beside the executable: cmake -DSRC=<source root> -DDST=<bin dir> -P ...
foreach(folder images fonts)
  if(EXISTS "${SRC}/${folder}")
    file(COPY "${SRC}/${folder}" DESTINATION "${DST}")
  endif()
endforeach()
