// The in-game screen's new-clue and new-person notices: the clue's picture flies in from where it
// was found, rests in the middle and flies into the journal button; a new person's silhouette
// fades in, turns like a card to the portrait, rests and flies into the journal button too. A
// clue notice always goes first; a click during a rest only ends the rest.
#include "game/script/ScreenSelect.h"

#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCentreY = 320;
constexpr float kRestSeconds = 2;

// The image centred on (x, y) at k percent of its size.
void DrawScaled(Orvo::Graphics* g, Orvo::Image* image, int x, int y, int k)
{
    const int w = image->mWidth, h = image->mHeight;
    g->DrawImage(image, x - w * k / 200, y - h * k / 200, w * k / 100, h * k / 100);
}

} // namespace

void ScreenSelect::UpdateNotices(float dt)
{
    const float s = dt * 0.01f;

    if (ClueNoticeHold) {
        ClueNoticeHoldTime += s;
        if (ClueNoticeHoldTime > kRestSeconds)
            ClueNoticeHold = false;
    } else if (PersonNoticeHold) {
        PersonNoticeHoldTime += s;
        if (PersonNoticeHoldTime > kRestSeconds)
            PersonNoticeHold = false;
    }

    if (ClueNoticeTime > 0 && !ClueNoticeHold) {
        const float before = ClueNoticeTime;
        float after = before - s;
        if (before > 1 && after <= 1) {
            after = 1;
            ClueNoticeHold = true;
            ClueNoticeHoldTime = 0;
        } else if (before <= 1 && after < 0) {
            after = 0;
        }
        ClueNoticeTime = after;
        return;
    }

    // A person waits, banner and all, until a clue notice has flown out.
    if (PersonNoticeTime <= 0 || PersonNoticeHold || ClueNoticeTime > 0)
        return;
    if (PersonNoticeTime > 1) {
        if (PersonNoticeTime == 3)
            ShowTopMessage(GetString("PERSONNEW") + GetString(NewPersonName), 5);
        PersonNoticeTime -= s;
        if (PersonNoticeTime <= 1) {
            PersonNoticeTime = 1;
            PersonNoticeHold = true;
            PersonNoticeHoldTime = 0;
        }
    } else {
        PersonNoticeTime = std::max(0.0f, PersonNoticeTime - s);
    }
}

bool ScreenSelect::NoticeRunning() const
{
    return ClueNoticeTime > 0 || PersonNoticeTime > 0;
}

bool ScreenSelect::NoticeHoldClick()
{
    if (ClueNoticeHold) {
        ClueNoticeHold = false;
        return true;
    }
    if (PersonNoticeHold) {
        PersonNoticeHold = false;
        return true;
    }
    return false;
}

void ScreenSelect::DrawNotices(Orvo::Graphics* g)
{
    if (!g)
        return;
    const int cx = ViewWidth() / 2;
    // Both notices end at the journal button; without one a picture shrinks where it rests.
    const float dx = Hud.DiaryButton ? Hud.DiaryButton->x : static_cast<float>(cx);
    const float dy = Hud.DiaryButton ? Hud.DiaryButton->y : static_cast<float>(kCentreY);
    auto flyOut = [&](Orvo::Image* image, float a) {
        const int x = static_cast<int>(std::trunc((cx - dx) * a) + dx);
        const int y = static_cast<int>(std::trunc((kCentreY - dy) * a) + dy);
        DrawScaled(g, image, x, y, 10 + static_cast<int>(90 * a));
    };

    if (ClueNoticeTime > 0 && NewClueImage) {
        const float a = ClueNoticeTime;
        if (a > 1) {
            const float t = 2 - a;
            const int x = static_cast<int>((cx - ClueOriginX) * t) + ClueOriginX;
            const int y = static_cast<int>((kCentreY - ClueOriginY) * t) + ClueOriginY;
            DrawScaled(g, NewClueImage, x, y, 10 + static_cast<int>(90 * t));
        } else {
            flyOut(NewClueImage, a);
        }
        return;
    }

    if (PersonNoticeTime <= 0 || !PersonPortraitImage)
        return;
    const float b = PersonNoticeTime;
    if (b <= 1) {
        flyOut(PersonPortraitImage, b);
        return;
    }
    // The card: its width follows the turn, its height stays full.
    const int p = std::min(100, static_cast<int>(std::fabs(2 * (b - 1.5f)) * 100));
    Orvo::Image* card = b > 1.5f ? NewPersonImage : PersonPortraitImage;
    if (!card)
        return;
    const int w = card->mWidth, h = card->mHeight;
    const bool fading = b > 2.5f;
    if (fading) {
        const int alpha = static_cast<int>(255 * (1 - 2 * (b - 2.5f)));
        g->SetModulateImages(true);
        g->SetColor(Orvo::Color(255, 255, 255, std::max(0, std::min(255, alpha))));
    }
    g->DrawImage(card, cx - w * p / 200, kCentreY - h / 2, w * p / 100, h);
    if (fading)
        g->SetModulateImages(false);
}
