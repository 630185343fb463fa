# Writes which package brings each library that a module needs, directly or through another, as
# lines "LIBRARY PACKAGE" (the library by the name the loader looks for; no package where the
# building system cannot tell). When a library is missing where the module is loaded, the
# program names the package to install.
# Usage: cmake -DMODULE=FILE -DOUTPUT=FILE [-DOBJDUMP=objdump] -P module_packages.cmake
if(NOT OBJDUMP)
  set(OBJDUMP objdump)
endif()
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM linux+elf)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND ${OBJDUMP})
file(GET_RUNTIME_DEPENDENCIES LIBRARIES ${MODULE}
     RESOLVED_DEPENDENCIES_VAR libraries UNRESOLVED_DEPENDENCIES_VAR unresolved)

# dpkg knows each file by the path its package ships it at: with /usr merged, /lib and /usr/lib
# are one folder under two names, so both are asked for.
set(paths "")
foreach(library IN LISTS libraries)
  list(APPEND paths ${library})
  if(library MATCHES "^/usr(/.*)$")
    list(APPEND paths ${CMAKE_MATCH_1})
  else()
    list(APPEND paths /usr${library})
  endif()
endforeach()
set(owners "")
find_program(DPKG_QUERY dpkg-query)
if(DPKG_QUERY AND paths)
  execute_process(COMMAND ${DPKG_QUERY} --search ${paths}
                  OUTPUT_VARIABLE owners ERROR_QUIET RESULT_VARIABLE ignored)
endif()

set(text "")
foreach(library IN LISTS libraries unresolved)
  get_filename_component(name ${library} NAME)
  set(package "")
  string(REGEX REPLACE "[][+.*?^$()|\\\\]" "\\\\\\0" quoted ${name})
  # "libchafa0:amd64: /usr/lib/x86_64-linux-gnu/libchafa.so.0"
  if(owners MATCHES "(^|\n)([^ \n:,]+)(:[a-z0-9]+)?: [^\n]*/${quoted}(\n|$)")
    set(package " ${CMAKE_MATCH_2}")
  endif()
  string(APPEND text "${name}${package}\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
