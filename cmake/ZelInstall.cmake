# What `cmake --install build [--prefix PREFIX] [--strip]` puts where (DESTDIR applies too):
#
#   bin/                                  the programs of ZEL_INSTALLED_PROGRAMS
#   share/man/man1/                       data/man/PROGRAM.1 of each of them that has one
#   share/zel/help/                       help/ and the script reference (scripting.md)
#   share/zel/examples/                   examples/, whatever it holds
#   share/applications/zel.desktop        the desktop entry (data/zel.desktop)
#   share/icons/hicolor/SIZE/apps/zel.*   the icon (data/icons/hicolor)
#   share/doc/zel/                        README.md, docs/ and the demo host's README
#
# Another program is installed by adding its target to ZEL_INSTALLED_PROGRAMS, and its man
# page by adding data/man/TARGET.1. Folders are installed whole: a file added to help/,
# examples/, docs/ or data/icons/ is installed with no change here.
set(ZEL_INSTALLED_PROGRAMS zel zelsend zel-gcoshost zelxfer)

set(ZEL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/zel)
set(ZEL_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/zel)

foreach(program IN LISTS ZEL_INSTALLED_PROGRAMS)
  # A build without Qt has no zel: what it has is installed.
  if(NOT TARGET ${program})
    continue()
  endif()
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(EXISTS ${PROJECT_SOURCE_DIR}/data/man/${program}.1)
    install(FILES data/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()

# The program's own files, found by the installed zel from bin/ (ZEL_INSTALLED_DATA_FROM_PROGRAM).
if(TARGET zel)
  install(DIRECTORY help/ DESTINATION ${ZEL_DATA_DIR}/help)
  install(FILES docs/SCRIPTING.md DESTINATION ${ZEL_DATA_DIR}/help RENAME scripting.md)
  install(DIRECTORY examples/ DESTINATION ${ZEL_DATA_DIR}/examples)
  install(FILES data/zel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(DIRECTORY data/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()

# The documents keep their places relative to README.md, so that its links work.
install(FILES README.md DESTINATION ${ZEL_DOC_DIR})
install(DIRECTORY docs/ DESTINATION ${ZEL_DOC_DIR}/docs)
install(FILES tools/gcoshost/README.md DESTINATION ${ZEL_DOC_DIR}/tools/gcoshost)
