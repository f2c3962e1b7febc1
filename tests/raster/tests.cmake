# Drawing through the memory images needs the graphics library, which the rasterizer's own test
# program does not link.
file(GLOB raster_image_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/images/*.cpp)
if(raster_image_tests)
  add_executable(test_raster_images ${raster_image_tests})
  target_link_libraries(test_raster_images PRIVATE orvo_graphics orvo_testsupport GTest::gtest_main)
  orvo_test_headers(test_raster_images)
  orvo_discover_tests(test_raster_images unit ${CMAKE_BINARY_DIR})
endif()
