# Where an installed Meridale lives, under CMAKE_INSTALL_PREFIX (GNUInstallDirs): the program in
# bin/, its application module (and, in the test build, the libraries it loads) in lib/meridale,
# what the desktop reads under share/. Included before any target is made, so the install paths
# of the libraries are known when they are.
include(GNUInstallDirs)

# The application's id on the desktop: the desktop entry, the metainfo and the icons are named by
# it, as the reminders' autostart entry already is.
set(MERIDALE_APP_ID "dev.corvanel.meridale")
set(MERIDALE_INSTALL_MODULE_DIR "lib/meridale" CACHE STRING
    "Folder (under the prefix) of the application module and its data")
# The module folder as the program finds it, relative to its own folder.
# share/doc/meridale, as Debian has it, rather than the project's capitalised name.
set(MERIDALE_INSTALL_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/meridale")
file(RELATIVE_PATH MERIDALE_MODULE_DIR_FROM_PROGRAM "/prefix/${CMAKE_INSTALL_BINDIR}"
     "/prefix/${MERIDALE_INSTALL_MODULE_DIR}")
