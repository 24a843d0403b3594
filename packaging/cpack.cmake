# The Debian package, built from the install rules: `cpack` in the build directory.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvalin)
set(CPACK_PACKAGE_VENDOR "Halvesta")
set(CPACK_PACKAGE_CONTACT "Halvesta <orvalin@halvesta.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://halvesta.com")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "voice tools: speech to text, text to speech and voice effects
Orvalin gathers everyday voice tools in one window: it writes down what
you say (from the microphone or an audio file), reads out what you type
with a choice of voices and speeds, and lets you try effects on a
recording.")
if(TARGET orvalin-speechd)
    string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "
It works with the maker's hosted speech services or, offline, with the
local speech service included in this package.")
endif()
# The libraries the programs link come from dpkg-shlibdeps; what is loaded at run time is added.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
list(JOIN ORVALIN_RUNTIME_PACKAGES ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
include(CPack)
