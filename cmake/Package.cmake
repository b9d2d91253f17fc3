# The Debian package horolan_VERSION_ARCH.deb, made by CPack from what `cmake --install` puts in a
# prefix (cmake/Install.cmake), installed under /usr: the designer, the platform libvcl30.so,
# the design package, the headers, the CMake package, horolan.pc, the manual page and the bash
# completion. Its Depends come from the shared libraries that its programs and libraries link
# (dpkg-shlibdeps). `make deb` makes it in build/deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME horolan)
set(CPACK_PACKAGE_VENDOR Horolan)
set(CPACK_PACKAGE_CONTACT "Horolan developers <horolan@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "VCL-style form designer with the date and time label THorolan")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "The designer makes, edits, shows and previews form files, and loads and inspects "
       "design packages. With it come the label THorolan, which shows the date, the time or "
       "both and keeps them current, the platform library vcl30 it stands on, and what "
       "programs of one's own need to build on them: headers, a CMake package and a "
       "pkg-config file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The platform library is the package's own: dpkg-shlibdeps finds it in the package, not in a
# package of the system.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_LIBDIR})
set(CPACK_STRIP_FILES ON)
include(CPack)
