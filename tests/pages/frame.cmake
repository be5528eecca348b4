# The main window, its page stack, the home page and the volume list, on real
# windows under Wine, with drive letters mapped to small volume images.
set(pages_drives ${CMAKE_CURRENT_BINARY_DIR}/drives)
vz_add_test(pages_frame_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/ui/UiTestSupport.cpp FrameTest.cpp VolumeListTest.cpp
          FrameTest.rc
  LIBS vz_ui_pages vz_ui_controls vz_process vz_common)
target_compile_definitions(pages_frame_tests PRIVATE VZ_PAGES_DRIVES="${pages_drives}")
set_source_files_properties(FrameTest.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_SOURCE_DIR}/ui/controls/Controls.rc;${CMAKE_SOURCE_DIR}/ui/pages/Pages.rc")
add_test(NAME pages_frame_drives
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/map-volume-drives.sh ${CMAKE_BINARY_DIR}/wineprefix
          ${pages_drives} ${CMAKE_SOURCE_DIR}/tests/fixtures/volumes/names/volume.img.xz)
set_tests_properties(pages_frame_drives PROPERTIES FIXTURES_SETUP pages_drives)
set_tests_properties(pages_frame_tests PROPERTIES FIXTURES_REQUIRED pages_drives)
