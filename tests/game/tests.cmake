# The game program itself on the sample data, packed into "main.pak" beside it: run headless and
# under Xvfb for a few seconds, then ended by SIGTERM as a desktop session ends.
if(TARGET velmora)
  add_dependencies(orvo_long_tests velmora pak)
  add_test(NAME velmora_sample_pak
    COMMAND $<TARGET_FILE:pak> pack ${CMAKE_SOURCE_DIR}/data ${CMAKE_BINARY_DIR}/main.pak)
  set_tests_properties(velmora_sample_pak PROPERTIES FIXTURES_SETUP velmora_data)
  # The cutscene videos are loose files beside the program, as play.sh lays them out.
  add_test(NAME velmora_sample_videos
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/data/Video ${CMAKE_BINARY_DIR}/Video)
  set_tests_properties(velmora_sample_videos PROPERTIES FIXTURES_SETUP velmora_data)

  set(velmora_env
    "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data"
    "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/test-home/run"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/platform/lsan-desktop.supp")

  # One game at a time: a second instance would give way to the first.
  add_test(NAME velmora_run_headless
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run_velmora.sh $<TARGET_FILE:velmora> 4
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(velmora_run_headless PROPERTIES
    ENVIRONMENT "${velmora_env};ORVO_HEADLESS=1;SDL_AUDIODRIVER=dummy"
    FIXTURES_REQUIRED velmora_data RESOURCE_LOCK velmora_instance TIMEOUT 60)

  # Started from another folder, it still reads the archive beside it.
  add_test(NAME velmora_run_elsewhere
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run_velmora.sh $<TARGET_FILE:velmora> 4
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set_tests_properties(velmora_run_elsewhere PROPERTIES
    ENVIRONMENT "${velmora_env};ORVO_HEADLESS=1;SDL_AUDIODRIVER=dummy"
    FIXTURES_REQUIRED velmora_data RESOURCE_LOCK velmora_instance TIMEOUT 60)

  # A damaged archive beside the program is reported once, though start-up adds it twice.
  add_test(NAME velmora_damaged_archive
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/damaged_archive.sh $<TARGET_FILE:velmora> $<TARGET_FILE:pak>
      ${CMAKE_SOURCE_DIR}/data 4)
  set_tests_properties(velmora_damaged_archive PROPERTIES
    ENVIRONMENT "${velmora_env};ORVO_HEADLESS=1;SDL_AUDIODRIVER=dummy"
    RESOURCE_LOCK velmora_instance TIMEOUT 60)

  # A picture of the packed data damaged, saved in another format or with a comment, and the
  # resource list saved as UTF-16 or with a byte-order mark: each start beside its own archive.
  add_test(NAME velmora_changed_data
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/changed_data.sh $<TARGET_FILE:velmora> $<TARGET_FILE:pak>
      ${CMAKE_SOURCE_DIR}/data 4)
  set_tests_properties(velmora_changed_data PROPERTIES
    ENVIRONMENT "${velmora_env};ORVO_HEADLESS=1;SDL_AUDIODRIVER=dummy"
    RESOURCE_LOCK velmora_instance LABELS long TIMEOUT 300)

  # A second start while the first runs says so and ends; the first goes on.
  add_test(NAME velmora_second_instance
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/second_instance.sh $<TARGET_FILE:velmora> 4
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(velmora_second_instance PROPERTIES
    ENVIRONMENT "${velmora_env};ORVO_HEADLESS=1;SDL_AUDIODRIVER=dummy"
    FIXTURES_REQUIRED velmora_data RESOURCE_LOCK velmora_instance TIMEOUT 90)

  # Without a display and without ORVO_HEADLESS the game refuses to run unseen.
  add_test(NAME velmora_no_display
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/no_display.sh $<TARGET_FILE:velmora>
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(velmora_no_display PROPERTIES
    ENVIRONMENT "${velmora_env};SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0"
    FIXTURES_REQUIRED velmora_data RESOURCE_LOCK velmora_instance TIMEOUT 60)

  # Every X server a test starts runs with -noreset: Xvfb otherwise resets when its last client
  # leaves, and a game that connects during that reset loses its display.
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    add_test(NAME velmora_run_xvfb
      COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24 -noreset" sh ${CMAKE_CURRENT_LIST_DIR}/run_velmora.sh $<TARGET_FILE:velmora> 6
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(velmora_run_xvfb PROPERTIES
      ENVIRONMENT "${velmora_env};SDL_VIDEODRIVER=x11;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0"
      FIXTURES_REQUIRED velmora_data RESOURCE_LOCK velmora_instance LABELS long TIMEOUT 90)
    # One pointer and a window on the screen, read from the X server itself, on a screen of the
    # game's size, on a wide one lower than the game, on a 16-bit one (5-6-5), where the window
    # draws in 16-bit pixels, on a large one and on one narrower than the wide window.
    find_program(PYTHON3 python3)
    find_program(XDOTOOL xdotool)
    if(PYTHON3 AND XDOTOOL)
      foreach(screen 1280x800 1366x768 1280x800x16 1920x1080 1024x768)
        set(depth)
        if(NOT screen MATCHES "x[0-9]+x")
          set(depth x24)
        endif()
        add_test(NAME velmora_desktop_${screen}
          COMMAND ${XVFB_RUN} -a -s "-screen 0 ${screen}${depth} -noreset" sh ${CMAKE_CURRENT_LIST_DIR}/desktop_check.sh
                  $<TARGET_FILE:velmora> ${CMAKE_CURRENT_LIST_DIR}/desktop_pointer.py
                  ${CMAKE_SOURCE_DIR}/data/Data/options_gamma/options_gamma.txt
                  ${CMAKE_SOURCE_DIR}/data/Data/MainMenu/MainMenu.txt
          WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
        set_tests_properties(velmora_desktop_${screen} PROPERTIES
          ENVIRONMENT "${velmora_env};SDL_VIDEODRIVER=x11;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0"
          FIXTURES_REQUIRED velmora_data RESOURCE_LOCK velmora_instance LABELS long TIMEOUT 480)
      endforeach()
      # The game's pointer drawn where the real one rests at the first start, before it moves.
      add_test(NAME velmora_first_pointer
        COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x800x24 -noreset" sh ${CMAKE_CURRENT_LIST_DIR}/first_pointer.sh
                $<TARGET_FILE:velmora>
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(velmora_first_pointer PROPERTIES
        ENVIRONMENT "SDL_VIDEODRIVER=x11;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0"
        FIXTURES_REQUIRED velmora_data RESOURCE_LOCK velmora_instance LABELS long TIMEOUT 240)
      # The game's own pointer drawn, and its clicks taken, under the real pointer: near every edge
      # of the picture and on the bars beside it, in full screen on desktops of several shapes,
      # in the wide and the narrow view, and in a window scaled to fit a small desktop.
      foreach(place 1280x800:wide:full 1366x768:wide:full 1920x1080:wide:full 1024x768:wide:full
                    1280x800:narrow:full 1920x1080:narrow:full 1024x768:wide:window)
        string(REPLACE ":" ";" parts "${place}")
        list(GET parts 0 screen)
        list(GET parts 1 view)
        list(GET parts 2 mode)
        add_test(NAME velmora_pointer_place_${screen}_${view}_${mode}
          COMMAND ${XVFB_RUN} -a -s "-screen 0 ${screen}x24 -noreset" ${PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/pointer_place.py
                  $<TARGET_FILE:velmora> ${view} ${mode}
          WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
        # Each game has folders of its own and the check mostly waits, so these run beside the
        # other game checks rather than one after another.
        set_tests_properties(velmora_pointer_place_${screen}_${view}_${mode} PROPERTIES
          ENVIRONMENT "SDL_VIDEODRIVER=x11;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0"
          FIXTURES_REQUIRED velmora_data LABELS long TIMEOUT 300)
      endforeach()
      # The game's window dragged partly off the screen and back keeps its size and its picture.
      add_test(NAME velmora_drag_window
        COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x1000x24 -noreset" sh ${CMAKE_CURRENT_LIST_DIR}/drag_window.sh
                $<TARGET_FILE:velmora>
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(velmora_drag_window PROPERTIES
        ENVIRONMENT "SDL_VIDEODRIVER=x11;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0"
        FIXTURES_REQUIRED velmora_data RESOURCE_LOCK velmora_instance LABELS long TIMEOUT 240)
      # The options' full-screen and wide-screen boxes clicked where the screen shows them, from
      # the first start's wide full screen to a 4:3 window, on a screen lower than the game, and
      # on one of the game's size under a window manager, which moves the windows it places.
      foreach(desk 1366x768:bare 1280x800:openbox)
        string(REPLACE ":" ";" parts "${desk}")
        list(GET parts 0 screen)
        list(GET parts 1 manager)
        set(suffix)
        set(wm_env)
        if(manager STREQUAL "openbox")
          set(suffix _openbox)
          set(wm_env "DESKTOP_WM=1;")
        endif()
        add_test(NAME velmora_options_boxes${suffix}
          COMMAND ${XVFB_RUN} -a -s "-screen 0 ${screen}x24 -noreset" sh ${CMAKE_CURRENT_LIST_DIR}/options_boxes.sh
                  $<TARGET_FILE:velmora> ${CMAKE_SOURCE_DIR}/data/Data/options_gamma/options_gamma.txt
                  ${CMAKE_SOURCE_DIR}/data/Data/MainMenu/MainMenu.txt
          WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
        set_tests_properties(velmora_options_boxes${suffix} PROPERTIES
          ENVIRONMENT "${wm_env}SDL_VIDEODRIVER=x11;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0"
          FIXTURES_REQUIRED velmora_data RESOURCE_LOCK velmora_instance LABELS long TIMEOUT 240)
      endforeach()
      # The player's low brightness darkens the full-screen picture, and still does after
      # Alt+Enter to a window and back.
      add_test(NAME velmora_brightness_kept
        COMMAND ${XVFB_RUN} -a -s "-screen 0 1366x768x24 -noreset" sh ${CMAKE_CURRENT_LIST_DIR}/brightness_kept.sh
                $<TARGET_FILE:velmora>
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(velmora_brightness_kept PROPERTIES
        ENVIRONMENT "SDL_VIDEODRIVER=x11;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0"
        FIXTURES_REQUIRED velmora_data RESOURCE_LOCK velmora_instance LABELS long TIMEOUT 240)
      # A fatal box at start on a screen without a window manager: seen over the full-screen
      # game, and the game ended by the session, an interrupt, a kill or the box's button.
      add_test(NAME velmora_fatal_box
        COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x800x24 -noreset" sh ${CMAKE_CURRENT_LIST_DIR}/fatal_box.sh
                $<TARGET_FILE:velmora> $<TARGET_FILE:pak> ${CMAKE_SOURCE_DIR}/data
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(velmora_fatal_box PROPERTIES
        ENVIRONMENT "SDL_VIDEODRIVER=x11;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0"
        RESOURCE_LOCK velmora_instance LABELS long TIMEOUT 180)
      # A main-menu picture that cannot be read: the player is told and has a way out.
      add_test(NAME velmora_missing_picture
        COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x800x24 -noreset" sh ${CMAKE_CURRENT_LIST_DIR}/missing_picture.sh
                $<TARGET_FILE:velmora> $<TARGET_FILE:pak> ${CMAKE_SOURCE_DIR}/data
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(velmora_missing_picture PROPERTIES
        ENVIRONMENT "SDL_VIDEODRIVER=x11;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0"
        RESOURCE_LOCK velmora_instance LABELS long TIMEOUT 180)
      # The developer's paths: the command line, a numbered recording played back, a recorded demo
      # with its controls and the debug keys, the screen saver ended by the user.
      add_test(NAME velmora_developer_walk
        COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x800x24 -noreset" sh ${CMAKE_CURRENT_LIST_DIR}/developer_walk.sh
                $<TARGET_FILE:velmora> ${CMAKE_SOURCE_DIR}/tests/playthrough/recorded
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(velmora_developer_walk PROPERTIES
        ENVIRONMENT "${velmora_env};SDL_VIDEODRIVER=x11;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0"
        FIXTURES_REQUIRED velmora_data RESOURCE_LOCK velmora_instance TIMEOUT 240)
    endif()
  endif()
endif()

# The game shell's music tests encode Ogg Vorbis fixtures with the sound tests' helpers.
if(TARGET test_game_shell)
  if(NOT TARGET PkgConfig::VORBISENC)
    pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc)
  endif()
  target_link_libraries(test_game_shell PRIVATE PkgConfig::VORBISENC)
endif()

# The cutscene tests, and those of video objects in scenes and of the in-game screen's videos,
# write their own clips with libtheora's encoder (the data tools' writer).
foreach(video_tests test_game_shell test_game_scene test_game_script)
  if(TARGET ${video_tests})
    if(NOT TARGET PkgConfig::THEORAENC)
      pkg_check_modules(THEORAENC REQUIRED IMPORTED_TARGET theoraenc)
    endif()
    target_link_libraries(${video_tests} PRIVATE PkgConfig::THEORAENC)
    target_include_directories(${video_tests} PRIVATE ${CMAKE_SOURCE_DIR}/tools)
  endif()
endforeach()

# Damaged profiles between starts of the real game, played by the walk driver (its data beside
# it, as the configuration walk lays it out): the main menu's reports, and every file kept.
if(TARGET velmora AND EXISTS ${CMAKE_SOURCE_DIR}/tools/playdriver.cpp)
  add_test(NAME velmora_damaged_profiles
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/damaged_profiles.sh $<TARGET_FILE:playdriver>
      ${CMAKE_CURRENT_LIST_DIR}/damaged-profiles.txt ${CMAKE_BINARY_DIR}/test-output/damaged-profiles
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(velmora_damaged_profiles PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0"
    FIXTURES_REQUIRED velmora_driver_data LABELS long TIMEOUT 180)
  # The difficulty chosen from the main menu's options, with no game running, holds for the
  # saved game played on, and the saved game stays.
  add_test(NAME velmora_menu_difficulty
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/menu_difficulty.sh $<TARGET_FILE:playdriver>
      ${CMAKE_CURRENT_LIST_DIR}/menu-difficulty.txt ${CMAKE_BINARY_DIR}/test-output/menu-difficulty
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(velmora_menu_difficulty PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0"
    FIXTURES_REQUIRED velmora_driver_data LABELS long TIMEOUT 180)
  # A location without its background picture: the player is told and goes back to the menu.
  add_test(NAME velmora_missing_background
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/missing_background.sh $<TARGET_FILE:playdriver> $<TARGET_FILE:pak>
      ${CMAKE_SOURCE_DIR}/data ${CMAKE_CURRENT_LIST_DIR}/missing-background.txt
      ${CMAKE_BINARY_DIR}/test-output/missing-background
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(velmora_missing_background PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0"
    LABELS long TIMEOUT 240)
  # Settings and a profile that cannot be written: the player is told, the log says why.
  add_test(NAME velmora_unwritable_saves
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/unwritable_saves.sh $<TARGET_FILE:playdriver>
      ${CMAKE_CURRENT_LIST_DIR}/unwritable-saves.txt ${CMAKE_BINARY_DIR}/test-output/unwritable-saves
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(velmora_unwritable_saves PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0"
    FIXTURES_REQUIRED velmora_driver_data LABELS long TIMEOUT 180)
  # The game installed with its web shortcuts beside it: the main menu's link and the survey on
  # leaving go to the web browser; with none, the menu says so.
  add_test(NAME velmora_web_links
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/web_links.sh $<TARGET_FILE:playdriver>
      ${CMAKE_CURRENT_LIST_DIR}/web-links.txt ${CMAKE_BINARY_DIR}/test-output/web-links
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(velmora_web_links PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0"
    FIXTURES_REQUIRED velmora_driver_data LABELS long TIMEOUT 300)
endif()
