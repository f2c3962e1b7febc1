# The display on a real window: draws a test frame through Graphics, presents it windowed and
# full screen, and compares what the window shows with the frame kept in memory.
add_executable(ddraw_window_check ${CMAKE_CURRENT_LIST_DIR}/DDWindowCheck.cpp)
target_link_libraries(ddraw_window_check PRIVATE orvo_graphics)
target_include_directories(ddraw_window_check PRIVATE ${CMAKE_SOURCE_DIR}/tests)

set(ddraw_window_env
  "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
  "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/test-home/run"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/platform/lsan-desktop.supp")

# The check waits for the desktop rather than for a fixed time, so a busy machine only makes it
# slower: the timeout is generous and only bounds a hang.
set(ddraw_window_timeout 300)

# Xvfb runs without a window manager, so only SDL's software renderer reads back what a
# full-screen window shows; the windowed check is the same with any renderer. The X libraries
# keep a few unnamed allocations for the life of the process, so leaks are checked by the
# headless run.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME ddraw_window_xvfb COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x900x24 -noreset" $<TARGET_FILE:ddraw_window_check>)
  set_tests_properties(ddraw_window_xvfb PROPERTIES ENVIRONMENT "${ddraw_window_env};SDL_VIDEODRIVER=x11;SDL_RENDER_DRIVER=software;ASAN_OPTIONS=detect_leaks=0" TIMEOUT ${ddraw_window_timeout})
  # A GL renderer takes the frames through its texture; the software one (above) on the window's
  # own surface.
  add_test(NAME ddraw_window_xvfb_gl COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x900x24 -noreset" $<TARGET_FILE:ddraw_window_check> --expect-renderer=opengl)
  set_tests_properties(ddraw_window_xvfb_gl PROPERTIES ENVIRONMENT "${ddraw_window_env};SDL_VIDEODRIVER=x11;SDL_RENDER_DRIVER=opengl;ASAN_OPTIONS=detect_leaks=0" TIMEOUT ${ddraw_window_timeout})
  # Left to choose, the presents take SDL's software renderer over the software GL Xvfb offers;
  # without a graphics device they know it without loading a GL driver.
  add_test(NAME ddraw_window_xvfb_chosen_renderer
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x900x24 -noreset" $<TARGET_FILE:ddraw_window_check> --expect-renderer=software
                   --expect-no-gl-driver)
  set_tests_properties(ddraw_window_xvfb_chosen_renderer PROPERTIES ENVIRONMENT "${ddraw_window_env};SDL_VIDEODRIVER=x11;ASAN_OPTIONS=detect_leaks=0" TIMEOUT ${ddraw_window_timeout})
  # On a 16-bit screen (5-6-5) a window draws in the screen's own pixels.
  add_test(NAME ddraw_window_xvfb_16bit
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x900x16 -noreset" $<TARGET_FILE:ddraw_window_check> --desktop-bits=16)
  set_tests_properties(ddraw_window_xvfb_16bit PROPERTIES ENVIRONMENT "${ddraw_window_env};SDL_VIDEODRIVER=x11;SDL_RENDER_DRIVER=software;ASAN_OPTIONS=detect_leaks=0" TIMEOUT ${ddraw_window_timeout})
endif()
add_test(NAME ddraw_window_headless COMMAND ddraw_window_check)
set_tests_properties(ddraw_window_headless PROPERTIES ENVIRONMENT "${ddraw_window_env};ORVO_HEADLESS=1" TIMEOUT ${ddraw_window_timeout})
