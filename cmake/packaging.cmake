# The Debian package: `cpack -G DEB` in the build folder makes kelto_VERSION_ARCH.deb from the
# install rules, finished by cmake/package_finish.cmake as Debian's own tools would finish it.
set(KELTO_PACKAGE_MAINTAINER "kelto developers <kelto@kelto.invalid>"
    CACHE STRING "The maintainer of the Debian package: NAME <ADDRESS>")

set(CPACK_PACKAGE_NAME kelto)
set(CPACK_PACKAGE_VENDOR "the kelto developers")
set(CPACK_PACKAGE_CONTACT ${KELTO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shows the bits of a file as a picture, page by page")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KELTO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends and Recommends are computed by the finishing script, not by CPack: CPack would put the
# libraries of every module into Depends, and would call ldconfig from maintainer scripts for
# the modules in lib/kelto, which are no shared libraries anybody links with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
# Stripped by the finishing script, as dh_strip strips.
set(CPACK_STRIP_FILES OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_finish.cmake)
# What the finishing script needs to know (CPack hands it only CPACK_ variables).
set(CPACK_KELTO_CHANGELOG ${PROJECT_SOURCE_DIR}/doc/changelog)
set(CPACK_KELTO_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/doc/lintian-overrides)
set(CPACK_KELTO_STRIP ${CMAKE_STRIP})
# The extended description; CPack puts the summary above it and indents it as debian/control does.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
kelto asks for a file name and shows the raw bytes of that file as a picture
of their bits on a 640 x 350, 16-colour PC screen: every byte a row of eight
cells, blue for a 0 bit and black for a 1 bit, one block of 572 bytes a page,
and a key for the next page, 58 pages in all.

The screen is shown in a window, in the terminal, or nowhere at all; every
page can be written as a PNG picture. With standard input and output
redirected, it reads the name and the page keys from its input and writes its
texts to its output. The window, the terminal and the PNG pictures each need
the libraries that this package recommends; without them the program runs
with no display and says which package it lacks.")

include(CPack)
