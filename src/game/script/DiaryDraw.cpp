// The journal's drawing: the book scene, the page layout of the mark-up, the close button, the
// location previews and the zoom snapshot.
#include "game/script/Diary.h"

#include "app/OrvoAppBase.h"
#include "app/Strings.h"
#include "game/scene/SceneObject.h"
#include "game/script/DiaryMarkup.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/ImageRegistry.h"
#include "graphics/MemoryImage.h"
#include "graphics/Rect.h"
#include "resources/ResourceIds.h"

#include <memory>

using Orvo::Color;
using Orvo::Graphics;
using Orvo::SceneObject;

namespace {

// A null font counts as height 0, so text set in it gets a line step of 0 instead of crashing.
int FontHeight(Orvo::Font* font)
{
    return font ? font->GetHeight() : 0;
}

bool SameNoCase(const std::string& a, const std::string& b)
{
    return Orvo::ToUpper(a) == Orvo::ToUpper(b);
}

} // namespace

// Finds a picture by name, ignoring case, and loads it on first use. The cache owns the image and
// the destructor deletes it, so callers must not. A failed load is not remembered: null comes back
// and the next layout pass tries again.
Orvo::Image* Diary::CachedPicture(const std::string& name)
{
    for (auto& entry : ImageCache)
        if (SameNoCase(entry.first, name))
            return entry.second;
    Orvo::Image* image = app ? app->LoadImageFile("Data/pics/" + name, true) : nullptr;
    if (image)
        ImageCache.push_back({name, image});
    return image;
}

// Walks the tokens once, moving y down and room down by the same amounts. With draw false it only
// measures; both passes share the arithmetic, so what was measured is what gets painted. The
// returned room goes negative when the page overflows, and DrawPage relies on that.
int Diary::LayoutPass(Graphics* g, const std::vector<DiaryToken>& tokens, int x, int y, int width, int room,
                      float scale, int alpha, int textAlpha, bool draw, bool& picture)
{
    // Untagged text steps its lines closer than the body tag does: the journal's font is made
    // tall enough for that step.
    int lineHeight = int(float(FontHeight(Orvo::FONT_OSPRAVENDIARY)) * 0.7f * scale);
    for (const DiaryToken& t : tokens) {
        switch (t.kind) {
        case DiaryToken::Heading:
            g->SetFont(Orvo::FONT_OSPRAVENMEDIUM);
            // A tag's line step stays in force for the breaks and text after it, until the next
            // tag. With a font height of 30 and scale 1 a heading steps by 24.
            lineHeight = int(float(FontHeight(Orvo::FONT_OSPRAVENMEDIUM)) * 0.8f * scale);
            break;
        case DiaryToken::Body:
            g->SetFont(Orvo::FONT_OSPRAVENDIARY);
            lineHeight = int(float(FontHeight(Orvo::FONT_OSPRAVENDIARY)) * scale);
            break;
        case DiaryToken::Break:
            y += lineHeight;
            room -= lineHeight;
            break;
        case DiaryToken::Text:
        case DiaryToken::LocalText: {
            // Text carries its words in the token, LocalText a key for the app's string table.
            // Without an app the string is empty and the token takes no room.
            std::string text = t.kind == DiaryToken::Text ? t.value : app ? app->GetString(t.value) : std::string();
            if (text.empty())
                break;
            int h = g->GetWrappedTextHeight(width, text, lineHeight);
            if (draw) {
                g->SetColor(Color(0, 0, 0, textAlpha));
                g->DrawWrappedText(Orvo::Rect(x, y, width, room), text, lineHeight, 0);
            }
            y += h;
            room -= h;
            break;
        }
        case DiaryToken::Picture: {
            Orvo::Image* image = CachedPicture(t.value);
            if (!image)
                break;
            int w = image->GetWidth();
            int h = image->GetHeight();
            int px = x + width / 2 - w / 2;
            // A picture wider than the column keeps its right edge on the column's and overhangs
            // to the left: with w 400 and width 300 the centred px of x - 50 becomes x - 100.
            if (px + w > x + width)
                px = x + width - w;
            // A picture taller than the room left is centred on that room, so it sticks out
            // equally above and below: room 200 and h 300 give y - 50.
            int py = h > room ? y + room / 2 - h / 2 : y;
            if (draw) {
                // Modulation makes the alpha set below apply to the picture, which lets it fade
                // with its page. It is switched off again so that later images are not tinted.
                g->SetModulateImages(true);
                g->SetColor(Color(255, 255, 255, alpha));
                g->DrawImage(image, px, py);
                g->SetModulateImages(false);
            }
            y += h;
            room -= h;
            picture = true;
            break;
        }
        }
    }
    return room;
}

