# The Debian packages, built by CPack from the install rules (scripts/package):
# areaforge, the program a sysop installs on the board's machine, and
# areaforge-demo, the board generator to try it on. Their dependencies are
# computed from the binaries by dpkg-shlibdeps; each carries the copyright
# file and changelog that Debian asks of every package.
set(AREAFORGE_PACKAGE_MAINTAINER "AreaForge maintainers <maintainers@users.noreply.c-seed-f19cac44.example>"
    CACHE STRING "The Maintainer field of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME areaforge)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "AreaForge")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program demo)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME areaforge)
set(CPACK_DEBIAN_DEMO_PACKAGE_NAME areaforge-demo)
set(CPACK_DEBIAN_DEMO_PACKAGE_SOURCE areaforge)
# Whoever tries the generator's boards wants the program to try them in.
set(CPACK_DEBIAN_DEMO_PACKAGE_RECOMMENDS areaforge)
# The first line of each is the package's synopsis.
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION [[
message-area maintenance for a DOS-era bulletin-board system
AreaForge is a full-screen, text-mode utility for the sysop of a DOS-era
bulletin-board system. It keeps the board's message-area files: it creates
message areas in bulk from the source configuration, edits the Global
record that new areas are copied from, and inserts or removes positions
in the board's area numbering. It runs in any terminal of 80 x 25 or more,
and its commands do the same jobs from scripts.]])
set(CPACK_DEBIAN_DEMO_DESCRIPTION [[
made-up boards to try AreaForge on
areaforge-makeboard writes the files of a made-up bulletin-board system
(its configuration files, and on request its area file and area index)
into a directory, to try AreaForge on without a board of one's own. Some
of its options write files damaged on purpose, to see how AreaForge finds
and turns them down.]])

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${AREAFORGE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# areaforge_VERSION-RELEASE_ARCH.deb, as Debian names its packages.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)

# The copyright file and the changelog, compressed, in each package's own
# documentation directory; and what lintian is told to pass over, with why.
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
areaforge_gzip(${PROJECT_BINARY_DIR}/debian/changelog ${AREAFORGE_COMPRESSED_DIR}/changelog.Debian.gz)
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${AREAFORGE_COMPRESSED_DIR}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/${package}.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${package} COMPONENT ${component})
endforeach()
include(CPack)
