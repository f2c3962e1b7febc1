# Subsystem libraries and their test programs are made from the files in their folders,
# so adding a source or a test needs no edit here.

function(orvo_subsystem name)
  cmake_parse_arguments(S "" "DIR" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/${S_DIR}/*.cpp
    ${CMAKE_SOURCE_DIR}/src/${S_DIR}/*.c)
  if(srcs)
    add_library(orvo_${name} STATIC ${srcs})
    target_include_directories(orvo_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(orvo_${name} PUBLIC ${S_DEPS})
  else()
    add_library(orvo_${name} INTERFACE)
    target_include_directories(orvo_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(orvo_${name} INTERFACE ${S_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY ORVO_SUBSYSTEMS "${name}|${S_DIR}")
endfunction()
