// What the in-game screen's frame hands its location scene: the pointer, the state of the depth
// layers, restarted glints; and the mark of a hidden-object search.
#include "ScriptGameFixture.h"

#include "game/shell/GameApp.h"

#include <gtest/gtest.h>

namespace ScreenSelectSceneFieldsTest {

TEST(ScreenSelectSceneFields, PointerLayerStateAndGlintsReachTheActiveScene)
{
    GameApp app; // made before the game's folder: the application moves to its own
    app.mWidth = 1024;
    app.mHeight = 768;
    ScriptGameTest::Game game;
    ScreenSelect& s = game.Screen();
    s.App = &app;
    ScreenRecord* active = s.ActiveScreen();
    ASSERT_TRUE(active && active->Scene);
    Orvo::QelFile* scene = active->Scene;
    ASSERT_TRUE(scene->depthShading) << "a plain location scrolls its layers";

    s.MouseX = 123;
    s.MouseY = 45;
    s.CameraX = 900; // the view looks right of the middle: the layers aim left
    s.Update(1.0f);
    EXPECT_EQ(scene->pointerX, 123);
    EXPECT_EQ(scene->pointerY, 45);
    EXPECT_TRUE(scene->parallaxActive);
    EXPECT_TRUE(scene->layersMoving) << "the layers start away from their aims";

    // Two objects of the location's items asking for a glint; the static one gets none.
    std::vector<Orvo::SceneObject*> marked;
    for (ScriptItem& item : active->Items)
        if (item.object && marked.size() < 2 && std::find(marked.begin(), marked.end(), item.object) == marked.end())
            marked.push_back(item.object);
    ASSERT_EQ(marked.size(), 2u);
    for (Orvo::SceneObject* o : marked)
        o->glintMark = true;
    marked[1]->flags |= Orvo::kFlagStatic;

    for (int i = 0; i < 300; ++i)
        s.Update(1.0f); // three seconds: the layers settle and hovering starts
    EXPECT_TRUE(scene->parallaxActive);
    EXPECT_FALSE(scene->layersMoving);
    EXPECT_EQ(marked[0]->glintTimer, 0.1f);
    EXPECT_EQ(marked[1]->glintTimer, 0.0f);
    marked[0]->glintTimer = 0.05f; // still running: left alone
    s.Update(1.0f);
    EXPECT_EQ(marked[0]->glintTimer, 0.05f);

    // A full-width view does not scroll its layers.
    app.mWidth = 1280;
    s.Update(1.0f);
    EXPECT_FALSE(scene->parallaxActive);
    EXPECT_FALSE(scene->layersMoving);
    s.App = nullptr;
}

TEST(ScreenSelectSceneFields, HiddenObjectSearchMarksItsScene)
{
    ScriptGameTest::Game game;
    Orvo::QelFile* hall = game.Scene(0);
    EXPECT_FALSE(hall->hiddenObjectMode);
    game.Run(0, "DOOR", "HOSCENE=LAMP");
    EXPECT_TRUE(hall->hiddenObjectMode);
}

}  // namespace ScreenSelectSceneFieldsTest
