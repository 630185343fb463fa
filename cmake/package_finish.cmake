# Run by cpack once the package's files are staged and before the package is made: what
# Debian's own tools (dh_strip, dh_shlibdeps, dh_installchangelogs, dh_lintian) would do.
# - The program's libraries are Depends; those that only the modules (the window, the terminal,
#   the PNG writer) need are Recommends: a program without them runs with no display and says
#   which package a module lacks.
# - Binaries stripped of their symbols and of the compiler's notes.
# - The changelog as usr/share/doc/kelto/changelog.gz, and the lintian overrides.
# - The licence stays in the copyright file alone, as Debian keeps it.
set(stage ${CPACK_TEMPORARY_DIRECTORY})
set(doc ${stage}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/kelto)

file(GLOB programs LIST_DIRECTORIES false ${stage}/*/bin/* ${stage}/bin/*)
# The program that loads the modules for a static one in bin, installed among the modules.
file(GLOB_RECURSE programs_with_modules LIST_DIRECTORIES false ${stage}/*/kelto-with-modules)
list(APPEND programs ${programs_with_modules})
file(GLOB_RECURSE modules LIST_DIRECTORIES false ${stage}/*.so)
if(NOT programs OR NOT modules)
  message(FATAL_ERROR "the package holds no program or no modules: ${programs} ${modules}")
endif()

# As dh_strip: a program keeps the symbols it exports, a module the dynamic ones.
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_KELTO_STRIP} --remove-section=.comment --remove-section=.note
                          ${program} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
foreach(module IN LISTS modules)
  execute_process(COMMAND ${CPACK_KELTO_STRIP} --remove-section=.comment --remove-section=.note
                          --strip-unneeded ${module} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

find_program(KELTO_SHLIBDEPS dpkg-shlibdeps)
if(NOT KELTO_SHLIBDEPS)
  message(FATAL_ERROR "dpkg-shlibdeps (in the package dpkg-dev) is needed to make the package")
endif()
# dpkg-shlibdeps takes the package's name from a debian/control of its own; it leaves out of
# Recommends what Depends already holds.
set(work ${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps)
file(REMOVE_RECURSE ${work})
file(WRITE ${work}/debian/control "Source: kelto\n\nPackage: kelto\nArchitecture: any\n")
list(TRANSFORM programs PREPEND -e OUTPUT_VARIABLE program_arguments)
list(TRANSFORM modules PREPEND -e OUTPUT_VARIABLE module_arguments)
execute_process(
  COMMAND ${KELTO_SHLIBDEPS} -O -dDepends ${program_arguments} -dRecommends ${module_arguments}
  WORKING_DIRECTORY ${work}
  OUTPUT_VARIABLE fields
  ERROR_VARIABLE warnings
  COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${work})
string(REGEX MATCH "shlibs:Depends=([^\n]*)" _ "${fields}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
string(REGEX MATCH "shlibs:Recommends=([^\n]*)" _ "${fields}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${CMAKE_MATCH_1}")
if(CPACK_DEBIAN_PACKAGE_DEPENDS STREQUAL "")
  message(FATAL_ERROR "dpkg-shlibdeps found no Depends: ${fields}${warnings}")
endif()
message(STATUS "Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
message(STATUS "Recommends: ${CPACK_DEBIAN_PACKAGE_RECOMMENDS}")

# The newest entry of the changelog must be this version's.
file(STRINGS ${CPACK_KELTO_CHANGELOG} first_line LIMIT_COUNT 1)
if(NOT first_line MATCHES "^kelto \\(${CPACK_PACKAGE_VERSION}\\) ")
  message(FATAL_ERROR "${CPACK_KELTO_CHANGELOG} has no entry for ${CPACK_PACKAGE_VERSION} on "
                      "top: ${first_line}")
endif()
execute_process(COMMAND gzip -9nc ${CPACK_KELTO_CHANGELOG} OUTPUT_FILE ${doc}/changelog.gz
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CPACK_KELTO_LINTIAN_OVERRIDES}
               ${stage}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides/kelto COPYONLY)
file(REMOVE ${doc}/LICENSE)
