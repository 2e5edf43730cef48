# Install rules, included after every target is defined.
#
# Linux:   bin/morravix, bin/morravix-check, bin/morravix-render, bin/morravix-import,
#          share/morravix/samples/
#          (with the sample desktop), share/man/man6 and man1 (the pages of docs/man/),
#          share/applications/morravix.desktop (the settings dialog in the menu; KWin lets
#          the programs it names take its screenshot) and its icon in share/icons/hicolor/,
#          share/xscreensaver/config/morravix.xml, share/doc/morravix/ (README, copyright,
#          changelog.gz); the Debian package (cpack -G DEB) holds them under /usr.
# Windows: morravix.scr and the tools at the top of the zip (cpack -G ZIP), README.txt
#          beside them, samples/ beside.

# Every docs/man/NAME.SECTION.md becomes share/man/manSECTION/NAME.SECTION.gz: a new page is
# one new file there.
function(morravix_man_pages)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(generator ${PROJECT_SOURCE_DIR}/docs/man/manpage.py)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.md)
  set(pages)
  foreach(source IN LISTS sources)
    get_filename_component(page ${source} NAME_WLE) # morravix.6
    string(REGEX MATCH "[0-9]$" section ${page})
    set(out ${PROJECT_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${out}
      COMMAND ${Python3_EXECUTABLE} ${generator} roff ${source} ${out} --version ${PROJECT_VERSION}
      DEPENDS ${source} ${generator}
      COMMENT "Manual page ${page}"
      VERBATIM)
    list(APPEND pages ${out})
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endforeach()
  add_custom_target(morravix-man-pages ALL DEPENDS ${pages})
endfunction()

# The changes, gzipped without a name or time in the header, as Debian keeps them.
function(morravix_changelog)
  set(out ${PROJECT_BINARY_DIR}/doc/changelog)
  add_custom_command(OUTPUT ${out}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/app/linux/changelog ${out}
    COMMAND gzip -9nf ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/app/linux/changelog
    VERBATIM)
  add_custom_target(morravix-changelog ALL DEPENDS ${out}.gz)
  install(FILES ${out}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/morravix)
endfunction()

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
    # Notepad's line ends, the version filled in.
    configure_file(${PROJECT_SOURCE_DIR}/app/windows/README.txt ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)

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
    install(FILES ${PROJECT_SOURCE_DIR}/app/xscreensaver/README ${PROJECT_SOURCE_DIR}/app/linux/copyright
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/morravix)
    morravix_changelog()
    morravix_man_pages()
    # The settings dialog in the desktop's menu, with the chick for its icon.
    install(FILES ${PROJECT_SOURCE_DIR}/app/linux/morravix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    foreach(side IN ITEMS 16 32 48 128 256)
      install(FILES ${PROJECT_SOURCE_DIR}/app/icons/morravix-${side}.png
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps RENAME morravix.png)
    endforeach()

    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGE_NAME morravix)
    set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
    set(CPACK_PACKAGE_CONTACT "Morravix developers <morravix@localhost>")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen saver: animated figures wander over your desktop")
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # morravix_<version>_amd64.deb
    set(CPACK_DEBIAN_PACKAGE_SECTION x11)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # Without a font that has the Japanese characters, a Japanese user's dialogs show boxes.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-ipafont-gothic")
    set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver, xscreensaver-data")
    set(CPACK_STRIP_FILES TRUE)
    include(CPack)
  endif()
endfunction()

morravix_install_rules()
