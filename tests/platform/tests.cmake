# Platform programs: a second-instance probe for the single-instance test, a real-window check
# run under Xvfb and with SDL's dummy video driver, and a stand-in desktop portal.
set(platform_programs ${CMAKE_CURRENT_LIST_DIR}/programs)

add_executable(platform_probe ${platform_programs}/platform_probe.cpp)
target_link_libraries(platform_probe PRIVATE orvo_platform)

add_executable(platform_sdl_window ${platform_programs}/platform_sdl_window.cpp)
target_link_libraries(platform_sdl_window PRIVATE orvo_platform)

add_executable(platform_desktop_saver ${platform_programs}/platform_desktop_saver.cpp)
target_link_libraries(platform_desktop_saver PRIVATE orvo_platform)
target_include_directories(platform_desktop_saver PRIVATE ${CMAKE_SOURCE_DIR}/tests)

# A stand-in desktop portal for the wallpaper test, on a private bus the test starts.
add_executable(fake_portal ${platform_programs}/fake_portal.cpp)
target_link_libraries(fake_portal PRIVATE PkgConfig::DBUS)

if(TARGET test_platform)
  add_dependencies(test_platform platform_probe fake_portal)
  target_compile_definitions(test_platform PRIVATE ORVO_PLATFORM_PROBE="$<TARGET_FILE:platform_probe>"
    ORVO_FAKE_PORTAL="$<TARGET_FILE:fake_portal>")
endif()

set(platform_window_env
  "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
  "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/test-home/run"
  "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan-desktop.supp")

# The programs wait for the desktop rather than for fixed times, so a busy machine only makes
# them slower: their timeouts only bound a hang.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME platform_sdl_window_xvfb COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24 -noreset" $<TARGET_FILE:platform_sdl_window>)
  set_tests_properties(platform_sdl_window_xvfb PROPERTIES
    ENVIRONMENT "${platform_window_env};SDL_VIDEODRIVER=x11" TIMEOUT 300)
  # The desktop's screen saver and idle time, from the X server's screen-saver extension.
  add_test(NAME platform_desktop_saver_xvfb COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24 -noreset" $<TARGET_FILE:platform_desktop_saver>)
  set_tests_properties(platform_desktop_saver_xvfb PROPERTIES
    ENVIRONMENT "${platform_window_env};SDL_VIDEODRIVER=x11;ASAN_OPTIONS=detect_leaks=0" TIMEOUT 300)
endif()
add_test(NAME platform_sdl_window_dummy COMMAND platform_sdl_window)
set_tests_properties(platform_sdl_window_dummy PROPERTIES
  ENVIRONMENT "${platform_window_env};SDL_VIDEODRIVER=dummy" TIMEOUT 300)

# The video tests write their own clips with libtheora's encoder (the data tools' writer).
pkg_check_modules(THEORAENC REQUIRED IMPORTED_TARGET theoraenc)
if(TARGET test_platform)
  target_link_libraries(test_platform PRIVATE PkgConfig::THEORAENC)
  target_include_directories(test_platform PRIVATE ${CMAKE_SOURCE_DIR}/tools)
endif()
