# The Debian package: `cpack -G DEB` in a build folder makes pomira_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pomira)
set(CPACK_PACKAGE_VENDOR "Tarvix")
set(CPACK_PACKAGE_CONTACT "Pomira maintainers <maintainers@pomira.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plain-text editor that writes Japanese vertically")
set(CPACK_PACKAGE_DESCRIPTION
    "ﾎﾟﾐﾗ (Pomira) is a small Notepad-like editor whose editing area lays text out
vertically: characters top to bottom, lines right to left. It opens and saves
plain text in the locale's code page, wraps at the bottom edge, finds and
replaces, and prints vertical pages.")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The package carries the program without its debugging information.
set(CPACK_STRIP_FILES ON)
# The libraries the program links (Qt, ICU, HarfBuzz, fontconfig) come from dpkg-shlibdeps; named
# here is what it loads at run time: the platform plugins, Qt's Japanese translations for the
# standard buttons, and a Japanese font. Recommended: Japanese input through fcitx5 (IBus works
# through Qt's own plugin) and native Wayland windows.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-translations-l10n, fonts-ipafont-gothic | fonts-noto-cjk | fonts-vlgothic")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-ipaexfont-mincho, fcitx5-frontend-qt6, qt6-wayland")
# Suggested: Orca, for whose Python the package carries the program's script.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "orca, python3:any")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Only the program and its data, not the static libraries or test programs.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/")
include(CPack)
