// The open journal's frame update and pointer handling: the opening and closing zoom, page
// turns, the film strip and its replays, the close button and the location markers.
#include "game/script/Diary.h"

#include "app/OrvoAppBase.h"
#include "app/Strings.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneTypes.h"
#include "graphics/Image.h"

#include <algorithm>
#include <cstring>

using Orvo::SceneObject;

namespace {

const char* const kMarkerSuffix = "_location";
// Must equal the length of the suffix above, which must stay in lower case because MarkerStem
// compares it with lowered text.
const size_t kMarkerSuffixLength = 9;

// The two fade flags exclude each other, so each starter clears the opposite one before setting
// its own. Both accept null for parts the scene lacks.
void StartFadeOut(SceneObject* o)
{
    if (!o)
        return;
    o->flags &= ~uint32_t(Orvo::kFlagFadingIn);
    o->flags |= Orvo::kFlagFadingOut;
}

void StartFadeIn(SceneObject* o)
{
    if (!o)
        return;
    o->alphaSpeed = 4;
    o->flags &= ~uint32_t(Orvo::kFlagFadingOut);
    o->flags |= Orvo::kFlagFadingIn;
}

// The flash of a pressed button: back to nothing, fading in again while it stays hovered.
void Blink(SceneObject* o)
{
    // Unlike the fade starters this needs a real object; callers have passed OnPixels, which is
    // false for null, or tested the pointer themselves.
    o->alpha = 0;
    o->alphaSpeed = 4;
}

void MoveTo(SceneObject* o, float x, float y)
{
    o->x = x;
    o->y = y;
    o->InvalidateQuad();
}

} // namespace

// Tests the object's picture rather than its rectangle, in scene coordinates. The pixels come from
// the shared atlas when there is one, otherwise from the object's own image, which is loaded on
// the first test and kept on the object.
bool Diary::OnPixels(SceneObject* o, int sx, int sy)
{
    if (!o)
        return false;
    LoadImages();
    Orvo::Image* image = atlasImage;
    if (!image) {
        if (!o->ownImage && app)
            o->ownImage = app->LoadImageFile("Data/" + name + "/" + GetName(o->nameIndex), true);
        image = o->ownImage;
    }
    return o->GetPixelAt(sx, sy, image, this, false) > 0;
}

// A box of 167 by 454 around the strip's position, which moves as the strip slides. With the strip
// at x 232 it runs from 149 up to, but not including, 316.
bool Diary::InFilmBox(int sx, int sy) const
{
    const SceneObject* strip = mParts.FilmStrip;
    if (!strip)
        return false;
    const float left = strip->x - 83;
    const float top = strip->y - 227;
    return sx >= left && sx < left + 167 && sy >= top && sy < top + 454;
}

// Out-of-range indices give false, so a hit-test result can be passed straight in. The underscore
// matters: "FILMSTRIP" and its buttons differ at the fifth character and are not frames.
bool Diary::IsFilmFrame(int objectIndex) const
{
    if (objectIndex < 0 || objectIndex >= int(objects.size()))
        return false;
    return Orvo::ToUpper(GetObjectName(objectIndex)).compare(0, 5, "FILM_") == 0;
}

int Diary::ShownFilmFrames() const
{
    int count = 0;
    for (int i = 0; i < int(objects.size()); ++i)
        if (!objects[size_t(i)]->hidden && IsFilmFrame(i))
            ++count;
    return count;
}

// "Harbor_Location" gives "Harbor", with the name's own case kept; a name that is nothing but the
// suffix gives "". A non-empty stem also proves that the index is valid, and callers index objects
// on the strength of it.
std::string Diary::MarkerStem(int objectIndex) const
{
    if (objectIndex < 0 || objectIndex >= int(objects.size()))
        return std::string();
    std::string objectName = GetObjectName(objectIndex);
    if (objectName.size() <= kMarkerSuffixLength)
        return std::string();
    std::string stem = objectName.substr(0, objectName.size() - kMarkerSuffixLength);
    if (Orvo::ToLower(objectName.substr(stem.size())) != kMarkerSuffix)
        return std::string();
    return stem;
}

bool Diary::NearMarker(const SceneObject* marker, int sx, int sy) const
{
    const float dx = float(sx) - marker->x;
    const float dy = float(sy) - marker->y;
    // Squared distances avoid a root, and the edge counts as near: 18 across and 24 down gives
    // exactly 900.
    return dx * dx + dy * dy <= 30.0f * 30.0f;
}

// A non-zero spare marks a preview, and MouseMove sets it when it first shows one. Hiding does not
// clear it, so the list includes hidden previews and callers must check the flag.
std::vector<SceneObject*> Diary::AttachedPreviews() const
{
    std::vector<SceneObject*> previews;
    for (SceneObject* o : objects)
        if (o->spare != 0)
            previews.push_back(o);
    return previews;
}

