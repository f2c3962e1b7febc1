# The sound tests encode their Ogg Vorbis fixtures with libvorbisenc and their MP3 fixtures with
# libmp3lame; the tracker module and MP3 writers are shared with tools/makeaudio.
if(TARGET test_sound)
  target_link_libraries(test_sound PRIVATE PkgConfig::VORBISENC mp3lame_system)
  target_include_directories(test_sound PRIVATE ${CMAKE_SOURCE_DIR}/tools)
endif()
