/*
 * Runs a dialog whose buttons are sets of scene objects, one per look, told apart by name endings
 * and swapped by showing and hiding. Pointer moves set the hovered index, a press swaps the idle
 * object for the pressed one, and a release turns the stem into a pending result. Update then
 * fades the screen out and copies the pending result to the final one. While both results are -1
 * the screen takes clicks; once one is set, presses and releases no longer change buttons or
 * results.
 */
#include "game/shell/MenuFrame.h"

#include "app/AppSystem.h"
#include "app/Strings.h"
#include "game/scene/SceneObject.h"
#include "game/shell/GameApp.h"
#include "graphics/Graphics.h"

using namespace Orvo;

namespace {

// Lower case, because SplitButtonName compares them with a lower-cased object name.
const char* const kLooks[] = {"_unpressed", "_pressed", "_mouseon"};

} // namespace

MenuFrame::MenuFrame(GameApp* app, int typeId, const std::string& sceneName, bool holdHover, bool lookUpAfterPress)
    : CEventListener(typeId, nullptr), QelFile(app, sceneName, false), mApp(app), mHoldHover(holdHover),
      mLookUpAfterPress(lookUpAfterPress)
{
    mScene = this;
    PlaceOnScreen();
    ResetButtons();
    // Only the flag is set here: a virtual call in this constructor would not reach a derived
    // screen's ResultWhenSceneMissing, so Update asks for the result.
    if (!HasRectTable() || ObjectCount() == 0) {
        mSceneMissing = true;
        std::string reason = GetErrorText().empty() ? "no readable scene in Data/" + sceneName + "/" + sceneName +
                                                          ".scr and .dat"
                                                    : GetErrorText();
        AppOutputDebugString("Menu screen \"" + sceneName + "\" cannot open: " + reason + "; it closes\n");
    }
}

MenuFrame::~MenuFrame() = default;

void MenuFrame::PlaceOnScreen()
{
    // A width of 1280 gives 640 - 512 = 128; a screen narrower than 1024 gives a negative offset.
    // PointOnObject subtracts the same offset.
    offsetX = (mApp ? mApp->mWidth : 1024) / 2 - 512;
}

// The stem and look come back in lower case, so "OK_Pressed copy" gives "ok", "_pressed" and "
// copy". On false, stem and look keep their earlier values.
bool MenuFrame::SplitButtonName(const std::string& objectName, std::string& stem, std::string& look,
                                std::string& suffix)
{
    std::string lower = ToLower(objectName);
    suffix.clear();
    if (lower.size() > 5 && lower.compare(lower.size() - 5, 5, " copy") == 0) {
        suffix = " copy";
        lower.resize(lower.size() - 5);
    }
    for (const char* candidate : kLooks) {
        std::string l = candidate;
        // The strict size test refuses a name that is nothing but a look, so a stem is never
        // empty.
        if (lower.size() > l.size() && lower.compare(lower.size() - l.size(), l.size(), l) == 0) {
            stem = lower.substr(0, lower.size() - l.size());
            look = l;
            return true;
        }
    }
    return false;
}

int MenuFrame::FindButtonObject(const std::string& stem, const std::string& look, const std::string& suffix) const
{
    return FindObjectIndex((stem + look + suffix).c_str());
}

void MenuFrame::ResetButtons()
{
    std::string stem, look, suffix;
    for (int i = 0; i < ObjectCount(); ++i) {
        const char* name = GetObjectName(i);
        if (!name || !SplitButtonName(name, stem, look, suffix))
            continue;
        // Objects outside a button set were skipped above and keep their visibility.
        if (look == "_unpressed")
            objects[i]->Show(false);
        else
            objects[i]->Hide(false);
    }
}

bool MenuFrame::IsObjectShown(const char* name) const
{
    SceneObject* object = FindObject(name);
    return object && !object->hidden;
}

void MenuFrame::SetObjectShown(const char* name, bool shown)
{
    if (SceneObject* object = FindObject(name)) {
        if (shown)
            object->Show(false);
        else
            object->Hide(false);
    }
}

void MenuFrame::Update(float dt)
{
    // Closes without a fade, since there is nothing to show; both results are set in the same
    // update.
    if (mSceneMissing && mPendingResult == -1) {
        mPendingResult = ResultWhenSceneMissing();
        mFinalResult = mPendingResult;
        return;
    }
    if (mPendingResult == -1) {
        // The fade starts at 500, so with dt 0.016 each update takes off 160 and the screen is
        // fully visible on the fourth.
        mFade -= dt * 10000.0f;
        if (mFade < 0.0f)
            mFade = 0.0f;
    } else {
        mFade += dt * 10000.0f;
        // The final result waits until the fade has passed its end, so the owner doesn't remove
        // the screen while it is still visible.
        if (mFade > kFadeClosed) {
            mFade = kFadeClosed;
            mFinalResult = mPendingResult;
        }
    }
}

