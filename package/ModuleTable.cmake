# The module table and main module of a package of this build, one definition for every package:
# the platform's modules in the places they were built in, and the package's own module last.
# Gives the object library TARGET the table of the package PACKAGE (the C++ namespace of its
# table and main module) whose own module is OWN_MODULE (the namespace of that module's
# Initialization and Finalization, which the package defines itself), and "ModuleTable.hpp".
function(horolan_module_table target)
  cmake_parse_arguments(ARG "" "PACKAGE;OWN_MODULE" "" ${ARGN})
  set(PACKAGE ${ARG_PACKAGE})
  set(OWN_MODULE ${ARG_OWN_MODULE})
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/module-table)
  configure_file(${PROJECT_SOURCE_DIR}/package/ModuleTable.hpp.in ${folder}/ModuleTable.hpp @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/package/ModuleTable.cpp.in ${folder}/ModuleTable.cpp @ONLY)
  target_sources(${target} PRIVATE ${folder}/ModuleTable.cpp)
  target_include_directories(${target} PUBLIC ${folder})
endfunction()
