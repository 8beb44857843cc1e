# Installation: the three programs, their manual pages, and the documentation a user reads
# without the source: the README, the accuracy page with its map, and a sample data file. The
# Debian package (debian/) is made from these rules; the manual pages name these paths.
include(GNUInstallDirs)

install(TARGETS arcdist vek featchk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES docs/arcdist.1 docs/vek.1 docs/featchk.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md docs/accuracy.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/accuracy/vek_zone56.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/accuracy)
install(FILES samples/Vantrel.doc DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
