# What `cmake --install` puts in a prefix, for other projects to build on (find_package(Horolan)):
#   include/horolan/      the platform's headers (vcl/, every layer's in one folder) and the
#                         component's (Horlan.hpp); the targets' include directory
#   lib/                  the platform (libvcl30.so and the module of its X11 windows
#                         libvcl30_x11.so; on Windows the import library
#                         libVCL30.dll.a), the component's module libHorlan.a, the start-up
#                         of form programs libHorolanFormProgram.a
#   lib/horolan/          the design packages Horolan.dpl and Standard.dpl (on Windows in bin/)
#   bin/                  designer (on Windows also VCL30.dpl, Horolan.dpl and Standard.dpl)
#   libexec/horolan/      the build-time tools that horolan_add_form_program runs: programs of
#                         the build machine, also in the Windows tree
#   lib/cmake/Horolan/    the package configuration and horolan_add_form_program
#   share/man/man1/       the manual page designer.1 (not in the Windows tree)
#   lib/pkgconfig/        horolan.pc, for programs built without CMake (not in the Windows tree)
#   share/bash-completion/completions/
#                         the designer's completion in bash (not in the Windows tree)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(HOROLAN_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Horolan)
# Where the headers go: the exported targets and horolan.pc both point here.
set(HOROLAN_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/horolan)
set(HOROLAN_TOOLS_DIR ${CMAKE_INSTALL_LIBEXECDIR}/horolan)
if(WIN32)
  set(HOROLAN_PACKAGE_DIR ${CMAKE_INSTALL_BINDIR})  # a library is found beside the program
else()
  set(HOROLAN_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/horolan)
endif()

# The window backend's header goes only with the Windows build, which has the class.
if(WIN32)
  set(only_other_builds)
else()
  set(only_other_builds PATTERN Win32Backend.hpp EXCLUDE)
endif()
# Each layer's headers (platform/include/LAYER/vcl/) join the others' in one vcl/.
file(GLOB layer_headers LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/platform/include/*/vcl)
install(DIRECTORY ${layer_headers} DESTINATION ${HOROLAN_INSTALL_INCLUDEDIR} ${only_other_builds})
install(FILES component/Horlan.hpp DESTINATION ${HOROLAN_INSTALL_INCLUDEDIR})
install(TARGETS vcl30 Horlan HorolanFormProgram EXPORT HorolanTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${HOROLAN_INSTALL_INCLUDEDIR})
# The desktop's windows, a module that vcl30 loads from beside itself (not for linking).
if(NOT WIN32)
  install(TARGETS vcl30_x11 LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
install(TARGETS Horolan Standard RUNTIME DESTINATION ${HOROLAN_PACKAGE_DIR}
                        LIBRARY DESTINATION ${HOROLAN_PACKAGE_DIR})
install(TARGETS designer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Where bash-completion looks for the completion of a command: a file named after it.
if(NOT WIN32)
  install(FILES ${HOROLAN_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES host/completion/designer.bash RENAME designer
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()

# horolan.pc follows the installed targets: the headers where they go and the definitions that
# the platform and the component give their users. Its prefix is found from where the file is,
# so the tree can be installed anywhere (DESTDIR, --prefix, the Debian package).
if(NOT WIN32)
  set(HOROLAN_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  file(RELATIVE_PATH HOROLAN_PC_TO_PREFIX ${CMAKE_INSTALL_PREFIX}/${HOROLAN_PC_DIR}
       ${CMAKE_INSTALL_PREFIX})
  string(REGEX REPLACE "/$" "" HOROLAN_PC_TO_PREFIX "${HOROLAN_PC_TO_PREFIX}")
  # The component's definitions hold the platform's, which it links; each is given once.
  set(definitions "$<REMOVE_DUPLICATES:$<FILTER:$<TARGET_PROPERTY:vcl30,INTERFACE_COMPILE_DEFINITIONS>;$<TARGET_PROPERTY:Horlan,INTERFACE_COMPILE_DEFINITIONS>,INCLUDE,.>>")
  set(HOROLAN_PC_DEFINITIONS "$<$<BOOL:${definitions}>: -D$<JOIN:${definitions}, -D>>")
  configure_file(cmake/horolan.pc.in ${CMAKE_CURRENT_BINARY_DIR}/horolan.pc.in @ONLY)
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/horolan.pc
       INPUT ${CMAKE_CURRENT_BINARY_DIR}/horolan.pc.in)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/horolan.pc DESTINATION ${HOROLAN_PC_DIR})
endif()

# The installed designer opens the installed package when no --package is given.
file(RELATIVE_PATH HOROLAN_INSTALLED_PACKAGE ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${HOROLAN_PACKAGE_DIR}/Horolan.dpl)
target_compile_definitions(DesignerCommands
                           PRIVATE HOROLAN_INSTALLED_PACKAGE="${HOROLAN_INSTALLED_PACKAGE}")
file(RELATIVE_PATH HOROLAN_INSTALLED_STANDARD ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${HOROLAN_PACKAGE_DIR}/Standard.dpl)
target_compile_definitions(DesignerCommands
                           PRIVATE HOROLAN_INSTALLED_STANDARD="${HOROLAN_INSTALLED_STANDARD}")

# Natively the installed libraries and the designer find the platform in the installed tree.
if(NOT WIN32)
  file(RELATIVE_PATH libdir_from_bin ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
       ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
  file(RELATIVE_PATH libdir_from_package ${CMAKE_INSTALL_PREFIX}/${HOROLAN_PACKAGE_DIR}
       ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})
  set_target_properties(designer PROPERTIES INSTALL_RPATH "$ORIGIN/${libdir_from_bin}")
  set_target_properties(Horolan Standard PROPERTIES INSTALL_RPATH "$ORIGIN/${libdir_from_package}")
endif()

# The build-time tools, made for the build machine: by this build natively, by cmake/host-tools
# in the Windows build.
if(CMAKE_CROSSCOMPILING)
  install(PROGRAMS ${HOROLAN_HOST_TOOLS}/MakeResources ${HOROLAN_HOST_FORM_CHECK}
          DESTINATION ${HOROLAN_TOOLS_DIR})
else()
  install(TARGETS MakeResources HorolanFormCheck RUNTIME DESTINATION ${HOROLAN_TOOLS_DIR})
endif()

install(EXPORT HorolanTargets NAMESPACE Horolan:: DESTINATION ${HOROLAN_CONFIG_DIR})
configure_package_config_file(programs/HorolanConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/HorolanConfig.cmake
                              INSTALL_DESTINATION ${HOROLAN_CONFIG_DIR}
                              PATH_VARS HOROLAN_TOOLS_DIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/HorolanConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/HorolanConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/HorolanConfigVersion.cmake
              programs/HorolanFormProgram.cmake
        DESTINATION ${HOROLAN_CONFIG_DIR})
if(NOT WIN32)  # natively the program links its resource file in itself
  install(FILES programs/FormResources.cpp.in DESTINATION ${HOROLAN_CONFIG_DIR})
endif()
