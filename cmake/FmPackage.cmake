# `make package`: a Debian package of what `make install` installs, under /usr, its
# dependencies found from the programs' libraries (dpkg-shlibdeps). Included by the top folder,
# where CPack must be.
# `make install` and `make package` build what is installed first (the targets program and
# packaging); installing builds nothing more, the tests least of all.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME fore-mentor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Fore Mentor maintainers")
set(CPACK_PACKAGE_CONTACT "Fore Mentor maintainers <maintainers@users.noreply.c-seed-ee90b557.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive golf-instruction tutorial")
# The synopsis is the summary above; this is the long description below it.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Fore Mentor shows golf lessons for the faults of your game: pick a slice, a\n"
    "hook, poor putting or one of the impact factors that govern a shot's flight\n"
    "from its menus and study the lessons about it, with illustrations,\n"
    "animations, search and printing. It runs on a small virtual PC of its own in\n"
    "a desktop window. fmrtool compiles, inspects and renders its lessons.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
