/*
 * Plays the end of a spell brew on the owner, driven by script flags. CFxVial::Update rereads the
 * flags on each call, counts the components used and needed, and lets readyTime run while the two
 * agree. That one timer starts the glow past 1, the move to the middle of the screen past 2 and
 * the finishing action past 7. PreDraw moves the owner and draws shadow, glow and dust; Draw adds
 * the recipe card, the count and the glow's particles. The glow is a second effect on the same
 * owner, which the vial creates, steps, draws and deletes.
 */
#include "game/scene/FxVial.h"

#include "app/OrvoAppBase.h"
#include "app/Random.h"
#include "app/Strings.h"
#include "game/scene/FxCommon.h"
#include "game/scene/QelFile.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <cmath>

namespace Orvo {

namespace {

constexpr float kPi = 3.14159265358979f;

void ScreenSize(SceneObject* o, int& w, int& h)
{
    w = h = 0;
    if (o->scene && o->scene->app) {
        w = o->scene->app->mWidth;
        h = o->scene->app->mHeight;
    }
}

} // namespace

// ---- ready glow

CFxVialReady::CFxVialReady(SceneObject* owner) : FxEmitterBase(owner, 200, true, 150) { Fx::PlaySound("Vial"); }

void CFxVialReady::Update(float dt)
{
    // Each channel goes a tenth of the way to a fresh random value, so the colour wanders
    // smoothly: from 0 towards 200 it first reaches 20.
    red += float(CrtRand() % 255 - red) * 0.1f;
    green += float(CrtRand() % 255 - green) * 0.1f;
    blue += float(CrtRand() % 255 - blue) * 0.1f;
    // The extra term adds a thousandth of t on each call, so the spin quickens the longer the glow
    // lasts.
    t += (0.1f * t + dt) * 0.01f;
    const int r = CrtRand() % 100;
    const int gr = CrtRand() % 100;
    const int b = CrtRand() % 100;
    EmitOnEllipse(owner, emitter, t, r, gr, b);
    emitter->Update(dt * 0.01f);
}

void CFxVialReady::PreDraw(Graphics* g)
{
    if (!g)
        return;
    g->SetDrawMode(DrawMode::Additive);
    if (t < 1)
        g->SetColor(Color(int(t * red), int(t * green), int(t * blue), 255));
    else
        g->SetColor(Color(int(red), int(green), int(blue), 255));
    g->SetModulateImages(true);
    if (IMAGE_FLARE)
        g->DrawImageRotated(IMAGE_FLARE, owner->x - IMAGE_FLARE->mWidth * 0.5f,
                            owner->y - IMAGE_FLARE->mHeight * 0.5f, double(3 * t));
    g->SetModulateImages(false);
    g->SetDrawMode(DrawMode::Normal);
}

void CFxVialReady::Draw(Graphics* g)
{
    if (!g)
        return;
    g->SetDrawMode(DrawMode::Additive);
    emitter->Draw(g, nullptr, IMAGE_FLARE, owner->scene, 0);
    g->SetDrawMode(DrawMode::Normal);
}

// ---- vial

CFxVial::CFxVial(SceneObject* owner) : FxEmitterBase(owner, 200, true, 255)
{
    dustImage = Fx::LoadImage(owner, "Data/Images/dust");
    recipeImage = Fx::LoadImage(owner, "Data/Images/recipe");
}

CFxVial::~CFxVial()
{
    delete ready;
    delete dustImage;
    delete recipeImage;
}

void CFxVial::Update(float dt)
{
    const float s = dt * 0.01f;
    recipeShown = Fx::FlagSet("VIAL_RECIPE");
    shakeTime -= s;
    if (Fx::FlagSet("VIAL_SHAKE")) {
        // The flag works once: it is cleared as soon as it is read, and the shake then lasts about
        // 50 units of dt.
        shakeTime = 0.5f;
        Fx::ClearFlag("VIAL_SHAKE");
    }
    usedCount = 0;
    for (int i = 1; i <= 5; ++i)
        if (Fx::FlagSet(FormatString("VIAL_USED_%d", i).c_str()))
            ++usedCount;
    neededCount = 0;
    for (int i = 1; i <= 5; ++i)
        if (Fx::FlagSet(FormatString("VIAL_COMPONENTS_%d", i).c_str())) {
            // Here the number in the name is the amount itself, so VIAL_COMPONENTS_3 means three,
            // and the lowest flag set wins. The used flags above are counted instead: 2 and 5
            // alone give two.
            neededCount = i;
            break;
        }
    if (ready)
        ready->Update(dt);
    // Asking for at least one used component keeps 0 of 0 from counting as complete. A mismatch
    // sends the timer back to 0, so only unbroken time counts.
    if (neededCount == usedCount && usedCount > 0)
        readyTime += s;
    else
        readyTime = 0;
    if (readyTime > 1 && !ready)
        ready = new CFxVialReady(owner);
    if (readyTime > 7) {
        auto& host = GetEffectHost();
        if (host.runItemAction)
            host.runItemAction("VIAL", "FINISH_SPELL");
        // The counts come back from the flags on the next Update, so if those still agree then,
        // the sequence runs again.
        readyTime = 0;
        neededCount = 0;
        usedCount = 0;
        delete ready;
        ready = nullptr;
    }
    // Nothing new is emitted, but old particles still age. This path is also taken right after the
    // finish, which has just set usedCount to 0.
    if (usedCount == 0) {
        emitter->Update(dt * 0.1f);
        return;
    }
    const float x = owner->x, y = owner->y;
    for (int i = 0; i < usedCount; ++i) {
        // Picks a point less than 30 pixels from a centre 30 below the owner's position. The
        // velocity is a tenth of the way back, so a particle starting 20 to the right gets vx = -2
        // and drifts inward.
        const float phi = float(CrtRand() % 1024) / 1024.0f * 2 * kPi;
        const float r = float(CrtRand() % 255) / 255.0f * 30;
        Particle p = Fx::Template();
        p.x = x + std::sin(phi) * r;
        p.y = y + 30 + std::cos(phi) * r;
        p.vx = (x - p.x) * 0.1f;
        p.vy = (y + 30 - p.y) * 0.1f;
        if (owner->GetPixelAt(int(p.x), int(p.y), Fx::AtlasOf(owner), owner->scene, false) > 0) {
            p.r = CrtRand() % 255;
            p.g = CrtRand() % 255;
            p.b = CrtRand() % 255;
            p.alpha = int(owner->alpha);
            emitter->Emit(p);
        }
        // Stepped once per component, so with three in, the particles age three times as fast as
        // with one.
        emitter->Update(dt * 0.1f);
    }
}

void CFxVial::PreDraw(Graphics* g)
{
    const int a = int(readyTime);
    // Each tremble replaces the last one: added up, they walked the vial (and the recipe card
    // drawn beside it) some 50 pixels off the bench with every component put in.
    owner->x -= trembleX;
    trembleX = 0;
    // The tremble builds with the whole part of readyTime: none below 2, up to 1 pixel from 2, up
    // to 2 from 3, and at most 4 from 5 on or during a shake. Testing a > 0 avoids a zero divisor.
    if (a > 5 || shakeTime > 0)
        trembleX = float(CrtRand() % 5);
    else if (a > 0)
        trembleX = float(CrtRand() % a);
    owner->x += trembleX;
    if (readyTime > 2) {
        // Each draw covers a share of the distance left: half of it at readyTime 3, all of it from
        // 4 on.
        const float c = std::min((readyTime - 2) * 0.5f, 1.0f);
        int sw, sh;
        ScreenSize(owner, sw, sh);
        owner->x += c * (sw / 2.0f - owner->x);
        owner->y += c * (sh / 2.0f - owner->y);
    }
    // Comparing with the owner keeps it from drawing itself inside its own PreDraw.
    if (owner->shadow && owner->shadow != owner) {
        owner->shadow->x = owner->x;
        owner->shadow->y = owner->y;
        owner->shadow->Draw(g, nullptr, nullptr);
    }
    if (ready)
        ready->PreDraw(g);
    if (recipeShown && g) {
        g->SetDrawMode(DrawMode::Additive);
        emitter->opacity = owner->alpha;
        emitter->Draw(g, nullptr, dustImage, owner->scene, 0);
        g->SetDrawMode(DrawMode::Normal);
    }
}

void CFxVial::DrawTip(Graphics* g, const std::string& text, float tx, float ty)
{
    Font* font = FONT_OSPRAVENSMALL;
    if (!font)
        return;
    g->SetFont(font);
    const int w = g->StringWidth(text), h = font->GetHeight();
    int left = int(tx - w / 2.0f);
    if (left < 10)
        left = 0;
    int sw, sh;
    ScreenSize(owner, sw, sh);
    g->SetColor(Color(255, 255, 255, int(owner->alpha)));
    g->SetModulateImages(true);
    const EffectHost& host = GetEffectHost();
    // The plate is 30 wider and 28 taller than the text, so a text of 40 by 20 gets 70 by 48.
    // Without a tip image the text stands alone.
    if (Image* tip = host.smallTip ? host.smallTip() : nullptr)
        g->DrawImage(tip, Rect(std::min(sw - w - 10, left) - 15, int(ty - h / 2.0f - 18), w + 30, h + 28),
                     Rect(0, 0, tip->mWidth, tip->mHeight));
    g->DrawTaggedString(text, int(tx - w / 2.0f), int(ty - h / 2.0f) + font->GetAscent(), 0);
    g->SetModulateImages(false);
}

void CFxVial::Draw(Graphics* g)
{
    if (!g)
        return;
    if (recipeShown && recipeImage) {
        g->SetDrawMode(DrawMode::Additive);
        const float t = readyTime;
        if (t < 1)
            g->SetColor(Color(int(255 * t), int(100 * t), int(255 * t), 255));
        else
            g->SetColor(Color(255, 100, 255, 255));
        g->DrawImage(recipeImage, int(owner->x), int(owner->y + 10));
        // The count goes on plainly: added over the bright vial and the lens behind it, white
        // text on its tip read as nothing.
        g->SetDrawMode(DrawMode::Normal);
        DrawTip(g, FormatString("%d/%d", usedCount, neededCount), owner->x, owner->y + 30);
    }
    if (ready)
        ready->Draw(g);
}

} // namespace Orvo
