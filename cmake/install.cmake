# Install rules and the Debian package (cpack -G DEB). The application id names the
# desktop file, the icon and the metainfo alike, as desktops look them up by it.
set(TARNWICK_APP_ID org.tarnwick.Tarnwick)
set(TARNWICK_SUMMARY "single-player 3D action game")
set(TARNWICK_DIST ${CMAKE_SOURCE_DIR}/dist)
set(TARNWICK_DIST_OUT ${CMAKE_BINARY_DIR}/dist)
set(TARNWICK_PACKAGE_MAINTAINER "The Tarnwick developers <developers@tarnwick.org>"
    CACHE STRING "Maintainer field of the Debian package")

find_program(TARNWICK_HELP2MAN help2man REQUIRED)
find_program(TARNWICK_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(TARNWICK_GZIP gzip REQUIRED)

# The man page is the program's own --help, so it never disagrees with it.
set(TARNWICK_MAN_PAGE ${TARNWICK_DIST_OUT}/tarnwick.6.gz)
add_custom_command(OUTPUT ${TARNWICK_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TARNWICK_DIST_OUT}
  COMMAND ${TARNWICK_HELP2MAN} --no-info --section=6 --name=${TARNWICK_SUMMARY}
          --output=${TARNWICK_DIST_OUT}/tarnwick.6 $<TARGET_FILE:tarnwick>
  COMMAND ${TARNWICK_GZIP} -9nf ${TARNWICK_DIST_OUT}/tarnwick.6
  DEPENDS tarnwick
  COMMENT "Writing the man page from tarnwick --help"
  VERBATIM)

# The hicolor theme's fixed sizes, drawn from the one SVG.
set(TARNWICK_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(TARNWICK_ICONS)
foreach(size IN LISTS TARNWICK_ICON_SIZES)
  set(png ${TARNWICK_DIST_OUT}/icons/${size}x${size}/${TARNWICK_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TARNWICK_DIST_OUT}/icons/${size}x${size}
    COMMAND ${TARNWICK_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${TARNWICK_DIST}/${TARNWICK_APP_ID}.svg
    DEPENDS ${TARNWICK_DIST}/${TARNWICK_APP_ID}.svg
    VERBATIM)
  list(APPEND TARNWICK_ICONS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(tarnwick_desktop_files ALL DEPENDS ${TARNWICK_MAN_PAGE} ${TARNWICK_ICONS})

install(TARGETS tarnwick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tarnwick/data
        FILES_MATCHING PATTERN "*.json" PATTERN "*.svg")
install(FILES ${TARNWICK_DIST}/${TARNWICK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TARNWICK_DIST}/${TARNWICK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${TARNWICK_DIST}/${TARNWICK_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${TARNWICK_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# [SECTION] The Debian package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VENDOR "The Tarnwick developers")
set(CPACK_PACKAGE_CONTACT "${TARNWICK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${TARNWICK_SUMMARY}")
set(CPACK_PACKAGE_DESCRIPTION
    "Steer the hero across a small 3D map while his two guns aim at the nearest enemies\n\
and fire on their own. Each level of the month-long event is a table of timed\n\
waves ending in a boss; coins level the hero up and buy guns between waves, and\n\
gems buy lasting upgrades and outfits between runs. An endless mode keeps the\n\
best score.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TARNWICK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Depends: what dpkg-shlibdeps finds the program linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Pop-up notifications go through notify-send; text needs the two fonts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libnotify-bin, fonts-dejavu-core, fonts-noto-color-emoji")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_THREADS 0)  # xz on every core: a debug program takes minutes on one
include(CPack)
