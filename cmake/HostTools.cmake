# The build-time tools (MakeResources, MakeExports, SetDescriptionEntry) for a cross build: made
# natively by cmake/host-tools and known here under their usual target names, so the rules that
# use them run them unchanged.
include(ExternalProject)
set(HOROLAN_HOST_TOOLS ${CMAKE_BINARY_DIR}/host-tools/tools)
ExternalProject_Add(HorolanHostTools
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/host-tools
  BINARY_DIR ${CMAKE_BINARY_DIR}/host-tools
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=c++
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${HOROLAN_HOST_TOOLS}/MakeResources ${HOROLAN_HOST_TOOLS}/MakeExports
                   ${CMAKE_BINARY_DIR}/host-tools/SetDescriptionEntry)
foreach(tool MakeResources MakeExports)
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${HOROLAN_HOST_TOOLS}/${tool})
  add_dependencies(${tool} HorolanHostTools)
endforeach()
add_executable(SetDescriptionEntry IMPORTED GLOBAL)
set_target_properties(SetDescriptionEntry PROPERTIES
                      IMPORTED_LOCATION ${CMAKE_BINARY_DIR}/host-tools/SetDescriptionEntry)
add_dependencies(SetDescriptionEntry HorolanHostTools)

