// The sparks some puzzles throw: an emitter set up like the scenes' spark effect, single sparks
// flung in a random direction, and drawing them additively with the fireworks image.
#pragma once

namespace Orvo {
class Graphics;
class ParticleEmitter;
} // namespace Orvo

namespace PuzzleSparks {

// Life of one second, no automatic emission, pulsing size, opacity 150.
void InitEmitter(Orvo::ParticleEmitter& emitter);

struct Spark {
    int r = 255, g = 255, b = 255;
    float x = 0, y = 0;   // screen point the spark leaves from
    float offset = 0;     // distance from that point along the flight direction
    float speed = 15;
    float ax = 0, ay = 0; // acceleration
};

// Draws rx, then ry, from the game's generator (-128..126 each) and emits one spark along
// (rx, ry); a draw of (0, 0) has no direction and emits nothing (false).
bool Emit(Orvo::ParticleEmitter& emitter, const Spark& spark);

// Additive drawing of layer 0 with the fireworks image, then back to normal drawing.
void Draw(Orvo::Graphics* g, Orvo::ParticleEmitter& emitter);

} // namespace PuzzleSparks
