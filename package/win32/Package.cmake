# The package Horolan as the 32-bit PE library Horolan.dpl. It links no C runtime and no start-up
# code of the toolchain's: its entry point is the start-up module SysInit, it takes the C++
# runtime from VCL30.dpl, and so it imports from VCL30.dpl and kernel32.dll alone. The resources
# are the generator's Horolan.res, compiled into the library's resource section unchanged.

set(HOROLAN_RESOURCE_OBJECT ${HOROLAN_GENERATED}/Horolan.res.obj)
add_custom_command(
  OUTPUT ${HOROLAN_RESOURCE_OBJECT}
  COMMAND ${CMAKE_RC_COMPILER} -J res -O coff -i ${HOROLAN_GENERATED}/Horolan.res
          -o ${HOROLAN_RESOURCE_OBJECT}
  DEPENDS ${HOROLAN_GENERATED}/Horolan.res
  COMMENT "Compiling the package's resources")

# The unwind tables' start goes before every object of the library, their end after every object
# and library member with frames: the first among the link options, the last among the libraries.
add_library(HorolanFramesBegin OBJECT ${CMAKE_CURRENT_LIST_DIR}/FramesBegin.S)
add_library(HorolanFramesEnd STATIC ${CMAKE_CURRENT_LIST_DIR}/FramesEnd.S)

add_library(Horolan SHARED
  ${CMAKE_CURRENT_LIST_DIR}/SysInit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Description.S
  $<TARGET_OBJECTS:HorolanEntries>
  ${HOROLAN_RESOURCE_OBJECT})
set_target_properties(Horolan PROPERTIES PREFIX "" SUFFIX ".dpl")
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/Description.S PROPERTIES
  COMPILE_OPTIONS "-Wa,-I${HOROLAN_GENERATED}"
  OBJECT_DEPENDS "${HOROLAN_GENERATED}/Description.txt0")
target_compile_options(Horolan PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${HOROLAN_WARNINGS}>)
add_dependencies(Horolan HorolanResources)
add_dependencies(Horolan HorolanFramesBegin)
target_link_options(Horolan PRIVATE $<TARGET_OBJECTS:HorolanFramesBegin>
                    -nostartfiles LINKER:--entry,_DllEntryPoint@12
                    LINKER:--dynamicbase LINKER:--enable-reloc-section)
target_link_libraries(Horolan PRIVATE Horlan vcl30
                      $<LINK_LIBRARY:WHOLE_ARCHIVE,HorolanFramesEnd> ${HOROLAN_LIBGCC} kernel32)
# The module table refers to the platform's module entries, which the platform's import library
# offers as data (see platform/win32/ImportLibrary.cmake); asking for their import slots lets the
# linker bind the table's references through them.
foreach(module System SysUtils ActiveX Consts TypInfo Classes Graphics Printers Forms Menus
               Controls StdCtrls ExtCtrls)
  string(LENGTH ${module} length)
  foreach(entry 14Initialization 12Finalization)
    target_link_options(Horolan PRIVATE LINKER:-u,__imp___ZN${length}${module}${entry}Ev)
  endforeach()
endforeach()
horolan_export_names(Horolan
  MODULES Horlan,Horolan
  PACKAGE Horolan
  INPUTS $<TARGET_FILE:Horlan> $<TARGET_OBJECTS:HorolanEntries>)
add_custom_command(TARGET Horolan POST_BUILD
  COMMAND SetDescriptionEntry $<TARGET_FILE:Horolan> ${HOROLAN_GENERATED}/Description.txt0
  VERBATIM)
