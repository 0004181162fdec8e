# What `cmake --install` puts under the prefix, in two parts (the packages of
# cmake/package.cmake): "program" for the board's machine, the program, its
# manual page, its README and the bash completion; "demo", the board
# generator under a name of its own (a bare "makeboard" could clash with
# another package's) and its manual page, for trying AreaForge out.
include(GNUInstallDirs)

# Installing and packaging take what is built and never start a build: the
# package test makes a package of the tree under test while other tests run
# its binaries.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS areaforge RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(PROGRAMS $<TARGET_FILE:makeboard> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME areaforge-makeboard
        COMPONENT demo)
# Stripped as an installed target is (a renamed program is not one).
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\"
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/areaforge-makeboard\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()" COMPONENT demo)

# A file compressed as Debian keeps manual pages and changelogs: gzip -9n, no
# name or time stamp in its header, so that one tree always gives the same
# bytes. Made when the build is configured, and again whenever the file
# changes.
function(areaforge_gzip source output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  execute_process(COMMAND gzip -9n INPUT_FILE ${source} OUTPUT_FILE ${output} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

set(AREAFORGE_COMPRESSED_DIR ${PROJECT_BINARY_DIR}/compressed)
file(MAKE_DIRECTORY ${AREAFORGE_COMPRESSED_DIR})
foreach(page areaforge areaforge-makeboard)
  areaforge_gzip(${PROJECT_SOURCE_DIR}/doc/${page}.1 ${AREAFORGE_COMPRESSED_DIR}/${page}.1.gz)
endforeach()
install(FILES ${AREAFORGE_COMPRESSED_DIR}/areaforge.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
install(FILES ${AREAFORGE_COMPRESSED_DIR}/areaforge-makeboard.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT demo)

# The package's name, not the project's (GNUInstallDirs' DOCDIR would say
# AreaForge). The installed README is one for a user of the installed
# program (the tree's README is about building it), with its pictures
# beside it.
set(AREAFORGE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/areaforge)
install(FILES ${PROJECT_SOURCE_DIR}/doc/installed-README.md DESTINATION ${AREAFORGE_DOC_DIR} RENAME README.md
        COMPONENT program)
file(GLOB AREAFORGE_PICTURES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/*.svg)
install(FILES ${AREAFORGE_PICTURES} DESTINATION ${AREAFORGE_DOC_DIR} COMPONENT program)

# Bash completion, where bash-completion looks for it by the command's name.
install(FILES ${PROJECT_SOURCE_DIR}/completion/areaforge.bash
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME areaforge COMPONENT program)
