# Run by CPack once the files are staged and before the package is made (CPACK_PRE_BUILD_SCRIPTS).
# The folders that installing made on its way (usr/, usr/share/, share/lapwire/ ...) carry the
# packager's umask: under 077 every other user of the computer would lose the images and the font,
# under 002 the folders would be group-writable. CMake's default directory permissions do not
# reach the folders of the staging prefix, so every staged folder is set to 0755 here.
file(GLOB_RECURSE staged_folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(entry IN LISTS staged_folders)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    file(CHMOD "${entry}" DIRECTORY_PERMISSIONS
         OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
