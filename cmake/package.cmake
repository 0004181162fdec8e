# The Debian package, built by CPack from the install rules (scripts/package).
# Its dependencies are computed from the binaries by dpkg-shlibdeps.
set(AREAFORGE_PACKAGE_MAINTAINER "AreaForge maintainers <maintainers@users.noreply.c-seed-f19cac44.example>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME areaforge)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "AreaForge")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "message-area maintenance for a DOS-era bulletin-board system")
set(CPACK_PACKAGE_DESCRIPTION [[
AreaForge is a full-screen, text-mode utility for the sysop of a DOS-era
bulletin-board system. It keeps the board's message-area files: it creates
message areas in bulk from the source configuration, edits the Global
record that new areas are copied from, and inserts or removes positions
in the board's area numbering. It runs in any terminal of 80 x 25 or more.

areaforge-makeboard writes synthetic boards to try it on.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${AREAFORGE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# areaforge_VERSION-RELEASE_ARCH.deb, as Debian names its packages.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
include(CPack)
