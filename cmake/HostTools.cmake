# The package's build-time tools (MakeResources, MakeExports) for a cross build: made natively
# by cmake/host-tools and known here under their usual target names, so the package's rules
# run them unchanged. The export names go into a module-definition file, the PE linker's way
# of naming exports.
include(ExternalProject)
set(HOROLAN_HOST_TOOLS ${CMAKE_BINARY_DIR}/host-tools/tools)
ExternalProject_Add(HorolanHostTools
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/host-tools
  BINARY_DIR ${CMAKE_BINARY_DIR}/host-tools
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=c++
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${HOROLAN_HOST_TOOLS}/MakeResources ${HOROLAN_HOST_TOOLS}/MakeExports
                   ${CMAKE_BINARY_DIR}/host-tools/SetDescriptionEntry
                   ${CMAKE_BINARY_DIR}/host-tools/check/HorolanFormCheck)
# The form programs' check, installed with the Windows tree for the build machine's use.
set(HOROLAN_HOST_FORM_CHECK ${CMAKE_BINARY_DIR}/host-tools/check/HorolanFormCheck)
foreach(tool MakeResources MakeExports)
  add_executable(${tool} IMPORTED GLOBAL)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${HOROLAN_HOST_TOOLS}/${tool})
  add_dependencies(${tool} HorolanHostTools)
endforeach()
add_executable(SetDescriptionEntry IMPORTED GLOBAL)
set_target_properties(SetDescriptionEntry PROPERTIES
                      IMPORTED_LOCATION ${CMAKE_BINARY_DIR}/host-tools/SetDescriptionEntry)
add_dependencies(SetDescriptionEntry HorolanHostTools)

# Gives a library its export names, derived from the C++ definitions in INPUTS (objects or
# archives) of the module namespaces MODULES; PACKAGE names the package whose entries also get
# plain names. See tools/CMakeLists.txt for the native build's counterpart.
function(horolan_export_names target)
  cmake_parse_arguments(ARG "" "MODULES;PACKAGE" "INPUTS" ${ARGN})
  set(def ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.def)
  set(package_option)
  if(ARG_PACKAGE)
    set(package_option --package ${ARG_PACKAGE})
  endif()
  add_custom_command(
    OUTPUT ${def}
    COMMAND MakeExports ${def} ${CMAKE_NM} --def --modules ${ARG_MODULES} ${package_option}
            ${ARG_INPUTS}
    DEPENDS HorolanHostTools ${ARG_INPUTS}
    COMMENT "Naming the exports of ${target}"
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(${target}Exports DEPENDS ${def})
  add_dependencies(${target} ${target}Exports)
  target_link_options(${target} PRIVATE ${def})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${def})
endfunction()
