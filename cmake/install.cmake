# What `cmake --install` puts where (see install_dirs.cmake for the folders), and the Debian
# package CPack makes of it (scripts/package). Included once every folder has made its targets.

if(NOT TARGET meridale OR NOT TARGET app)
  return()
endif()

install(TARGETS meridale RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS app LIBRARY DESTINATION ${MERIDALE_INSTALL_MODULE_DIR})

# The test build loads our libraries as shared libraries: they go beside the module, and the
# program and every library find them there, wherever the tree is unpacked.
if(MERIDALE_SHARED_LIBS)
  set(dirs ${CMAKE_SOURCE_DIR})
  set(shared_libs "")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${children})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "SHARED_LIBRARY" AND NOT target STREQUAL "app")
        list(APPEND shared_libs ${target})
      endif()
    endforeach()
  endwhile()
  install(TARGETS ${shared_libs} LIBRARY DESTINATION ${MERIDALE_INSTALL_MODULE_DIR})
  set_target_properties(${shared_libs} app PROPERTIES INSTALL_RPATH "$ORIGIN")
  set_target_properties(meridale PROPERTIES
                        INSTALL_RPATH "$ORIGIN/${MERIDALE_MODULE_DIR_FROM_PROGRAM}")
endif()

# The desktop: the launcher entry (its StartupWMClass is the window's class, which Qt takes from
# the application's name), the AppStream metainfo and the icon in the hicolor theme.
set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging/linux)
set(desktop_out ${PROJECT_BINARY_DIR}/packaging)
set(MERIDALE_WM_CLASS "Meridale")
# A program in a folder on every PATH is started by its name, elsewhere by its whole path.
if(CMAKE_INSTALL_FULL_BINDIR MATCHES "^/usr(/local)?/bin$")
  set(MERIDALE_DESKTOP_EXEC "meridale")
else()
  set(MERIDALE_DESKTOP_EXEC "${CMAKE_INSTALL_FULL_BINDIR}/meridale")
endif()
string(REGEX REPLACE "/+$" "" MERIDALE_METAINFO_URL "${MERIDALE_WEBSITE_URL}")
configure_file(${packaging_dir}/meridale.desktop.in ${desktop_out}/${MERIDALE_APP_ID}.desktop @ONLY)
configure_file(${packaging_dir}/meridale.metainfo.xml.in
               ${desktop_out}/${MERIDALE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${desktop_out}/${MERIDALE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_out}/${MERIDALE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/app/window/assets/meridale_icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${MERIDALE_APP_ID}.svg)
# The rendered sizes (tools/icons) of the theme's own folders.
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${PROJECT_BINARY_DIR}/assets/system_tray_icons/meridale_${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${MERIDALE_APP_ID}.png)
endforeach()

# Licences: the package's copyright file and the texts of what the program carries inside.
install(FILES ${packaging_dir}/copyright DESTINATION ${MERIDALE_INSTALL_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/app/themes/fonts/MaterialIcons-LICENSE.txt
        DESTINATION ${MERIDALE_INSTALL_DOC_DIR}/licenses)
install(FILES ${PROJECT_SOURCE_DIR}/platform/firebase/firestore/protos/LICENSE
        DESTINATION ${MERIDALE_INSTALL_DOC_DIR}/licenses RENAME google-proto-files-LICENSE.txt)

# The Debian package: `scripts/package`, or `cpack -G DEB` in a configured build folder.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "meridale")
set(CPACK_PACKAGE_VERSION "${MERIDALE_PRODUCT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${MERIDALE_MAKERS_NAME}")
set(CPACK_PACKAGE_CONTACT "${MERIDALE_MAKERS_NAME} <${MERIDALE_CONTACT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "World clock and time-zone planner")
set(CPACK_PACKAGE_DESCRIPTION
    "Meridale keeps the people and places you care about, each with its time zone, and shows them as live cards with their local time and sky, and a sunlight slider that moves one instant across all of them.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${MERIDALE_WEBSITE_URL}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
# The libraries the program and its module link, from the binaries themselves (dpkg-shlibdeps),
# and what Qt loads at run time: the QML modules, the platform plug-ins and the SVG plug-ins.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtqml, qml6-module-qtqml-workerscript, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-shapes, qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qt5compat-graphicaleffects, qt6-qpa-plugins, libqt6svg6")
# Noto draws the scripts the product font lacks; GStreamer's plug-ins play the tick sound.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-core, fonts-noto-cjk, gstreamer1.0-plugins-good")
include(CPack)
