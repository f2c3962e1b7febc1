// The small living things of the sample game's locations as the data tools write them: each
// object gets its behaviour from its name, and its effect from the location's script at the
// moment the story gives it.
#include "game/scene/FxMesh.h"
#include "game/scene/FxMotion.h"
#include "game/scene/FxParticles.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneTypes.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "support/TestSupport.h"
#include "WingData.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace SceneAmbienceTest {

namespace {

class SceneAmbience : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sDir = new OrvoTest::TempDir;
        for (const char* tool : {"makesample", "makeworkshop", "makegarden", "makecave", "makebeacon"}) {
            std::string failed;
            ASSERT_TRUE(WingData::RunTool(tool, sDir->Path(), &failed)) << failed;
        }
    }
    static void TearDownTestSuite()
    {
        delete sDir;
        sDir = nullptr;
    }
    static OrvoTest::TempDir* sDir;
};
OrvoTest::TempDir* SceneAmbience::sDir = nullptr;

// Runs one action of a location's script item, as the game does when it happens.
bool RunItemAction(WingData::Game& game, ScreenRecord& record, const std::string& item, const std::string& action)
{
    for (ScriptItem& i : record.Items) {
        if (i.name != item)
            continue;
        for (size_t a = 0; a < i.actions.size(); ++a)
            if (i.actions[a].name == action) {
                game.player->RunCommands(i.actions[a].commands, &i, true);
                return true;
            }
    }
    return false;
}

template <class T>
bool Is(const Orvo::SceneObject& o)
{
    return dynamic_cast<T*>(o.effect) != nullptr;
}

} // namespace

// Behaviours come with the object's name, from the moment the scene is read.
TEST_F(SceneAmbience, ObjectsTakeTheirBehavioursFromTheirNames)
{
    struct Case {
        const char* location;
        const char* object;
        int type;
        std::function<bool(const Orvo::QelFile&)> scene; // what the behaviour set up in its scene
    };
    const Case cases[] = {
        {"GARDEN", "EFFECT_LEAF_TREE", Orvo::Leaf, [](const Orvo::QelFile& s) { return s.leafEmitter != nullptr; }},
        {"GARDEN", "EFFECT_MOVING_LEAF_BRANCH", Orvo::MovingLeaf, nullptr},
        {"GARDEN", "EFFECT_FLY_FIREFLY", Orvo::Fly, nullptr},
        {"COVE", "EFFECT_LAMP_CAVE_LANTERN", Orvo::Lamp, nullptr},
        {"WORKSHOP_STOVE", "EFFECT_FIREPLACE_STOVE", Orvo::Fireplace,
         [](const Orvo::QelFile& s) { return s.fireplacePresent; }},
        {"WORKSHOP_STOVE", "EFFECT_AREASMOKE_STOVEPIPE", Orvo::AreaSmoke, nullptr},
    };
    WingData::Game game(sDir->Path(), true);
    auto check = [&](const Case& c) {
        ScreenRecord* record = game.Find(c.location);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->Scene, nullptr);
        const Orvo::SceneObject* o = record->Scene->FindObject(c.object);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->effectType, c.type);
        if (c.type == Orvo::AreaSmoke) {
            EXPECT_NE(o->rainEmitter, nullptr) << "the smoke has its emitter";
        }
        if (c.scene) {
            EXPECT_TRUE(c.scene(*record->Scene));
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.location) + " " + c.object);
        check(c);
    }
}

// Effects come from the scripts: when the location is bound, entered, or when the story reaches
// the moment (the flags it needs are set first).
TEST_F(SceneAmbience, ScriptsGiveTheEffectsAtTheirMoments)
{
    struct Case {
        const char* location;
        const char* flags; // set before the action, space separated
        const char* item;  // the script item whose action runs; empty: none, the binding gave it
        const char* action;
        const char* object;
        std::function<bool(const Orvo::SceneObject&)> check;
    };
    const Case cases[] = {
        {"CABIN", "", "", "", "LIGHTING_CAT_BREATH", Is<Orvo::CFxSleep>},
        {"BEACON", "", "", "", "EMBER_CUP", Is<Orvo::CFxBurn>},
        // The sooty lens sheds its dust slowly, not at the dust's own rate.
        {"BEACON", "", "", "", "LENS",
         [](const Orvo::SceneObject& o) {
             auto* dust = dynamic_cast<Orvo::CFxDust*>(o.effect);
             return dust && dust->rate == 2.0f;
         }},
        {"BEACON", "LENS_SET POLISH_MIXED", "LENS", "CLICK", "LENS", Is<Orvo::CFxMagicHit>},
        {"BEACON", "LENS_POLISHED LIGHT_ON", "INIT", "FINISH_DATA/VIDEO/BEACON", "EFFECT_CLOUD_BANK", Is<Orvo::CFxSoftColor>},
        {"BEACON", "LENS_POLISHED LIGHT_ON", "INIT", "FINISH_DATA/VIDEO/BEACON", "SHIP_LANTERN", Is<Orvo::CFxShakeFlare>},
        {"BEACON", "LENS_POLISHED LIGHT_ON", "INIT", "FINISH_DATA/VIDEO/BEACON", "LENS", Is<Orvo::CFxGlowContour>},
        {"COVE_CAVE", "", "INIT", "UV_LAMP_ON", "LIGHTING_UV_SPARK", Is<Orvo::CFxFollowCursor>},
        {"COVE_CAVE", "CAVE_WORDS_READ", "INIT", "ENTER", "LIGHTING_KEEPER_GLOW", Is<Orvo::CFxFloat>},
        {"COVE_CAVE", "UV_LAMP", "WRITING", "CLICK", "LIGHTING_KEEPER_GLOW", Is<Orvo::CFxFloat>},
        // The rays flash only when the words are first read (a moment later they are gone).
        {"COVE_CAVE", "UV_LAMP", "WRITING", "CLICK", "LIGHTING_KEEPER_RAYS", Is<Orvo::CFxWarp>},
    };
    // Each case in a game of its own; a failed case leaves the others to run.
    auto check = [&](const Case& c) {
        WingData::Game game(sDir->Path(), true);
        ScreenRecord* record = game.Find(c.location);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->Scene, nullptr);
        std::string set;
        for (const char* f = c.flags; *f;) {
            const char* end = f;
            while (*end && *end != ' ')
                ++end;
            set += " SET=" + std::string(f, end);
            f = *end ? end + 1 : end;
        }
        std::vector<ScriptCommand> commands;
        ASSERT_TRUE(Player::ParseCommands(set.c_str(), commands));
        game.player->RunCommands(commands, nullptr, true);
        ASSERT_NE(game.Enter(c.location), nullptr);
        if (*c.item) {
            ASSERT_TRUE(RunItemAction(game, *record, c.item, c.action));
        }
        const Orvo::SceneObject* o = record->Scene->FindObject(c.object);
        ASSERT_NE(o, nullptr);
        ASSERT_NE(o->effect, nullptr);
        EXPECT_TRUE(c.check(*o));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.location) + " " + c.item + " " + c.action + " " + c.object);
        check(c);
    }
}

} // namespace SceneAmbienceTest
