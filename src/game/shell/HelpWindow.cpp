/*
 * Drives a paged window drawn on one shared scene, where switching pages means hiding and showing
 * objects by name prefix. A press records what was hit, the release turns a closing button into a
 * pending result, and Update publishes that as the final result once the fade-out ends. The guide
 * page relies on drawing and hit testing in turn: drawing stores where each line and thumbnail
 * landed, and the next mouse move compares the pointer with those positions. Clicks then act on
 * the hover state the move left behind, so a press does not look at its own coordinates.
 */
#include "game/shell/HelpWindow.h"

#include "game/shell/GameApp.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "resources/ResourceIds.h"

#include <cstdio>

using Orvo::Color;
using Orvo::Font;
using Orvo::Graphics;

// One set of hooks serves every window. Being a local static, it is built on the first call, so a
// screen can fill it in at any point of start-up.
HelpWindowHooks& GetHelpWindowHooks()
{
    static HelpWindowHooks hooks;
    return hooks;
}

namespace {
int HeightOf(Font* font) { return font ? font->GetHeight() : 0; }
} // namespace

HelpWindow::HelpWindow(GameApp* app, MainMenu* owner)
    : CEventListener(9, nullptr), Orvo::QelFile(app, "extra", false), mOwner(owner), mApp(app)
{
    ShowPage(1);
    for (Orvo::SceneObject* o : objects)
        if (GetName(o->nameIndex)[0] == '!')
            o->tintR = o->tintG = o->tintB = 0;
    // 500 is fully transparent: Alpha gives 255 - 500 * 255 / 500 = 0, and Update then brings the
    // window in.
    mFade = 500;
    // Made invisible rather than hidden: MouseDown expects to find this same object under the
    // pointer before it has been shown.
    if (Orvo::SceneObject* o = FindObject("CLOSE_PUSHED"))
        o->invisible = true;
    if (Orvo::SceneObject* o = FindObject("OK_Pressed"))
        o->Hide(false);
    if (Orvo::SceneObject* o = FindObject("OK"))
        o->Show(false);
    if (Orvo::SceneObject* o = FindObject("Ok_HIGHLIGHT"))
        o->Hide(false);
    HideByPrefix("LOCKED", false);
    mTimer = 0;
    mSelectedWallpaper = -1;
    mWallpaperSize = 1;
    mMouseHeld = false;
    mZoomed = nullptr;
    mCurrentGuidePage = -1;
    mGuidePageCount = -1;
}

HelpWindow::~HelpWindow()
{
    mZoomed = nullptr;
    mGuidePages.clear();
}

// Every page starts from the same state: all page-specific prefixes are hidden first, then the
// page's own are shown. A new page's objects must be added to the hide list too, or they stay
// visible on the other pages. An unknown page number leaves all of them hidden.
void HelpWindow::ShowPage(int page)
{
    // The hovered index may belong to an object that is about to be hidden.
    mHovered = -1;
    mPage = page;
    for (const char* prefix : {"!", "HINT_BG", "E", "A", "SLOT", "BULLET", "RARROW", "LARROW", "WP", "TAVRIN",
                               "VIDEO_TAVRIN"})
        HideByPrefix(prefix, false);
    switch (page) {
    case 1:
        ShowByPrefix("!", false);
        ShowByPrefix("HINT_BG", false);
        break;
    case 3:
        ShowByPrefix("WP", false);
        // These marks share the "WP" prefix and were just shown with it, so they are hidden again
        // afterwards; no wallpaper is selected yet.
        for (const char* mark : {"WP1S", "WP2S", "WP3S", "WP4S"})
            HideByPrefix(mark, false);
        mSelectedWallpaper = -1;
        mWallpaperSize = 1;
        break;
    case 4:
        ShowByPrefix("TAVRIN", false);
        ShowByPrefix("VIDEO_TAVRIN", false);
        break;
    case 2:
        ShowByPrefix("SLOT", false);
        ShowByPrefix("RARROW", false);
        ShowByPrefix("LARROW", false);
        mGuidePageCount = 0;
        LoadGuide();
        break;
    case 0:
        ShowByPrefix("E", false);
        // "E" also matches the "E2" names, hence this order.
        HideByPrefix("E2", false);
        break;
    default:
        break;
    }
}

// Stores the index unchecked and reports success for any value; CurrentGuidePage does the range
// check, so read the page through it.
bool HelpWindow::SetGuideChapter(int page)
{
    mCurrentGuidePage = page;
    return true;
}

GuidePage* HelpWindow::CurrentGuidePage() const
{
    // The chapter comes unchecked from a saved profile or a link, so it is checked here.
    if (mCurrentGuidePage < 0 || mCurrentGuidePage >= int(mGuidePages.size()))
        return nullptr;
    return mGuidePages[size_t(mCurrentGuidePage)].get();
}

