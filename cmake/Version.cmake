# The versions that the programs show, set here alone: each program's caption, the name the
# desktop knows it by (its WM_CLASS and Qt's leader window), its error boxes, --help, the
# visit journal's start entries and the manual pages all take it from the generated header.
set(VENTDESK_VERSION "3.04")
set(VENTFLASH_VERSION "2.00")
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${CMAKE_BINARY_DIR}/generated/version/Version.h @ONLY)
add_library(ventrova_version INTERFACE)
target_include_directories(ventrova_version INTERFACE ${CMAKE_BINARY_DIR}/generated/version)
