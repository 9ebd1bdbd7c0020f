# Installing the reader as a Linux application and packaging it as a .deb.
#
# The sample distribution is installed whole as the program's folder, lib/vellumark/: the reader
# finds its .ini, Data/, Help/ and Library/ beside its own executable, so the two programs live
# there too and bin/ holds relative links to them. Around it go the desktop entry, the icon in the
# sizes desktops ask for, the AppStream metadata, the manual pages and the Debian changelog and
# copyright. `cmake --install build --prefix P` (DESTDIR honoured) lays it out; `cpack` in the
# build folder (make package) builds vellumark_VERSION_ARCH.deb.
include(GNUInstallDirs)

set(VM_INSTALL_FOLDER ${CMAKE_INSTALL_LIBDIR}/vellumark)
if(CMAKE_INSTALL_LIBDIR MATCHES "^lib/")  # Debian's multiarch lib/<triplet> is not for programs
  set(VM_INSTALL_FOLDER lib/vellumark)
endif()
set(VM_PACKAGING_SOURCE ${CMAKE_SOURCE_DIR}/packaging)
set(VM_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
set(VM_ICON_SVG ${CMAKE_SOURCE_DIR}/data/images/vellumark-reader.svg)
set(VM_ICON_SIZES 16 24 32 48 64 128 256)

# The programs (stripped by cpack) and the distribution around them; nothing the programs write
# at run time is installed.
install(TARGETS vellumark RUNTIME DESTINATION ${VM_INSTALL_FOLDER})
if(TARGET vellumark-reader)
  install(TARGETS vellumark-reader RUNTIME DESTINATION ${VM_INSTALL_FOLDER})
endif()
install(DIRECTORY ${CMAKE_BINARY_DIR}/dist/ DESTINATION ${VM_INSTALL_FOLDER}
        PATTERN "vellumark" EXCLUDE
        PATTERN "vellumark-reader" EXCLUDE
        PATTERN "duplicatebooks.txt" EXCLUDE)
foreach(program vellumark vellumark-reader)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK ../${VM_INSTALL_FOLDER}/${program} \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link} -> ../${VM_INSTALL_FOLDER}/${program}\")")
endforeach()

install(FILES ${VM_PACKAGING_SOURCE}/vellumark-reader.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VM_PACKAGING_SOURCE}/org.vellumark.Reader.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VM_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Generated files: icon sizes (rsvg-convert), manual pages from --help (help2man), the Debian
# changelog; each step is skipped with a warning when its tool is missing.
set(VM_PACKAGING_OUTPUTS)
find_program(VM_RSVG_CONVERT rsvg-convert)
if(VM_RSVG_CONVERT)
  foreach(size IN LISTS VM_ICON_SIZES)
    set(png ${VM_PACKAGING_DIR}/icons/${size}x${size}/vellumark-reader.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VM_PACKAGING_DIR}/icons/${size}x${size}
      COMMAND ${VM_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${VM_ICON_SVG}
      DEPENDS ${VM_ICON_SVG}
      VERBATIM)
    list(APPEND VM_PACKAGING_OUTPUTS ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(WARNING "rsvg-convert not found (package librsvg2-bin): only the SVG icon is installed")
endif()

find_program(VM_HELP2MAN help2man)
find_program(VM_GZIP gzip)
set(VM_MAN_PROGRAMS "vellumark|the command-line companion of Vellumark Reader")
if(TARGET vellumark-reader)
  list(APPEND VM_MAN_PROGRAMS "vellumark-reader|a desktop Bible reader")
endif()
if(VM_HELP2MAN AND VM_GZIP)
  foreach(entry IN LISTS VM_MAN_PROGRAMS)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 program)
    list(GET fields 1 description)
    set(page ${VM_PACKAGING_DIR}/man/${program}.1)
    add_custom_command(
      OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VM_PACKAGING_DIR}/man
      COMMAND ${VM_HELP2MAN} --no-info --section=1 --name=${description} --output=${page}
              $<TARGET_FILE:${program}>
      COMMAND ${VM_GZIP} -9nf ${page}
      DEPENDS ${program}
      COMMENT "Writing the manual page of ${program}"
      VERBATIM)
    list(APPEND VM_PACKAGING_OUTPUTS ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
else()
  message(WARNING "help2man or gzip not found (package help2man): no manual pages are installed")
endif()

if(VM_GZIP)
  set(changelog ${VM_PACKAGING_DIR}/changelog.gz)
  add_custom_command(
    OUTPUT ${changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VM_PACKAGING_DIR}
    COMMAND ${VM_GZIP} -9nc ${VM_PACKAGING_SOURCE}/changelog > ${changelog}
    DEPENDS ${VM_PACKAGING_SOURCE}/changelog
    VERBATIM)
  list(APPEND VM_PACKAGING_OUTPUTS ${changelog})
  install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vellumark)
endif()
install(FILES ${VM_PACKAGING_SOURCE}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vellumark)
install(FILES ${VM_PACKAGING_SOURCE}/lintian-overrides DESTINATION
        ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vellumark)
add_custom_target(packaging_files ALL DEPENDS ${VM_PACKAGING_OUTPUTS})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellumark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vellumark developers <developers@vellumark.example>")
set(CPACK_PACKAGE_VENDOR "The Vellumark developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fast desktop Bible reader")
# The extended description (cpack puts the summary above it and marks the empty line).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vellumark Reader opens at once on the Bible shipped with it and moves through
the text by typed references, a book/chapter/verse picker, chapter steps and
history, with paragraph or verse layout, text sizes and red letters.

The vellumark command prints passages as plain text, searches the Bible and
compiles books from OSIS XML. The King James Version and the World English
Bible are included.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://vellumark.example/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Besides the libraries dpkg-shlibdeps finds: the font the sample's style sheets name first.
set(VM_PACKAGE_EXTRA_DEPENDS "fonts-sil-gentiumplus" CACHE STRING
    "Debian packages the .deb depends on besides its shared libraries")
if(VM_PACKAGE_EXTRA_DEPENDS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${VM_PACKAGE_EXTRA_DEPENDS}")
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
