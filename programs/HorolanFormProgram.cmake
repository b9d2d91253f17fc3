# horolan_add_form_program(TARGET FORM...)
#
# Makes the executable TARGET from form files alone. Each FORM (relative to the current source
# directory) must be there when the project is configured, and is read at build time with the platform's own reader, and a form with an error
# stops the build with FILE:LINE:COLUMN: REASON. Each form travels inside the program as an
# RCDATA resource named after its class in capitals (TForm: TFORM), so two forms of one class
# cannot share a program. The program links the component itself, not the design package; at
# start it creates the first FORM and shows it live: in the terminal, or as a log of its texts
# when the output is no terminal, and in a window of its own on Windows. On Windows the build
# copies the libraries the program needs beside it; install them with it as
#   install(FILES $<TARGET_RUNTIME_DLLS:TARGET> TYPE BIN)

set(_HOROLAN_FORM_PROGRAM_DIR ${CMAKE_CURRENT_LIST_DIR})

function(horolan_add_form_program target)
  if(ARGC LESS 2)
    message(FATAL_ERROR "horolan_add_form_program(${target} FORM...): no form file given")
  endif()
  set(forms)
  foreach(form IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH form BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
               OUTPUT_VARIABLE path)
    # A missing form stops the configuration here, where the call and its line are known, not
    # the build at a rule that nothing makes.
    if(NOT EXISTS ${path} OR IS_DIRECTORY ${path})
      message(FATAL_ERROR "horolan_add_form_program(${target}): no form file ${path}")
    endif()
    list(APPEND forms ${path})
  endforeach()

  # The check writes which resource each form becomes and which one comes first; the resource
  # file then takes each form's bytes as they are.
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}.forms)
  add_custom_command(
    OUTPUT ${dir}/Forms.list ${dir}/FirstForm.cpp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND Horolan::FormCheck ${dir}/Forms.list ${dir}/FirstForm.cpp ${forms}
    DEPENDS ${forms} $<TARGET_FILE:Horolan::FormCheck>
    COMMENT "Checking the forms of ${target}"
    VERBATIM)
  add_custom_command(
    OUTPUT ${dir}/Forms.res
    COMMAND Horolan::MakeResources --rcdata ${dir}/Forms.list ${dir}/Forms.res
    DEPENDS ${dir}/Forms.list ${forms} $<TARGET_FILE:Horolan::MakeResources>
    COMMENT "Making the resources of ${target}"
    VERBATIM)

  add_executable(${target} ${dir}/FirstForm.cpp)
  if(WIN32)
    # The system's resource section, compiled from the same resource file.
    if(NOT CMAKE_RC_COMPILER)
      message(FATAL_ERROR "horolan_add_form_program(${target}): no resource compiler "
                          "(CMAKE_RC_COMPILER, windres) to put the forms into the program")
    endif()
    add_custom_command(
      OUTPUT ${dir}/Forms.res.obj
      COMMAND ${CMAKE_RC_COMPILER} -J res -O coff -i ${dir}/Forms.res -o ${dir}/Forms.res.obj
      DEPENDS ${dir}/Forms.res
      COMMENT "Compiling the resources of ${target}"
      VERBATIM)
    target_sources(${target} PRIVATE ${dir}/Forms.res.obj)
  else()
    set(HOROLAN_PROGRAM_RESOURCES ${dir}/Forms.res)
    configure_file(${_HOROLAN_FORM_PROGRAM_DIR}/FormResources.cpp.in ${dir}/FormResources.cpp
                   @ONLY)
    set_source_files_properties(${dir}/FormResources.cpp PROPERTIES OBJECT_DEPENDS
                                                                    ${dir}/Forms.res)
    target_sources(${target} PRIVATE ${dir}/FormResources.cpp)
  endif()
  target_link_libraries(${target} PRIVATE Horolan::FormProgram)
  if(WIN32)
    # A Windows program finds its libraries beside it: the build puts each one it links there
    # (VCL30.dpl at least, which the start-up links), so that it runs from its build folder as
    # it will from its install.
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_RUNTIME_DLLS:${target}>
              $<TARGET_FILE_DIR:${target}>
      COMMAND_EXPAND_LISTS
      VERBATIM)
  endif()
endfunction()
