// Puts the sound subsystem under the application: the effects manager it creates at start-up
// and, once a music back end exists, its music interface.
#pragma once

namespace Orvo {

class OrvoAppBase;
class SoundManager;

void InstallSound(OrvoAppBase* app);
// The application's effects manager, or null before start-up made it (or when another kind
// was installed).
SoundManager* GetAppSoundManager(OrvoAppBase* app);

} // namespace Orvo
