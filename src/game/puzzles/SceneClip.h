// Puzzles that draw pieces of their own keep them inside their scene's 640 x 480 area and give
// the clip back to the whole application window afterwards.
#pragma once

namespace Orvo {
class Graphics;
class QelFile;
} // namespace Orvo

namespace Puzzles {

void ClipToScene(Orvo::Graphics* g, const Orvo::QelFile* scene);
// (0, 0, window width, window height); the whole target when the scene has no application.
void ClipToWindow(Orvo::Graphics* g, const Orvo::QelFile* scene);

} // namespace Puzzles
