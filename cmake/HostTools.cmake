# The build-time tools (MakeResources, MakeExports, SetDescriptionEntry) for a cross build: made
# natively by cmake/host-tools and known here under their usual target names, so the rules that
# use them run them unchanged.
include(ExternalProject)
set(HOROLAN_HOST_TOOLS ${CMAKE_BINARY_DIR}/host-tools/tools)
set(HOROLAN_HOST_TOOL_NAMES MakeResources MakeExports SetDescriptionEntry)
list(TRANSFORM HOROLAN_HOST_TOOL_NAMES PREPEND ${HOROLAN_HOST_TOOLS}/ OUTPUT_VARIABLE tool_files)
ExternalProject_Add(HorolanHostTools
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/host-tools
  BINARY_DIR ${CMAKE_BINARY_DIR}/host-tools
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=c++
             -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${tool_files} ${CMAKE_BINARY_DIR}/host-tools/check/HorolanFormCheck)
# The form programs' check, installed with the Windows tree for the build machine's use.
set(HOROLAN_HOST_FORM_CHECK ${CMAKE_BINARY_DIR}/host-tools/check/HorolanFormCheck)
foreach(tool ${HOROLAN_HOST_TOOL_NAMES})
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${HOROLAN_HOST_TOOLS}/${tool})
  add_dependencies(${tool} HorolanHostTools)
endforeach()
