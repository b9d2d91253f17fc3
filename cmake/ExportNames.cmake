# Gives a library its export names, derived from the C++ definitions in INPUTS (objects or
# archives) of the module namespaces MODULES; PACKAGE names the package whose entries also get
# plain names. The rule is in tools/README.md.
#
# Each build names exports its linker's way: for ELF a linker script of aliases, whose sizes
# SizeAliases then sets in the linked library; for PE a module-definition file.
function(horolan_export_names target)
  cmake_parse_arguments(ARG "" "MODULES;PACKAGE" "INPUTS" ${ARGN})
  set(package_option)
  if(ARG_PACKAGE)
    set(package_option --package ${ARG_PACKAGE})
  endif()
  if(WIN32)
    set(names ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.def)
    set(form_option --def)
  else()
    set(names ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.ld)
    set(form_option)
  endif()
  add_custom_command(
    OUTPUT ${names}
    COMMAND MakeExports ${names} ${CMAKE_NM} ${form_option} --modules ${ARG_MODULES}
            ${package_option} ${ARG_INPUTS}
    DEPENDS MakeExports ${ARG_INPUTS}
    COMMENT "Naming the exports of ${target}"
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(${target}Exports DEPENDS ${names})
  add_dependencies(${target} ${target}Exports)
  # The inputs are other targets' objects and archives; every generator must build those first,
  # not only those that follow file dependencies into other targets (Ninja does, Make does not).
  foreach(input IN LISTS ARG_INPUTS)
    if(input MATCHES "^\\$<TARGET_(OBJECTS|FILE):([A-Za-z0-9_]+)>$")
      add_dependencies(${target}Exports ${CMAKE_MATCH_2})
    endif()
  endforeach()
  target_link_options(${target} PRIVATE ${names})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${names})
  if(NOT WIN32)
    add_dependencies(${target} SizeAliases)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND SizeAliases ${names} $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
endfunction()