void Diary::DrawPage(Graphics* g, int page, int alpha)
{
    if (!g)
        return;
    const int x = offsetX + 328;
    const int top = 130;
    const int width = 300;
    // Text is never fully opaque: alpha 255 gives 200, and 127 gives 99.
    const int textAlpha = alpha * 200 / 255;
    g->SetFont(Orvo::FONT_OSPRAVENDIARY);
    g->SetColor(Color(0, 0, 0, textAlpha));
    g->DrawTaggedString(Orvo::FormatString("%d / %d", page + 1, int(Pages.size())), x + 150, 560, -1, 0, true, 0, -1,
                        -1);

    if (page >= 0 && page < int(Pages.size())) {
        std::vector<DiaryToken> tokens = ParseDiaryMarkup(ExpandDiaryPage(Pages[size_t(page)]));
        // Measure first; a page taller than the area is drawn again with its lines squeezed.
        bool picture = false;
        float scale = 1;
        // The pass gets 430 of room but is subtracted from 500, so height is the content plus 70.
        // Content of 480 returns -50, giving height 550 and a scale of about 0.91. The scale
        // shortens line steps only; glyphs and pictures keep their size.
        int height = 500 - LayoutPass(g, tokens, x, top, width, 430, scale, alpha, textAlpha, false, picture);
        bool scaled = false;
        if (height > 500) {
            scale = 500.0f / float(height);
            height = 500;
            scaled = true;
        }
        // Only a page with a picture is moved down. Height 370 gives 200 - 185 = 15; an unscaled
        // height above 400 would give a negative offset and is held at 0.
        int offset = picture ? (scaled ? 250 - height / 2 : 200 - height / 2) : 0;
        if (offset < 0)
            offset = 0;
        bool unused = false;
        LayoutPass(g, tokens, x, top + offset, width, height, scale, alpha, textAlpha, true, unused);
    }

    // One arrow over the page: the way on while two more pages follow, else the way back.
    if (page < int(Pages.size()) - 2 && !PageText(page + 1).empty()) {
        if (mParts.PageRight)
            mParts.PageRight->Draw(g, nullptr, this);
    } else if (page >= 2) {
        if (mParts.PageLeft)
            mParts.PageLeft->Draw(g, nullptr, this);
    }
}

