# The installed files, checked with their own validators, and the Debian package: built from
# this build directory, unpacked and inspected (label "package").
set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
add_test(NAME desktop_entry_valid
         COMMAND desktop-file-validate ${packaging_dir}/${ORVALIN_APP_ID}.desktop)
add_test(NAME metainfo_valid
         COMMAND appstreamcli validate --no-net
                 ${packaging_dir}/${ORVALIN_APP_ID}.metainfo.xml)
if(TARGET orvalin-speechd)
    set(speechd_present 1)
else()
    set(speechd_present 0)
endif()
add_test(NAME package_contents
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-package ${CMAKE_BINARY_DIR} ${speechd_present})
set_tests_properties(desktop_entry_valid metainfo_valid package_contents PROPERTIES LABELS package)
set_tests_properties(package_contents PROPERTIES TIMEOUT 300 ENVIRONMENT "CPACK=${CMAKE_CPACK_COMMAND}")
