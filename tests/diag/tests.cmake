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
