# The conversion page and its workers. Drives Q: and R: of the Wine prefix
# are backed by copies of a convertible NTFS volume and of one that must be
# refused; the test program converts them through the page and
# check-conversion-drives.sh then reads the images from the Linux side.
# Drive S: is where conversions are cut short (with the test build's device)
# and put back.
vz_add_test(pages_conversion_tests
  SOURCES ConversionPageTest.cpp PutBackTest.cpp ${CMAKE_SOURCE_DIR}/tests/ui/UiTestSupport.cpp
          ${CMAKE_SOURCE_DIR}/app/CutShortDeviceWin32.cpp
  LIBS vz_ui_pages)

# The stand-in for the system's convert tool, in a folder of its own so that
# it is found only when a test puts that folder on the PATH.
add_executable(fake_convert_tool FakeConvertTool.cpp)
set_target_properties(fake_convert_tool PROPERTIES OUTPUT_NAME convert
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fake-tool)
add_dependencies(pages_conversion_tests fake_convert_tool)

set(conversion_images ${CMAKE_CURRENT_BINARY_DIR}/drive-q.img ${CMAKE_CURRENT_BINARY_DIR}/drive-r.img)
set(put_back_image ${CMAKE_CURRENT_BINARY_DIR}/drive-s.img)
set(fat32_fixtures ${CMAKE_SOURCE_DIR}/tests/fat32/fixtures)
add_test(NAME pages_conversion_drive_map
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/map-conversion-drives.sh ${CMAKE_BINARY_DIR}/wineprefix
          ${conversion_images} ${put_back_image}
          ${fat32_fixtures}/convert/volume.img.xz ${fat32_fixtures}/nospace/volume.img.xz)
add_test(NAME pages_conversion_drive_check
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check-conversion-drives.sh ${conversion_images}
          ${fat32_fixtures}/convert/expected.tree)
set_tests_properties(pages_conversion_tests PROPERTIES
  ENVIRONMENT "VZ_NOSPACE_REFUSAL=${fat32_fixtures}/nospace/expected.refusal;VZ_PUT_BACK_IMAGE=${put_back_image}")
set_tests_properties(pages_conversion_drive_map PROPERTIES FIXTURES_SETUP drives_qr)
set_tests_properties(pages_conversion_tests PROPERTIES FIXTURES_REQUIRED drives_qr)
set_tests_properties(pages_conversion_drive_check PROPERTIES FIXTURES_REQUIRED drives_qr
  DEPENDS pages_conversion_tests)
