# The Debian package that scripts/package.sh makes with CPack: both programs and both
# simulators in /usr/bin, menu entries with icons for the programs, the README; the Qt
# libraries (and what else they link) as dependencies, found by dpkg-shlibdeps.
include(GNUInstallDirs)
install(TARGETS ventdesk ventflash ventsim bootsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/linux/ventdesk.desktop packaging/linux/ventflash.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/linux/ventdesk.svg packaging/linux/ventflash.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES README.md packaging/linux/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ventrova)

set(VENTROVA_PACKAGE_VERSION "1.0.0" CACHE STRING "Version of the Debian package")
set(VENTROVA_PACKAGE_MAINTAINER "Ventrova service tools <service-tools@ventrova.invalid>"
  CACHE STRING "Maintainer named in the Debian package")
set(VENTROVA_PACKAGE_DATE "Thu, 01 Jan 1970 00:00:00 +0000" CACHE STRING
  "Date of the package's changelog entry, as date -R writes it (scripts/package.sh: the commit's)")
set(VENTROVA_PACKAGE_DAY "1970-01-01" CACHE STRING "The same date as YYYY-MM-DD, for the manual pages")
set(VENTROVA_PACKAGE_COMMIT "unknown" CACHE STRING "The commit the package is built from")

# What the package holds beside the programs, made by the target package_files (built by
# scripts/package.sh): a manual page for each program from its own --help, the changelog, and
# the icons in the sizes that icon themes use, rendered from their drawings by svg2png.
set(package_files ${CMAKE_BINARY_DIR}/package-files)
set(pages)
foreach(program_summary
    "ventdesk|service program for the controller of a Ventrova XL air-handling unit"
    "ventflash|firmware uploader for the controller of a Ventrova XL air-handling unit"
    "ventsim|simulator of the Ventrova XL controller on a pseudo-terminal"
    "bootsim|simulator of the serial boot loader of the controller's microcontroller")
  string(REPLACE "|" ";" program_summary "${program_summary}")
  list(GET program_summary 0 program)
  list(GET program_summary 1 summary)
  set(page ${package_files}/man/${program}.1.gz)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${package_files}/man
    COMMAND bash ${CMAKE_SOURCE_DIR}/packaging/linux/help-to-man.sh $<TARGET_FILE:${program}> ${program}
            "${summary}" ${VENTROVA_PACKAGE_VERSION} ${VENTROVA_PACKAGE_DAY} ${page}
    DEPENDS ${program} ${CMAKE_SOURCE_DIR}/packaging/linux/help-to-man.sh VERBATIM)
  list(APPEND pages ${page})
endforeach()
install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# A native package's changelog: one entry, for the commit it is built from.
file(CONFIGURE OUTPUT ${package_files}/changelog @ONLY CONTENT
"ventrova (@VENTROVA_PACKAGE_VERSION@) unstable; urgency=medium

  * Built from commit @VENTROVA_PACKAGE_COMMIT@ of the service tools.

 -- @VENTROVA_PACKAGE_MAINTAINER@  @VENTROVA_PACKAGE_DATE@
")
add_custom_command(OUTPUT ${package_files}/changelog.gz
  COMMAND gzip -9nkf ${package_files}/changelog
  DEPENDS ${package_files}/changelog VERBATIM)
install(FILES ${package_files}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ventrova)

set(icons)
foreach(program ventdesk ventflash)
  foreach(size 16 22 24 32 48 64 128 256)
    set(icon ${package_files}/icons/${size}x${size}/${program}.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${package_files}/icons/${size}x${size}
      COMMAND svg2png --icon ${size} ${CMAKE_SOURCE_DIR}/packaging/linux/${program}.svg ${icon}
      DEPENDS svg2png ${CMAKE_SOURCE_DIR}/packaging/linux/${program}.svg VERBATIM)
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    list(APPEND icons ${icon})
  endforeach()
endforeach()
add_custom_target(package_files DEPENDS ${pages} ${package_files}/changelog.gz ${icons})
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
if(VENTROVA_FLEET)
  # The fleet's index opens SQLite through Qt SQL's plugin, which no linked library names.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
endif()
# ventdesk's pages are laid out in Arial's metrics, which Liberation Sans shares.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_SOURCE_DIR}/dist)
include(CPack)
