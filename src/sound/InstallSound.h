// Puts the sound subsystem under the application: the effects manager and the music interface
// it creates at start-up.
#pragma once

namespace Orvo {

class MusicInterface;
class OrvoAppBase;
class SoundManager;

void InstallSound(OrvoAppBase* app);
// The application's effects manager, or null before start-up made it (or when another kind
// was installed).
SoundManager* GetAppSoundManager(OrvoAppBase* app);
// The application's music interface; null before start-up made it, with sound switched off
// (the application then holds its own silent stand-in) or when another kind was installed.
MusicInterface* GetAppMusicInterface(OrvoAppBase* app);

} // namespace Orvo
