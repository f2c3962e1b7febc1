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
