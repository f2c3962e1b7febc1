// The drawing hooks of the object behaviours: each moves, re-colours or redraws its object just
// before the ordinary drawing, or draws its visual itself and hides the object until the second
// hook shows it again.
#include "app/OrvoAppBase.h"
#include "app/Random.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/ParticleEmitter.h"
#include "game/scene/QelFile.h"
#include "game/scene/WeatherLayer.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "resources/ResourceIds.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Orvo {

namespace {

// Lists the types whose hidden flag PostDrawObject clears. PreDrawObject sets that flag for all of
// them except Dust and Waterfall. A new behaviour that hides its object has to be added here, or
// the object stays hidden after its first draw.
bool TakesOverDrawing(int type)
{
    switch (type) {
    case Fly: case Water: case Dust: case SingleFly: case FogWater: case Fire: case Stucco: case Smoke:
    case Steam: case RLeaf: case VWater: case Waterfall: case Drop: case AreaDust: case SnowBackground:
    case Rainfall: case SmallRipple: case AreaSmoke: case Aurora: case SnowDust: case Dark:
        return true;
    default:
        return false;
    }
}

int ScreenWidth(QelFile* sc, Graphics* g)
{
    // Without an application the size of the image being drawn into is used, and 0 when there is
    // none, so callers must cope with an empty width.
    if (sc->app)
        return sc->app->mWidth;
    return g && g->mDestImage ? g->mDestImage->mWidth : 0;
}

int ScreenHeight(QelFile* sc, Graphics* g)
{
    if (sc->app)
        return sc->app->mHeight;
    return g && g->mDestImage ? g->mDestImage->mHeight : 0;
}

bool UsesDirect3D(QelFile* sc) { return sc->app && sc->app->Is3DAccelerated(); }

} // namespace

