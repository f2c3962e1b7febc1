# The application with the real display, image library and widget tree, run under Xvfb and
# headless. (SDL's dummy driver never activates the window, so a button there never clicks.)
add_executable(app_services_run ${CMAKE_CURRENT_LIST_DIR}/programs/app_services_run.cpp)
target_link_libraries(app_services_run PRIVATE orvo_widgets)

set(app_services_env
  "${ORVO_ISOLATED_HOME_BASE}"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/platform/lsan-desktop.supp")

find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME app_services_run_xvfb COMMAND ${XVFB_RUN} -a ${ORVO_ISOLATED_HOME} $<TARGET_FILE:app_services_run>)
  set_tests_properties(app_services_run_xvfb PROPERTIES
    ENVIRONMENT "${app_services_env};SDL_VIDEODRIVER=x11;ASAN_OPTIONS=detect_leaks=0" TIMEOUT 60)
endif()
add_test(NAME app_services_run_headless COMMAND ${ORVO_ISOLATED_HOME} $<TARGET_FILE:app_services_run>)
set_tests_properties(app_services_run_headless PROPERTIES
  ENVIRONMENT "${app_services_env};ORVO_HEADLESS=1" TIMEOUT 60)
add_test(NAME app_services_run_headless_2d COMMAND ${ORVO_ISOLATED_HOME} $<TARGET_FILE:app_services_run> 2d)
set_tests_properties(app_services_run_headless_2d PROPERTIES
  ENVIRONMENT "${app_services_env};ORVO_HEADLESS=1" TIMEOUT 60)
