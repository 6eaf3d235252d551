# Makes lapwire-<version>-windows-x64.zip: lapwire.exe with the Qt DLLs and plugins it uses, the
# MinGW runtime, the shipped images and font, the licences and a short README. A player unzips it
# anywhere and starts lapwire.exe. Run by the windows_zip target with:
#   EXE QT_PREFIX RUNTIME_DLLS_TEXT (|-separated) SOURCE_DIR OUTPUT_DIR VERSION STRIP
string(REPLACE "|" ";" RUNTIME_DLLS "${RUNTIME_DLLS_TEXT}")
set(name lapwire-${VERSION}-windows-x64)
set(stage ${OUTPUT_DIR}/zip-stage/${name})
file(REMOVE_RECURSE ${OUTPUT_DIR}/zip-stage)
file(MAKE_DIRECTORY ${stage})

set(binaries ${EXE})
foreach(module Core Gui Widgets Network)
  list(APPEND binaries ${QT_PREFIX}/bin/Qt6${module}.dll)
endforeach()
list(APPEND binaries ${RUNTIME_DLLS})
file(COPY ${binaries} DESTINATION ${stage})
# Qt looks for its plugins in folders beside the program: the Windows platform, the Schannel TLS
# backend (HTTPS to the Steam Web API) and the native Windows style.
foreach(plugin platforms/qwindows.dll tls/qschannelbackend.dll styles/qwindowsvistastyle.dll)
  get_filename_component(folder ${plugin} DIRECTORY)
  file(COPY ${QT_PREFIX}/plugins/${plugin} DESTINATION ${stage}/${folder})
endforeach()
file(GLOB_RECURSE shipped_binaries ${stage}/*.dll ${stage}/*.exe)
foreach(binary IN LISTS shipped_binaries)
  execute_process(COMMAND ${STRIP} --strip-unneeded ${binary} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not strip ${binary}")
  endif()
endforeach()

file(COPY ${SOURCE_DIR}/images ${SOURCE_DIR}/fonts DESTINATION ${stage})
file(MAKE_DIRECTORY ${stage}/licenses)
configure_file(${SOURCE_DIR}/LICENSE ${stage}/licenses/Lapwire-MIT.txt COPYONLY)
configure_file(${SOURCE_DIR}/fonts/OFL.txt ${stage}/licenses/RussoOne-OFL-1.1.txt COPYONLY)
configure_file(/usr/share/common-licenses/LGPL-3 ${stage}/licenses/Qt-LGPL-3.0.txt COPYONLY)
configure_file(/usr/share/common-licenses/GPL-3 ${stage}/licenses/GPL-3.0.txt COPYONLY)
configure_file(/usr/share/doc/libqt6core6/copyright ${stage}/licenses/Qt-copyright.txt COPYONLY)
configure_file(${QT_PREFIX}/bzip2-LICENSE ${stage}/licenses/bzip2.txt COPYONLY)
configure_file(/usr/share/doc/gcc-mingw-w64-base/copyright ${stage}/licenses/GCC-runtime-copyright.txt COPYONLY)
configure_file(/usr/share/doc/mingw-w64-common/copyright ${stage}/licenses/MinGW-w64-copyright.txt COPYONLY)
configure_file(${SOURCE_DIR}/packaging/windows-readme.txt ${stage}/README.txt @ONLY NEWLINE_STYLE CRLF)

file(REMOVE ${OUTPUT_DIR}/${name}.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT_DIR}/${name}.zip --format=zip ${name}
                WORKING_DIRECTORY ${OUTPUT_DIR}/zip-stage RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not make ${name}.zip")
endif()