// Runs before the object's ordinary drawing. A case either changes the object and lets that
// drawing follow, or draws by itself and sets hidden to suppress it. Motion is mostly computed
// afresh from sceneClock and the home position, so it doesn't drift with the frame rate. A case
// that breaks early for lack of a weather layer leaves the object to be drawn as an ordinary
// picture.
void QelFile::PreDrawObject(Graphics* g, SceneObject* o, int, int pass)
{
    if (!o || o->effectType == None)
        return;
    const float clock = sceneClock;
    const float par = ParallaxOf(o->depthLayer);
    const int rw = GetRectWidth(o->frame);
    const int rh = GetRectHeight(o->frame);
    const bool on3D = g && g->mIs3D;

    switch (o->effectType) {
    case FlickerScale:
        o->scale = flickerLevel;
        break;
    case Flare:
        // The flare shows only with 3D acceleration; PostDrawObject puts alpha back to 255.
        o->alpha = UsesDirect3D(this) ? flareLevel : 0;
        if (o->scene && o->scene->depthShading)
            o->alpha = float(int((1 - rainLevel) * o->alpha));
        o->scale = 100;
        break;
    case Fireplace:
        o->alpha = fireLight;
        if (fireplaceFlame && IMAGE_FLAME && g) {
            g->SetDrawMode(DrawMode::Additive);
            g->SetColor(Color(255, 255, 255, 100 + CrtRand() % 30));
            // The sheet is read from right to left in 33 cells of 60 px. The extra 30 in 1950 = 32
            // * 60 + 30 selects the right half of a cell, which is drawn at the left edge, x 0.
            int sx = 1950 - (int(clock * 15) % 33) * 60;
            g->DrawImage(IMAGE_FLAME, Rect(0, 375, 45, 116), Rect(sx, 0, 30, 120));
            g->SetDrawMode(DrawMode::Normal);
        }
        fireplaceDrawn = true;
        break;
    case Fire: {
        int w = int(rw * o->scale / 100), h = int(rh * o->scale / 100);
        // The object's index shifts the phase, so several fires don't flicker in step. The
        // remainder keeps the sign in C++, so -5 is raised to 28 to stay on the sheet.
        int f = int(fireSpeed * clock + o->index) % 33;
        if (f < 0)
            f += 33;
        if (g && IMAGE_FLAME) {
            g->SetColor(Color(255, 255, 255, int(sceneAlpha * o->alpha / 255)));
            g->SetModulateImages(true);
            g->DrawImage(IMAGE_FLAME,
                         Rect(int(o->x - w / 2 + offsetX + par), int(o->y - h / 2 + offsetY + h / 10), w, h),
                         Rect((32 - f) * 60, 0, 60, 120));
            g->SetModulateImages(false);
        }
        o->hidden = true;
        break;
    }
    case Stucco: {
        if (!weatherLayer)
            break;
        // behaviourB is the progress from 0 to 1 over 22 frames in two rows of 11. At 0.5 the
        // frame is 11, the first cell of the second row, source (0, 225). From 1 on nothing is
        // drawn and the object is just hidden.
        int frameNo = int(o->behaviourB * 22);
        if (frameNo >= 22) {
            o->hidden = true;
            break;
        }
        int w = int(rw * o->scale / 100), h = int(rh * o->scale / 100);
        Image* sheet = weatherLayer->stuccoImage;
        if (g && sheet && frameNo >= 0) {
            g->SetModulateImages(true);
            // Progress also scales the opacity, so the picture grows stronger as the frames
            // advance.
            g->SetColor(Color(255, 255, 200, int(sceneAlpha * o->alpha / 255 * o->behaviourB)));
            g->DrawImage(sheet, Rect(int(o->x - w + offsetX + par), int(o->y - h / 2 + offsetY), 2 * w, h),
                         Rect((frameNo % 11) * 78, (frameNo / 11) * 225, 78, 225));
            g->SetModulateImages(false);
        }
        o->hidden = true;
        break;
    }
    case Rainfall:
        if (!weatherLayer)
            break;
        // Without 3D acceleration no rain is drawn, but the placeholder object is hidden all the
        // same.
        if (UsesDirect3D(this)) {
            if (o->rainEmitter)
                o->rainEmitter->Draw(g, nullptr, weatherLayer->waterImage, this, 0);
            if (o->splashEmitter)
                o->splashEmitter->Draw(g, nullptr, weatherLayer->dustImage, this, 0);
        }
        o->hidden = true;
        break;
    case AreaSmoke:
        if (!weatherLayer)
            break;
        if (o->rainEmitter)
            o->rainEmitter->Draw(g, nullptr, weatherLayer->smokeSmallImage, this, 0);
        o->hidden = true;
        break;
    case Waterfall: {
        if (rh <= 0)
            break;
        // Two copies, one frame height apart, make an endless fall. With rh 200 and t 50 the first
        // centre is -50 (covering -150..50) and the second 150 (covering 50..250). The first is
        // drawn here; the second is left to the ordinary drawing, which is why the object isn't
        // hidden.
        float t = std::floor(std::fmod(clock * 100, float(rh)));
        o->SetInset(0);
        o->scale = 100;
        o->angle = 0;
        o->y = float(rh / 2) + t - rh;
        o->InvalidateQuad();
        o->Draw(g, atlasImage, this);
        o->y = float(rh / 2) + t;
        o->InvalidateQuad();
        break;
    }
    case AreaDust: {
        if (!weatherLayer)
            break;
        o->Draw(nullptr, atlasImage, this);
        int w = GetObjectWidth(PositionOf(o)), h = GetObjectHeight(PositionOf(o));
        // One random point per draw is sampled, and a fully transparent one adds no speck, so the
        // dust keeps to the shape of the picture. The size test also protects the remainders from
        // a zero divisor.
        if (w > 0 && h > 0) {
            int px = int(CrtRand() % w + o->x - w / 2);
            int py = int(CrtRand() % h + o->y - h / 2);
            uint32_t c = o->GetPixelAt(int(par + px), py, atlasImage, this, true);
            if ((c >> 24) > 0)
                weatherLayer->AddStucco(px, py, o->index, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF,
                                        int(c >> 24) * 2 / 3);
        }
        weatherLayer->DrawStucco(g, o->index, o->depthLayer, parallax);
        o->hidden = true;
        break;
    }
    case SnowBackground: {
        if (!weatherLayer)
            break;
        o->Draw(nullptr, atlasImage, this);
        // The area is 40 px lower than the object and centred on it, so it starts and ends 20 px
        // inside. An object covering 180..420 gives snow from 200 to 400.
        int w = GetObjectWidth(PositionOf(o)), h = GetObjectHeight(PositionOf(o)) - 40;
        weatherLayer->snowAreaOn = true;
        weatherLayer->snowAreaSecond = false;
        weatherLayer->snowWidth = w;
        weatherLayer->snowHeight = h;
        weatherLayer->snowLeft = int(o->x - w / 2);
        weatherLayer->snowTop = int(o->y - h / 2);
        weatherLayer->DrawSnow(g, parallax[0], 1.0f, weatherLayer->screenSnow, false);
        o->hidden = true;
        break;
    }
    case SnowDust: {
        if (!weatherLayer)
            break;
        int w = GetObjectWidth(PositionOf(o)), h = GetObjectHeight(PositionOf(o));
        // Reading every pixel is costly, so the points found are kept on the object and the scan
        // isn't repeated once there are any. Pixels with alpha up to 10 are ignored. The array
        // comes from new[] and must be released to match.
        if (!o->samplePoints && w > 0 && h > 0) {
            o->Draw(nullptr, atlasImage, this);
            std::vector<SamplePoint> found;
            for (int c = 0; c < w; ++c)
                for (int r = 0; r < h; ++r) {
                    uint32_t px = o->GetPixelAt(int(c + o->x - w / 2), int(o->y + r - h / 2), atlasImage, this, true);
                    int a = int(px >> 24);
                    // Positions are stretched from the object's size to a 1280 by 800 area: column
                    // 320 of a 640 px wide object becomes 640.
                    if (a > 10)
                        found.push_back({c * 1280 / w, r * 800 / h, int((px >> 16) & 0xFF), int((px >> 8) & 0xFF),
                                         int(px & 0xFF), a * 2 / 3});
                }
            if (!found.empty()) {
                o->samplePoints = new SamplePoint[found.size()];
                std::memcpy(o->samplePoints, found.data(), found.size() * sizeof(SamplePoint));
                o->samplePointCount = int(found.size());
            }
        }
        if (o->samplePointCount > 0) {
            // Ten flakes are added per draw while windGustPhase is below 1, otherwise one.
            int n = weatherLayer->windGustPhase < 1 ? 10 : 1;
            for (int i = 0; i < n; ++i) {
                const SamplePoint& e = o->samplePoints[CrtRand() % o->samplePointCount];
                weatherLayer->AddSnowDust(float(offsetX + e.x), float(e.y + offsetY), e.red, e.green, e.blue, e.alpha);
            }
        }
        o->hidden = true;
        break;
    }
    case Water:
    case FogWater:
    case VWater:
    case SmallRipple: {
        // The strips are drawn in pass 0 alone; in another pass the object isn't hidden here.
        if (pass != 0 || !g || rh <= 0)
            break;
        Rect savedClip = g->mClipRect;
        float p = waterSpeed * clock * 4 * (o->effectType == FogWater ? 0.25f : 1.0f);
        int top = int(o->y - rh / 2);
        // Each strip costs a full draw of the object under a narrow clip, so without 3D
        // acceleration the strips are three lines high, for a third of the draws.
        int d = UsesDirect3D(this) ? 1 : 3;
        float savedY = o->y;
        int sw = ScreenWidth(this, g);
        for (int Y = 0; Y < rh; Y += d) {
            float z;
            if (o->effectType == SmallRipple) {
                waterShiftX = true;
                waterShiftY = false;
                z = std::sin(Y * waterLineStep + p * 0.1f) * waterAmplitude * 0.5f;
            } else {
                // The ripple grows down the picture, from a tenth of the amplitude at the top to
                // nearly all of it at the bottom; halfway down the factor is 0.55.
                z = std::sin(p + Y * waterLineStep) * waterAmplitude * (float(Y) / rh * 0.9f + 0.1f);
            }
            int dz = int(z);
            // L is the picture row shown on screen row Y. Rows outside the picture are mirrored
            // back in: with rh 100, Y 98 and dz 5 give 103, which becomes 96, while Y 1 and dz -4
            // give 3. Without this the edges would show gaps.
            int L = std::abs(dz + Y);
            if (L >= rh)
                L = 2 * rh - L - 1;
            g->SetClipRect(0, top + Y + offsetY, sw, d);
            if (waterShiftY)
                o->y = float(Y - L + top + rh / 2);
            if (waterShiftX)
                o->x = dz + o->homeX;
            if (o->floorPlane && depthShading) {
                float k = std::fabs(float(top + Y + offsetY - 384)) / 384;
                o->x += parallax[3] + k * (parallax[0] - parallax[3]) * floorFactor - par;
            }
            if (o->effectType == FogWater && rw > 0) {
                // The fog scrolls sideways as two copies one width apart, replacing the shifts set
                // above. With rw 400 and a scroll of 100 the centres are -100 and 300.
                o->x = std::fmod(clock * 10, float(rw)) - rw + rw / 2;
                o->Draw(g, atlasImage, this);
                o->x = std::fmod(clock * 10, float(rw)) + rw / 2;
            }
            o->Draw(g, atlasImage, this);
            o->x = o->homeX;
        }
        // The strips moved the object and narrowed the clip, so both are put back before anything
        // else is drawn.
        o->y = float(int(savedY));
        g->mClipRect = savedClip;
        o->hidden = true;
        break;
    }
    case Lily:
        if (on3D) {
            o->y = std::sin(clock) * 3 + o->homeY;
            o->angle = std::sin(clock * 0.5f) * 2;
            o->scale = std::cos(clock * 3) + 102;
            o->InvalidateQuad();
        } else {
            o->angle = 0;
            o->scale = 100;
        }
        break;
    case Dust:
        if (on3D) {
            // The index fixes each speck's direction and speed. Pushing s away from zero by 0.5
            // keeps the spin between 0.5 and 1 in size, so no speck stands still: 0.3 becomes 0.8
            // and -0.2 becomes -0.7.
            float s = std::sin(float(o->index)) * 0.5f;
            float spin = s > 0 ? s + 0.5f : s - 0.5f;
            o->angle = spin * clock * 5;
            o->scale = std::cos((o->index + clock) * 0.1f) * 15 + 116;
            o->alpha = 255;
            o->InvalidateQuad();
        } else {
            o->angle = 0;
            o->scale = 100;
            // Without 3D drawing the dust is made invisible rather than hidden.
            o->alpha = 0;
        }
        break;
    case Fixture:
    case Hang:
    case HangRandom:
    case HangLight: {
        // Once a track's time has left 0 the track governs the object, and the swing must not
        // overwrite its position.
        if (o->track && o->track->time != 0)
            break;
        float a;
        if (o->effectType == Fixture)
            a = std::sin(o->behaviourA * 8 * float(M_PI)) * o->behaviourA * 5;
        else if (o->effectType == HangRandom)
            a = std::sin((std::fabs(std::sin(float(o->index))) * 0.5f + 0.5f) * clock * 0.5f * float(M_PI)) * 3;
        else
            a = std::sin(clock * 0.25f * float(M_PI)) * 3;
        // The object swings about the middle of its top edge, h2 above the home centre. With rh
        // 100 and 3 degrees the centre moves about 2.6 px sideways and less than 0.1 px up, while
        // the angle turns the picture to match.
        float r = a * float(M_PI) / 180;
        int h2 = rh / 2;
        o->x = o->homeX + h2 * std::sin(r);
        o->y = o->homeY - h2 + h2 * std::cos(r);
        o->angle = a;
        o->scale = 100.01f;
        if (o->effectType == HangLight)
            o->alpha = o->behaviourA;
        o->InvalidateQuad();
        break;
    }
    case Fly:
    case SingleFly: {
        bool known = false;
        for (const FlyRecord& f : flies)
            if (f.owner == o)
                known = true;
        // The flies are created on the object's first draw and found again by their owner pointer.
        // A swarm has 16 within 15 frame heights of the object, a single fly 1 within one and a
        // half.
        if (!known) {
            bool swarm = o->effectType == Fly;
            int R = swarm ? rh * 15 : rh * 3 / 2;
            int count = swarm ? 16 : 1;
            for (int i = 0; i < count; ++i) {
                FlyRecord f;
                // A frame of zero height gives R 0; the test avoids a remainder by zero and puts
                // the fly on the object.
                auto r = [&] { return R > 0 ? CrtRand() % (2 * R) - R : 0; };
                f.x = r() + o->x;
                f.y = r() + o->y;
                f.targetX = r() + o->x;
                f.targetY = r() + o->y;
                f.timer = 0;
                f.period = (CrtRand() % 255) * 0.5f / 255;
                f.angle = float(CrtRand() % 360);
                f.targetAngle = AngleOfVector(f.targetX - f.x, f.targetY - f.y, f.angle);
                f.wanderRadius = R;
                f.noTurning = swarm;
                f.owner = o;
                flies.push_back(f);
            }
        }
        // One object serves as the stamp for all its flies, so its position is saved here and put
        // back after the loop.
        int keepX = int(o->x), keepY = int(o->y);
        std::string raw = GetName(o->nameIndex);
        for (size_t n = 0; n < flies.size(); ++n) {
            const FlyRecord& f = flies[n];
            if (f.owner != o)
                continue;
            o->x = f.x;
            o->y = f.y;
            if (!f.noTurning) {
                o->angle = 180 - f.angle;
                if (!raw.empty()) {
                    std::string other = raw;
                    // The wings beat by switching between two pictures whose names differ in the
                    // last character, '1' or '2'. For n 0, clock 0.3 gives int(1.5) and so '2',
                    // and clock 0.5 gives int(2.5) and so '1'. The factor n + 5 makes later flies
                    // beat faster.
                    other.back() = char('1' + (int((clock + n) * (n + 5)) % 2));
                    if (SceneObject* pick = FindObject(DisplayNameOf(other.c_str())))
                        o->frame = GetFrameRect(pick->nameIndex, 0);
                }
            }
            o->Draw(g, atlasImage, this);
        }
        o->x = float(keepX);
        o->y = float(keepY);
        o->angle = 0;
        o->hidden = true;
        break;
    }
    case Fog:
    case Cloud: {
        if (rw <= 0)
            break;
        // The sideways counterpart of the waterfall. With rw 1000 and t 250 the copy drawn here is
        // centred at -250, and the ordinary drawing adds the one at 750.
        float t = std::floor(std::fmod(scrollSpeed * clock, float(rw)));
        o->SetInset(0);
        o->scale = 100;
        o->angle = 0;
        o->x = t + rw / 2 - rw;
        o->InvalidateQuad();
        o->Draw(g, atlasImage, this);
        o->x = rw / 2 + t;
        o->InvalidateQuad();
        break;
    }
    case Smoke:
        if (smokeEmitter)
            smokeEmitter->Draw(g, o, atlasImage, this, 0);
        o->hidden = true;
        break;
    case Steam:
        if (steamEmitter) {
            // The emitter doesn't stand under the object's own fading, so the alpha is handed over
            // before it draws.
            steamEmitter->opacity = o->alpha;
            steamEmitter->Draw(g, o, atlasImage, this, 0);
        }
        o->hidden = true;
        break;
    case Leaf:
    case RLeaf:
        // RLeaf shows just the falling leaves, while Leaf also keeps its own picture.
        if (o->effectType == RLeaf)
            o->hidden = true;
        if (on3D) {
            if (o->effectType == Leaf) {
                // The sway radius runs from 2 to 4 px. Cutting off the negative half of the sine
                // leaves calm spells at 2 between the stronger ones.
                float s = std::max(std::sin(clock * 0.05f), 0.0f);
                float m = 2 * s + 2;
                o->x = std::sin(o->behaviourB) * m + o->homeX;
                o->y = std::cos(o->behaviourB) * m + o->homeY;
                o->scale = std::cos(o->behaviourB) + 110;
                o->angle = 0.01f;
                o->InvalidateQuad();
            }
            if (leafEmitter)
                leafEmitter->Draw(g, nullptr, leafImage ? leafImage : IMAGE_LEAF, this, PositionOf(o));
        } else {
            o->angle = 0;
        }
        break;
    case Tree:
        if (on3D) {
            o->SetInset(2);
            // The position shifts the phase, so the sway passes through a row of trees like a
            // wind: 100 px apart means one radian later.
            float off = o->x * 0.01f;
            o->angle = std::sin(off + clock * 0.4f) * 2;
            o->scale = std::cos(clock * 0.4f + off) * 2 / 5 + 105;
            o->InvalidateQuad();
        } else {
            o->angle = 0;
            o->scale = 100;
        }
        break;
    case Gull:
        // The gull circles its home on an ellipse that reaches one frame width to each side and
        // one frame height up and down; the index spreads several gulls along their paths.
        o->x = std::sin((o->index + clock) * 0.3f) * rw + o->homeX;
        o->y = std::cos((o->index + clock) * 0.3f) * rh + o->homeY;
        if (on3D) {
            o->angle = std::sin((o->index * 0.5f + clock) * 0.2f) * 5;
            o->scale = std::cos(o->index + clock) + 110;
            o->InvalidateQuad();
        } else {
            o->angle = 0;
            o->scale = 100;
        }
        break;
    case Wave:
        // The absolute value keeps the wave at or below its home line, by up to a quarter of its
        // height: 0 to 20 px for a height of 80.
        o->y = std::fabs(std::sin(o->index + clock * 0.5f) * rh * 0.25f) + o->homeY;
        break;
    case Lamp:
    case FastLamp:
        // While the object fades out its alpha belongs to the fade; writing behaviourA here would
        // bring the lamp back to full light.
        if (!(o->flags & kFlagFadingOut)) {
            o->alpha = o->behaviourA;
            o->scale = 100;
        }
        break;
    case FastLight:
        if (!(o->flags & kFlagFadingOut)) {
            o->alpha = std::fabs(std::sin(o->index + clock)) * 255;
            o->scale = 100;
        }
        break;
    case Drop:
        if (!weatherLayer)
            break;
        {
            int h = GetObjectHeight(PositionOf(o));
            // The drip is given the object's top and bottom as its range, so the height of the
            // placed object decides how far it falls.
            weatherLayer->AddDrip(o->index, int(o->x), int(o->y - h / 2), int(o->y + h / 2), o->depthLayer);
            weatherLayer->DrawDrips(g, o->index, parallax);
        }
        o->hidden = true;
        break;
    case Aurora:
        if (!weatherLayer)
            break;
        if (Image* aurora = weatherLayer->GetAuroraImage()) {
            int w = int(rw * o->scale / 100), h = int(rh * o->scale / 100);
            Rect dest(int(o->x - w / 2 + offsetX), int(o->y - h / 2 + offsetY), w, h);
            Rect src(0, 0, aurora->mWidth, aurora->mHeight);
            if (g) {
                g->SetDrawMode(DrawMode::Additive);
                if (on3D) {
                    float b = weatherLayer->GetAuroraBlend();
                    g->SetModulateImages(true);
                    if (Image* other = weatherLayer->GetAuroraFrame()) {
                        // The two alphas add up to 255, which keeps the brightness even through
                        // the cross-fade: b 0.25 gives 63 for this frame and 192 for the other.
                        g->SetColor(Color(255, 255, 255, int(b * 255)));
                        g->DrawImage(other, dest, src);
                    }
                    g->SetColor(Color(255, 255, 255, 255 - int(b * 255)));
                    g->DrawImage(aurora, dest, src);
                    g->SetModulateImages(false);
                }
                g->SetDrawMode(DrawMode::Normal);
            }
        }
        o->hidden = true;
        break;
    case Dark: {
        if (g) {
            int sw = ScreenWidth(this, g), sh = ScreenHeight(this, g);
            Color dark(0, 0, 0, darknessAlpha);
            if (!flashlightOn && !uvLampOn) {
                g->SetColor(dark);
                g->FillRect(0, 0, sw, sh);
            } else if (spotImage) {
                int sx = lightX, sy = lightY;
                g->SetColor(dark);
                // Four rectangles darken everything around the 512 px square of the light without
                // overlapping, since an overlap would be darkened twice. With the light at 400,
                // 300 on 1024 by 768 they are 44 high above, 144 wide at the left, 368 wide at the
                // right and 212 high below.
                g->FillRect(0, 0, sw, sy - 256);
                g->FillRect(0, sy - 256, sx - 256, 512);
                g->FillRect(sx + 256, sy - 256, sw - sx - 256, 512);
                g->FillRect(0, sy + 256, sw, sh - sy - 256);
                g->SetModulateImages(true);
                // The ultraviolet lamp drops the green part, which turns the spot picture violet.
                g->SetColor(Color(255, uvLampOn ? 0 : 255, 255, darknessAlpha));
                g->DrawImage(spotImage, sx - 256, sy - 256, 512, 512);
                g->SetModulateImages(false);
            }
        }
        o->hidden = true;
        break;
    }
    default:
        break;
    }
}

