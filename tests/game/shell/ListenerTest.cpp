/*
 * Checks what a listener does when a subclass overrides nothing: the constructor's stored values,
 * the constant answers, the destruction path and the panel test. The two small subclasses supply
 * fixed constructor arguments, and each test builds its own objects, so no order between tests is
 * needed.
 */
#include <gtest/gtest.h>

#include "app/OrvoAppBase.h"
#include "game/shell/CEventListener.h"
#include "game/shell/KeyValueStore.h"

namespace ListenerTest {

namespace {

// Overrides nothing, so calls on it run the base class's own defaults, here with a null scene.
class PlainListener : public CEventListener {
public:
    PlainListener() : CEventListener(7, nullptr) {}
};

// Counts destructions, so the virtual destructor is seen to run through a base pointer.
class CountedListener : public CEventListener {
public:
    // The counter is borrowed and written during destruction, so it must outlive the listener.
    explicit CountedListener(int* deaths) : CEventListener(1000, nullptr), mDeaths(deaths) {}
    ~CountedListener() override { ++*mDeaths; }
    int* mDeaths;
};

} // namespace

TEST(ListenerTest, ConstructionSetsTypeAndSceneWithEmptyNameAndSkip)
{
    // Only the address is compared; nothing may dereference it.
    auto* fakeScene = reinterpret_cast<Orvo::QelFile*>(uintptr_t(0x1000));
    CEventListener listener(1201, fakeScene);
    EXPECT_EQ(listener.mTypeID, 1201);
    EXPECT_EQ(listener.mScene, fakeScene);
    EXPECT_EQ(listener.mName, "");
    EXPECT_EQ(listener.fSkip, 0.0f);
}

TEST(ListenerTest, DefaultsIgnoreInputAndAnswerConstants)
{
    PlainListener plain;
    CEventListener& l = plain;
    KeyValueStore store;
    store.SetString("Kept", "yes");

    // Input and drawing do nothing and must not touch the (null) graphics.
    l.Reserved1(1, 2);
    l.Update(1.0f);
    l.Draw(nullptr);
    l.PreDraw(nullptr);
    l.DrawOverlay(nullptr);
    l.MouseMove(10, 20);
    l.KeyChar(27);
    l.KeyDown(13);
    l.KeyUp(13);
    l.MouseDown(1, 2, 1);
    l.MouseUp(1, 2, 0);
    l.MouseDrag(3, 4);
    l.Notify("event");
    l.Notify(nullptr);
    l.OnEnter();

    struct BoolCase {
        const char* name;
        bool actual;
        bool expected;
    };
    // The calls run here, in order, while the array is filled; the loop below only compares the
    // stored answers.
    const BoolCase bools[] = {
        {"SaveState", l.SaveState(&store), true},
        {"LoadState", l.LoadState(&store), true},
        {"SaveState(null)", l.SaveState(nullptr), true},
        {"IsInPlay", l.IsInPlay(), false},
        {"IsUnsolved", l.IsUnsolved(), true},
        {"Restart", l.Restart(), false},
        {"Skip", l.Skip(), false},
    };
    for (const BoolCase& c : bools) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
    EXPECT_EQ(l.GetInstructions(), "");
    EXPECT_EQ(l.Reserved22(), "");
    EXPECT_EQ(l.Reserved23(), "");
    EXPECT_EQ(l.GetInstructionsOffsetY(), 0);
    // SaveState and LoadState were both handed this store, and neither may drop or change its
    // entry.
    EXPECT_EQ(store.GetString("Kept"), std::string("yes"));
    EXPECT_EQ(l.fSkip, 0.0f);
}

TEST(ListenerTest, DeletedThroughBasePointerRunsSubclassDestructor)
{
    int deaths = 0;
    CEventListener* l = new CountedListener(&deaths);
    l->mName = "CSafePuzzle";
    delete l;
    EXPECT_EQ(deaths, 1);
}

TEST(ListenerTest, PanelIsTheLowest130PixelsOfTheLogicalHeight)
{
    Orvo::OrvoAppBase app;
    struct Case {
        int height;
        int y;
        bool inPanel;
    };
    // The limit is height minus 130 and is itself outside: 800 gives 670, so 671 is the first row
    // inside; 768 gives 638.
    const Case cases[] = {
        {800, 670, false}, {800, 671, true}, {800, 799, true}, {800, 0, false},
        {768, 638, false}, {768, 639, true}, {768, 700, true},
    };
    PlainListener l;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << " y " << c.y);
        // The listener was made before this change, so its answer must follow the current height,
        // not one kept from construction.
        app.mHeight = c.height;
        EXPECT_EQ(l.IsInPanel(c.y), c.inPanel);
    }
}

}  // namespace ListenerTest
