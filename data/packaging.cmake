# The Debian package (`make deb`): CPack's DEB generator over the install
# rules. Depends comes from dpkg-shlibdeps (the shared libraries the
# executable links) plus what the program needs at run time without linking
# it: the Korean fonts of typeset spines and the interface's symbols, and the
# MIME and icon databases the desktop entry relies on, and Ghostscript's ICC
# profiles of PDF/X covers (libgs-common).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Ostrel)
set(CPACK_PACKAGE_CONTACT "Ostrel <support@ostrel.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "print-ready covers of bound books")
set(CPACK_PACKAGE_DESCRIPTION
    "Quarvel lays the back cover, spine and front cover of each book side by side\n\
on one sheet with bleed, rotations, paper size and crop marks, computes the\n\
spine width from the page count and paper, typesets spines from the front\n\
cover's text, and prints the finished covers.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://ostrel.com)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-nanum, fonts-ocr-b, fonts-noto-color-emoji, shared-mime-info, hicolor-icon-theme, libgs-common")
# Printing goes to the local print service. (The tour's narration plays
# through GStreamer's good plugins, which WebKitGTK already depends on.)
# Printer preferences open in system-config-printer when it is there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "system-config-printer, printer-driver-cups-pdf")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
