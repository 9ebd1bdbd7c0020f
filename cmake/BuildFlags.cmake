# The distribution's hardening flags, as dpkg-buildflags gives them with every hardening feature
# on (DEB_BUILD_MAINT_OPTIONS=hardening=+all): fortified functions, stack protector and
# stack-clash protection, format checks, and relro with immediate binding (bindnow). Programs are
# position-independent (PIE) already: CMAKE_POSITION_INDEPENDENT_CODE and the compiler's default.
# The build type keeps choosing optimisation and debug information, and the source prefix maps of
# the top CMakeLists.txt stay the only ones (assertion messages name units relative to src/).
# Sanitizer, fuzzing and unoptimised builds go without them (fortification needs optimisation).
option(VM_DPKG_BUILDFLAGS "Build with the hardening flags of dpkg-buildflags when it is installed" ON)
find_program(VM_DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags)
if(VM_DPKG_BUILDFLAGS AND VM_DPKG_BUILDFLAGS_PROGRAM AND NOT VM_SANITIZE AND NOT VM_FUZZ
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  set(VM_HARDENING_FLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${VM_DPKG_BUILDFLAGS_PROGRAM} --get ${kind}
      OUTPUT_VARIABLE flags
      OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(WARNING "dpkg-buildflags --get ${kind} failed: built without its flags")
      continue()
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O[0-9s]?|g[0-9]?|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
    set(VM_HARDENING_${kind} ${flags})
    list(APPEND VM_HARDENING_FLAGS ${flags})
  endforeach()
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX,C>:${VM_HARDENING_CPPFLAGS};${VM_HARDENING_CXXFLAGS}>")
  add_link_options(${VM_HARDENING_LDFLAGS})
  list(JOIN VM_HARDENING_FLAGS " " shown)
  message(STATUS "Hardening flags of dpkg-buildflags: ${shown}")
endif()
