/*
 * Loads a placed object's transform and track, changes its visibility, draws it and finds the
 * pixel of its picture under a point. Draw tries the forms in a fixed order: child scene, video,
 * text, textured quad, plain blit; the first that applies normally ends the call, so the order
 * matters. The scene supplies the offsets, parallax, overall alpha and atlas. Throughout, x and y
 * are the object's centre, scale is in percent and angle in degrees.
 */
#include "game/scene/SceneObject.h"

#include "app/OrvoAppBase.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/ParticleEmitter.h"
#include "game/scene/QelFile.h"
#include "game/scene/QelFx.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "game/shell/GameApp.h"
#include "game/shell/Intro.h"
#include "graphics/MemoryImage.h"
#include "resources/ResourceIds.h"

#include <cctype>
#include <cmath>

namespace Orvo {

SceneObject::SceneObject(QelFile* owner) : scene(owner) {}

// Frees only what the object owns. Links to other scene objects, such as shadow, mask and
// partLink, are left alone.
SceneObject::~SceneObject()
{
    delete video;
    delete[] glints;
    delete track;
    delete ownImage;
    delete childScene;
    delete rainEmitter;
    delete splashEmitter;
    delete flightPath;
}

// Does not test the reader: fields missing from a cut record come back as 0, scale included, so
// the caller has to check file.Failed(). Home and initial positions both start at the position
// read.
void SceneObject::ReadFromDat(SceneFileReader& file)
{
    int16_t px = file.S16();
    int16_t py = file.S16();
    int16_t f = file.S16();
    x = px;
    y = py;
    frame = f;
    frameClock = f;
    homeX = static_cast<int16_t>(int(x));
    homeY = static_cast<int16_t>(int(y));
    scale = file.S16();
    angle = file.S16();
    nameIndex = file.U16();
    flags = file.U8();
    SaveInitialTransform();
}

// Any earlier track is deleted first, so pointers to it are dead after this call. The record is
// read into locals and copied only when complete, which keeps a cut one from leaving a half-filled
// track.
bool SceneObject::ReadTrack(SceneFileReader* file)
{
    delete track;
    track = new AnimationTrack();
    track->targetX = x;
    track->targetY = y;
    track->targetFrame = frame;
    track->targetScale = scale;
    track->targetAngle = angle;
    if (!file)
        return true;
    uint32_t start = file->U32();
    uint32_t end = file->U32();
    uint32_t reserved = file->U32();
    uint32_t fade = file->U32();
    uint32_t n = file->U32();
    std::string mode;
    if (file->Failed() || !file->Bytes(n, mode))
        return false;
    int16_t tx = file->S16();
    int16_t ty = file->S16();
    int16_t tf = file->S16();
    int16_t ts = file->S16();
    int16_t ta = file->S16();
    // These three bytes are read and dropped so that the reader ends up just past the record.
    file->U16();
    file->U8();
    if (file->Failed())
        return false;
    // Times are stored in milliseconds and kept in seconds: 1500 becomes 1.5.
    track->start = start / 1000.0f;
    track->end = end / 1000.0f;
    track->reserved = reserved;
    track->fade = fade / 1000.0f;
    track->mode = mode;
    track->targetX = tx;
    track->targetY = ty;
    track->targetFrame = tf;
    track->targetScale = ts;
    track->targetAngle = ta;
    return true;
}

// With fade, alpha restarts from 0 only for an object that was hidden or invisible; one caught at
// 120 in a fade-out climbs from 120. The shadow is called before this object's own state changes,
// so shadow links must not form a loop.
void SceneObject::Show(bool fade)
{
    if (!invisible && !hidden && alpha == 255)
        return;
    if (shadow)
        shadow->Show(fade);
    flags &= ~kFlagFadingOut;
    if (fade) {
        if (hidden || invisible)
            alpha = 0;
        flags |= kFlagFadingIn;
        invisible = false;
    } else {
        invisible = false;
        alpha = 255;
    }
    hidden = false;
}

// With fade this only raises the flag: alpha and hidden keep their values here, and lowering alpha
// is left to whoever acts on the flag. Without it the object disappears at once.
void SceneObject::Hide(bool fade)
{
    if (hidden && alpha == 0)
        return;
    if (shadow)
        shadow->Hide(fade);
    flags &= ~kFlagFadingIn;
    if (fade) {
        flags |= kFlagFadingOut;
    } else {
        hidden = true;
        alpha = 0;
    }
}

void SceneObject::SaveInitialTransform()
{
    initScale = scale;
    initAngle = angle;
    initX = x;
    initY = y;
}

// Also makes the object visible again as far as hidden goes, but leaves alpha, frame and the fade
// flags as they are.
void SceneObject::RestoreInitialTransform()
{
    hidden = false;
    scale = initScale;
    angle = initAngle;
    x = initX;
    y = initY;
}

bool SceneObject::IsAtHome() const
{
    // The casts drop fractions, so x = 100.7 still matches a home of 100, and an angle of 0.9
    // counts as upright.
    return int(angle) == 0 && int(x) == int(homeX) && int(y) == int(homeY);
}

namespace {

// Replaces each %s of a language text by the player's name; any other '%' is kept as it stands, so
// a stray specifier in the text cannot read arguments that are not there.
std::string InsertPlayerName(const std::string& text, const std::string& playerName)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
            out += playerName;
            ++i;
        } else if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            // A doubled percent sign becomes a single one, and skipping the second keeps "%%s"
            // from being taken for the name: it comes out as "%s".
            out += '%';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

// The object's name carries both font and text id. "$1KEY" looks up KEY in the medium font, while
// "_TEXT2" looks up TEXT2 in FONT_OSPRAVEN and is drawn in white. raw must not be empty.
void SceneObject::DrawText(Graphics* g, QelFile* sc, const std::string& raw)
{
    int a = (int(alpha) * sc->sceneAlpha) >> 8;
    // The tint is inverted for text, so an untinted object (255, 255, 255) gets black letters.
    Color color(255 - tintR, 255 - tintG, 255 - tintB, a);
    std::string textId = raw.size() > 2 ? raw.substr(2) : std::string();
    Font* font;
    if (raw[0] == '_') {
        textId = raw.substr(1);
        font = raw.size() > 5 && raw[5] == '2' ? FONT_OSPRAVEN : FONT_OSPRAVENMEDIUM;
        color = Color(255, 255, 255, a);
    } else {
        char c = raw.size() > 1 ? raw[1] : 0;
        font = c == '1' ? FONT_OSPRAVENMEDIUM : c == '2' ? FONT_OSPRAVEN : c == '3' ? FONT_OSPRAVENDIARY
                                                                                    : FONT_OSPRAVENSMALL;
    }
    if (!font)
        return;
    int rw = sc->GetRectWidth(frame);
    int rh = sc->GetRectHeight(frame);
    int left = int(x) - rw / 2 + sc->offsetX;
    int centre = sc->offsetY + int(y);
    std::string text = sc->app ? sc->app->GetString(textId) : std::string();
    g->SetFont(font);
    g->SetColor(color);
    int spacing = font->GetHeight();
    int h = g->GetWrappedTextHeight(rw, text, spacing, nullptr);
    // Text too tall for its rectangle is squeezed by moving the lines closer, not by a smaller
    // font: with a height of 80 in a rectangle of 60, a spacing of 20 becomes 15.
    if (h > rh && h > 0) {
        spacing = rh * spacing / h;
        h = rh;
    }
    if (text.find('%') != std::string::npos)
        text = InsertPlayerName(text, CurrentPlayerName());
    g->DrawWrappedText(Rect(left, centre - h / 2, rw, h), text, spacing, 0, nullptr, -1, nullptr);
}

void SceneObject::Draw(Graphics* g, Image* image, QelFile* sc)
{
    if (!sc)
        sc = scene;
    if (!sc)
        return;
    // Solves x + offsetX = half the screen width: at width 800 and offset 100, x becomes 300. The
    // result is stored in the object, so it outlasts this draw.
    if (centred && sc->app)
        x = float(sc->app->mWidth / 2 - sc->offsetX);

    if (childScene) {
        // Position and alpha go down to the child scene before visibility is tested, so its
        // offsets stay current even while it is not drawn.
        childScene->sceneAlpha = int(alpha);
        childScene->offsetX = int(sc->ParallaxOf(depthLayer) + x + sc->offsetX);
        childScene->offsetY = int(sc->offsetY + y);
        if (hidden || alpha == 0 || invisible)
            return;
        if (track)
            for (SceneObject* c : childScene->objects)
                if (c->track) {
                    // Child objects that have a track take over the parent's clock, which keeps
                    // the parts of the nested scene in step with each other.
                    c->track->time = track->time;
                    c->track->crossFade = track->crossFade;
                    c->track->keepLastFrame = track->keepLastFrame;
                }
        childScene->Draw(g, 0);
        return;
    }

    if (!image)
        image = sc->atlasImage;
    // Set when the object falls back on its own picture file; the blit below then uses the whole
    // picture instead of an atlas rectangle.
    bool fromOwnImage = false;
    if (!image) {
        if (!ownImage && sc->app)
            ownImage = sc->app->LoadImageFile("Data/" + sc->name + "/" + sc->GetName(nameIndex), true);
        image = ownImage;
        fromOwnImage = image != nullptr;
    }
    // A draw without a context only loads the image; effects get no null context to draw into.
    if (effect && g)
        effect->PreDraw(g);
    if (effectType == Video && !video) {
        // VIDEO_RIVER plays the video RIVER, embedded, paused until a script or the menu starts
        // it, without fades. Only the player's loop flag is turned on: the clip itself loops
        // when the video's settings say "LOOP", so a greeting still ends.
        const char* raw = sc->GetName(nameIndex);
        const std::string rawName = raw ? raw : "";
        video = new Intro(dynamic_cast<GameApp*>(sc->app), rawName.size() > 6 ? rawName.substr(6) : std::string(), 0,
                          1, 0.0f, true, false, false, true);
        video->SetFades(false, false);
        video->mLoop = true;
    }
    // Placed after the video is made, so a video object gets its player even on a draw that shows
    // nothing.
    if (!image || !g || alpha <= 0) {
        // An effect that took its owner's alpha to 0 draws the owner in its own way.
        if (effect && g && alpha <= 0)
            effect->Draw(g);
        return;
    }

    if (effectType == Video && video) {
        // The size is needed to turn the centre into the top left corner of the video. With
        // neither a picture nor a rectangle it stays 0, and the corner lands on the centre itself.
        int w = 0, h = 0;
        if (ownImage) {
            w = ownImage->mWidth;
            h = ownImage->mHeight;
        } else if (const auto* r = sc->RectAt(frame)) {
            w = r->x2 - r->x1;
            h = r->y2 - r->y1;
        }
        video->mEmbedX = int(x - w / 2 + sc->offsetX);
        video->mEmbedY = int(y - h / 2 + sc->offsetY);
        // Like any other object, the video fades with its object and with its scene.
        const int shown = int(alpha) != 255 || sc->sceneAlpha != 255 ? (int(alpha) * sc->sceneAlpha) >> 8 : 255;
        // The unfaded case is kept apart above because 255 * 255 >> 8 is 254, which would leave a
        // full video slightly see-through.
        video->SetDrawColor(tintR, tintG, tintB, shown);
        video->Render(g, sc);
        videoDrawn = true;
        // Until its first frame the object's own picture stands in for the video.
        if (video && video->HasShownFrame())
            return;
    }

    std::string raw = sc->GetName(nameIndex);
    // Names starting with '$', '!' or "_TEXT" in any case mark text objects. The cast to unsigned
    // char is needed because toupper is undefined for negative values other than EOF.
    if (!raw.empty() && (raw[0] == '$' || raw[0] == '!' ||
                         (raw[0] == '_' && raw.size() >= 5 &&
                          std::toupper(static_cast<unsigned char>(raw[1])) == 'T' &&
                          std::toupper(static_cast<unsigned char>(raw[2])) == 'E' &&
                          std::toupper(static_cast<unsigned char>(raw[3])) == 'X' &&
                          std::toupper(static_cast<unsigned char>(raw[4])) == 'T'))) {
        DrawText(g, sc, raw);
        return;
    }

    // The draw mode belongs to the shared Graphics, so every way out from here on has to set it
    // back to Normal, or later objects would be drawn additively too.
    if (additive)
        g->SetDrawMode(DrawMode::Additive);
    // Textured quads need the Direct3D screen; elsewhere every object is blitted.
    const bool on3D = g->mIs3D;
    // The blit below can scale or rotate but not both, so an object needing both becomes a quad
    // when 3D is available. Otherwise it falls through to the plain, unscaled and unrotated blit.
    bool asQuad = (scale != 100 && angle != 0 && sc->app && sc->app->Is3DAccelerated() && on3D) ||
                  (track && on3D && sc->quadDrawing) ||
                  (on3D && (effectType == Grass || effectType == Cloth || effectType == Character ||
                            effectType == Flashlight || effectType == Uv));
    if ((effectType == None || effectType == Lamp) && sc->depthShading && on3D &&
        (floorPlane || wallPlane || sc->quadDrawing)) {
        // Dropping the cached quad on each such draw makes it be built again from the object's
        // present state.
        InvalidateQuad();
        asQuad = true;
    }
    if (sc->depthShading) {
        // Deeper layers get darker as the rain grows: layer 2 at rain level 1 gives 255 - 80 =
        // 175. This overwrites the object's own tint.
        int grey = 255 - int(depthLayer * 40 * sc->rainLevel);
        tintR = tintG = tintB = grey;
    }
    if (asQuad) {
        DrawQuadForm(g, image, sc);
        if (additive)
            g->SetDrawMode(DrawMode::Normal);
        if (effect)
            effect->Draw(g);
        return;
    }

    int sx, sy, w, h;
    if (!fromOwnImage) {
        const auto* r = sc->RectAt(frame);
        if (!r) {
            if (additive)
                g->SetDrawMode(DrawMode::Normal);
            return;
        }
        sx = r->x1;
        sy = r->y1;
        w = r->x2 - r->x1;
        h = r->y2 - r->y1;
    } else {
        sx = 0;
        sy = 0;
        w = image->mWidth;
        h = image->mHeight;
    }
    // Cut to the image so the source never reaches outside it.
    if (sx + w > image->mWidth)
        w = image->mWidth - sx;
    if (sy + h > image->mHeight)
        h = image->mHeight - sy;
    // The min stops negative insets from widening the source: a width of 100 with insets of 10 on
    // both sides gives 80, but with -5 on both sides it stays 100.
    int srcW = std::min(w, w - insetLeft - insetRight);
    int srcH = std::min(h, h - insetTop - insetBottom);
    Rect src(sx + insetLeft, sy + insetTop, srcW, srcH);
    if (src.mWidth < 1 || src.mHeight < 1 || sx < 0 || sy < 0 || src.mX < 0 || src.mY < 0 ||
        src.mX + src.mWidth > image->mWidth || src.mY + src.mHeight > image->mHeight) {
        if (additive)
            g->SetDrawMode(DrawMode::Normal);
        return;
    }

    // Untinted, fully opaque objects skip modulation altogether. Otherwise both alphas multiply:
    // 128 and 128 give 64.
    bool modulate = alpha != 255 || tintR != 255 || tintG != 255 || tintB != 255 || sc->sceneAlpha != 255;
    Color objectColor(tintR, tintG, tintB, (int(alpha) * sc->sceneAlpha) / 256);
    float parallax = sc->ParallaxOf(depthLayer);

    // Draws the picture centred on the object, moved by shift both right and down. It serves the
    // drop shadow and the object itself, so both get the same scaling and rotation.
    auto place = [&](int shift, bool withParallax) {
        float px = withParallax ? parallax : 0.0f;
        if (scale == 100 && angle != 0) {
            g->DrawImageRotated(image, int(x - w / 2 + sc->offsetX + px) + shift, int(y - h / 2 + sc->offsetY) + shift,
                                double(angle) * M_PI / 180.0, &src);
        } else if (scale != 100 && angle == 0) {
            int dw = static_cast<int16_t>(int(w * scale / 100));
            // With uniformScale off the height follows verticalScale: 60 by 40 at scale 150 and
            // verticalScale 50 becomes 90 by 20.
            int dh = static_cast<int16_t>(int(h * (uniformScale ? scale : verticalScale) / 100));
            g->DrawImage(image, Rect(int(x - dw / 2 + sc->offsetX + px) + shift, int(y - dh / 2 + sc->offsetY) + shift,
                                     dw, dh),
                         src);
        } else {
            g->DrawImage(image, int(x - w / 2 + sc->offsetX + px) + shift, int(y - h / 2 + sc->offsetY) + shift, src);
        }
    };

    // The shadow is the same picture in black at a quarter of the alpha (255 gives 63), without
    // parallax. It goes first so that the object covers it.
    if (shadowOffset != 0) {
        g->SetModulateImages(true);
        g->SetColor(Color(0, 0, 0, int(alpha) / 4));
        place(shadowOffset, false);
        g->SetModulateImages(false);
    }
    if (modulate) {
        g->SetModulateImages(true);
        g->SetColor(objectColor);
    }
    place(0, true);
    if (modulate)
        g->SetModulateImages(false);
    if (additive)
        g->SetDrawMode(DrawMode::Normal);
    if (effect)
        effect->Draw(g);
}

// Maps a point, in the same coordinates as x and y, back into the picture. The result is the
// pixel's alpha, or the whole pixel on request, and 0 wherever there is nothing to read. Only a
// MemoryImage can be read.
uint32_t SceneObject::GetPixelAt(int px, int py, Image* image, QelFile* sc, bool wholePixel)
{
    if (!sc)
        sc = scene;
    auto* mem = dynamic_cast<MemoryImage*>(image);
    if (!mem || !sc || !sc->HasRectTable())
        return 0;
    const SceneObject* o = this;
    // The last object of the mask chain supplies the frame and transform for the test. The guard
    // ends the walk after 64 links in case masks point at each other in a ring.
    for (int guard = 0; o->mask && guard < 64; ++guard)
        o = o->mask;
    int x1, y1, w, h;
    if (image == o->ownImage) {
        x1 = 0;
        y1 = 0;
        w = image->mWidth;
        h = image->mHeight;
    } else {
        const auto* r = sc->RectAt(o->frame);
        if (!r)
            return 0;
        x1 = r->x1;
        y1 = r->y1;
        w = r->x2 - r->x1;
        h = r->y2 - r->y1;
    }
    float dx = px - o->x;
    float dy = py - o->y;
    double fu, fv;
    if (o->scale == 100 && o->angle == 0) {
        fu = w * 0.5f + dx;
        fv = h * 0.5f + dy;
    } else {
        // A scale of 0 covers no area and would divide by zero below.
        if (o->scale == 0)
            return 0;
        // Undoes the scaling and rotation of the offset from the centre: at scale 200 and angle 0,
        // a point 30 to the right in a picture 100 wide gives 0.5 * 30 + 50 = column 65.
        double s = 100.0 / o->scale;
        double th = o->angle * M_PI / 180.0;
        fu = s * (dx * std::cos(th) - dy * std::sin(th)) + w * 0.5;
        fv = s * (dx * std::sin(th) + dy * std::cos(th)) + h * 0.5;
    }
    // Truncated as before, but tested before the conversion: a tiny scale from a scene file
    // gives values far outside int.
    fu = std::trunc(fu);
    fv = std::trunc(fv);
    // Written as a negated test so that NaN is refused as well. Truncation goes towards zero, so
    // -0.5 counts as column 0.
    if (!(fu >= 0 && fv >= 0 && fu < w && fv < h))
        return 0;
    const int u = int(fu);
    const int v = int(fv);
    // The rectangle may lie partly outside the picture; only pixels inside it are read.
    long long col = (long long)x1 + u;
    long long row = (long long)y1 + v;
    if (col < 0 || row < 0 || col >= image->mWidth || row >= image->mHeight)
        return 0;
    const uint32_t p = mem->ReadPixel(int(col), int(row));
    return wholePixel ? p : p >> 24;
}

} // namespace Orvo
