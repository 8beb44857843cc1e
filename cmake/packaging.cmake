# Installation: the three programs and their manual pages. The Debian package (debian/) is made
# from these rules.
include(GNUInstallDirs)

install(TARGETS arcdist vek featchk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES docs/arcdist.1 docs/vek.1 docs/featchk.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