bool HelpWindow::LoadGuide()
{
    // The zoomed picture is borrowed from a page's image, so it is dropped before the pages are.
    mZoomed = nullptr;
    mGuidePages.clear();
    // A failed read leaves chapter 0 of 1 with no pages: CurrentGuidePage then gives null, and
    // both arrows wrap back to 0.
    mCurrentGuidePage = 0;
    mGuidePageCount = 1;
    std::string text;
    if (!ReadGuideFile(kGuidePath, text, mGuideError))
        return false;
    return ParseGuide(text, mGuidePages, mGuidePageCount, mGuideError);
}

ProfileRecord* HelpWindow::OwnerRecord() const
{
    const HelpWindowHooks& hooks = GetHelpWindowHooks();
    return hooks.currentRecord ? hooks.currentRecord(mOwner) : nullptr;
}

void HelpWindow::Play(const char* sound)
{
    if (mApp)
        mApp->PlaySound(sound, 1.0f, 1.0f);
}

void HelpWindow::ShowMessage(const char* textId, const char* headerId)
{
    const HelpWindowHooks& hooks = GetHelpWindowHooks();
    if (hooks.messageBox)
        hooks.messageBox(mApp ? mApp->GetString(textId) : textId, mApp ? mApp->GetString(headerId) : headerId);
}

bool HelpWindow::HoveredIs(const char* name) const
{
    // The first test matters when the scene has no such object: its index is negative as well, and
    // no hover would otherwise count as a match.
    return mHovered >= 0 && mHovered == FindObjectIndex(name);
}

int HelpWindow::FrameRectWidth() const
{
    Orvo::SceneObject* frame = FindObject("FRAME");
    return frame ? GetRectWidth(frame->frame) : 0;
}

int HelpWindow::FrameRectHeight() const
{
    Orvo::SceneObject* frame = FindObject("FRAME");
    return frame ? GetRectHeight(frame->frame) : 0;
}

// The fade runs from 500 (transparent) to 0 (opaque) and back at 10000 per unit of dt, so a dt of
// 0.01 moves it by 100 and the whole way takes about five updates. The final result is set only
// when the fade-out has passed 500, so the owner does not delete a window still in view.
void HelpWindow::Update(float dt)
{
    if (mPendingResult != -1) {
        mFade += dt * 10000;
        if (mFade > 500) {
            mFinalResult = mPendingResult;
            mFade = 500;
        }
    } else {
        mFade -= dt * 10000;
        if (mFade < 0)
            mFade = 0;
    }
    mTimer += dt * 0.01f;
    Orvo::QelFile::Update(dt);
}

void HelpWindow::MouseMove(int x, int y)
{
    // While the button is held the hover stays on the object that was pressed, so the release acts
    // on that one.
    if (!mMouseHeld)
        mHovered = HitTest(x, y, 0, 32);
    GuidePage* page = mPage == 2 ? CurrentGuidePage() : nullptr;
    if (!page)
        return;
    for (GuideLine& line : page->lines)
        line.hover = false;
    for (GuideImage& image : page->images)
        image.hover = false;
    Orvo::SceneObject* frame = FindObject("FRAME");
    if (frame && !page->lines.empty()) {
        // The frame's position is its centre, so the text column is measured to both sides of it.
        // With a frame 850 wide, b is 400, and a page with images gives up 120 on the right: links
        // react from 400 left of the centre to 280 right of it.
        const int b = (FrameRectWidth() - 50) / 2;
        const int r = page->images.empty() ? 0 : 120;
        const float left = frame->x + offsetX - b;
        const float right = frame->x + offsetX + b - r;
        if (left < x && x < right) {
            for (GuideLine& line : page->lines) {
                // Top and height come from the last DrawGuidePage. The first match ends the
                // search, so at most one line is hovered.
                if (line.link != -1 && line.top < y && y < line.top + line.height) {
                    line.hover = true;
                    break;
                }
            }
        }
    }
    for (GuideImage& image : page->images) {
        if (image.image && image.x < x && x < image.x + 160 && image.y < y && y < image.y + 100) {
            image.hover = true;
            break;
        }
    }
}

