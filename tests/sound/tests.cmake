# The sound tests encode their Ogg Vorbis fixtures with libvorbisenc.
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc)
if(TARGET test_sound)
  target_link_libraries(test_sound PRIVATE PkgConfig::VORBISENC)
endif()