void Diary::Draw(Graphics* g)
{
    const int w = app ? app->mWidth : 1280;
    const int h = app ? app->mHeight : 800;
    // Centres the 1280 by 800 scene in the window; a width of 1024 gives offsetX -128. The pointer
    // handlers subtract these same offsets, so hit tests match the last draw.
    offsetX = w / 2 - 640;
    offsetY = h / 2 - 400;

    // Previews are drawn by hand beside their markers, never by the scene.
    std::vector<SceneObject*> previews = AttachedPreviews();
    // The flags are kept in the order of previews and put back by index in the last loop, so the
    // list must not change in between.
    std::vector<bool> wasHidden;
    for (SceneObject* p : previews) {
        wasHidden.push_back(p->hidden);
        p->hidden = true;
    }

    QelFile::Draw(g, 0);
    if (g) {
        if (mParts.Selection)
            mParts.Selection->Draw(g, nullptr, this);
        // During a turn the two pages cross-fade: at PageFade 100 the old one is drawn with alpha
        // 100 and the new one with 155. A previous page of -1 means there is nothing to fade out.
        if (PageFade > 0 && PrevPageID != -1)
            DrawPage(g, PrevPageID, int(PageFade));
        DrawPage(g, PageID, 255 - int(PageFade));
    }

    const bool is3D = g && g->mIs3D;
    if (is3D) {
        if (mParts.CloseButtonBg) {
            mParts.CloseButtonBg->Show(false);
            // CloseSlide 1 puts the tab 60 units from its home position, 0.5 puts it 30 away and 0
            // brings it home.
            mParts.CloseButtonBg->y = mParts.CloseButtonBg->homeY + CloseSlide * 60;
            mParts.CloseButtonBg->InvalidateQuad();
        }
        for (SceneObject* o : {mParts.OkHighlight, mParts.Ok, mParts.OkPressed})
            if (o) {
                o->x = o->homeX;
                o->y = o->homeY;
                o->alpha = 255;
                o->InvalidateQuad();
            }
        // The button comes once its tab has slid in.
        if (CloseSlide == 0) {
            // Update clamps CloseSlide with a floor of exactly 0, which is why the equality test
            // above can succeed. Pressed takes precedence over hover.
            SceneObject* button = CloseButtonPressed ? mParts.OkPressed
                                  : CloseButtonHover ? mParts.OkHighlight
                                                     : mParts.Ok;
            if (button)
                button->Draw(g, nullptr, this);
        }
    }

    for (size_t i = 0; i < previews.size(); ++i) {
        SceneObject* p = previews[i];
        // Restored before the early continue, so a preview that is not drawn still gets its own
        // flag back.
        p->hidden = wasHidden[i];
        SceneObject* marker = p->attachedObject;
        if (p->hidden || !is3D || !marker)
            continue;
        // The distance from the marker grows with the preview: scale 50 gives 62 across and 54 up,
        // scale 100 gives 92 and 77.
        p->x = marker->x + 32 + int(p->scale * 120 / 100) / 2;
        p->y = marker->y - 32 - int(p->scale * 90 / 100) / 2;
        p->InvalidateQuad();
        p->Draw(g, nullptr, this);
    }
}

void Diary::DrawZoomed(Graphics* g)
{
    // The live journal is drawn once the zoom is complete, or when there is no picture to zoom.
    if (!(OpenZoom < 1 && Snapshot)) {
        Draw(g);
        return;
    }
    if (!g)
        return;
    const int w = Snapshot->GetWidth();
    const int h = Snapshot->GetHeight();
    // The picture grows from a fifth of its size to full size while its centre travels from the
    // anchor to the middle. At OpenZoom 0.5 the size factor is 0.6, and with w 1280 and an anchor
    // at 100 the centre is at 370.
    const float f = 0.8f * OpenZoom + 0.2f;
    const int cx = int(float(w / 2 - OpenAnchorX) * OpenZoom + float(OpenAnchorX));
    const int cy = int(float(h / 2 - OpenAnchorY) * OpenZoom + float(OpenAnchorY));
    const int dw = int(float(w) * f);
    const int dh = int(float(h) * f);
    g->DrawImage(Snapshot, cx - dw / 2, cy - dh / 2, dw, dh);
}

void Diary::TakeSnapshot()
{
    HideAttachedPreviews();
    const int w = app ? app->mWidth : 1280;
    const int h = app ? app->mHeight : 800;
    delete Snapshot;
    auto* image = new Orvo::MemoryImage();
    image->Create(w, h);
    Snapshot = image;
    // Puts the film strip and its frames in place before they are drawn. The step is tiny so that
    // the zoom and fades hardly move, and because Snapshot is already set the close button does
    // not slide.
    Update(0.001f);
    // The update may have finished a zoom and dropped the picture already.
    if (!Snapshot)
        return;
    std::unique_ptr<Graphics> g(Snapshot->CreateGraphics());
    Draw(g.get());
    // The software draw read back the pictures kept in their textures only.
    Orvo::ImageRegistry::DropReadBackBits();
}