void HelpWindow::MouseDown(int x, int y, int clickCount)
{
    (void)x, (void)y, (void)clickCount;
    // A press on the enlarged picture only puts it away; it returns before the links and
    // thumbnails are looked at.
    if (mPage == 2 && mZoomed) {
        Play("PAPER");
        mZoomed = nullptr;
        return;
    }
    mMouseHeld = true;
    if (mPendingResult != -1 || mFinalResult != -1)
        return;
    // A scene object under the pointer takes the press even when it is no button; links and
    // thumbnails get it only when none is hovered.
    if (mHovered != -1) {
        if (ExtrasMouseDown())
            return;
        if (HoveredIs("RARROW")) {
            Play("PAPER");
            // Both arrows wrap: with 5 pages, right from index 4 gives 0 and left from 0 gives 4.
            int next = mCurrentGuidePage + 1;
            if (next >= mGuidePageCount)
                next = 0;
            SetGuideChapter(next);
        } else if (HoveredIs("LARROW")) {
            Play("PAPER");
            int next = mCurrentGuidePage - 1;
            if (next < 0)
                next = mGuidePageCount - 1;
            SetGuideChapter(next);
        } else if (HoveredIs("CLOSE_PUSHED")) {
            Play("BUTTON");
            objects[size_t(mHovered)]->invisible = false;
        } else if (HoveredIs("OK")) {
            Play("BUTTON");
            objects[size_t(mHovered)]->Hide(false);
            const int pressed = FindObjectIndex("OK_Pressed");
            if (pressed >= 0)
                objects[size_t(pressed)]->Show(false);
            // The hover moves to the pressed picture because MouseUp looks for that one, not for
            // "OK". If the scene lacks it, the hover becomes -1 and the release closes nothing.
            mHovered = pressed;
        }
        return;
    }
    GuidePage* page = mPage == 2 ? CurrentGuidePage() : nullptr;
    if (!page)
        return;
    // Following a link only moves the page index; the page itself stays alive.
    for (const GuideLine& line : page->lines) {
        if (line.link != -1 && line.hover) {
            Play("PAPER");
            SetGuideChapter(line.link);
        }
    }
    for (GuideImage& image : page->images) {
        if (image.hover) {
            Play("PAPER");
            mZoomed = image.image;
            break;
        }
    }
}

// Closing is decided here, before the buttons go back to their resting look and the hover is taken
// afresh. Once a result is pending, later presses and releases change nothing but mMouseHeld.
void HelpWindow::MouseUp(int x, int y, int clickCount)
{
    (void)clickCount;
    mMouseHeld = false;
    if (mPendingResult != -1 || mFinalResult != -1)
        return;
    if (mHovered != -1 && (mHovered == FindObjectIndex("OK_PRESSED") || mHovered == FindObjectIndex("CLOSE_PUSHED")))
        mPendingResult = 1;
    if (Orvo::SceneObject* o = FindObject("OK"))
        o->Show(false);
    if (Orvo::SceneObject* o = FindObject("OK_Pressed"))
        o->Hide(false);
    if (Orvo::SceneObject* o = FindObject("CLOSE_PUSHED"))
        o->invisible = true;
    mHovered = HitTest(x, y, 0, 32);
}

// The order of the tests is the priority: while mBackLabel is set, an enlarged picture does not
// change the caption outside page 0.
const char* HelpWindow::OkCaptionId() const
{
    if (mPage == 0)
        return "CLOSE";
    if (mBackLabel)
        return "BACK";
    if (mZoomed)
        return "CLOSE";
    return "HOME";
}

void HelpWindow::Draw(Graphics* g)
{
    const int width = mApp ? mApp->mWidth : 1280;
    // The scene is laid out 1280 wide and centred on the screen: a width of 1024 gives -128.
    offsetX = width / 2 - 640;
    const int a = Alpha();
    // The scene's objects have no fade of their own, so the window's alpha is written to each one
    // before every draw.
    for (Orvo::SceneObject* o : objects)
        o->alpha = float(a);
    Orvo::QelFile::Draw(g, 0);
    if (!g)
        return;

    const float ox = float(offsetX), oy = float(offsetY);
    g->SetColor(Color(245, 245, 255, a));
    g->SetFont(Orvo::FONT_OSPRAVEN);
    Orvo::SceneObject* frame = FindObject("FRAME");
    if (mPage != 4 && !mZoomed && frame && mApp) {
        char id[32];
        std::snprintf(id, sizeof id, "EXTRA_CONTENT_%d", mPage);
        const int H = FrameRectHeight();
        const int tx = int(frame->x + ox);
        const int ty = int(frame->y + oy - H / 2 + HeightOf(Orvo::FONT_OSPRAVEN) * 1.5 + 30);
        g->DrawTaggedString(mApp->GetString(id), tx, ty, -1, 0, true, 0, -1, -1);
    }

    g->SetFont(Orvo::FONT_OSPRAVENSMALL);
    const int okIndex = FindObjectIndex("Ok");
    if (okIndex >= 0 && mApp) {
        Orvo::SceneObject* ok = objects[size_t(okIndex)];
        Orvo::SceneObject* pressed = FindObject("OK_PRESSED");
        // The caption sinks by one pixel together with the pressed button.
        const int p = pressed && !pressed->hidden ? 1 : 0;
        const int cx = int(ok->x + ox);
        const int cy = int(ok->y + oy + HeightOf(Orvo::FONT_OSPRAVENMEDIUM) * 0.3 + p - 3);
        g->DrawTaggedString(mApp->GetString(OkCaptionId()), cx, cy, -1, 0, true, 0, -1, -1);
    }

    // The hovered object is drawn a second time, additively, to light it up. The flag is cleared
    // again so the next scene draw is a normal one.
    if (mHovered >= 0 && mHovered < int(objects.size())) {
        Orvo::SceneObject* o = objects[size_t(mHovered)];
        if (o->effectType == 0) {
            o->additive = true;
            o->Draw(g, atlasImage, this);
            o->additive = false;
        }
    }

    if (mPage == 2)
        DrawGuidePage(g, CurrentGuidePage());
    else
        DrawExtras(g);
}