void MenuFrame::Draw(Graphics* g)
{
    float alpha = static_cast<float>(FadeAlpha());
    // Overwrites each object's alpha on every draw, so a value set elsewhere doesn't last.
    for (SceneObject* object : objects)
        object->alpha = alpha;
    QelFile::Draw(g, 0);
    DrawTexts(g);
}

bool MenuFrame::AddFrameLook(FrameLook& look) const
{
    if (mSceneMissing)
        return false;
    look.Add(this);
    look.Add(FadeAlpha());
    look.Add(mHovered);
    look.Add(mPendingResult);
    look.Add(mFinalResult);
    look.Add(mMouseHeld);
    return look.AddScene(*this);
}

bool MenuFrame::PointOnObject(int index, int x, int y)
{
    if (index < 0 || index >= ObjectCount())
        return false;
    SceneObject* object = objects[index];
    LoadImages();
    // Without a shared atlas, the object's own picture is loaded on its first hit test.
    if (!atlasImage && !object->ownImage && app)
        object->ownImage = app->LoadImageFile("Data/" + name + "/" + GetName(object->nameIndex), true);
    Image* image = atlasImage ? atlasImage : object->ownImage;
    return object->GetPixelAt(x - offsetX, y - offsetY, image, this, false) > 0;
}

int MenuFrame::FindHovered(int x, int y)
{
    for (int i = ObjectCount() - 1; i >= 0; --i)
        if (!objects[i]->hidden && PointOnObject(i, x, y))
            return i;
    return -1;
}

void MenuFrame::MouseMove(int x, int y)
{
    // Keeps the pressed object as the hovered one during a drag, so MouseUp can test whether the
    // pointer is still on it.
    if (mHoldHover && mMouseHeld)
        return;
    mHovered = FindHovered(x, y);
}

void MenuFrame::MouseDown(int x, int y, int clickCount)
{
    (void)clickCount;
    mMouseHeld = true;
    if (mPendingResult != -1 || mFinalResult != -1 || mHovered < 0 || mHovered >= ObjectCount())
        return;
    std::string stem, look, suffix;
    const char* hoveredName = GetObjectName(mHovered);
    if (!hoveredName || !SplitButtonName(hoveredName, stem, look, suffix) || look != "_unpressed")
        return;
    int pressed = FindButtonObject(stem, "_pressed", suffix);
    if (mApp)
        mApp->PlaySound("BUTTON", 1.0f, 1.0f);
    objects[mHovered]->Hide(false);
    // Without a pressed object, the hover stays on the idle one just hidden, which MouseUp
    // recognises by its hidden flag when the hover is held.
    if (pressed >= 0) {
        objects[pressed]->Show(false);
        mHovered = pressed;
    }
    if (mLookUpAfterPress)
        mHovered = FindHovered(x, y);
}

void MenuFrame::MouseUp(int x, int y, int clickCount)
{
    (void)clickCount;
    mMouseHeld = false;
    if (mPendingResult != -1 || mFinalResult != -1)
        return;
    std::string stem, look, suffix;
    if (mHovered >= 0 && mHovered < ObjectCount()) {
        const char* hoveredName = GetObjectName(mHovered);
        if (hoveredName && SplitButtonName(hoveredName, stem, look, suffix)) {
            bool released;
            if (!mHoldHover)
                released = look == "_pressed"; // the hover followed the pointer
            else if (look == "_pressed")
                // The hover was held since the press: count it only with the pointer still on it.
                released = PointOnObject(mHovered, x, y);
            else
                released = look == "_unpressed" && objects[mHovered]->hidden && PointOnObject(mHovered, x, y);
            if (released)
                mPendingResult = ResultForButton(stem);
        }
    }
    // Must follow the release test, which reads the hidden flag this resets.
    ResetButtons();
    if (mLookUpAfterPress) {
        // The sampling size passed is the panel's object index, as these screens always did;
        // it only matters until the next pointer move.
        int panel = FindObjectIndex("OPTIONS_BG");
        mHovered = HitTest(x, y, panel > 0 ? panel : 0, 32);
    } else {
        mHovered = FindHovered(x, y);
    }
}
