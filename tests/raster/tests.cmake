# Drawing through the memory images needs the graphics library, which the rasterizer's own test
# program does not link.
file(GLOB raster_image_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/images/*.cpp)
if(raster_image_tests)
  add_executable(test_raster_images ${raster_image_tests})
  target_link_libraries(test_raster_images PRIVATE orvo_graphics orvo_testsupport GTest::gtest_main)
  gtest_discover_tests(test_raster_images
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ENVIRONMENT "${ORVO_TEST_ENV}"
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
endif()
