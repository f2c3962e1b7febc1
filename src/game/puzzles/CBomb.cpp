/*
 * Runs a countdown clock and an eight-slot code entry, and draws both itself from scene objects
 * that are kept invisible. A press makes the hit key visible; the release looks for that visible
 * object, feeds its digit into the slots and makes everything invisible again, then tests the code
 * once all eight slots are filled. A right code sets finished, which stops key input and switches
 * Update and Draw to a closing sequence timed by sinceFinished.
 */
#include "game/puzzles/CBomb.h"

#include "app/Strings.h"
#include "game/puzzles/IsoBoard.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/ScriptRecords.h"

#include <cctype>

ORVO_REGISTER_PUZZLE(Bomb, "bomb", [](Orvo::QelFile* s) -> CEventListener* { return new CBomb(s); });

namespace {

// Only the first character is tested for a digit, so "digit_7" is no key while "7" is. The cast
// matters because isdigit is undefined for negative char values.
bool IsKey(const std::string& name)
{
    if (name.empty())
        return false;
    if (std::isdigit(static_cast<unsigned char>(name[0])))
        return true;
    std::string upper = Orvo::ToUpper(name);
    return upper == "ENTER" || upper == "RESET";
}

void MakeAllInvisible(Orvo::QelFile* scene)
{
    if (scene)
        for (Orvo::SceneObject* o : scene->objects)
            o->invisible = true;
}

} // namespace

CBomb::CBomb(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    // The bomb draws everything itself; its keys stay as invisible hit areas.
    MakeAllInvisible(scene);
}

CBomb::~CBomb() = default;

Orvo::SceneObject* CBomb::Find(const char* name) const
{
    return mScene ? mScene->FindObject(name) : nullptr;
}

void CBomb::ClearSlots()
{
    for (int& s : slots)
        s = -1;
}

// Finds the rightmost empty slot, moves the digits to its right one place left and puts the new
// digit in slot 7. After 7 and then 3, slot 6 holds 7 and slot 7 holds 3, so the first digit typed
// ends in slot 0, in the order kCode is compared. With all slots full the digit is dropped.
void CBomb::Enter(int digit)
{
    int n = 7;
    while (n >= 0 && slots[n] != -1)
        --n;
    if (n < 0)
        return;
    for (int i = n; i < 7; ++i)
        slots[i] = slots[i + 1];
    slots[7] = digit;
}

void CBomb::MouseMove(int x, int y)
{
    mouseX = x;
    mouseY = y;
}

void CBomb::MouseDown(int x, int y, int)
{
    if (finished || !mScene)
        return;
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0 || hit >= mScene->ObjectCount())
        return;
    const char* name = mScene->GetObjectName(hit);
    if (!name || !IsKey(name))
        return;
    if (Puzzles::ExecuteCommand(SC_IFCLEAR, "BOMB_PASS"))
        Puzzles::ShowTopMessage(Puzzles::GetString("BOMBCODE"));
    // Being visible is the only record of which key is down; MouseUp depends on it.
    mScene->objects[hit]->invisible = false;
    Puzzles::PlaySound("BTN_PUSH");
}

void CBomb::MouseUp(int, int, int)
{
    if (finished || !mScene)
        return;
    // The pressed key is the one object that is not invisible.
    for (int i = 0; i < mScene->ObjectCount(); ++i) {
        if (mScene->objects[i]->invisible)
            continue;
        const char* name = mScene->GetObjectName(i);
        std::string key = name ? name : "";
        std::string upper = Orvo::ToUpper(key);
        if (upper == "ENTER" || upper == "RESET")
            ClearSlots();
        else if (!key.empty() && std::isdigit(static_cast<unsigned char>(key[0])))
            Enter(key[0] - '0');
        break;
    }
    // Must come after the loop, which needs the visible key, and before the early return below, or
    // a key would stay visible and be taken again on the next release.
    MakeAllInvisible(mScene);
    // A wrong code empties the slots and a right one sets finished, so full slots are met only on
    // the release that brought the eighth digit.
    for (int s : slots)
        if (s == -1)
            return;
    // The code is judged as the eighth digit arrives; "enter" submits nothing.
    bool right = Puzzles::ExecuteCommand(SC_IFSET, "BOMB_PASS");
    for (int i = 0; i < 8 && right; ++i)
        right = slots[i] == kCode[i];
    if (right) {
        // Written directly: Hide would also clear the alpha the bomb still draws them with.
        for (Orvo::SceneObject* o : mScene->objects)
            o->hidden = true;
        Puzzles::RunInitAction("SOLVED");
        finished = true;
        Puzzles::PlaySound("computer_ok");
    } else {
        Puzzles::PlaySound("computer_wrong");
        ClearSlots();
    }
}

