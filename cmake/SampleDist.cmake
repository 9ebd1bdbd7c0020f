# The sample distribution in ${CMAKE_BINARY_DIR}/dist: the publisher pages of data/, the help
# pages, the configuration file, and the two sample Bibles (KJV and WEB) exported to OSIS with
# mod2osis and compiled with the just-built vellumark, the WEB also as a two-volume set; and
# ${CMAKE_BINARY_DIR}/dist-set, the reader configured for that set. Every step is a file-level custom
# command, so nothing is redone while its inputs are unchanged.
set(VM_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(VM_OSIS_DIR ${CMAKE_BINARY_DIR}/osis)
set(VM_DATA_SOURCE ${CMAKE_SOURCE_DIR}/data)

# The pages and style sheets: data/<path> -> dist/<path>.
file(GLOB_RECURSE VM_DIST_PAGES CONFIGURE_DEPENDS RELATIVE ${VM_DATA_SOURCE} ${VM_DATA_SOURCE}/*)
set(VM_DIST_OUTPUTS)
foreach(page IN LISTS VM_DIST_PAGES)
  add_custom_command(
    OUTPUT ${VM_DIST_DIR}/${page}
    COMMAND ${CMAKE_COMMAND} -E copy ${VM_DATA_SOURCE}/${page} ${VM_DIST_DIR}/${page}
    DEPENDS ${VM_DATA_SOURCE}/${page}
    VERBATIM)
  list(APPEND VM_DIST_OUTPUTS ${VM_DIST_DIR}/${page})
endforeach()

# The reader's layout style sheets live in the library's Linked folder too (the pages link
# Linked\verse.css or Linked\paragraph.css beside the book); one source for both places.
foreach(sheet verse.css paragraph.css)
  add_custom_command(
    OUTPUT ${VM_DIST_DIR}/Library/Linked/${sheet}
    COMMAND ${CMAKE_COMMAND} -E copy ${VM_DATA_SOURCE}/Data/${sheet}
            ${VM_DIST_DIR}/Library/Linked/${sheet}
    DEPENDS ${VM_DATA_SOURCE}/Data/${sheet}
    VERBATIM)
  list(APPEND VM_DIST_OUTPUTS ${VM_DIST_DIR}/Library/Linked/${sheet})
endforeach()

# The Bibles: module name, file name, book id, title, short name.
set(VM_SAMPLE_BIBLES
    "engKJV2006eb|kjv|1-1|King James Version|KJV"
    "engWEB2015eb|web|1-2|World English Bible|WEB")
set(VM_SAMPLE_COPYRIGHT "Public domain")

find_program(VM_MOD2OSIS mod2osis)
if(NOT VM_MOD2OSIS)
  message(WARNING "mod2osis not found (package libsword-utils): the sample Bibles are not built")
else()
  foreach(entry IN LISTS VM_SAMPLE_BIBLES)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 module)
    list(GET fields 1 name)
    list(GET fields 2 bookid)
    list(GET fields 3 title)
    list(GET fields 4 short)
    set(conf /usr/share/sword/mods.d/${module}.conf)
    set(osis ${VM_OSIS_DIR}/${name}.xml)
    # mod2osis writes a warning banner to stderr; its OSIS is repaired on the way.
    add_custom_command(
      OUTPUT ${osis}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VM_OSIS_DIR}
      COMMAND sh -c "\"$0\" \"$1\" 2>/dev/null | sed -f \"$2\" > \"$3.tmp\" && mv \"$3.tmp\" \"$3\""
              ${VM_MOD2OSIS} ${module} ${CMAKE_SOURCE_DIR}/cmake/osis-fixup.sed ${osis}
      DEPENDS ${conf} ${CMAKE_SOURCE_DIR}/cmake/osis-fixup.sed
      COMMENT "Exporting ${module} to OSIS"
      VERBATIM)
    set(package ${VM_DIST_DIR}/Library/${name}.hbp)
    add_custom_command(
      OUTPUT ${package}
      BYPRODUCTS ${VM_DIST_DIR}/Library/${name}.dat ${VM_DIST_DIR}/Library/${name}.map
                 ${VM_DIST_DIR}/Library/${name}.idx
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VM_DIST_DIR}/Library
      COMMAND vellumark compile --quiet --book-id ${bookid} --title ${title} --short-name ${short}
              --copyright ${VM_SAMPLE_COPYRIGHT} ${osis} ${package}
      DEPENDS vellumark ${osis}
      COMMENT "Compiling the ${short}"
      VERBATIM)
    list(APPEND VM_DIST_OUTPUTS ${package})
  endforeach()

  # The WEB once more as a two-volume set from the same OSIS (no second export): volume 1 the Old
  # Testament, volume 2 the New Testament and then the deuterocanon, and the set file joining them.
  set(VM_WEBSET_FILES)
  foreach(volume 1 2)
    foreach(ext hbp dat map idx)
      list(APPEND VM_WEBSET_FILES webset${volume}.${ext})
    endforeach()
  endforeach()
  set(VM_WEBSET_BYPRODUCTS)
  foreach(file IN LISTS VM_WEBSET_FILES)
    list(APPEND VM_WEBSET_BYPRODUCTS ${VM_DIST_DIR}/Library/${file})
  endforeach()
  add_custom_command(
    OUTPUT ${VM_DIST_DIR}/Library/Sets/webset.set
    BYPRODUCTS ${VM_WEBSET_BYPRODUCTS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VM_DIST_DIR}/Library/Sets
    COMMAND vellumark compile --quiet --book-id 1-3 --title "World English Bible" --short-name WEB
            --copyright ${VM_SAMPLE_COPYRIGHT} --volumes "Gen-Mal;Matt-Rev,Tob-4Macc"
            ${VM_OSIS_DIR}/web.xml ${VM_DIST_DIR}/Library/webset.hbp
    DEPENDS vellumark ${VM_OSIS_DIR}/web.xml
    COMMENT "Compiling the WEB in two volumes"
    VERBATIM)
  list(APPEND VM_DIST_OUTPUTS ${VM_DIST_DIR}/Library/Sets/webset.set)

  # The reader started on the set: a second distribution beside dist/ with its own configuration
  # and its own copy of the programs, holding the set's volumes only.
  set(VM_SET_DIST_DIR ${CMAKE_BINARY_DIR}/dist-set)
  set(VM_SET_DIST_OUTPUTS ${VM_SET_DIST_DIR}/vellumark-reader.ini)
  add_custom_command(
    OUTPUT ${VM_SET_DIST_DIR}/vellumark-reader.ini
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/cmake/SetSample.ini
            ${VM_SET_DIST_DIR}/vellumark-reader.ini
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/SetSample.ini
    VERBATIM)
  # The set's own About page.
  add_custom_command(
    OUTPUT ${VM_SET_DIST_DIR}/Data/set-about.html
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/cmake/SetAbout.html
            ${VM_SET_DIST_DIR}/Data/set-about.html
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/SetAbout.html
    VERBATIM)
  list(APPEND VM_SET_DIST_OUTPUTS ${VM_SET_DIST_DIR}/Data/set-about.html)
  foreach(page IN LISTS VM_DIST_PAGES)
    if(page STREQUAL "vellumark-reader.ini")
      continue()
    endif()
    add_custom_command(
      OUTPUT ${VM_SET_DIST_DIR}/${page}
      COMMAND ${CMAKE_COMMAND} -E copy ${VM_DATA_SOURCE}/${page} ${VM_SET_DIST_DIR}/${page}
      DEPENDS ${VM_DATA_SOURCE}/${page}
      VERBATIM)
    list(APPEND VM_SET_DIST_OUTPUTS ${VM_SET_DIST_DIR}/${page})
  endforeach()
  set(VM_SET_LIBRARY_FILES Sets/webset.set Linked/verse.css Linked/paragraph.css ${VM_WEBSET_FILES})
  set(VM_SET_LIBRARY_OUTPUTS)
  set(VM_SET_LIBRARY_COPIES)
  foreach(file IN LISTS VM_SET_LIBRARY_FILES)
    list(APPEND VM_SET_LIBRARY_OUTPUTS ${VM_SET_DIST_DIR}/Library/${file})
    list(APPEND VM_SET_LIBRARY_COPIES
         COMMAND ${CMAKE_COMMAND} -E copy ${VM_DIST_DIR}/Library/${file}
                 ${VM_SET_DIST_DIR}/Library/${file})
  endforeach()
  add_custom_command(
    OUTPUT ${VM_SET_LIBRARY_OUTPUTS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VM_SET_DIST_DIR}/Library/Sets
            ${VM_SET_DIST_DIR}/Library/Linked
    ${VM_SET_LIBRARY_COPIES}
    DEPENDS ${VM_DIST_DIR}/Library/Sets/webset.set ${VM_DIST_DIR}/Library/Linked/verse.css
            ${VM_DIST_DIR}/Library/Linked/paragraph.css
    COMMENT "Laying out the two-volume WEB in dist-set"
    VERBATIM)
  list(APPEND VM_SET_DIST_OUTPUTS ${VM_SET_LIBRARY_OUTPUTS})
endif()

# The executables beside the configuration file.
set(VM_DIST_PROGRAMS vellumark)
if(TARGET vellumark-reader)
  list(APPEND VM_DIST_PROGRAMS vellumark-reader)
endif()
foreach(program IN LISTS VM_DIST_PROGRAMS)
  add_custom_command(
    OUTPUT ${VM_DIST_DIR}/${program}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${program}> ${VM_DIST_DIR}/${program}
    DEPENDS ${program}
    VERBATIM)
  list(APPEND VM_DIST_OUTPUTS ${VM_DIST_DIR}/${program})
  if(VM_SET_DIST_DIR)
    add_custom_command(
      OUTPUT ${VM_SET_DIST_DIR}/${program}
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${program}> ${VM_SET_DIST_DIR}/${program}
      DEPENDS ${program}
      VERBATIM)
    list(APPEND VM_SET_DIST_OUTPUTS ${VM_SET_DIST_DIR}/${program})
  endif()
endforeach()

add_custom_target(sample_dist ALL DEPENDS ${VM_DIST_OUTPUTS} ${VM_SET_DIST_OUTPUTS})