void HelpWindow::DrawGuidePage(Graphics* g, GuidePage* page)
{
    Orvo::SceneObject* frame = FindObject("FRAME");
    if (!g || !frame)
        return;
    const int W = FrameRectWidth(), H = FrameRectHeight();
    const float ox = float(offsetX), oy = float(offsetY);
    const int a = Alpha();
    if (mZoomed) {
        const int m = W - 80, o = H - 120;
        const int zx = int(frame->x - m / 2 + ox), zy = int(frame->y - o / 2 - 18);
        g->DrawImage(mZoomed, zx, zy, m, o);
        g->SetColor(Color(100, 100, 100, 255));
        g->DrawRect(zx, zy, m, o);
        return;
    }
    // With a frame 850 wide and images on the page, the text takes 500 from x0 and the thumbnails
    // run from 550 to 710; without images the text gets 700.
    if (page) {
        const int x0 = int(frame->x - (W - 150) / 2 + ox);
        const int y0 = int(frame->y - (H - 100) / 2 + 70 + oy);
        const bool thumbnails = !page->images.empty();
        const int boxWidth = thumbnails ? W - 350 : W - 150;
        int y = y0, remaining = H - 100;
        for (GuideLine& line : page->lines) {
            Font* font = line.kind == 1 ? Orvo::FONT_OSPRAVENMEDIUM : Orvo::FONT_OSPRAVENSMALL;
            g->SetFont(font);
            const int spacing = int(HeightOf(font) * 0.8);
            g->SetColor(line.hover ? Color(255, 100, 100, a) : Color(255, 255, 255, a));
            const int h = font ? g->DrawWrappedText(Orvo::Rect(x0, y, boxWidth, remaining), line.text, spacing,
                                                    thumbnails ? -1 : 0, nullptr, -1, nullptr)
                               : 0;
            // Kept for MouseMove's link test. As y grows, remaining shrinks by the same amount, so
            // the bottom of the text box stays put. Without a font the height is 0 and the line
            // cannot be hovered.
            line.height = h;
            line.top = y;
            y += h;
            remaining -= h;
        }
        int tx = x0 + boxWidth + 50, ty = y0;
        g->SetModulateImages(true);
        for (GuideImage& image : page->images) {
            // Thumbnails are loaded when their page is first drawn. One that fails is tried again
            // on each draw and leaves no gap, since ty moves on only after a drawn picture.
            if (!image.image && mApp)
                image.image = mApp->LoadImageFile(kGuideScreensFolder + image.src, true);
            if (!image.image)
                continue;
            g->SetColor(Color(255, 255, 255, a));
            g->DrawImage(image.image, tx, ty, 160, 100);
            // The position is stored for MouseMove, which tests the same 160 by 100 area.
            image.x = tx;
            image.y = ty;
            g->SetColor(image.hover ? Color(255, 100, 100, a) : Color(100, 100, 100, a));
            g->DrawRect(tx, ty, 160, 100);
            ty += 110;
        }
        g->SetModulateImages(false);
    }
    if (Orvo::SceneObject* slot = FindObject("SLOT")) {
        g->SetFont(Orvo::FONT_OSPRAVENMEDIUM);
        g->SetColor(Color(255, 255, 255, a));
        char number[16];
        // Chapters count from 0 inside and from 1 on screen; the number is drawn even when there
        // is no page to show.
        std::snprintf(number, sizeof number, "%d", mCurrentGuidePage + 1);
        g->DrawTaggedString(number, int(slot->x + ox), int(slot->y + 9 + oy), -1, 0, true, 0, -1, -1);
    }
}
