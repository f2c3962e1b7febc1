/*
 * Covers the life of an object's effect: finding it by name, attaching and removing it by command,
 * passing it text, calling it around the owner's drawing and deleting it. RecordingFx takes the
 * place of a real effect and writes each call into a Journal, so a test can compare the exact
 * order of events. Tests put it straight into an object's effect pointer, which then owns it, and
 * drive it through the scene or the command functions. DoorScene supplies the four objects they
 * share.
 */
#include "SceneFixture.h"
#include "game/scene/QelFile.h"
#include "game/scene/QelFx.h"
#include "graphics/Graphics.h"

#include <gtest/gtest.h>

namespace EffectFrameworkTest {

using namespace Orvo;
using namespace SceneTest;

namespace {

// Several effects may write into one journal; their tags tell the events apart, and the order in
// the list is the order of the calls.
struct Journal {
    std::vector<std::string> events;
    int destroyed = 0;
};

// Records its calls; optionally takes its owner's alpha to 0 before the owner is drawn.
class RecordingFx : public QelFx {
public:
    RecordingFx(SceneObject* owner, Journal& j, const std::string& tag, bool hideOwner = false)
        : QelFx(owner), journal(j), tag(tag), hideOwner(hideOwner)
    {
    }
    ~RecordingFx() override { ++journal.destroyed; }
    void PreDraw(Graphics*) override
    {
        journal.events.push_back(tag + ":pre");
        if (hideOwner)
            owner->alpha = 0;
    }
    void Draw(Graphics*) override { journal.events.push_back(tag + ":draw"); }
    void Update(float) override { journal.events.push_back(tag + ":update"); }
    // The text is appended as a C string, so this recorder must not be given null.
    void SetParam(const char* text) override { journal.events.push_back(tag + ":param " + text); }

