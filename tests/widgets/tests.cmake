# The application with the real display, image library and widget tree, run under Xvfb and
# headless. (SDL's dummy driver never activates the window, so a button there never clicks.)
add_executable(app_services_run ${CMAKE_CURRENT_LIST_DIR}/programs/app_services_run.cpp)
target_link_libraries(app_services_run PRIVATE orvo_widgets)

set(app_services_env
  "${ORVO_ISOLATED_HOME_BASE}"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/platform/lsan-desktop.supp")

# Full screen on desktops of three shapes, read back from the display server.
add_executable(app_fullscreen_run ${CMAKE_CURRENT_LIST_DIR}/programs/app_fullscreen_run.cpp)
target_link_libraries(app_fullscreen_run PRIVATE orvo_widgets)

# The programs wait for the desktop rather than for fixed times, so a busy machine only makes
# them slower: their timeouts only bound a hang.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  # The wide application on three screens (on 1366x768 its mode's own size), the 1024 x 768 one
  # on two.
  foreach(run wide:1280x800 wide:1366x768 wide:1920x1080 narrow:1024x768 narrow:1366x768)
    string(REPLACE ":" ";" parts ${run})
    list(GET parts 0 size)
    list(GET parts 1 screen)
    add_test(NAME app_fullscreen_run_${size}_${screen}
      COMMAND ${XVFB_RUN} -a -s "-screen 0 ${screen}x24 -noreset" ${ORVO_ISOLATED_HOME} $<TARGET_FILE:app_fullscreen_run> ${size})
    set_tests_properties(app_fullscreen_run_${size}_${screen} PROPERTIES
      ENVIRONMENT "${app_services_env};SDL_VIDEODRIVER=x11;SDL_RENDER_DRIVER=software;ASAN_OPTIONS=detect_leaks=0"
      TIMEOUT 300)
  endforeach()
  add_test(NAME app_services_run_xvfb COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24 -noreset" ${ORVO_ISOLATED_HOME} $<TARGET_FILE:app_services_run>)
  set_tests_properties(app_services_run_xvfb PROPERTIES
    ENVIRONMENT "${app_services_env};SDL_VIDEODRIVER=x11;ASAN_OPTIONS=detect_leaks=0" TIMEOUT 300)
endif()
add_test(NAME app_services_run_headless COMMAND ${ORVO_ISOLATED_HOME} $<TARGET_FILE:app_services_run>)
set_tests_properties(app_services_run_headless PROPERTIES
  ENVIRONMENT "${app_services_env};ORVO_HEADLESS=1" TIMEOUT 300)
add_test(NAME app_services_run_headless_2d COMMAND ${ORVO_ISOLATED_HOME} $<TARGET_FILE:app_services_run> 2d)
set_tests_properties(app_services_run_headless_2d PROPERTIES
  ENVIRONMENT "${app_services_env};ORVO_HEADLESS=1" TIMEOUT 300)
