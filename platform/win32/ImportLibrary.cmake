# Makes VCL30.dpl's import library from the list of its exports (the linker's --output-def), so
# that what links against the platform imports it by the platform's export names: each C++
# symbol that has such a name is imported under it. The modules' initialization and finalization
# entries are offered as data: a package's module table then refers to them through its import
# slots, bound at load, and holds the platform's own entry addresses rather than those of call
# stubs of the package's.
#   cmake -DEXPORTS=VCL30.all.def -DDEF=out.def -DLIBRARY=libVCL30.dll.a -DDLLTOOL=... -P ...
file(STRINGS ${EXPORTS} lines)
set(aliases)
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]+([^ \t]+) = ([^ \t.]+) @[0-9]+")
    set(name_of_${CMAKE_MATCH_2} "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(out "LIBRARY VCL30.dpl\nEXPORTS\n")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]+([^ \t]+) = ([^ \t]+) @[0-9]+")
    set(name "${CMAKE_MATCH_1}")
    set(target "${CMAKE_MATCH_2}")
    if(target MATCHES "\\.")  # forwarded to another library: imported under its own name
      string(APPEND out "  \"${name}\"\n")
    endif()
  elseif(line MATCHES "^[ \t]+([^ \t]+) @[0-9]+( DATA)?$")
    set(symbol "${CMAKE_MATCH_1}")
    set(data "${CMAKE_MATCH_2}")
    if(symbol MATCHES "^_ZN[0-9]+[A-Za-z]+(14Initialization|12Finalization)Ev$")
      set(data " DATA")
    endif()
    if(DEFINED name_of_${symbol})
      string(APPEND out "  \"${symbol}\"${data} == \"${name_of_${symbol}}\"\n")
    else()
      string(APPEND out "  \"${symbol}\"${data}\n")
    endif()
  endif()
endforeach()
file(WRITE ${DEF} "${out}")
# dlltool reports a faulty line and still succeeds; anything it says is taken as failure.
execute_process(COMMAND ${DLLTOOL} --input-def ${DEF} --dllname VCL30.dpl --output-lib ${LIBRARY}
                RESULT_VARIABLE status ERROR_VARIABLE complaints)
if(NOT status EQUAL 0 OR NOT complaints STREQUAL "")
  file(REMOVE ${LIBRARY})
  message(FATAL_ERROR "dlltool could not make ${LIBRARY} from ${DEF}: ${complaints}")
endif()
