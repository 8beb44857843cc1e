# Installation (the three programs and their manual pages) and the Debian package.
include(GNUInstallDirs)

install(TARGETS arcdist vek featchk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES docs/arcdist.1 docs/vek.1 docs/featchk.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME geoconsole)
set(CPACK_PACKAGE_VENDOR "geoconsole developers")
set(CPACK_PACKAGE_CONTACT "geoconsole developers <geoconsole@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "console calculators for geographic positions and a feature file checker")
set(CPACK_PACKAGE_DESCRIPTION
    "arcdist gives the great-circle distance and initial heading between two
positions written as DD.MMSS angles; vek turns a grid zone, easting and
northing into latitude and longitude; featchk checks the records of the
feature data file Vantrel.doc.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# dpkg-shlibdeps finds the libraries the programs need; a static build simply needs none.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
