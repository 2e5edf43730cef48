# Install rules, included after every target is defined.
#
# Linux:   bin/morravix, bin/morravix-check, bin/morravix-render, bin/morravix-import, share/morravix/samples/
#          (with the sample desktop), share/xscreensaver/config/morravix.xml,
#          share/applications/morravix.desktop (KWin lets the programs it names take its
#          screenshot),
#          share/doc/morravix/README; the Debian package (cpack -G DEB) holds them under /usr.
# Windows: morravix.scr and the tools at the top of the zip (cpack -G ZIP), samples/ beside.

function(morravix_install_rules)
  # The tools are always built; morravix is the Linux saver (with MORRAVIX_X11 or MORRAVIX_WAYLAND),
  # morravix-scr the Windows one (morravix.scr).
  set(programs morravix-check morravix-render morravix-import)
  foreach(target IN ITEMS morravix morravix-scr)
    if(TARGET ${target})
      list(APPEND programs ${target})
    endif()
  endforeach()

  # The text grids and the generators are the figures' sources, not part of what ships.
  set(sample_files FILES_MATCHING PATTERN "*.mvs" PATTERN "*.bmp" PATTERN "*.png" PATTERN "src" EXCLUDE)

  if(WIN32)
    install(TARGETS ${programs} RUNTIME DESTINATION .)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/samples/ DESTINATION samples ${sample_files} PATTERN "desktop" EXCLUDE)

    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_NAME morravix)
    set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      set(CPACK_SYSTEM_NAME win64)
    else()
      set(CPACK_SYSTEM_NAME win32)
    endif()
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set(CPACK_STRIP_FILES TRUE)
    include(CPack)
  else()
    include(GNUInstallDirs)
    install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/samples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/morravix/samples ${sample_files})
    # Where xscreensaver's settings window looks when the prefix is /usr.
    install(FILES ${PROJECT_SOURCE_DIR}/app/xscreensaver/morravix.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
    install(FILES ${PROJECT_SOURCE_DIR}/app/xscreensaver/README DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/morravix)
    install(FILES ${PROJECT_SOURCE_DIR}/app/morravix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGE_NAME morravix)
    set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
    set(CPACK_PACKAGE_CONTACT "Morravix developers <morravix@localhost>")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen saver: animated figures wander over your desktop")
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # morravix_<version>_amd64.deb
    set(CPACK_DEBIAN_PACKAGE_SECTION x11)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver, xscreensaver-data")
    set(CPACK_STRIP_FILES TRUE)
    include(CPack)
  endif()
endfunction()

morravix_install_rules()
