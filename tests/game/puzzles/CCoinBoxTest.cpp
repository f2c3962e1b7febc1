// The coin box: the mask hidden at once, any hit object carried through it, and each coin that
// reaches the slot reporting under its own name and let go there.
#include "AtlasSceneFixture.h"
#include "PieceSceneFixture.h"

#include "game/puzzles/CCoinBox.h"

#include <gtest/gtest.h>

namespace CCoinBoxTest {

using namespace AtlasTest;

namespace {

std::vector<Part> CoinParts()
{
    Part path = P("path", 320, 240, 640, 480);
    path.pixel = [](int u, int v) { return u >= 100 && u < 450 && v >= 200 && v < 350 ? 0xFFFFFFFFu : 0u; };
    return {path, P("Coin_a", 200, 275, 16, 16), P("COIN_B", 150, 240, 16, 16), P("lid", 400, 300, 16, 16)};
}

struct CoinGame {
    CoinGame() : scene(CoinParts()), guard(&host) { box = scene.Make<CCoinBox>("coinbox"); }
    // Picks the object at its centre and moves right by 3 px per event.
    void Carry(const std::string& name, int steps, int dy = 0)
    {
        Orvo::SceneObject* o = scene.Obj(name);
        int x = int(o->x), y = int(o->y);
        box->MouseMove(x, y);
        box->MouseDown(x, y, 1);
        for (int i = 0; i < steps; ++i)
            box->MouseMove(x += 3, y += dy);
    }

    AtlasScene scene;
    FlagHost host;
    HostGuard guard;
    std::unique_ptr<CCoinBox> box;
};

} // namespace

TEST(CCoinBox, EachCoinReportsUnderItsOwnNameOnEveryArrival)
{
    CoinGame g;
    ASSERT_TRUE(g.box);
    EXPECT_EQ(g.box->mTypeID, 1201);
    EXPECT_TRUE(g.scene.Obj("path")->hidden) << "a mask only";
    EXPECT_FALSE(g.box->IsInPlay());

    g.Carry("Coin_a", 18);
    EXPECT_EQ(g.scene.Obj("Coin_a")->x, 254.0f);
    EXPECT_EQ(g.host.log, std::vector<std::string>{"sound coin_slide"});
    g.Carry("Coin_a", 1, 0);
    EXPECT_EQ(g.host.log.back(), "action SOLVED_COIN_A") << "within 20 px of the slot";
    EXPECT_EQ(g.box->carried, nullptr) << "let go there";
    const float rest = g.scene.Obj("Coin_a")->x;
    g.box->MouseMove(400, 275);
    EXPECT_EQ(g.scene.Obj("Coin_a")->x, rest);

    // Another arrival reports again; another coin under its own name.
    g.Carry("Coin_a", 1);
    EXPECT_EQ(g.host.Count("action SOLVED_COIN_A"), 2);
    g.Carry("COIN_B", 35, 1);
    EXPECT_EQ(g.host.Count("action SOLVED_COIN_B"), 0);
    g.box->MouseMove(258, 276);
    EXPECT_EQ(g.host.Count("action SOLVED_COIN_B"), 1);
    PieceTest::ExpectNoSavedKeys(*g.box, g.scene.dir.Path());
}

TEST(CCoinBox, WhateverIsHitIsCarriedUntilTheRelease)
{
    CoinGame g;
    g.Carry("lid", 4);
    EXPECT_EQ(g.host.log, std::vector<std::string>{"sound coin_slide"});
    EXPECT_EQ(g.scene.Obj("lid")->x, 412.0f);
    // A second press while carrying changes nothing; the release lets go.
    g.box->MouseDown(200, 275, 1);
    EXPECT_EQ(g.box->carried, g.scene.Obj("lid"));
    g.box->MouseUp(0, 0, 1);
    EXPECT_EQ(g.box->carried, nullptr);
    g.box->MouseDown(5, 5, 1);
    EXPECT_EQ(g.box->carried, nullptr) << "nothing hit";
    EXPECT_EQ(g.host.Count("sound coin_slide"), 1);
}

TEST(CCoinBox, AScenesWithoutItsMaskDoesNotBreakIt)
{
    AtlasScene scene({P("coin", 260, 275, 16, 16)});
    FlagHost host;
    HostGuard guard(&host);
    auto box = scene.Make<CCoinBox>("CoinBox");
    box->MouseMove(260, 275);
    box->MouseDown(260, 275, 1);
    box->MouseMove(263, 275);
    EXPECT_EQ(host.log.back(), "action SOLVED_COIN") << "already within the slot";
    box->MouseUp(0, 0, 1);
    CCoinBox bare(nullptr);
    bare.MouseMove(1, 1);
    bare.MouseDown(1, 1, 1);
    bare.MouseUp(1, 1, 1);
}

}  // namespace CCoinBoxTest