void CBomb::Update(float dt)
{
    if (!finished) {
        // The factor 0.01 turns dt into the seconds that countdown and sinceFinished hold.
        countdown -= dt * 0.01f;
    } else {
        sinceFinished += dt * 0.01f;
        if (sinceFinished >= 5.0f) {
            // The clock races down with a beep every 200 counted seconds.
            int before = int(countdown / 200.0f);
            // This is 500 times the normal rate. A step from 3410 to 3390 takes the quotient from
            // 17 to 16 and so beeps once.
            countdown -= dt * 5.0f;
            if (int(countdown / 200.0f) != before)
                Puzzles::PlaySound("computer_beep");
        }
    }
    // The clock starts again from an hour in both states, so the closing race repeats as long as
    // Update is called.
    if (countdown <= 0.0f)
        countdown = 3600.0f;
}

void CBomb::DrawObjectAt(Orvo::Graphics* g, const char* name, float x, float y)
{
    IsoBoard::DrawAt(g, mScene, Find(name), x, y);
}

void CBomb::DrawClock(Orvo::Graphics* g)
{
    const Orvo::SceneObject* timer = Find("timer");
    if (!timer)
        return;
    // For the first five seconds after solving, the whole clock blinks, missing in every second
    // half-second.
    if (finished && sinceFinished < 5.0f && int(sinceFinished * 2.0f) % 2 == 1)
        return;
    std::string text = Orvo::FormatString("%02d:%02d", int(countdown / 60.0f), int(countdown) % 60);
    const float y = timer->y;
    int x = int(timer->x - 60.0f + 12.0f);
    const bool colonOff = int(countdown * 2.0f) % 60 % 2 == 1;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == ':') {
            if (!colonOff)
                DrawObjectAt(g, "digit_divider", float(x), y);
        } else {
            std::string name = std::string("digit_") + c;
            DrawObjectAt(g, name.c_str(), float(x), y);
        }
        // The colon is narrower than a digit, so the steps beside it are shorter: the five
        // characters stand at offsets 0, 26, 46, 66 and 92.
        x += i == 1 || i == 2 ? 20 : 26;
    }
}

void CBomb::Draw(Orvo::Graphics* g)
{
    if (!g || !mScene)
        return;
    if (finished) {
        // Odd quarter-seconds show the message and even ones leave it out, which makes it flash;
        // the object changes after two seconds.
        if (int(sinceFinished * 4.0f) % 2 == 1) {
            Orvo::SceneObject* o = Find(sinceFinished < 2.0f ? "WELLDONE" : "HAHAHAHA");
            if (o)
                o->Draw(g, mScene->atlasImage, mScene);
        }
    } else if (const Orvo::SceneObject* code = Find("code")) {
        const float codeX = code->x, codeY = code->y;
        for (int slot = 0; slot < 8; ++slot) {
            float x = codeX - 40.0f + 11.0f * float(slot);
            if (slots[slot] < 0)
                DrawObjectAt(g, "sm_digit_under", x, codeY + 10.0f);
            else
                DrawObjectAt(g, Orvo::FormatString("sm_digit_%d", slots[slot]).c_str(), x, codeY);
        }
    }
    DrawClock(g);
    if (Orvo::SceneObject* paper = Find("NEWSPAPER"))
        paper->Draw(g, mScene->atlasImage, mScene);
}