// Runs after the object's ordinary drawing, undoes what PreDrawObject changed for that draw, and
// lays the rain effects over the finished picture.
void QelFile::PostDrawObject(Graphics* g, SceneObject* o, int, int)
{
    if (!o)
        return;
    if (TakesOverDrawing(o->effectType))
        o->hidden = false;
    if (o->effectType == Flare)
        o->alpha = 255;
    if (o->effectType == Cloud && rainLevel > 0 && g) {
        int h = GetRectHeight(o->frame);
        // Rain greys the strip of sky the cloud scrolls through, at most with alpha 150; a
        // rainLevel of 0.5 gives 75. The strip is placed by homeY and spans the screen width.
        g->SetColor(Color(128, 128, 128, int(rainLevel * 150)));
        g->FillRect(0, int(o->homeY - h / 2), ScreenWidth(this, g), h);
    }
    // Ripples need rain above half strength. As with the dust, one random point per draw is tried,
    // and transparent pixels get none.
    if ((o->floorPlane || o->effectType == Water || o->effectType == RainDrop) && weatherLayer && rainLevel > 0.5f) {
        int w = GetObjectWidth(PositionOf(o)), h = GetObjectHeight(PositionOf(o));
        if (w > 0 && h > 0) {
            int px = int(CrtRand() % w + o->x - w / 2);
            int py = int(CrtRand() % h + o->y - h / 2);
            uint32_t c = o->GetPixelAt(int(ParallaxOf(o->depthLayer) + px), py, atlasImage, this, true);
            int a = int(c >> 24);
            if (a > 0) {
                // The ripple is a lightened version of the surface under it. Halving first keeps
                // the sum in range: red 200 becomes 170, and 255 becomes 197. Alpha 255 at
                // rainLevel 0.8 gives 153.
                uint32_t ripple = Color(int((c >> 16) & 0xFF) / 2 + 70, int((c >> 8) & 0xFF) / 2 + 70,
                                        int(c & 0xFF) / 2 + 40, int(a * 0.75f * rainLevel))
                                      .ToInt();
                weatherLayer->AddRipple(px, py, o->index, ripple);
                weatherLayer->AddRipple(px, py, o->index, ripple);
            }
        }
        // Called even when no ripple was added this time, so that earlier ones go on being drawn.
        weatherLayer->DrawRipples(g, o->index, parallax, floorFactor, rainLevel);
    }
}

} // namespace Orvo
