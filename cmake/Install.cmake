# Installing the reader as a Linux application and packaging it as two .deb packages.
#
# The program folder, libexec/vellumark/, is self-contained as a publisher's distribution is: the
# two programs, vellumark-reader.ini, Data/, Help/, Library/ and images/ side by side (the reader
# finds them beside its own executable). Only the programs are really there: the folders are
# relative links to share/vellumark/, where the architecture-independent data lives, and the
# .ini is a link to the configuration in etc/vellumark/ (/etc/vellumark/ for the prefix /usr).
# bin/ holds relative links to the programs. Around them go the desktop entry, the icon in the
# sizes desktops ask for, the AppStream metadata, the manual pages and the Debian changelog and
# copyright. `cmake --install build --prefix P` (DESTDIR honoured) lays it out; `cpack` in the
# build folder (make package) builds vellumark_VERSION_ARCH.deb (component "programs": the
# programs and everything around them; the default component of install rules that name none)
# and vellumark-data_VERSION_all.deb (component "data": share/vellumark/ and its documents).
include(GNUInstallDirs)

set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME programs)
set(VM_INSTALL_FOLDER ${CMAKE_INSTALL_LIBEXECDIR}/vellumark)
set(VM_DATA_FOLDER ${CMAKE_INSTALL_DATADIR}/vellumark)
set(VM_DATA_ENTRIES Data Help Library images)
set(VM_CONFIG_NAME vellumark-reader.ini)
set(VM_PACKAGING_SOURCE ${CMAKE_SOURCE_DIR}/packaging)
set(VM_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
set(VM_ICON_SVG ${CMAKE_SOURCE_DIR}/data/images/vellumark-reader.svg)
set(VM_ICON_SIZES 16 24 32 48 64 128 256)

# The programs (stripped by cpack).
install(TARGETS vellumark RUNTIME DESTINATION ${VM_INSTALL_FOLDER} COMPONENT programs)
if(TARGET vellumark-reader)
  install(TARGETS vellumark-reader RUNTIME DESTINATION ${VM_INSTALL_FOLDER} COMPONENT programs)
endif()

# A stripped install (cpack's) also drops the sections only the build needs, as Debian's
# packaging tools do.
if(CMAKE_STRIP)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program vellumark vellumark-reader)
        set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VM_INSTALL_FOLDER}/\${program}\")
        if(EXISTS \"\${file}\")
          execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                                  --remove-section=.note \"\${file}\")
        endif()
      endforeach()
    endif()" COMPONENT programs)
endif()

# The data: the distribution's folders (nothing the programs write at run time).
foreach(entry IN LISTS VM_DATA_ENTRIES)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/dist/${entry} DESTINATION ${VM_DATA_FOLDER}
          COMPONENT data PATTERN "duplicatebooks.txt" EXCLUDE)
endforeach()

