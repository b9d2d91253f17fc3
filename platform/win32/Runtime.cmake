# The runtime package VCL30.dpl carries the C++ runtime for every module of this build: the C++
# library, the unwinder and the threads library are linked into it whole and exported with the platform, and the
# packages and programs that use the platform take them from it. So one unwinder knows the
# frames of every module, and an exception raised inside the platform passes through a package's
# frames to the program that called it; and a package imports from VCL30.dpl and kernel32.dll
# alone. The few C library routines that packages call are forwarded to the system's msvcrt.dll.
set_target_properties(vcl30 PROPERTIES OUTPUT_NAME VCL30 PREFIX "" SUFFIX ".dpl"
                                       IMPORT_PREFIX "lib" IMPORT_SUFFIX ".dll.a")

# The linker leaves the symbols of its own runtime archives out of a library's exports; copies
# under other names are exported like any other code.
set(HOROLAN_RUNTIME_DIR ${CMAKE_CURRENT_BINARY_DIR}/runtime)
foreach(archive libstdc++.a libgcc_eh.a libwinpthread.a)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${archive}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "+" "x" copy "horolan-${archive}")
  configure_file(${path} ${HOROLAN_RUNTIME_DIR}/${copy} COPYONLY)
  list(APPEND HOROLAN_RUNTIME_ARCHIVES ${HOROLAN_RUNTIME_DIR}/${copy})
endforeach()
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc.a
                OUTPUT_VARIABLE HOROLAN_LIBGCC OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
set(HOROLAN_LIBGCC ${HOROLAN_LIBGCC} CACHE INTERNAL "libgcc: helper routines without imports")

enable_language(C)
target_sources(vcl30 PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Forwarders.def
                             ${CMAKE_CURRENT_LIST_DIR}/ThreadImports.c)
target_link_options(vcl30 PRIVATE -static -Wl,--export-all-symbols
                    LINKER:--output-def,${CMAKE_CURRENT_BINARY_DIR}/VCL30.all.def
                    LINKER:--whole-archive ${HOROLAN_RUNTIME_ARCHIVES} LINKER:--no-whole-archive)
target_link_libraries(vcl30 PRIVATE gdi32 user32)

# Whatever links the platform takes its C++ runtime from it and none of its own. The unwinder's
# frame registration is pulled from VCL30.dpl so that the start-up code of a program registers
# the program's frames there. Programs keep the system's start-up code and C library.
target_link_options(vcl30 INTERFACE -nodefaultlibs
                    LINKER:-u,___register_frame_info LINKER:-u,___deregister_frame_info)
target_link_libraries(vcl30 INTERFACE
  $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:mingw32;${HOROLAN_LIBGCC};moldname;mingwex;msvcrt;${HOROLAN_LIBGCC};advapi32;shell32;user32;gdi32;kernel32>)

# What links against the platform imports it by the platform's export names.
find_program(HOROLAN_DLLTOOL ${HOROLAN_MINGW_PREFIX}-dlltool REQUIRED)
add_custom_command(TARGET vcl30 POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DEXPORTS=${CMAKE_CURRENT_BINARY_DIR}/VCL30.all.def
          -DDEF=${CMAKE_CURRENT_BINARY_DIR}/VCL30.imports.def -DLIBRARY=$<TARGET_LINKER_FILE:vcl30>
          -DDLLTOOL=${HOROLAN_DLLTOOL} -P ${CMAKE_CURRENT_LIST_DIR}/ImportLibrary.cmake
  VERBATIM)