void Diary::HideAttachedPreviews()
{
    for (SceneObject* p : AttachedPreviews())
        p->Hide(false);
}

void Diary::BeginClosing()
{
    // Must be set before the snapshot, which runs Update: at full zoom an update that is not
    // closing would take the opening as finished and delete the new picture.
    Closing = true;
    TakeSnapshot();
    PlayHostSound("DIARY_CLOSE");
}

void Diary::Update(float dt)
{
    QelFile::Update(dt);

    // The close button slides in over one second once the zoom picture is gone.
    if (!Snapshot)
        CloseSlide = std::max(0.0f, CloseSlide - dt * 0.01f);

    if (SceneObject* strip = mParts.FilmStrip) {
        float x = strip->x + (FilmOpen ? -4.0f : 4.0f) * dt;
        // The strip rests 40 short of the book's x and opens no further left than 232. The
        // CloseSlide share is added after both limits, otherwise they would cut it off: with the
        // book at 400 and CloseSlide 0.5 the closed strip stands at 380.
        if (mParts.StaticJournal && x > mParts.StaticJournal->x - 40)
            x = mParts.StaticJournal->x - 40;
        if (x < 232)
            x = 232;
        x += 40 * CloseSlide;
        strip->x = x;
        strip->InvalidateQuad();
        for (SceneObject* o : {mParts.FilmStripDown, mParts.FilmStripUp, mParts.Play})
            if (o)
                MoveTo(o, x, o->y);
        if (mParts.FilmStripBg)
            MoveTo(mParts.FilmStripBg, x - 4, mParts.FilmStripBg->y);
    }

    int k = 0;
    for (int i = 0; i < int(objects.size()); ++i) {
        SceneObject* o = objects[size_t(i)];
        if (o->hidden || !IsFilmFrame(i))
            continue;
        // Slots count shown frames only, from the scroll position. With FilmPos 2 the third shown
        // frame takes slot 0, 160 above the strip's y, and slot 3 lies 149 below it.
        int slot = k++ - FilmPos;
        if (slot >= 0 && slot <= 3 && mParts.FilmStrip) {
            o->alpha = 255;
            MoveTo(o, mParts.FilmStrip->x - 4, mParts.FilmStrip->y - 227 + 67 + 103 * slot);
        } else {
            // Frames scrolled out of view are made transparent and parked far away, not hidden:
            // the hidden flag decides whether a frame is counted at all and is written to the
            // save.
            o->alpha = 0;
            MoveTo(o, -1000, -1000);
        }
    }

    for (SceneObject* o : {mParts.Selection, mParts.Legend})
        if (o) {
            o->angle += 0.5f * dt;
            o->InvalidateQuad();
        }

    for (SceneObject* p : AttachedPreviews())
        if (!p->hidden) {
            // A preview opens at scale 50 and gains 2 per tick, so it is full size after 25 ticks,
            // a quarter of a second.
            p->scale = std::min(100.0f, p->scale + 2 * dt);
            p->InvalidateQuad();
        }

    if (Closing) {
        // A full zoom takes about 34 ticks either way. Closing tells the host at the end, while
        // opening just drops the picture, which switches DrawZoomed to the live journal and lets
        // the close button slide in.
        OpenZoom -= 0.03f * dt;
        if (OpenZoom <= 0) {
            OpenZoom = 0;
            if (DiaryHost* host = Host())
                host->CloseJournal();
            delete Snapshot;
            Snapshot = nullptr;
        }
    } else {
        OpenZoom += 0.03f * dt;
        if (OpenZoom >= 1) {
            OpenZoom = 1;
            delete Snapshot;
            Snapshot = nullptr;
        }
    }

    // A page turn starts at 255 and so fades for about 43 ticks.
    PageFade = std::max(0.0f, PageFade - 6 * dt);
}

