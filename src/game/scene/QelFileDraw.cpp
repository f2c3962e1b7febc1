/*
 * Draws a layered scene in two passes and finds which object lies under a point. Draw loads the
 * pictures on first use, then paints the background, the objects in list order and the glints;
 * pass 0 takes the objects without a flight path and pass 1 those with one. An object with a track
 * gets its pose, opacity and frame from the track's time just before it is drawn. HitTest walks
 * the same list from the end, so that later, upper objects are found first, and allows for the
 * same layer shifts as the drawing.
 */
#include "app/OrvoAppBase.h"
#include "app/Random.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/ParticleEmitter.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneDamage.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "resources/ImageLib.h"
#include "resources/ResourceIds.h"

#include <cmath>

namespace Orvo {

namespace {

// On the 3D screen a picture with transparent or translucent pixels gets a 32-bit texture, which
// keeps its pixels exactly: the memory copy goes once the texture holds them. Hit tests read single
// pixels from the texture; a software draw reads the whole picture back (the same pixels) and the
// copy goes again after it. An opaque picture's 16-bit texture would not give its pixels back, so
// it keeps its copy.
void KeepInTextureOnly(OrvoAppBase* app, Image* image)
{
    // The cast gives null for a null image too, so callers may pass the result of a failed load.
    auto* mem = dynamic_cast<MemoryImage*>(image);
    if (!app || !mem || !app->Is3DAccelerated())
        return;
    // The test below relies on these flags, so they are first brought up to date with the pixels.
    mem->RecomputeAlphaFlags();
    if ((mem->mHasTrans || mem->mHasAlpha) && !(mem->mTextureHints & 4))
        mem->DiscardBits();
}

} // namespace

// Runs its body once: imagesPending is cleared even when a picture failed to load, so Draw can
// call this every frame without repeating the load or the report. Pictures already set are kept.
void QelFile::LoadImages()
{
    if (!imagesPending)
        return;
    std::string base = "Data/" + name + "/" + name;
    // Without its atlas (a damaged one; some scenes have none and draw pictures of their own)
    // a scene draws nothing and offers nothing to click; a damaged background, or a missing one
    // where the screen needs it, leaves the last screen showing through.
    if (!atlasImage) {
        // Drops any refusal left by an earlier load, so that the one taken after this load belongs
        // to this picture. A missing atlas without a refusal stays unreported.
        ImageLib::TakeImageRefusal();
        atlasImage = LoadSceneImage(base);
        const std::string refusal = ImageLib::TakeImageRefusal();
        if (!atlasImage && !refusal.empty())
            ReportMissingPicture(base, refusal);
        KeepInTextureOnly(app, atlasImage);
    }
    if (!monochromeImage)
        monochromeImage = LoadSceneImage(base + "_bw");
    if (!backgroundImage) {
        ImageLib::TakeImageRefusal();
        backgroundImage = LoadSceneImage(base + "_bg");
        const std::string refusal = ImageLib::TakeImageRefusal();
        // Without an image library nothing was looked for, so nothing is missing.
        const bool looked = app && app->mImageLibrary;
        if (!backgroundImage && ((needsBackground && looked) || !refusal.empty()))
            ReportMissingPicture(base + "_bg", refusal);
        KeepInTextureOnly(app, backgroundImage);
    }
    imagesPending = false;
}

void QelFile::DrawObjectPlain(Graphics* g, SceneObject* o, int pass)
{
    PreDrawObject(g, o, 1, pass);
    if (!o->hidden)
        o->Draw(g, atlasImage, this);
    PostDrawObject(g, o, 1, pass);
}

// Returns true when the track has dealt with the object, even if nothing was drawn because its
// time has not come or is over; Draw then skips it. False leaves the object to the ordinary
// drawing. The computed position, scale, angle and frame stay in the object, while alpha is put
// back at the end.
bool QelFile::DrawTrackedObject(Graphics* g, SceneObject* o, float* progress)
{
    AnimationTrack* tr = o->track;
    if (!tr || o->hidden || o->invisible)
        return false;
    if (o->flightPath)
        return true;
    float t = tr->time;
    if (t < tr->start)
        return true;
    // At exactly the end time the last pose is still drawn if the track ends with the scene or
    // keeps its last frame; past the end nothing is.
    if (t >= tr->end) {
        if (!(sceneLength == tr->end || tr->keepLastFrame))
            return true;
        if (t > tr->end)
            return true;
    }
    float length = tr->end - tr->start;
    // A track of zero length goes straight to its target pose, and the fade share m below is then
    // 0, so neither fade branch divides by it.
    float p = length > 0 ? (t - tr->start) / length : 1.0f;
    float A = o->alpha;

    o->x = o->initX + p * (tr->targetX - o->initX);
    o->y = o->initY + p * (tr->targetY - o->initY);
    o->scale = o->initScale + p * (tr->targetScale - o->initScale);
    float a0 = o->initAngle;
    float a1 = tr->targetAngle;
    if (tr->mode == "exp") {
        if (!tr->easePath) {
            // Four (progress, angle) control points that ease the turn in and out: from 0 to 90
            // degrees the angles are 0, 4.5, 85.5 and 90. The curve is built once and kept in the
            // track, so later changes to either angle do not reach it.
            float pts[8] = {0, a0, 0.2f, a0 + 0.05f * (a1 - a0), 0.8f, a0 + 0.95f * (a1 - a0), 1, a1};
            tr->easePath = (new BSplinePath())->Init(3, 4, pts);
        }
        float out[2];
        tr->easePath->Evaluate(p, out);
        o->angle = out[1];
    } else {
        o->angle = a0 + p * (a1 - a0);
    }
    o->InvalidateQuad();

    // The share of the track spent on each fade. With a fade of 2 in a length of 10, m is 0.2; an
    // alpha of 255 then gives 127 at p = 0.1 and 63 at p = 0.95.
    float m = length > 0 ? tr->fade / length : 0.0f;
    int a;
    if (p < m)
        a = int(p * A / m);
    else if (p > 1 - m)
        a = int(A * (1 - p) / m);
    else
        a = int(A);

    int n = GetFrameCount(o->nameIndex);
    if (n > 0) {
        float F = o->frameClock + p * (tr->targetFrame - o->frameClock);
        int k = int(F);
        float d = F - k;
        // The fraction of the frame position splits the opacity between two neighbouring frames:
        // at F = 2.25 and a = 200, frame 2 is drawn with 150 and frame 3 with 50.
        int first = tr->crossFade ? int((1 - d) * a) : a;
        if (first > 0 && a <= 255) {
            o->alpha = float(first);
            // The double remainder keeps the index in range for negative positions as well: k = -1
            // with 4 frames gives frame 3.
            o->frame = GetFrameRect(o->nameIndex, ((k % n) + n) % n);
            DrawObjectPlain(g, o, 0);
        }
        if (tr->crossFade) {
            int second = int(a * d);
            if (second > 0 && a <= 255) {
                o->alpha = float(second);
                int k2 = int(F + 1);
                o->frame = GetFrameRect(o->nameIndex, ((k2 % n) + n) % n);
                DrawObjectPlain(g, o, 0);
            }
        }
    } else if (a >= 1 && a <= 255) {
        o->alpha = float(a);
        DrawObjectPlain(g, o, 0);
    }
    if (progress)
        *progress = p;
    o->alpha = A;
    return true;
}

void QelFile::Draw(Graphics* g, int pass)
{
    LoadImages();
    if (!g || sceneAlpha == 0)
        return;
    g->SetModulateImages(false);
    PreDrawObject(g, nullptr, 1, pass);
    if (backgroundImage && drawBackground && pass == 0) {
        g->SetModulateImages(true);
        g->SetColor(Color(255, 255, 255, sceneAlpha));
        g->DrawImage(backgroundImage, offsetX + int(parallax[0]), offsetY);
        g->SetModulateImages(false);
    }
    PostDrawObject(g, nullptr, 1, pass);
    // Objects are cut off at the background's unshifted area; the clip is widened to the whole
    // window again before the trail is drawn.
    if (backgroundImage)
        g->SetClipRect(offsetX, offsetY, backgroundImage->mWidth, backgroundImage->mHeight);
    if (pass == 1 && sparkEmitter) {
        g->SetDrawMode(DrawMode::Additive);
        sparkEmitter->Draw(g, nullptr, IMAGE_LENS_FLARE, this, 1);
        sparkEmitter->Draw(g, nullptr, IMAGE_SMOKESMALL, this, 2);
        g->SetDrawMode(DrawMode::Normal);
    }

    // The list may not change under the loop: hooks may hide objects but not remove them.
    for (size_t i = 0; i < objects.size(); ++i) {
        SceneObject* o = objects[i];
        bool flying = o->flightPath != nullptr;
        if (flying != (pass == 1))
            continue;
        if (DrawTrackedObject(g, o, nullptr))
            continue;
        // Without a Graphics the child's Draw returns right after LoadImages, so this only gets
        // its pictures ready.
        if (o->childScene)
            o->childScene->Draw(nullptr, 0);
        if (!o->hidden && o->alpha > 0) {
            PreDrawObject(g, o, 1, pass);
            // Tested again because the hook just called may have hidden the object. An invisible
            // object still gets both hooks, but no picture.
            if (!o->hidden && !o->invisible)
                o->Draw(g, atlasImage, this);
            PostDrawObject(g, o, 1, pass);
        }
    }
    if (!glintsOff)
        for (size_t i = 0; i < objects.size(); ++i)
            DrawBlinkGlints(g, objects[i], int(i));
    if (pass == 0 && sparkEmitter) {
        g->SetDrawMode(DrawMode::Additive);
        if (g->mIs3D)
            sparkEmitter->Draw(g, nullptr, IMAGE_FIREWORKS, this, 0);
        g->SetDrawMode(DrawMode::Normal);
    }
    int w = app ? app->mWidth : (g->mDestImage ? g->mDestImage->mWidth : 0);
    int h = app ? app->mHeight : (g->mDestImage ? g->mDestImage->mHeight : 0);
    g->SetClipRect(0, 0, w, h);
    if (pass == 1 && g->mIs3D && trailEmitter) {
        g->SetDrawMode(DrawMode::Additive);
        trailEmitter->Draw(g, nullptr, IMAGE_LENS_FLARE, this, 0);
        g->SetDrawMode(DrawMode::Normal);
    }
}

// Picks the glint points on first use, then draws those whose timer is running and one larger
// flash driven by behaviourA. Draw calls this after all objects, so glints lie on top of them.
void QelFile::DrawBlinkGlints(Graphics* g, SceneObject* o, int objectIndex)
{
    if (!o->blink || o->hidden || o->alpha <= 0 || (o->flags & (kFlagStatic | kFlagFadingOut)))
        return;
    Image* image = atlasImage ? atlasImage : o->ownImage;
    if (!o->glints && image) {
        o->glints = new BlinkGlint[kBlinkGlints];
        // Points of the picture that are not see-through, filled from the last entry down.
        const int w = GetObjectWidth(objectIndex), h = GetObjectHeight(objectIndex);
        int next = kBlinkGlints - 1;
        // The limit of 100 tries ends the search on a nearly empty picture. Points are stored in
        // scene coordinates taken from the object's present position.
        for (int tries = 0; w > 0 && h > 0 && tries < 100 && next >= 0; ++tries) {
            const int rx = CrtRand() % w;
            const int ry = CrtRand() % h;
            const int px = int(o->x + rx - w / 2), py = int(o->y + ry - h / 2);
            if ((o->GetPixelAt(px, py, image, this, true) >> 24) > 10) {
                o->glints[next].x = px;
                o->glints[next].y = py;
                --next;
            }
        }
    }
    if (!IMAGE_FIREWORKS)
        return;
    const float shift = ParallaxOf(o->depthLayer);
    if (o->glints) {
        g->SetModulateImages(true);
        for (int k = 0; k < kBlinkGlints; ++k) {
            const BlinkGlint& e = o->glints[k];
            if (!(e.timer > 0 && e.timer <= 1))
                continue;
            // Opacity follows half a sine wave, from 0 up to 255 at timer 0.5 and back to 0.
            g->SetColor(Color(255, 255, 255, int(std::sin(float(M_PI) * e.timer) * 255)));
            g->DrawImage(IMAGE_FIREWORKS, int(offsetX + e.x - 5 + shift), offsetY + e.y - 5, 10, 10);
        }
        g->SetModulateImages(false);
    }
    const float t = o->behaviourA;
    if (t > 0 && t < 0.5f) {
        // The flash grows to 48 pixels at t = 0.25 and shrinks again towards 0.5, centred on the
        // object.
        const int s = int(std::sin(2 * float(M_PI) * t) * 48);
        g->DrawImage(IMAGE_FIREWORKS, int(o->x - s / 2 + offsetX + shift), int(o->y - s / 2 + offsetY), s, s);
    }
}

// Returns the list index of the uppermost object hit, or -1 for none or when a static object
// covers the point.
int QelFile::HitTest(int x, int y, int radius, int threshold)
{
    int px = x - offsetX;
    int py = y - offsetY;
    for (int i = int(objects.size()) - 1; i >= 0; --i) {
        SceneObject* o = objects[i];
        if (o->track && !(o->track->start <= o->track->time && o->track->time <= o->track->end))
            continue;
        // A static object without an effect stays in the search, since it can block what lies
        // behind it.
        if (o->hidden || (o->flags & kFlagFadingOut) || ((o->flags & kFlagStatic) && o->effectType != None) ||
            (o->effectType == Dark && (flashlightOn || uvLampOn)))
            continue;
        bool isStatic = (o->flags & kFlagStatic) != 0;
        // Here the frame's rectangle alone decides; radius and threshold play no part.
        if (rectangleHitTest) {
            int w = GetRectWidth(o->frame);
            int h = GetRectHeight(o->frame);
            int left = int(o->x - w / 2 + ParallaxOf(o->depthLayer));
            int top = int(o->y - h / 2);
            if (left <= px && px < left + w && top <= py && py < top + h)
                return isStatic ? -1 : i;
            continue;
        }
        if (!atlasImage && !o->ownImage && app)
            o->ownImage = app->LoadImageFile("Data/" + name + "/" + GetName(o->nameIndex), true);
        Image* image = atlasImage ? atlasImage : o->ownImage;
        int shift = int(ParallaxOf(o->depthLayer));
        auto test = [&](int qx, int qy) {
            // The layer's shift is taken off the pointer because drawing adds it. A placed part
            // counts as belonging to its object, so its pixel is tried where the object has none.
            uint32_t v = o->GetPixelAt(qx - shift, qy, image, this, false);
            if (v == 0 && o->placedPart)
                v = o->placedPart->GetPixelAt(qx - shift, qy, image, this, false);
            return v;
        };
        uint32_t u = 0;
        if (radius <= 0) {
            u = test(px, py);
        } else {
            int half = radius / 2;
            bool done = false;
            // Samples every second pixel of a square around the point and stops at the first value
            // above 128. A radius of 10 gives offsets -5, -3, -1, 1 and 3 each way, so at most 25
            // samples.
            for (int oy = -half; oy < half && !done; oy += 2)
                for (int ox = -half; ox < half; ox += 2) {
                    u = test(px + ox, py + oy);
                    if (u > 128) {
                        done = true;
                        break;
                    }
                }
        }
        if (o->inactive || (o->flags & kFlagFadingOut) || int(u) <= threshold)
            continue;
        if (!isStatic)
            return i;
        // Only a fully opaque static pixel blocks; through a translucent one the search goes on to
        // the objects below.
        if (u == 255)
            return -1;
    }
    return -1;
}

// Reads a pixel relative to the atlas rectangle's corner, using this scene's atlas when sc is
// null. Points outside the rectangle or the image give 0, the same as a fully transparent pixel.
// Without wholePixel only the top byte is returned: 0x80FF0000 gives 128.
uint32_t QelFile::GetRectPixel(int rect, int x, int y, Image* image, QelFile* sc, bool wholePixel) const
{
    if (!sc)
        sc = const_cast<QelFile*>(this);
    auto* mem = dynamic_cast<MemoryImage*>(image);
    const auto* r = sc->RectAt(rect);
    if (!mem || !r)
        return 0;
    int w = r->x2 - r->x1;
    int h = r->y2 - r->y1;
    if (x < 0 || y < 0 || x >= w || y >= h)
        return 0;
    // The sums are made in 64 bits so that a large rectangle corner cannot overflow before the
    // bounds check.
    long long col = (long long)r->x1 + x;
    long long row = (long long)r->y1 + y;
    if (col < 0 || row < 0 || col >= image->mWidth || row >= image->mHeight)
        return 0;
    const uint32_t p = mem->ReadPixel(int(col), int(row));
    return wholePixel ? p : p >> 24;
}

float AngleOfVector(float dx, float dy, float fallback)
{
    double len = std::sqrt(double(dx) * dx + double(dy) * dy);
    if (len == 0)
        return fallback;
    double nx = dx / len;
    double ny = dy / len;
    double g;
    // Dividing by the larger component avoids a zero divisor and keeps the quotient within -1 to
    // 1.
    if (std::fabs(nx) < std::fabs(ny)) {
        g = std::atan(nx / ny);
        if (ny < 0)
            g += M_PI;
    } else {
        g = -std::atan(ny / nx) - M_PI / 2;
        if (nx > 0)
            g += M_PI;
    }
    // The result is not reduced to 0 to 360; it runs from 135 to 495. For example (0, -1) gives
    // 180, (1, 0) gives 270, (0, 1) gives 360 and (-1, 0) gives 450.
    return float((2 * M_PI - g) * 180.0 / M_PI);
}

} // namespace Orvo
