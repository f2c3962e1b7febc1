# The application on a real window: a synthetic click and Alt+F4 through the window procedure
# and the main loop, run under Xvfb, with SDL's dummy video driver and headless.
add_executable(app_window_run ${CMAKE_CURRENT_LIST_DIR}/programs/app_window_run.cpp)
target_link_libraries(app_window_run PRIVATE orvo_app)

set(app_window_env
  "${ORVO_ISOLATED_HOME_BASE}"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/platform/lsan-desktop.supp")

# The programs wait for the desktop rather than for fixed times, so a busy machine only makes
# them slower: their timeouts only bound a hang.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME app_window_run_xvfb COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24 -noreset" ${ORVO_ISOLATED_HOME} $<TARGET_FILE:app_window_run>)
  set_tests_properties(app_window_run_xvfb PROPERTIES
    ENVIRONMENT "${app_window_env};SDL_VIDEODRIVER=x11;ASAN_OPTIONS=detect_leaks=0" TIMEOUT 300)
endif()
# The pointer read back where xdotool moves the desktop's own, in and off the window.
add_executable(app_pointer_off_window ${CMAKE_CURRENT_LIST_DIR}/programs/app_pointer_off_window.cpp)
target_link_libraries(app_pointer_off_window PRIVATE orvo_app)
find_program(XDOTOOL xdotool)
if(XVFB_RUN AND XDOTOOL)
  add_test(NAME app_pointer_off_window_xvfb
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x768x24 -noreset" ${ORVO_ISOLATED_HOME} $<TARGET_FILE:app_pointer_off_window>)
  set_tests_properties(app_pointer_off_window_xvfb PROPERTIES
    ENVIRONMENT "${app_window_env};SDL_VIDEODRIVER=x11;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0" TIMEOUT 120)
endif()
add_test(NAME app_window_run_dummy COMMAND ${ORVO_ISOLATED_HOME} $<TARGET_FILE:app_window_run>)
set_tests_properties(app_window_run_dummy PROPERTIES ENVIRONMENT "${app_window_env};SDL_VIDEODRIVER=dummy" TIMEOUT 300)
add_test(NAME app_window_run_headless COMMAND ${ORVO_ISOLATED_HOME} $<TARGET_FILE:app_window_run>)
set_tests_properties(app_window_run_headless PROPERTIES ENVIRONMENT "${app_window_env};ORVO_HEADLESS=1" TIMEOUT 300)

# The built game program carries the project's version where GetFileProductVersion finds it.
if(TARGET velmora)
  add_test(NAME app_game_product_version
    COMMAND test_app --gtest_filter=Diag.ProductVersionOfTheGameProgramAndOfAProgramWithout)
  set_tests_properties(app_game_product_version PROPERTIES
    ENVIRONMENT "ORVO_GAME_PROGRAM=$<TARGET_FILE:velmora>;ORVO_PROJECT_VERSION=${PROJECT_VERSION}" TIMEOUT 60)
endif()