void Diary::MouseMove(int x, int y)
{
    const int sx = x - offsetX;
    const int sy = y - offsetY;
    // HitTest takes window coordinates, whereas OnPixels and NearMarker take the scene coordinates
    // above.
    const int hit = HitTest(x, y, 0, 32);

    bool overMarker = false;
    std::string stem = MarkerStem(hit);
    if (!stem.empty()) {
        SceneObject* marker = objects[size_t(hit)];
        SceneObject* preview = FindObject((stem + "_mini").c_str());
        if (preview && preview != marker && NearMarker(marker, sx, sy)) {
            overMarker = true;
            // Only a hidden preview is set up; doing it on every move would throw a growing one
            // back to scale 50.
            if (preview->hidden) {
                preview->attachedObject = marker;
                preview->spare = 1;
                preview->scale = 50;
                preview->InvalidateQuad();
                preview->Show(false);
            }
        }
    }
    if (!overMarker)
        HideAttachedPreviews();

    CloseButtonHover = OnPixels(mParts.Ok, sx, sy);
    // The book wins where it overlaps the strip, so the part of the strip tucked beneath it does
    // not pull it out.
    FilmOpen = !OnPixels(mParts.StaticJournal, sx, sy) && InFilmBox(sx, sy);

    // Both arrows start fading out on every move, and the one under the pointer is then turned
    // round if its turn is possible. An arrow thus fades as soon as the pointer leaves it.
    StartFadeOut(mParts.PageRight);
    StartFadeOut(mParts.PageLeft);
    if (CanTurnForward() && OnPixels(mParts.PageRight, sx, sy))
        StartFadeIn(mParts.PageRight);
    if (CanTurnBack() && OnPixels(mParts.PageLeft, sx, sy))
        StartFadeIn(mParts.PageLeft);

    if (FilmOpen) {
        for (SceneObject* button : {mParts.FilmStripUp, mParts.FilmStripDown}) {
            StartFadeOut(button);
            if (OnPixels(button, sx, sy))
                StartFadeIn(button);
        }
        if (IsFilmFrame(hit) && mParts.Play) {
            // The play mark is moved onto the hovered frame, where MouseDown later looks for the
            // frame beneath it.
            MoveTo(mParts.Play, objects[size_t(hit)]->x, objects[size_t(hit)]->y);
            StartFadeIn(mParts.Play);
        }
    }
}

void Diary::MouseDown(int x, int y, int clicks)
{
    (void)clicks;
    // Presses are ignored until the opening zoom is complete, and again while the journal zooms
    // shut.
    if (OpenZoom < 1)
        return;
    const int sx = x - offsetX;
    const int sy = y - offsetY;

    if (!OnPixels(mParts.Journal, sx, sy) && !InFilmBox(sx, sy)) {
        BeginClosing();
        return;
    }

    if (CloseButtonHover) {
        PlayHostSound("DIARY_CLOSE");
        // The press only arms the button; MouseUp does the closing.
        CloseButtonPressed = true;
    }

    // A back turn waits until its arrow has come up in full under the pointer.
    if (PageID < int(Pages.size()) - 1 && OnPixels(mParts.PageRight, sx, sy)) {
        PlayHostSound("PAGETURN");
        Blink(mParts.PageRight);
        SetPage(PageID + 1);
        // Run again at the same point because the new page may allow different turns, so the
        // arrows need fresh fades.
        MouseMove(x, y);
    } else if (mParts.PageLeft && mParts.PageLeft->alpha == 255 && PageID >= 1) {
        PlayHostSound("PAGETURN");
        Blink(mParts.PageLeft);
        SetPage(PageID - 1);
        MouseMove(x, y);
    }

    if (FilmOpen) {
        const int frames = ShownFilmFrames();
        if (OnPixels(mParts.FilmStripDown, sx, sy)) {
            PlayHostSound("PAGETURN");
            Blink(mParts.FilmStripDown);
            // The last position still fills four slots: 6 frames stop at 2. Fewer than four would
            // give a negative position, which the reset below turns into 0.
            FilmPos = std::min(FilmPos + 1, frames - 4);
        }
        if (OnPixels(mParts.FilmStripUp, sx, sy)) {
            PlayHostSound("PAGETURN");
            Blink(mParts.FilmStripUp);
            FilmPos = std::max(FilmPos - 1, 0);
        }
        if (frames < 4)
            FilmPos = 0;
    }

    if (OnPixels(mParts.Play, sx, sy)) {
        // The frame under the play mark decides which cutscene runs.
        const bool wasHidden = mParts.Play->hidden;
        // The play mark lies over its frame and would be hit first, so it is hidden for this one
        // test and then restored.
        mParts.Play->hidden = true;
        const int under = HitTest(x, y, 0, 32);
        DiaryHost* host = Host();
        if (host && IsFilmFrame(under))
            host->ReplayCutscene(GetObjectName(under) + 5);
        mParts.Play->hidden = wasHidden;
    }

    const int hit = HitTest(x, y, 0, 32);
    const std::string stem = MarkerStem(hit);
    DiaryHost* host = Host();
    if (host && !stem.empty() && NearMarker(objects[size_t(hit)], sx, sy)) {
        const int target = host->FindScreenIndex(Orvo::ToUpper(stem));
        if (target >= 0) {
            // The marker of the current location just closes the journal with its zoom. Any other
            // one switches the location first and then closes at once, without a zoom.
            if (target == host->ActiveScreenIndex()) {
                BeginClosing();
            } else {
                host->SetActiveScreen(target);
                host->CloseJournal();
            }
        }
    }
}

void Diary::MouseUp(int x, int y, int clicks)
{
    (void)x, (void)y, (void)clicks;
    // Moving off the button before release clears the hover and so cancels the close. The sound
    // was already played on the press, which is why BeginClosing is not used here.
    if (CloseButtonPressed && CloseButtonHover) {
        Closing = true;
        TakeSnapshot();
    }
    CloseButtonPressed = false;
    CloseButtonHover = false;
}
