# The package Standard as the 32-bit PE library Standard.dpl, made as Horolan.dpl is (see
# package/win32/Package.cmake): no C runtime and no start-up code of the toolchain's, the
# start-up module SysInit as its entry point, imports from VCL30.dpl and kernel32.dll alone, the
# generator's Standard.res compiled into its resource section unchanged.

set(PACKAGE_WIN32 ${PROJECT_SOURCE_DIR}/package/win32)
set(STANDARD_RESOURCE_OBJECT ${STANDARD_GENERATED}/Standard.res.obj)
add_custom_command(
  OUTPUT ${STANDARD_RESOURCE_OBJECT}
  COMMAND ${CMAKE_RC_COMPILER} -J res -O coff -i ${STANDARD_GENERATED}/Standard.res
          -o ${STANDARD_RESOURCE_OBJECT}
  DEPENDS ${STANDARD_GENERATED}/Standard.res
  COMMENT "Compiling the Standard package's resources")

# The description's object reads Description.txt0 from this package's generated folder.
configure_file(${PACKAGE_WIN32}/Description.S ${CMAKE_CURRENT_BINARY_DIR}/Description.S COPYONLY)
add_library(Standard SHARED
  ${PACKAGE_WIN32}/SysInit.cpp
  ${CMAKE_CURRENT_BINARY_DIR}/Description.S
  $<TARGET_OBJECTS:StandardEntries>
  ${STANDARD_RESOURCE_OBJECT})
set_target_properties(Standard PROPERTIES PREFIX "" SUFFIX ".dpl")
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/Description.S PROPERTIES
  COMPILE_OPTIONS "-Wa,-I${STANDARD_GENERATED}"
  OBJECT_DEPENDS "${STANDARD_GENERATED}/Description.txt0")
target_compile_options(Standard PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${HOROLAN_WARNINGS}>)
add_dependencies(Standard StandardResources HorolanFramesBegin)
# The unwind tables' bounds are Horolan.dpl's objects, the same for every package library.
target_link_options(Standard PRIVATE $<TARGET_OBJECTS:HorolanFramesBegin>
                    -nostartfiles LINKER:--entry,_DllEntryPoint@12
                    LINKER:--dynamicbase LINKER:--enable-reloc-section)
target_link_libraries(Standard PRIVATE vcl30
                      $<LINK_LIBRARY:WHOLE_ARCHIVE,HorolanFramesEnd> ${HOROLAN_LIBGCC} kernel32)
# The module table refers to the platform's module entries through their import slots, as in
# Horolan.dpl.
foreach(module System SysUtils ActiveX Consts TypInfo Classes Graphics Printers Forms Menus
               Controls StdCtrls ExtCtrls)
  string(LENGTH ${module} length)
  foreach(entry 14Initialization 12Finalization)
    target_link_options(Standard PRIVATE LINKER:-u,__imp___ZN${length}${module}${entry}Ev)
  endforeach()
endforeach()
horolan_export_names(Standard
  MODULES StdReg,Standard
  PACKAGE Standard
  INPUTS $<TARGET_OBJECTS:StandardEntries>)
add_custom_command(TARGET Standard POST_BUILD
  COMMAND SetDescriptionEntry $<TARGET_FILE:Standard> ${STANDARD_GENERATED}/Description.txt0
  VERBATIM)
