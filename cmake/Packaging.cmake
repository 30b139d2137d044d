# The Debian package, built with `cpack -G DEB` in a build configured with
# -DCMAKE_INSTALL_PREFIX=/usr (scripts/check-package.sh does both and checks the result).
# It holds what `cmake --install` installs, nothing else.

# CPack writes these into CPackConfig.cmake between quotes as they are, and reads that file back
# as CMake code when it packs. So a \, " or $ of the game folder's texts is escaped here:
# unescaped, a " or a text ending in \ would end the value early and make the rest CMake code,
# and ${…} would be expanded.
function(_qm_cpack_text variable text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "$" "\\$" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
set(CPACK_PACKAGE_NAME ${QM_PROGRAM_NAME})
set(CPACK_PACKAGE_VERSION ${QM_DISPLAY_VERSION})
_qm_cpack_text(CPACK_PACKAGE_VENDOR "${QM_VENDOR}")
_qm_cpack_text(CPACK_PACKAGE_CONTACT "${QM_CONTACT_DEBIAN}")
_qm_cpack_text(CPACK_PACKAGE_HOMEPAGE_URL "${QM_HOMEPAGE_URL}")
# The control file's description: the summary, then the paragraphs' lines, which CPack indents by
# one blank, with " ." between paragraphs. It splits the lines as a CMake list, where a \ at a
# line's end would join two lines: such a line gets a blank after it, which Debian ignores.
set(_qm_summary "${QM_SUMMARY}")
set(_qm_description "${QM_DESCRIPTION}")
string(REGEX REPLACE "\\\\$" "\\\\ " _qm_summary "${_qm_summary}")
string(REGEX REPLACE "\\\\(\n|$)" "\\\\ \\1" _qm_description "${_qm_description}")
_qm_cpack_text(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${_qm_summary}")
_qm_cpack_text(CPACK_PACKAGE_DESCRIPTION "${_qm_description}")
unset(_qm_summary)
unset(_qm_description)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# Folders the install makes get the usual mode, whatever the umask of whoever builds.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The libraries the program links come from dpkg-shlibdeps. What WebKitGTK needs at run time
# without linking it: the web process's sandbox and its D-Bus proxy, the GStreamer plugins
# that play the game's sounds, and Mesa's drivers, which render where there is no GPU.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "bubblewrap, xdg-dbus-proxy, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, libgl1-mesa-dri")

# Checked when cpack runs, not when configuring: a package for /usr/local or a home folder
# would break Debian's rules, while such a prefix is right for everything but a package.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackagingChecks.cmake)

include(CPack)
