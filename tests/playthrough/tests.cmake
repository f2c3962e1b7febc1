# The whole sample game: the game program replays the recorded walkthrough (recorded/demo<n>.dmo,
# made by scripts/record-walkthrough.sh) from fresh per-user folders, the first two starts twice,
# and checks the saved profile and the frames at the recording's checkpoints. The whole game is
# about 90 000 updates: under the sanitizers its replay took a quarter of an hour, so it is a long
# test, run on the optimised build.
add_executable(playthrough_check ${CMAKE_CURRENT_LIST_DIR}/PlaythroughCheck.cpp)
target_link_libraries(playthrough_check PRIVATE orvo_game_shell orvo_testsupport)
orvo_long_test_program(playthrough_check)

if(TARGET velmora AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/recorded/demo1.dmo)
  add_test(NAME velmora_playthrough
    COMMAND ${ORVO_ISOLATED_HOME} sh -c "exec \"$0\" \"$1\" \"$2\" \"$XDG_DATA_HOME/playthrough\""
            $<TARGET_FILE:playthrough_check> $<TARGET_FILE:velmora> ${CMAKE_CURRENT_LIST_DIR}/recorded
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(velmora_playthrough PROPERTIES
    ENVIRONMENT "${ORVO_ISOLATED_HOME_BASE};ORVO_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;SDL_AUDIODRIVER=dummy;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/platform/lsan-desktop.supp"
    FIXTURES_REQUIRED velmora_data RESOURCE_LOCK velmora_instance LABELS long TIMEOUT 3000
    # The longest test of all: started first, the others run beside it instead of after it.
    COST 10000)
endif()

# Every configuration a player can choose (2D or 3D display, wide or 4:3, full screen or window,
# either music back end, and the 2D display in a window on a 16-bit and on a 15-bit desktop)
# walked through the name dialog, the menu and its options, a cutscene, a location, the sea cave
# with the flashlight, a close-up and a talk by the walk driver, live in the real game; its
# frames, pointer and mix are checked, and under xvfb-run the real program starts in each on a
# 1280x800 X screen (the 16- and 15-bit ones on screens of their own).
add_executable(config_walk_check ${CMAKE_CURRENT_LIST_DIR}/ConfigWalkCheck.cpp)
target_link_libraries(config_walk_check PRIVATE orvo_game_shell orvo_testsupport)
orvo_long_test_program(config_walk_check)

if(TARGET velmora AND EXISTS ${CMAKE_SOURCE_DIR}/tools/playdriver.cpp)
  # The walk driver reads the game's data beside itself, as the game does.
  add_test(NAME velmora_driver_pak
    COMMAND $<TARGET_FILE:pak> pack ${CMAKE_SOURCE_DIR}/data ${CMAKE_BINARY_DIR}/tools/main.pak)
  add_test(NAME velmora_driver_videos
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data/Video ${CMAKE_BINARY_DIR}/tools/Video)
  set_tests_properties(velmora_driver_pak velmora_driver_videos PROPERTIES FIXTURES_SETUP velmora_driver_data)

  # With --story-music the walks also check that music follows the story: lowered under a talk
  # line, faded in a cutscene whose own sound track goes on.
  # The real program once more with its music through the FMOD-shaped back end, beside the game's
  # data as the game is, for the desktop start of that configuration.
  add_executable(velmora_fmod ${CMAKE_SOURCE_DIR}/src/main.cpp ${CMAKE_SOURCE_DIR}/src/ProductVersionNote.cpp)
  target_link_libraries(velmora_fmod PRIVATE orvo_all)
  target_compile_definitions(velmora_fmod PRIVATE VELMORA_FMOD_MUSIC ORVO_PRODUCT_VERSION="${PROJECT_VERSION}")
  set_target_properties(velmora_fmod PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  orvo_long_test_program(velmora_fmod)

  # The walkthrough played live by the walk driver, which asks the hint from every location at
  # every checkpoint and wherever a walk says expect-hints: while the story is open, each must
  # point somewhere. The replay above cannot ask, as it only feeds the recorded input.
  add_test(NAME velmora_hint_walk
    COMMAND ${ORVO_ISOLATED_HOME} sh -c "exec \"$0\" \"$1\" \"$XDG_DATA_HOME/../hint-walk\""
            $<TARGET_FILE:playdriver> ${CMAKE_CURRENT_LIST_DIR}/walkthrough.txt
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(velmora_hint_walk PROPERTIES
    ENVIRONMENT "${ORVO_ISOLATED_HOME_BASE};ORVO_HEADLESS=1;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0"
    FIXTURES_REQUIRED "velmora_data;velmora_driver_data" LABELS long TIMEOUT 1800
    COST 5000)

  set(config_walk_command $<TARGET_FILE:config_walk_check> $<TARGET_FILE:playdriver>
      ${CMAKE_CURRENT_LIST_DIR}/walk-configs.txt ${CMAKE_BINARY_DIR}/test-output/config-walk --story-music)
  find_program(XVFB_RUN xvfb-run)
  find_program(XDOTOOL xdotool)
  find_program(PYTHON3 python3)
  if(XVFB_RUN AND XDOTOOL AND PYTHON3)
    set(config_walk_command ${XVFB_RUN} -a -s "-screen 0 1280x800x24 -noreset" ${config_walk_command}
        --desktop $<TARGET_FILE:velmora> $<TARGET_FILE:velmora_fmod> ${CMAKE_SOURCE_DIR}/tests/game/config_desktop.sh)
  endif()
  add_test(NAME velmora_config_walk COMMAND ${config_walk_command} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(velmora_config_walk PROPERTIES
    ENVIRONMENT "ORVO_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;ASAN_OPTIONS=detect_leaks=0"
    FIXTURES_REQUIRED "velmora_data;velmora_driver_data" LABELS long TIMEOUT 1800)
endif()
