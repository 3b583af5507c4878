# `cpack -G DEB` in a build folder makes a Debian package of what
# `cmake --install` installs, under /usr, its dependencies found from the
# libraries the executables link (dpkg-shlibdeps). tools/package.sh does it
# all from a clean Release build.
set(CPACK_PACKAGE_NAME zendrell)
set(CPACK_PACKAGE_VENDOR "Zendrell")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "soft PLC with the parallel port as its I/O module")
# The prefix the build was configured for, which the man pages name:
# tools/package.sh configures /usr.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(ZENDRELL_MAINTAINER "Zendrell developers <developers@zendrell.org>" CACHE STRING
    "The Debian package's maintainer")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZENDRELL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZENDRELL_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The long description; CPack puts the summary before it and indents it as
# dpkg wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zendrell turns a Linux desktop into a small programmable logic controller.
The PC's parallel printer port is its I/O module: the five status lines are
real inputs, the eight data lines real outputs. One rule per line drives an
output from inputs; the controller scans the rules over and over, with
latches, on-delay timers, counters, log messages, a sound output, a flasher
and date-and-time and daily events beside the real points.

Without a parallel port it runs on a simulated port, driven from the window
or with zendrell-port. zendrell-run runs a controller program without a
window, for example as a system service (an example unit is included).
zendrell-check plays scenarios against a program in simulated time and
reports what failed, for users, teachers and continuous integration.")

include(CPack)
