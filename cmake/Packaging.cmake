# The Debian package that scripts/package.sh makes with CPack: both programs and both
# simulators in /usr/bin, menu entries with icons for the programs, the README; the Qt
# libraries (and what else they link) as dependencies, found by dpkg-shlibdeps.
include(GNUInstallDirs)
install(TARGETS ventdesk ventflash ventsim bootsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/linux/ventdesk.desktop packaging/linux/ventflash.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/linux/ventdesk.svg packaging/linux/ventflash.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ventrova)

set(VENTROVA_PACKAGE_VERSION "1.0.0" CACHE STRING "Version of the Debian package")
set(VENTROVA_PACKAGE_MAINTAINER "Ventrova service tools <service-tools@ventrova.invalid>"
  CACHE STRING "Maintainer named in the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ventrova)
set(CPACK_PACKAGE_VERSION ${VENTROVA_PACKAGE_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Service tools for Ventrova XL air-handling units")
set(CPACK_PACKAGE_DESCRIPTION "ventdesk reads and changes the settings of a Ventrova XL controller over a
serial port; ventflash uploads an Intel HEX firmware through its boot loader.
ventsim and bootsim simulate the controller and the boot loader on
pseudo-terminals, for trying both programs without a unit.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # ventrova_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VENTROVA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ventdesk's pages are laid out in Arial's metrics, which Liberation Sans shares.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_SOURCE_DIR}/dist)
include(CPack)
