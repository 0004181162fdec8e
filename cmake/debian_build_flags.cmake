# Debian's build flags, as dpkg-buildflags gives them with every hardening
# feature on: the stack protector, _FORTIFY_SOURCE, full RELRO with BIND_NOW
# and PIE. The program is built, tested and packaged as Debian builds it.
# The sanitizer and fuzz builds turn this off and bring flags of their own.
option(AREAFORGE_DEBIAN_BUILD_FLAGS "Build with dpkg-buildflags' flags, every hardening feature on" ON)

if(AREAFORGE_DEBIAN_BUILD_FLAGS)
  find_program(AREAFORGE_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT AREAFORGE_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "dpkg-buildflags is missing: install dpkg-dev (scripts/setup does), "
                        "or configure with -DAREAFORGE_DEBIAN_BUILD_FLAGS=OFF")
  endif()
  # CMake takes CPPFLAGS nowhere by itself: they go with the compiler's flags,
  # as Debian's own CMake builds pass them. Run in the source directory, so
  # that the file-prefix map names paths from the top of the tree.
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${AREAFORGE_DPKG_BUILDFLAGS} --get ${kind}
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(debian_${kind} UNIX_COMMAND "${flags}")
  endforeach()
  add_compile_options(${debian_CPPFLAGS} ${debian_CXXFLAGS})
  add_link_options(${debian_LDFLAGS})
endif()
