# What `cmake --install` puts where, and the Debian package CPack makes of it.
# The programs install from apps/; everything else an installed console needs
# is here: the MIB files where net-snmp looks, the menu entry, the AppStream
# metainfo, the icon, the manual pages and the guide. Nothing installed is
# written at run time: settings live in the user's configuration folder.

set(TALVERN_APP_ID org.talvern.Console)
set(talvern_packaging ${CMAKE_SOURCE_DIR}/packaging)
set(talvern_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/talvern)

foreach(mib ${TALVERN_MIB_FILES})
  install(FILES ${CMAKE_SOURCE_DIR}/mibs/${mib} DESTINATION ${CMAKE_INSTALL_DATADIR}/snmp/mibs)
endforeach()

install(FILES ${talvern_packaging}/${TALVERN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${talvern_packaging}/${TALVERN_APP_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/packaging/${TALVERN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${TALVERN_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

install(FILES ${talvern_packaging}/icons/${TALVERN_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${talvern_packaging}/icons/${TALVERN_APP_ID}-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${TALVERN_APP_ID}.png)
endforeach()

# The exporter's service, one instance per hub (talvern-export@COM1).
install(FILES ${talvern_packaging}/talvern-export@.service DESTINATION lib/systemd/system)

# The guide with the pictures it shows, the monitoring examples, the copyright
# and the changelog.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${talvern_doc_dir}
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "*.yml" PATTERN "*.json")
install(FILES ${talvern_packaging}/copyright DESTINATION ${talvern_doc_dir})
# Debian's documentation is compressed, reproducibly (no name, no time stamp).
find_program(GZIP gzip REQUIRED)
set(talvern_changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${talvern_changelog}
  COMMAND ${GZIP} -9n -c ${talvern_packaging}/changelog > ${talvern_changelog}
  DEPENDS ${talvern_packaging}/changelog VERBATIM)

# Manual pages, made by help2man from each program's --help and --version
# and the sections of packaging/man/. Without help2man there are none.
find_program(HELP2MAN help2man)
set(talvern_package_files ${talvern_changelog})
if(HELP2MAN)
  foreach(app talvern-gui talvern-ctl krv-hubsim)
    set(page ${CMAKE_BINARY_DIR}/packaging/${app}.1.gz)
    set(includes --include=${talvern_packaging}/man/${app}.h2m)
    if(NOT app STREQUAL "krv-hubsim")
      list(APPEND includes --include=${talvern_packaging}/man/settings.h2m)
    endif()
    # talvern-ctl lists its commands in one line each; the page gives each one's own help.
    if(app STREQUAL "talvern-ctl")
      set(program "${talvern_packaging}/man/ctl_help.sh $<TARGET_FILE:${app}>")
    else()
      set(program $<TARGET_FILE:${app}>)
    endif()
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
              ${HELP2MAN} --no-info ${includes} --output=${CMAKE_BINARY_DIR}/packaging/${app}.1
              ${program}
      COMMAND ${GZIP} -9n -f ${CMAKE_BINARY_DIR}/packaging/${app}.1
      DEPENDS ${app} ${talvern_packaging}/man/${app}.h2m ${talvern_packaging}/man/settings.h2m
              ${talvern_packaging}/man/ctl_help.sh
      VERBATIM)
    list(APPEND talvern_package_files ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
endif()
add_custom_target(package_files ALL DEPENDS ${talvern_package_files})
install(FILES ${talvern_changelog} DESTINATION ${talvern_doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvern)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console for Krv824U Power-over-Ethernet hubs")
set(CPACK_PACKAGE_DESCRIPTION
    "The console for the Krv824U 24-port Power-over-Ethernet midspan hub:
it links to one hub over a serial port or by SNMP, shows the power of
every port and of the unit, switches ports, sets descriptions, runs unit
actions and downloads hub firmware.
.
talvern-gui is the desktop console, talvern-ctl the same console on the
command line for scripts and monitoring, krv-hubsim a simulated hub. The
hub's MIB module is installed where net-snmp's tools find it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Talvern developers <developers@talvern.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link are found by dpkg-shlibdeps; Qt's platform
# plugins are loaded, not linked, so the window needs them named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
