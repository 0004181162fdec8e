# What `cmake --install` puts under the prefix: the program, the board
# generator under a name of its own beside it (a bare "makeboard" could clash
# with another package's), their manual pages, the README and its pictures.
include(GNUInstallDirs)

# Installing and packaging take what is built and never start a build: the
# package test makes a package of the tree under test while other tests run
# its binaries.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS areaforge RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS $<TARGET_FILE:makeboard> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME areaforge-makeboard)

install(FILES ${PROJECT_SOURCE_DIR}/doc/areaforge.1 ${PROJECT_SOURCE_DIR}/doc/areaforge-makeboard.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The package's name, not the project's (GNUInstallDirs' DOCDIR would say
# AreaForge). The pictures keep their place beside the README, so its links
# still lead to them.
set(AREAFORGE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/areaforge)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${AREAFORGE_DOC_DIR})
file(GLOB AREAFORGE_PICTURES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/*.svg)
install(FILES ${AREAFORGE_PICTURES} DESTINATION ${AREAFORGE_DOC_DIR}/doc)

# Bash completion, where bash-completion looks for it by the command's name.
install(FILES ${PROJECT_SOURCE_DIR}/completion/areaforge.bash
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME areaforge)