    Journal& journal;
    std::string tag;
    bool hideOwner;
};

TEST(EffectFactory, NamesMatchWithoutCaseInTableOrder)
{
    struct Case {
        const char* name;
        int index;
    };
    // The whole name has to match: "magic" and "magichit" are separate entries, while "magi",
    // "magichits" and "glow " with its trailing blank find nothing.
    const Case cases[] = {
        {"portal", 0},  {"BURN", 1},     {"Vial", 2},       {"follow_cursor", 3}, {"dust", 4},
        {"magic", 5},   {"fountain", 6}, {"MagicHit", 7},   {"warp", 8},          {"shakeflare", 9},
        {"sleep", 10},  {"flare", 11},   {"softcolor", 12}, {"roots", 13},        {"GLOW", 14},
        {"float", 15},  {"charge", 16},  {"glow ", -1},     {"", -1},             {"NULL", -1},
        {"magi", -1},   {"magichits", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EffectFactoryIndex(c.name), c.index);
    }
    EXPECT_EQ(EffectFactoryIndex(nullptr), -1);
}

TEST(EffectFactory, UnknownNamesMakeNoEffect)
{
    // An object without a scene is enough here, because no effect gets built for these names.
    SceneObject o(nullptr);
    for (const char* name : {"glow ", "", "NULL", "sparkle", "portal2"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(CreateEffect(&o, name, true), nullptr);
    }
    EXPECT_EQ(CreateEffect(&o, nullptr, true), nullptr);
}

// Objects by index: 0 is DOOR, 1 is "#2door", 2 is WALL and 3 is the text object "$1TITLE". The
// "#2" prefix and the case do not count in commands, so "door" addresses objects 0 and 1 together.
struct DoorScene {
    SceneDir dir;
    ImageApp app;
    std::unique_ptr<QelFile> scene;

    DoorScene()
    {
        SceneSpec s;
        uint16_t door = s.AddName("DOOR", {{0, 0, 4, 4}});
        uint16_t other = s.AddName("#2door", {{0, 0, 4, 4}});
        uint16_t wall = s.AddName("WALL", {{4, 0, 8, 4}});
        uint16_t text = s.AddName("$1TITLE", {{0, 0, 4, 4}});
        s.Add(door, 4, 4);
        s.Add(other, 10, 10);
        s.Add(wall, 6, 6);
        s.Add(text, 6, 6);
        dir.Write("DOORS", s);
        // Every atlas pixel is opaque red, so a drawn object shows up in the red channel alone.
        std::vector<uint32_t> atlas(8 * 4, 0xFFFF0000);
        app.mWidth = 16;
        app.mHeight = 16;
        // The picture is registered before the scene is built, so that loading can find it.
        app.pictures["Data/DOORS/DOORS"] = {8, 4, atlas};
        scene = std::make_unique<QelFile>(&app, "DOORS", true);
    }
};

TEST(EffectAttach, FxCommandAttachesKeepsAndRemovesPerObject)
{
    DoorScene d;
    ASSERT_TRUE(d.scene->loaded);
    Journal j;
    SceneObject* a = d.scene->objects[0];
    SceneObject* b = d.scene->objects[1];
    SceneObject* wall = d.scene->objects[2];
    a->effect = new RecordingFx(a, j, "a");
    b->effect = new RecordingFx(b, j, "b");
    QelFx* keptA = a->effect;

    // Both objects named door match; existing effects stay for any name but NULL.
    EXPECT_EQ(ApplyEffectCommand(d.scene.get(), "DOOR,magic"), 2);
    // The command counted both doors, yet the pointer is the same, so neither effect was replaced.
    EXPECT_EQ(a->effect, keptA);
    EXPECT_EQ(j.destroyed, 0);
    // A name the factory cannot make leaves a bare object bare.
    EXPECT_EQ(ApplyEffectCommand(d.scene.get(), "wall,nonsense"), 1);
    // The result counts the objects matched, not the effects made: this command returned 1 and
    // attached nothing.
    EXPECT_EQ(wall->effect, nullptr);
    EXPECT_EQ(ApplyEffectCommand(d.scene.get(), "door,null"), 2);
    EXPECT_EQ(a->effect, nullptr);
    EXPECT_EQ(b->effect, nullptr);
    EXPECT_EQ(j.destroyed, 2);
    // Text without a comma, a name no object bears and a null scene all end in 0 matches.
    EXPECT_EQ(ApplyEffectCommand(d.scene.get(), "DOOR"), 0);
    EXPECT_EQ(ApplyEffectCommand(d.scene.get(), "GATE,burn"), 0);
    EXPECT_EQ(ApplyEffectCommand(nullptr, "DOOR,burn"), 0);
}

// A script that an effect's own update runs may remove that effect (the vial's end does): the
// update finishes on a live effect, which is deleted once it returns; a new effect the same
// script attaches stays.
class SelfRemovingFx : public RecordingFx {
public:
    SelfRemovingFx(SceneObject* owner, Journal& j, QelFile* scene, std::vector<std::string> commands)
        : RecordingFx(owner, j, "self"), scene(scene), commands(std::move(commands))
    {
    }
    // Runs before the base destructor, so the journal reference is still usable here.
    ~SelfRemovingFx() override { journal.events.push_back("self:deleted"); }
    void Update(float) override
    {
        journal.events.push_back("self:update");
        // Walks the effect's own command list while those commands may be removing the effect, so
        // the list has to stay alive until the loop ends.
        for (const std::string& c : commands)
            ApplyEffectCommand(scene, c.c_str());
        // Reads a member after the removal, which works only if deletion waits for this call to
        // return.
        journal.events.push_back("self:updated " + tag);
    }
    QelFile* scene;
    std::vector<std::string> commands;
};

TEST(EffectAttach, AnEffectRemovedByItsOwnUpdateDiesAfterIt)
{
    struct Case {
        std::vector<std::string> commands;
        bool replaced;
    };
    // In the second case the NULL has to come first: an attached effect is kept for any other
    // name, so "float" can attach only once the object is bare.
    const Case cases[] = {{{"WALL,NULL"}, false}, {{"WALL,NULL", "WALL,float"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands.back());
        DoorScene d;
        Journal j;
        SceneObject* wall = d.scene->objects[2];
        wall->effect = new SelfRemovingFx(wall, j, d.scene.get(), c.commands);
        d.scene->Update(1);
        // "self:deleted" comes last, after the update has ended, and not between its two entries.
        EXPECT_EQ(j.events, (std::vector<std::string>{"self:update", "self:updated self", "self:deleted"}));
        EXPECT_EQ(j.destroyed, 1);
        EXPECT_EQ(wall->effect != nullptr, c.replaced);
        // A further update must not delete anything again, nor touch the replacement.
        d.scene->Update(1);
        EXPECT_EQ(j.destroyed, 1);
    }
}

TEST(EffectAttach, EffectsDieWithTheirObjectsAndScene)
{
    // Declared outside the inner block so that the count can be read after the scene is gone.
    Journal j;
    {
        DoorScene d;
        for (SceneObject* o : d.scene->objects)
            o->effect = new RecordingFx(o, j, "x");
    }
    EXPECT_EQ(j.destroyed, 4);
}

TEST(EffectAttach, CmdSendsWholeTextToOwnEffectAndTailToNamedObjects)
{
    DoorScene d;
    Journal j;
    SceneObject* a = d.scene->objects[0];
    SceneObject* b = d.scene->objects[1];
    SceneObject* wall = d.scene->objects[2];
    a->effect = new RecordingFx(a, j, "a");
    b->effect = new RecordingFx(b, j, "b");
    wall->effect = new RecordingFx(wall, j, "wall");

    SendEffectParam(d.scene.get(), wall, "door,speed 3");
    // The sender's own effect gets the full text first; then each object named before the comma
    // gets only what follows it, in object order.
    EXPECT_EQ(j.events, (std::vector<std::string>{"wall:param door,speed 3", "a:param speed 3", "b:param speed 3"}));
    j.events.clear();
    // With no sender and no comma there is nobody to address.
    SendEffectParam(d.scene.get(), nullptr, "fast");
    EXPECT_TRUE(j.events.empty());
    SendEffectParam(d.scene.get(), a, "fast");
    EXPECT_EQ(j.events, (std::vector<std::string>{"a:param fast"}));
}

TEST(EffectDraw, HooksRunAroundTheOwnersImage)
{
    DoorScene d;
    Journal j;
    MemoryImage target;
    target.Create(16, 16);
    Graphics g(&target);
    SceneObject* wall = d.scene->objects[2];
    wall->effect = new RecordingFx(wall, j, "wall");
    wall->Draw(&g, nullptr, nullptr);
    EXPECT_EQ(j.events, (std::vector<std::string>{"wall:pre", "wall:draw"}));
    // The blender may round a channel down by one.
    EXPECT_GE((target.GetBits()[6 * 16 + 6] >> 16) & 0xFF, 0xFEu);

    // Taking the alpha to 0 keeps the image off but the effect still draws.
    MemoryImage clean;
    clean.Create(16, 16);
    Graphics g2(&clean);
    j.events.clear();
    // The swap is done by hand, so the old effect is deleted before the pointer is overwritten.
    auto* hider = new RecordingFx(wall, j, "hide", true);
    delete wall->effect;
    wall->effect = hider;
    wall->Draw(&g2, nullptr, nullptr);
    EXPECT_EQ(j.events, (std::vector<std::string>{"hide:pre", "hide:draw"}));
    // The pixel at the wall's centre is still untouched, although the effect's own Draw ran.
    EXPECT_EQ(clean.GetBits()[6 * 16 + 6], 0u);

    // Text objects and context-free loads never call the effect's drawing.
    j.events.clear();
    SceneObject* text = d.scene->objects[3];
    text->effect = new RecordingFx(text, j, "text");
    text->Draw(&g, nullptr, nullptr);
    // A text object still gets the call before drawing, but not the one after it.
    EXPECT_EQ(j.events, (std::vector<std::string>{"text:pre"}));
    j.events.clear();
    // The hiding effect left the alpha at 0; restoring it makes the null graphics the only reason
    // why nothing is called below.
    wall->alpha = 255;
    wall->Draw(nullptr, nullptr, nullptr);
    EXPECT_TRUE(j.events.empty());
}

} // namespace

}  // namespace EffectFrameworkTest
