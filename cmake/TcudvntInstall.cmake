# What `cmake --install` puts where, and the Debian package CPack makes of it:
# the tools in bin, libtcudvnt.so with its soname in the library folder, ldi.h,
# a pkg-config file and a CMake package for hosts that link the driver, the
# manuals, the man pages made from the tools' --help, and bash completion.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(tcudvnt_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tcudvnt)
set(tcudvnt_summary "driver for Red Lion TCU and PCU controllers on a serial line")

install(TARGETS tcudvnt_shared EXPORT tcudvnt_targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/include/ldi.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# find_package(tcudvnt): the imported target tcudvnt::tcudvnt.
install(EXPORT tcudvnt_targets NAMESPACE tcudvnt:: FILE tcudvntTargets.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tcudvnt)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tcudvntConfig.cmake.in
  ${PROJECT_BINARY_DIR}/tcudvntConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tcudvnt)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tcudvntConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tcudvntConfig.cmake ${PROJECT_BINARY_DIR}/tcudvntConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/tcudvnt)

# pkg-config --cflags --libs tcudvnt; its prefix is found from where it lies,
# so the file holds wherever the tree is installed.
file(RELATIVE_PATH tcudvnt_pc_prefix /p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /p)
configure_file(${PROJECT_SOURCE_DIR}/cmake/tcudvnt.pc.in ${PROJECT_BINARY_DIR}/tcudvnt.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tcudvnt.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The manuals, laid out as in the repository so that the README's links hold.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${tcudvnt_doc_dir})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${tcudvnt_doc_dir} RENAME copyright)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${tcudvnt_doc_dir}/docs)
install(FILES ${PROJECT_SOURCE_DIR}/include/ldi.h DESTINATION ${tcudvnt_doc_dir}/include)
# Debian's native packages carry a changelog.
set(tcudvnt_changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${tcudvnt_changelog}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/CHANGELOG > ${tcudvnt_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG VERBATIM)
add_custom_target(tcudvnt_changelog ALL DEPENDS ${tcudvnt_changelog})
install(FILES ${tcudvnt_changelog} DESTINATION ${tcudvnt_doc_dir})

if(TCUDVNT_TOOLS)
  install(TARGETS tcudv tcudv-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/tools/completion/tcudv ${PROJECT_SOURCE_DIR}/tools/completion/tcudv-sim
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

  # The man pages, made from the built tools' --help texts (not when the tools
  # are built for another machine than this one).
  if(NOT CMAKE_CROSSCOMPILING)
    set(pages)
    foreach(page "tcudv;tcudv-sim(1);info;read;write;poll;scan;timing;gates;ports" "tcudv-sim;tcudv(1)")
      list(POP_FRONT page tool see_also)
      set(out ${PROJECT_BINARY_DIR}/man/${tool}.1.gz)
      add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
        COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/man_page.sh $<TARGET_FILE:${tool}> ${tool}
                ${PROJECT_VERSION} ${see_also} ${page} > ${PROJECT_BINARY_DIR}/man/${tool}.1
        COMMAND gzip -9n -f ${PROJECT_BINARY_DIR}/man/${tool}.1
        DEPENDS ${tool} ${PROJECT_SOURCE_DIR}/scripts/man_page.sh VERBATIM)
      list(APPEND pages ${out})
    endforeach()
    add_custom_target(tcudvnt_man_pages ALL DEPENDS ${pages})
    install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endif()

# cpack -G DEB: tcudvnt_<version>_<arch>.deb of what is installed above, under /usr.
set(CPACK_PACKAGE_NAME tcudvnt)
set(CPACK_PACKAGE_VENDOR "the TCUDVNT authors")
set(CPACK_PACKAGE_CONTACT "TCUDVNT authors <tcudvnt@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${tcudvnt_summary})
set(CPACK_PACKAGE_DESCRIPTION "TCUDVNT is the communication driver that a supervisory host program
loads to talk to Red Lion Controls TCU and PCU temperature and process
controllers, up to 99 nodes on one serial line, in their ASCII protocol.
This package holds the native Linux driver libtcudvnt.so with its header,
pkg-config file and CMake package, the host tool tcudv that reads, writes,
polls and scans gates through the driver, and tcudv-sim, a simulator of a
line of controllers on a pseudo-terminal.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The library is in the loader's cache once dpkg has run ldconfig.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
