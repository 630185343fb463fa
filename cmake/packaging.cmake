# The Debian package: `cpack -G DEB` in the build folder makes kelto_VERSION_ARCH.deb from the
# install rules. Its Depends line is computed by dpkg-shlibdeps from the shared libraries that
# the program and its modules are linked with.
set(CPACK_PACKAGE_NAME kelto)
set(CPACK_PACKAGE_VENDOR "the kelto developers")
set(CPACK_PACKAGE_CONTACT "kelto developers <kelto@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shows the bits of a file as a picture, page by page")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The extended description; CPack puts the summary above it and indents it as debian/control does.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
kelto asks for a file name and shows the raw bytes of that file as a picture
of their bits on a 640 x 350, 16-colour PC screen: every byte a row of eight
cells, blue for a 0 bit and black for a 1 bit, one block of 572 bytes a page,
and a key for the next page, 58 pages in all.

The screen is shown in a window, in the terminal, or nowhere at all; every
page can be written as a PNG picture. With standard input and output
redirected, it reads the name and the page keys from its input and writes its
texts to its output.")

include(CPack)
