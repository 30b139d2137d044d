# Where `cmake --install` puts the application. The program finds its files at
# <exe dir>/../share/<program>, so whatever the prefix, the binaries' folder and the data
# folder must stay siblings: <prefix>/bin and <prefix>/share.

# Debian (and the FHS) name the documentation folder after the package, in lower case;
# GNUInstallDirs would take the project's name. Set before the module, so it stays the default.
set(CMAKE_INSTALL_DOCDIR share/doc/${QM_PROGRAM_NAME} CACHE PATH "Documentation (share/doc/${QM_PROGRAM_NAME})")
include(GNUInstallDirs)

cmake_path(GET CMAKE_INSTALL_FULL_BINDIR PARENT_PATH _qm_install_top)
cmake_path(APPEND _qm_install_top share OUTPUT_VARIABLE _qm_expected_datadir)
cmake_path(NORMAL_PATH _qm_expected_datadir)
cmake_path(SET _qm_datadir NORMALIZE "${CMAKE_INSTALL_FULL_DATADIR}")
if(NOT _qm_datadir STREQUAL _qm_expected_datadir)
  message(FATAL_ERROR
    "CMAKE_INSTALL_DATADIR (${CMAKE_INSTALL_FULL_DATADIR}) must be the folder \"share\" beside "
    "CMAKE_INSTALL_BINDIR (${CMAKE_INSTALL_FULL_BINDIR}): the program looks for its files in "
    "${_qm_expected_datadir}/${QM_PROGRAM_NAME}")
endif()
unset(_qm_install_top)
unset(_qm_expected_datadir)
unset(_qm_datadir)
