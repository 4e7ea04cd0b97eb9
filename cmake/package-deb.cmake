# The Debian package of quenmar-check for build servers, made by CPack's DEB generator from what
# the install rules of src/check install (cpack -G DEB in an optimised native build; scripts/release.sh
# does it). `cmake --install` of the same build installs the same files.
#
# Two packages of the same sources are byte-identical: the files are stripped, the archive members
# and the files in them get the time SOURCE_DATE_EPOCH (scripts/release.sh sets it; CPack
# honours it), and every file is owned by root with fixed permissions.
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_NAME quenmar-check)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Quenmar")
set(CPACK_PACKAGE_CONTACT "Quenmar developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "checks the job lists and recovery disc sets of Quenmar.exe")
# The summary is the description's first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "quenmar-check finds the mistakes in a Quenmar job list (path.ini of a sysprep folder) or
a recovery disc set (Wexmoor.ini and the disc folders), with their file and line,
and prints what Quenmar will start, in what order, and how long the run can take.
Its reports come as text, MSBuild diagnostics, JSON or SARIF 2.1.0.")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# quenmar-check_<version>_<architecture>.deb, with the architecture dpkg gives this machine.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/package")
include(CPack)
