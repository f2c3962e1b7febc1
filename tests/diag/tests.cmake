# A program that faults on purpose, so the crash catcher can be tried in a process of its own.
add_executable(crash_child ${CMAKE_CURRENT_LIST_DIR}/programs/crash_child.cpp)
target_link_libraries(crash_child PRIVATE orvo_diag)

if(TARGET test_diag)
  add_dependencies(test_diag crash_child)
  target_compile_definitions(test_diag PRIVATE ORVO_CRASH_CHILD="$<TARGET_FILE:crash_child>")
endif()

# The game program itself faults on its crash switch, so the report of the real program is tried too.
if(TARGET test_diag AND TARGET velmora)
  add_dependencies(test_diag velmora)
  target_compile_definitions(test_diag PRIVATE ORVO_GAME_PROGRAM="$<TARGET_FILE:velmora>")
endif()

# The real game's crash windows on a real desktop: killed while it runs full screen, each window
# that follows worked with xdotool.
if(TARGET velmora)
  add_executable(crash_windows_run ${CMAKE_CURRENT_LIST_DIR}/programs/crash_windows_run.cpp)
  target_link_libraries(crash_windows_run PRIVATE orvo_diag)
  orvo_long_test_program(crash_windows_run)
  add_dependencies(crash_windows_run velmora crash_child)
  find_program(XVFB_RUN xvfb-run)
  find_program(XDOTOOL xdotool)
  if(XVFB_RUN AND XDOTOOL AND NOT ORVO_SANITIZE)
    add_test(NAME crash_windows_xvfb
      COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x800x24 -noreset" $<TARGET_FILE:crash_windows_run> $<TARGET_FILE:velmora>
            $<TARGET_FILE:crash_child>)
    set_tests_properties(crash_windows_xvfb PROPERTIES
      ENVIRONMENT "SDL_VIDEODRIVER=x11;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0"
      FIXTURES_REQUIRED velmora_data RESOURCE_LOCK velmora_instance LABELS long TIMEOUT 600)
  endif()
endif()
