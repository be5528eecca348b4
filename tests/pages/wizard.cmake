# The whole program driven through its window (tests/pages/wizard-e2e.sh).
add_executable(wizard_driver WizardDriver.cpp)
target_link_options(wizard_driver PRIVATE -municode)
# The interrupted case runs the test build of the program.
add_dependencies(wizard_driver vuzazeduvu vuzazeduvu_testbuild)

# The Linux command line puts the converted volume back; scripts/test builds
# it in the native build folder beside this one.
get_filename_component(native_cli ${CMAKE_BINARY_DIR}/../native/cli/vuzazeduvu ABSOLUTE)
set(VZ_NATIVE_CLI ${native_cli} CACHE FILEPATH "The Linux command line, for the wizard's end-to-end test")
foreach(case convert convert4k refuse interrupted)
  add_test(NAME wizard_e2e_${case}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wizard-e2e.sh ${CMAKE_BINARY_DIR} ${case} ${VZ_NATIVE_CLI})
  # One program at a time in the wizard's prefix.
  set_tests_properties(wizard_e2e_${case} PROPERTIES RESOURCE_LOCK wineprefix_wizard TIMEOUT 600)
endforeach()

# The conversion page caught while it converts, for scripts/screenshots.
add_executable(pages_preview WIN32 PagesPreview.cpp PagesPreview.rc)
target_link_libraries(pages_preview PRIVATE vz_ui_pages)
target_link_options(pages_preview PRIVATE -municode)
set_source_files_properties(PagesPreview.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_SOURCE_DIR}/ui/pages/Pages.rc;${CMAKE_SOURCE_DIR}/ui/pages/res/page-icon.bmp")
