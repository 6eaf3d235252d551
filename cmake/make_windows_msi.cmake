# Makes lapwire-<version>-windows-x64.msi, the Windows installer, from the folder the zip is made
# of (so both hold the same files), with Debian's wixl: wixl-heat lists the folder's files as
# components, packaging/windows/lapwire.wxs adds the product, the shortcut and the Apps & Features
# entry. Run by the windows_msi target, and by the installer's test for a package of another
# version, with:
#   STAGE (the zip's folder) VERSION SOURCE_DIR OUTPUT (the .msi) WIXL WIXL_HEAT
get_filename_component(stage "${STAGE}" ABSOLUTE)
get_filename_component(output "${OUTPUT}" ABSOLUTE)
get_filename_component(name "${stage}" NAME)
set(work ${output}.d)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

# wixl looks for every file relative to the folder it runs in, and takes no absolute path; the
# list and the icon sit in one work folder beside the package, the files are reached from there.
file(RELATIVE_PATH source_dir ${work} ${stage})
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${stage} ${stage}/*)
list(SORT files)
list(TRANSFORM files PREPEND "${source_dir}/")
list(JOIN files "\n" listing)
file(WRITE ${work}/files.txt "${listing}\n")
execute_process(COMMAND ${WIXL_HEAT} --prefix ${source_dir}/ --directory-ref INSTALLDIR --component-group LapwireFiles
                        --var var.SourceDir --win64
                INPUT_FILE ${work}/files.txt OUTPUT_FILE ${work}/files.wxs RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "wixl-heat could not list ${stage}")
endif()
configure_file(${SOURCE_DIR}/packaging/windows/lapwire.ico ${work}/lapwire.ico COPYONLY)
configure_file(${SOURCE_DIR}/packaging/windows/lapwire.wxs ${work}/lapwire.wxs COPYONLY)

file(REMOVE ${output})
# wixl says that Platform is no property of the package; the package is 64-bit all the same.
execute_process(COMMAND ${WIXL} -a x64 -D Version=${VERSION} -D SourceDir=${source_dir} -D Icon=lapwire.ico
                        -D Win64=yes -o ${output} lapwire.wxs files.wxs
                WORKING_DIRECTORY ${work} RESULT_VARIABLE failed ERROR_VARIABLE messages)
if(failed OR NOT EXISTS ${output})
  message(FATAL_ERROR "wixl could not make ${output}:\n${messages}")
endif()
file(REMOVE_RECURSE ${work})
