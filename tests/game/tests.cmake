# The game shell's music tests encode Ogg Vorbis fixtures with the sound tests' helpers.
if(TARGET test_game_shell)
  if(NOT TARGET PkgConfig::VORBISENC)
    pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc)
  endif()
  target_link_libraries(test_game_shell PRIVATE PkgConfig::VORBISENC)
endif()