# Links, made at install time under DESTDIR and the prefix given then: bin/ -> the programs,
# the program folder -> the data, and the program folder's .ini -> the configuration file, which
# is installed in etc/vellumark/ (/etc/vellumark/ when the prefix is /usr, as Debian has it).
file(RELATIVE_PATH VM_FOLDER_TO_DATA /${VM_INSTALL_FOLDER} /${VM_DATA_FOLDER})
file(RELATIVE_PATH VM_BIN_TO_FOLDER /${CMAKE_INSTALL_BINDIR} /${VM_INSTALL_FOLDER})
set(VM_INSTALL_LINK "
  function(vm_install_link target link)
    get_filename_component(folder \"\${link}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${folder}\")
    file(REMOVE_RECURSE \"\${link}\")
    file(CREATE_LINK \"\${target}\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link} -> \${target}\")
  endfunction()
  set(vm_root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")")
foreach(program vellumark vellumark-reader)
  install(CODE "${VM_INSTALL_LINK}
    vm_install_link(${VM_BIN_TO_FOLDER}/${program}
                    \"\${vm_root}/${CMAKE_INSTALL_BINDIR}/${program}\")"
    COMPONENT programs)
endforeach()
foreach(entry IN LISTS VM_DATA_ENTRIES)
  install(CODE "${VM_INSTALL_LINK}
    vm_install_link(${VM_FOLDER_TO_DATA}/${entry} \"\${vm_root}/${VM_INSTALL_FOLDER}/${entry}\")"
    COMPONENT programs)
endforeach()
install(CODE "${VM_INSTALL_LINK}
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(vm_config_folder /etc/vellumark)
  else()
    set(vm_config_folder \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SYSCONFDIR}/vellumark\")
  endif()
  file(INSTALL DESTINATION \"\${vm_config_folder}\" TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE
       GROUP_READ WORLD_READ FILES \"${CMAKE_BINARY_DIR}/dist/${VM_CONFIG_NAME}\")
  vm_install_link(\"\${vm_config_folder}/${VM_CONFIG_NAME}\"
                  \"\${vm_root}/${VM_INSTALL_FOLDER}/${VM_CONFIG_NAME}\")"
  COMPONENT programs)

install(FILES ${VM_PACKAGING_SOURCE}/vellumark-reader.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VM_PACKAGING_SOURCE}/org.vellumark.Reader.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VM_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Generated files: icon sizes (rsvg-convert), vellumark's manual page and bash completion (from its
# command table), the reader's manual page from --help (help2man), the Debian changelog; each
# step is skipped with a warning when its tool is missing.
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
# vellumark's manual page and bash completion are written from its command table; the reader's
# page from its --help.
if(VM_GZIP)
  set(page ${VM_PACKAGING_DIR}/man/vellumark.1)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VM_PACKAGING_DIR}/man
    COMMAND vellumark_docs man ${page}
    COMMAND ${VM_GZIP} -9nf ${page}
    DEPENDS vellumark_docs
    COMMENT "Writing the manual page of vellumark"
    VERBATIM)
  list(APPEND VM_PACKAGING_OUTPUTS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
endif()
set(VM_COMPLETION ${VM_PACKAGING_DIR}/bash-completion/vellumark)
add_custom_command(
  OUTPUT ${VM_COMPLETION}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VM_PACKAGING_DIR}/bash-completion
  COMMAND vellumark_docs bash ${VM_COMPLETION}
  DEPENDS vellumark_docs
  COMMENT "Writing the bash completion of vellumark"
  VERBATIM)
list(APPEND VM_PACKAGING_OUTPUTS ${VM_COMPLETION})
install(FILES ${VM_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        COMPONENT programs)
set(VM_MAN_PROGRAMS)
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
  message(WARNING "help2man or gzip not found (package help2man): the reader has no manual page")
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
  install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vellumark COMPONENT programs)
  install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vellumark-data
          COMPONENT data)
endif()
install(FILES ${VM_PACKAGING_SOURCE}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vellumark
        COMPONENT programs)
install(FILES ${VM_PACKAGING_SOURCE}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vellumark-data COMPONENT data)
install(FILES ${VM_PACKAGING_SOURCE}/lintian-overrides DESTINATION
        ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vellumark COMPONENT programs)
install(FILES ${VM_PACKAGING_SOURCE}/lintian-overrides-data DESTINATION
        ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vellumark-data COMPONENT data)
add_custom_target(packaging_files ALL DEPENDS ${VM_PACKAGING_OUTPUTS})

# The Debian packages: one per component, named by the component variables below.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellumark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vellumark developers <developers@vellumark.example>")
set(CPACK_PACKAGE_VENDOR "The Vellumark developers")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs data)
set(CPACK_DEBIAN_PACKAGE_SOURCE vellumark)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://vellumark.example/)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# vellumark: the programs, depending on their data of the same version.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME vellumark)
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "fast desktop Bible reader
Vellumark Reader opens at once on the Bible shipped with it and moves through
the text by typed references, a book/chapter/verse picker, chapter steps and
history, with paragraph or verse layout, text sizes and red letters.

The vellumark command prints passages as plain text, searches the Bible and
compiles books from OSIS XML. The King James Version and the World English
Bible are included (package vellumark-data).")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SHLIBDEPS ON)
# Besides the libraries dpkg-shlibdeps finds: the data, and the font the sample's style sheets
# name first.
set(VM_PACKAGE_EXTRA_DEPENDS "fonts-sil-gentiumplus" CACHE STRING
    "Debian packages the vellumark .deb depends on besides its shared libraries and its data")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "vellumark-data (= ${PROJECT_VERSION})")
if(VM_PACKAGE_EXTRA_DEPENDS)
  string(APPEND CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS ", ${VM_PACKAGE_EXTRA_DEPENDS}")
endif()
# The configuration is a conffile: an edited one survives upgrades and goes with purge.
file(WRITE ${VM_PACKAGING_DIR}/control/conffiles "/etc/vellumark/${VM_CONFIG_NAME}\n")
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_CONTROL_EXTRA ${VM_PACKAGING_DIR}/control/conffiles)

# vellumark-data: the sample distribution's pages, help and Bibles, the same on every
# architecture.
set(CPACK_DEBIAN_DATA_PACKAGE_NAME vellumark-data)
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DATA_DESCRIPTION "Bibles and pages of Vellumark Reader
The publisher pages, help pages and sample Bibles (the King James Version and
the World English Bible, with their word indexes) that Vellumark Reader and
the vellumark command show.")
include(CPack)
