# What `cmake --install` puts under the prefix, in two components.
#   Runtime: the program; the shared libraries it loads (the three that ship for other programs
#     too, and the two they and the program stand on) in a folder of their own, lib/vantrel; the
#     desktop entry, icon, AppStream metadata and manual page. The Debian package is made of this.
#   Development: the public headers of the three shipped libraries.
# The program finds its libraries through a run path relative to itself, so the installed tree can
# be moved as a whole. The libraries sit in a private folder rather than beside the system's: they
# are built with this program and change with it, and a folder of their own keeps them from
# shadowing or being shadowed by anything else in the system's library path.
include(GNUInstallDirs)

set(VT_INSTALL_PRIVATE_LIBDIR lib/vantrel)
set_target_properties(vantrel PROPERTIES INSTALL_RPATH "$ORIGIN/../${VT_INSTALL_PRIVATE_LIBDIR}")
foreach(lib msgdesk sheetwright formshift formcast32 vtgui vtbase)
  set_target_properties(${lib} PROPERTIES INSTALL_RPATH "$ORIGIN")
endforeach()

install(TARGETS vantrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
install(TARGETS msgdesk sheetwright formshift formcast32 vtgui vtbase
        LIBRARY DESTINATION ${VT_INSTALL_PRIVATE_LIBDIR} COMPONENT Runtime)

install(FILES share/vantrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT Runtime)
install(FILES share/vantrel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT Runtime)
install(FILES share/com.morvane.Vantrel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT Runtime)
install(FILES share/vantrel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)

# The public headers keep their folder names, as code that uses them includes "msgdesk/Msgdesk.h".
install(FILES msgdesk/Msgdesk.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/msgdesk COMPONENT Development)
install(FILES sheetwright/Sheetwright.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/sheetwright
        COMPONENT Development)
install(FILES formshift/CFileConverter.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/formshift
        COMPONENT Development)
install(FILES formcast32/Formcast32.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/formcast32
        COMPONENT Development)
install(FILES platform/base/Export.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/platform/base
        COMPONENT Development)

# The version the Debian package takes (packaging/make-deb.sh): the project's, written here.
file(WRITE ${PROJECT_BINARY_DIR}/vantrel-version.txt "${PROJECT_VERSION}\n")
