// The command words: parsing, the runner's order, the delayed queue, conditions and flags.
#include "ScriptTestHost.h"

#include "app/Random.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneTypes.h"

#include <gtest/gtest.h>

namespace ScriptLanguageTest {

using ScriptTest::TestHost;

namespace {

// Shared by the tests below. A text with no words in it still counts as parsed, so this
// expectation holds for the empty rows too.
std::vector<ScriptCommand> Parse(const char* text)
{
    std::vector<ScriptCommand> out;
    EXPECT_TRUE(Player::ParseCommands(text, out));
    return out;
}

// An item counts as held while used is below maxUses. The defaults, 0 of 1, give a held item; 1 of
// 1 or 2 of 2 gives a used-up one.
ScriptItem HeldItem(const std::string& name, int used = 0, int maxUses = 1)
{
    ScriptItem item;
    item.name = name;
    item.used = used;
    item.maxUses = maxUses;
    return item;
}

} // namespace

// Covers how a text is cut into words: spaces and semicolons separate, a leading # sets the stop
// mark, and the first = splits keyword from argument.
TEST(ScriptParse, WordsKeywordsArgumentsAndStopMarks)
{
    struct Word {
        int code;
        const char* argument;
        bool stop;
    };
    // Keywords match in any case, while arguments keep theirs. TIP=A=B is cut at the first = only,
    // leaving A=B. An unknown word gets code 0 and its own name as the argument, so FOO=BAR
    // becomes FOO. Tabs and line ends do not separate words and stay in the argument.
    struct Case {
        const char* text;
        std::vector<Word> words;
    } cases[] = {
        {"IFHAVE=KEY;APPLY HIDE=DOOR #NAV=HALL",
         {{SC_IFHAVE, "KEY", false}, {SC_APPLY, "", false}, {SC_HIDE, "DOOR", false}, {SC_NAV, "HALL", true}}},
        {"  ;; ;show=X;;", {{SC_SHOW, "X", false}}},
        {"FOO=BAR", {{0, "FOO", false}}},
        {"TIP=A=B", {{SC_TIP, "A=B", false}}},
        {"HIDE=", {{SC_HIDE, "", false}}},
        {"#ifset=a", {{SC_IFSET, "a", true}}},
        {"#", {{0, "", true}}},
        {"=X", {{0, "", false}}},
        {"SET=\tX\nY", {{SC_SET, "\tX\nY", false}}},
        {"UV_LAMP=1 break Talk1=T", {{SC_UV_LAMP, "1", false}, {SC_BREAK, "", false}, {SC_TALK1, "T", false}}},
        {"", {}},
        {" ; ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<ScriptCommand> got = Parse(c.text);
        // Ends the test on a wrong count, since the loop indexes both lists by the same i.
        ASSERT_EQ(got.size(), c.words.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].code, c.words[i].code);
            EXPECT_EQ(got[i].argument, c.words[i].argument);
            EXPECT_EQ(got[i].stop, c.words[i].stop);
            // Parsing only reads text; a command's object is filled in later by a separate binding
            // step.
            EXPECT_EQ(got[i].target, nullptr);
        }
    }
    std::vector<ScriptCommand> kept = Parse("SHOW=X");
    // A null text is refused and the list passed in keeps its old content, here the one command.
    EXPECT_FALSE(Player::ParseCommands(nullptr, kept));
    EXPECT_EQ(kept.size(), 1u);
}

// Fixed numbers pin the keyword table: a keyword inserted in the middle would shift the later
// codes and fail here.
TEST(ScriptParse, KeywordTableEndsAndNumbers)
{
    EXPECT_EQ(ParseCommandKeyword("apply"), 1);
    EXPECT_EQ(ParseCommandKeyword("BREAK"), 107);
    EXPECT_EQ(ParseCommandKeyword("IFSURVEY"), 77);
    EXPECT_EQ(ParseCommandKeyword("FX"), 106);
    // ENTER is an action name in the scripts but not a command word, so it has no code.
    EXPECT_EQ(ParseCommandKeyword("ENTER"), 0);
    EXPECT_EQ(ParseCommandKeyword(nullptr), 0);
    // A mere beginning of a keyword, here of HIDE, does not match.
    EXPECT_EQ(ParseCommandKeyword("HID"), 0);

    struct Case {
        const char* text;
        float value;
    } cases[] = {{"2.5", 2.5f}, {"3", 3.0f}, {"-1", -1.0f}, {"abc", 0.0f}, {"", 0.0f},
                 {"nan", 0.0f}, {"inf", 0.0f}, {"1e999", 0.0f}, {"7s", 7.0f}, {".5", 0.5f}};
    // Reading stops at the first character that does not fit, so 7s gives 7. Text that is no
    // number, or whose value is not finite such as 1e999, gives 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseScriptValue(c.text), c.value);
    }
    // RND takes two one-digit numbers; r = rand() % 255, the first values after srand(101) being
    // 368, 11964, 23279.
    Orvo::CrtSRand(101);
    // The digits are the lower and upper end. 368 % 255 = 113, so the value is 1 + 113 / 255 * 2,
    // about 1.886. Each RND line uses up one random number, so the order of these three lines
    // matters.
    EXPECT_FLOAT_EQ(ParseScriptValue("RND13"), 1.0f + (368 % 255) / 255.0f * 2.0f);
    // A lower end of 0 is raised to 0.5, which leaves a span of 4 - 0.5 = 3.5.
    EXPECT_FLOAT_EQ(ParseScriptValue("RND04"), 0.5f + (11964 % 255) / 255.0f * 3.5f);
    // Without digits both ends read as 0 and the lower is again raised to 0.5. The span becomes
    // -0.5 and the result falls below 0.5.
    EXPECT_FLOAT_EQ(ParseScriptValue("RND"), 0.5f + (23279 % 255) / 255.0f * -0.5f);
    // RND is recognised in capitals only; in small letters it is text that is no number.
    EXPECT_EQ(ParseScriptValue("rnd13"), 0.0f);
    // A number too large for an int stops at the largest int instead of wrapping around.
    EXPECT_EQ(ParseScriptInt("99999999999"), 2147483647);
    EXPECT_EQ(ParseScriptInt("x"), 0);
}

// A false result skips what follows it and ELSE picks the other branch. With only A set, IFSET=A
// IFSET=B SHOW=X HIDE=Y passes the first test, fails the second, skips SHOW and still runs HIDE.
// QUIT also returns false, so the word after it is skipped in the same way. A stop mark counts
// only if its command is actually run.
TEST(ScriptRun, ConditionsElseBreakAndStopMarks)
{
    // Flags and haveKey set up the player. The ran text lists the commands that reached the host,
    // in order, and delayed is the number left waiting in the queue.
    struct Case {
        const char* text;
        std::vector<std::string> flags;
        bool haveKey;
        const char* ran;
        size_t delayed;
    } cases[] = {
        {"IFSET=A IFSET=B SHOW=X HIDE=Y", {"A"}, false, "HIDE=Y", 0},
        {"IFSET=A IFSET=B SHOW=X HIDE=Y", {"A", "B"}, false, "SHOW=X HIDE=Y", 0},
        {"IFHAVE=KEY NAV=HALL ELSE TIP=LOCKED", {}, false, "TIP=LOCKED", 0},
        {"IFHAVE=KEY NAV=HALL ELSE TIP=LOCKED", {}, true, "NAV=HALL", 0},
        {"IFSET=A DELAY=2 SHOW=X HIDE=Z TIP=T", {}, false, "TIP=T", 1},
        {"IFSET=A BREAK SHOW=X", {"A"}, false, "", 0},
        {"IFSET=A BREAK SHOW=X", {}, false, "SHOW=X", 0},
        {"#SHOW=X HIDE=Y", {}, false, "SHOW=X", 0},
        {"IFSET=A #SHOW=X HIDE=Y", {}, false, "HIDE=Y", 0},
        {"IFSET=A IFENABLED=D SHOW=X HIDE=Y", {}, false, "HIDE=Y", 0},
        {"QUIT HIDE=X", {}, false, "QUIT", 0},
        {"QUIT ELSE BREAK SHOW=X HIDE=Y", {}, false, "QUIT HIDE=Y", 0},
        {"ELSE BREAK SHOW=X", {}, false, "SHOW=X", 0},
        {"IFSET=A ELSE SHOW=X HIDE=Y", {}, false, "SHOW=X", 0},
        {"IFSET=A ELSE SHOW=X HIDE=Y", {"A"}, false, "HIDE=Y", 0},
        {"SHOW=X DELAY", {}, false, "SHOW=X", 0},
        {"FOO=BAR CLICK SHOW=X", {}, false, "SHOW=X", 0},
        {"DIARY ELSE #TIP=A SHOW=B", {}, false, "DIARY TIP=A", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TestHost host;
        Player player(&host);
        player.SF = c.flags;
        if (c.haveKey)
            player.mItems.push_back(HeldItem("key"));
        // Added last so that back() is the running item whether or not the key was put in before
        // it.
        player.mItems.push_back(HeldItem("RUNNER", -1));
        EXPECT_TRUE(player.RunCommands(Parse(c.text), &player.mItems.back(), false));
        EXPECT_EQ(host.Words(), c.ran);
        EXPECT_EQ(player.mDelayed.size(), c.delayed);
    }
    TestHost host;
    Player player(&host);
    // An empty command list is the one case here where the runner reports false.
    EXPECT_FALSE(player.RunCommands({}, nullptr, false));
}

// Follows two queued commands from the runner into the queue and out again as time passes. The
// queue keeps the item's index, the command with its stop mark, and the seconds still to wait.
TEST(ScriptRun, DelayedCommandsRunOnTheVirtualClock)
{
    TestHost host;
    Player player(&host);
    player.mItems.push_back(HeldItem("FIRST", -1));
    // The running item is deliberately the second one, so the stored index 1 cannot be mistaken
    // for a default of 0.
    player.mItems.push_back(HeldItem("LAMP", -1));
    player.RunCommands(Parse("DELAY=2 SHOW=X DELAY=0.5 #HIDE=Y TIP=NOW"), &player.mItems[1], false);
    // DELAY applies to the one command after it, so TIP runs at once. The stop mark on the queued
    // HIDE does not end the run either.
    EXPECT_EQ(host.Words(), "TIP=NOW");
    ASSERT_EQ(player.mDelayed.size(), 2u);
    EXPECT_EQ(player.mDelayed[0].itemIndex, 1);
    EXPECT_EQ(player.mDelayed[0].screenIndex, -1);
    EXPECT_EQ(player.mDelayed[0].delay, 2.0f);
    EXPECT_TRUE(player.mDelayed[1].command.stop);
    // Emptied so that the checks below see only what the queue runs.
    host.log.clear();

    // Play time at or below half a second, or an options screen, holds the queue.
    host.globalTime = 0.5f;
    player.UpdateDelayed(100.0f);
    host.globalTime = 1.0f;
    host.dialogOpen = true;
    player.UpdateDelayed(100.0f);
    host.dialogOpen = false;
    // Neither of the two calls was counted: 100 units are one second, so either would have brought
    // this down to 1.
    EXPECT_EQ(player.mDelayed[0].delay, 2.0f);

    // 25 units are a quarter of a second, which leaves HIDE with 0.25 to wait.
    player.UpdateDelayed(25.0f);
    EXPECT_TRUE(host.log.empty());
    player.UpdateDelayed(25.0f); // 0.5 - 0.25 - 0.25 is exactly 0: due
    ASSERT_EQ(host.log.size(), 1u);
    EXPECT_EQ(host.Words(), "HIDE=Y");
    EXPECT_FALSE(host.log[0].instant);
    // The stored index was turned back into the item that originally ran the text.
    EXPECT_EQ(host.log[0].itemName, "LAMP");
    EXPECT_EQ(player.mDelayed.size(), 1u);
    // SHOW had 2 seconds and has lost 0.5 so far; these 1.5 seconds bring it to exactly 0.
    player.UpdateDelayed(150.0f);
    EXPECT_EQ(host.Words(), "HIDE=Y SHOW=X");
    EXPECT_TRUE(player.mDelayed.empty());
}

TEST(ScriptRun, DelayedEntriesAtMinusOneStayAndBadItemIndicesRunWithoutItem)
{
    TestHost host;
    Player player(&host);
    DelayedCommand held;
    held.command = Parse("SHOW=A")[0];
    held.delay = -1.0f;
    DelayedCommand stray;
    stray.command = Parse("TIP=B")[0];
    stray.delay = 0.0f;
    stray.itemIndex = 40;
    stray.screenIndex = 7;
    player.mDelayed = {held, stray};
    host.globalTime = 0.0f;
    // With play time at 0 nothing is counted down, so the entry at -1 keeps that exact value and
    // stays in the queue.
    player.UpdateDelayed(1.0f);
    ASSERT_EQ(player.mDelayed.size(), 1u);
    EXPECT_EQ(player.mDelayed[0].delay, -1.0f);
    host.globalTime = 1.0f;
    // Now that play time is above half a second the waiting entry runs and the queue ends up
    // empty.
    player.UpdateDelayed(1.0f);
    EXPECT_EQ(host.Words(), "SHOW=A");
    EXPECT_TRUE(player.mDelayed.empty());
}

// Calls the conditions directly, without the runner, so each row shows the bare truth value for
// one object state, inventory or flag set.
TEST(ScriptConditions, TruthTable)
{
    TestHost host;
    host.AddBareScreen("HALL");
    host.clues = {"LETTER"};
    Player player(&host);
    player.SF = {"A"};
    // One KEY and two GEMs are held. The third GEM, 1 of 1, and the ROPE, 2 of 2, are used up,
    // which the IFUSED and IFCOUNT checks rely on.
    player.mItems = {HeldItem("KEY"), HeldItem("GEM"), HeldItem("GEM"), HeldItem("GEM", 1), HeldItem("ROPE", 2, 2)};
    // Each object differs from a plain one in a single property, so a row's result can be traced
    // to that property. The one called shown stays as constructed.
    Orvo::SceneObject shown(nullptr), hidden(nullptr), fading(nullptr), still(nullptr), ghost(nullptr);
    hidden.hidden = true;
    fading.flags |= Orvo::kFlagFadingOut;
    still.flags |= Orvo::kFlagStatic;
    ghost.invisible = true;

    // The item's object and the target are separate because an empty argument selects the first
    // and a name selects the second. Rows that pass both show which one was read.
    struct Case {
        const char* what;
        int code;
        const char* argument;
        Orvo::SceneObject* itemObject;
        Orvo::SceneObject* target;
        bool truth;
    } cases[] = {
        {"fading counts as visible", SC_IFVISIBLE, "X", nullptr, &fading, true},
        {"fading counts as hidden", SC_IFHIDDEN, "X", nullptr, &fading, true},
        {"invisible is not visible", SC_IFVISIBLE, "X", nullptr, &ghost, false},
        {"invisible is hidden", SC_IFHIDDEN, "X", nullptr, &ghost, true},
        {"empty argument takes the item's object", SC_IFVISIBLE, "", &hidden, &shown, false},
        {"a named object takes the target", SC_IFVISIBLE, "X", &hidden, &shown, true},
        {"missing object is true", SC_IFHIDDEN, "DOOR", &shown, nullptr, true},
        {"missing active object is true", SC_IFACTIVE, "DOOR", nullptr, nullptr, true},
        {"static is not active", SC_IFACTIVE, "X", nullptr, &still, false},
        {"fading is not active", SC_IFACTIVE, "X", nullptr, &fading, false},
        {"invisible may be active", SC_IFACTIVE, "X", nullptr, &ghost, true},
        {"static is disabled", SC_IFDISABLED, "X", nullptr, &still, true},
        {"plain is not disabled", SC_IFDISABLED, "X", nullptr, &shown, false},
        {"static is not enabled", SC_IFENABLED, "X", nullptr, &still, false},
        {"hidden yet enabled", SC_IFENABLED, "X", nullptr, &hidden, true},
        {"have ignores case", SC_IFHAVE, "key", nullptr, nullptr, true},
        {"have", SC_IFHAVE, "KEY", nullptr, nullptr, true},
        {"a used-up item is not held", SC_IFHAVE, "ROPE", nullptr, nullptr, false},
        {"not have", SC_IFNOTHAVE, "SWORD", nullptr, nullptr, true},
        {"not have a held one", SC_IFNOTHAVE, "Gem", nullptr, nullptr, false},
        {"used is exact", SC_IFUSED, "rope", nullptr, nullptr, false},
        {"used", SC_IFUSED, "ROPE", nullptr, nullptr, true},
        {"a held item is not used up", SC_IFUSED, "KEY", nullptr, nullptr, false},
        {"set", SC_IFSET, "A", nullptr, nullptr, true},
        {"flags are exact", SC_IFSET, "a", nullptr, nullptr, false},
        {"clear", SC_IFCLEAR, "B", nullptr, nullptr, true},
        {"clue", SC_IFCLUE, "LETTER", nullptr, nullptr, true},
        {"no clue", SC_IFNOTCLUE, "LETTER", nullptr, nullptr, false},
        {"unknown scene while none is active", SC_IFSCENE, "NOWHERE", nullptr, nullptr, true},
        {"known scene while none is active", SC_IFSCENE, "hall", nullptr, nullptr, false},
        {"survey", SC_IFSURVEY, "", nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(player.ExecuteCommand(c.code, c.argument, c.itemObject, c.target, nullptr, false), c.truth);
    }
    // The same question was false in the table while no screen was active; making HALL the active
    // one turns it true.
    host.active = 0;
    EXPECT_TRUE(player.ExecuteCommand(SC_IFSCENE, "hall", nullptr, nullptr, nullptr, false));

    // IFCOUNT counts the held copies of the running item's own name.
    ScriptItem gem = HeldItem("GEM");
    // Three GEMs are in the inventory but one is used up, so the count is 2. The local item lends
    // only its name and is not counted itself.
    EXPECT_TRUE(player.ExecuteCommand(SC_IFCOUNT, "2", nullptr, nullptr, &gem, false));
    EXPECT_FALSE(player.ExecuteCommand(SC_IFCOUNT, "3", nullptr, nullptr, &gem, false));
    // With no running item there is no name to count, and the result is 0.
    EXPECT_TRUE(player.ExecuteCommand(SC_IFCOUNT, "0", nullptr, nullptr, nullptr, false));

    // rand() % 100 after srand(101): 68, 64, 79.
    Orvo::CrtSRand(101);
    EXPECT_TRUE(player.ExecuteCommand(SC_IFRND, "", nullptr, nullptr, nullptr, false));
    // The results fit a percent chance measured from the top: for 30 the draw would have to reach
    // 70 and 64 does not, for 25 it would have to reach 75 and 79 does.
    EXPECT_FALSE(player.ExecuteCommand(SC_IFRND, "30", nullptr, nullptr, nullptr, false));
    EXPECT_TRUE(player.ExecuteCommand(SC_IFRND, "25", nullptr, nullptr, nullptr, false));
    // Conditions are answered by the player and are not handed on to the host as commands.
    EXPECT_TRUE(host.log.empty());
}

// Setting a flag twice keeps one entry, and clearing must match the case: CLEAR=a leaves A in
// place until CLEAR=A. What remains is in the order it was set.
TEST(ScriptConditions, FlagsAndPersons)
{
    TestHost host;
    Player player(&host);
    const char* steps[] = {"SET=A", "SET=A", "CLEAR=a", "SET=B", "SET=PERSON3", "SET=PERSON3",
                           "SET=person4", "SET=PERSON33", "CLEAR=A", "CLEAR=NOPE"};
    for (const char* s : steps)
        player.RunCommands(Parse(s), nullptr, false);
    EXPECT_EQ(player.SF, (std::vector<std::string>{"B", "PERSON3", "person4", "PERSON33"}));
    // The host hears of a person only when the flag is new, so PERSON3 appears once. The word
    // matches in any case but takes a single character after it, so PERSON33 stays an ordinary
    // flag.
    EXPECT_EQ(host.persons, (std::vector<std::string>{"PERSON3", "person4"}));
    EXPECT_TRUE(host.log.empty());
}

// Runs each non-condition code with an empty argument and no objects, so a newly added command is
// covered without a new row.
TEST(ScriptRun, ResultsOfHandedOnCommands)
{
    TestHost host;
    Player player(&host);
    for (int code = 1; code < SC_COUNT; ++code) {
        // Conditions are left out because their result depends on the state of the game.
        if (IsConditionCode(code))
            continue;
        SCOPED_TRACE(ScriptKeyword(code));
        // These four return false, which in a script makes the runner skip the word after them.
        const bool falseOnes = code == SC_QUIT || code == SC_DIARY || code == SC_SHUTDOWN || code == SC_CLEANVIDEOS;
        EXPECT_EQ(player.ExecuteCommand(code, "", nullptr, nullptr, nullptr, true), !falseOnes);
    }
    // The runner's own words and the flag commands never reach the host.
    for (const auto& c : host.log) {
        EXPECT_NE(c.code, SC_ELSE);
        EXPECT_NE(c.code, SC_DELAY);
        EXPECT_NE(c.code, SC_BREAK);
        EXPECT_NE(c.code, SC_CLICK);
        EXPECT_NE(c.code, SC_SET);
        EXPECT_NE(c.code, SC_CLEAR);
        // The loop passed instant as true, and the host must receive it unchanged.
        EXPECT_TRUE(c.instant);
    }
    // Codes outside the table return true, so an unknown word in a script does not cause the next
    // one to be skipped.
    EXPECT_TRUE(player.ExecuteCommand(0, "FOO", nullptr, nullptr, nullptr, false));
    EXPECT_TRUE(player.ExecuteCommand(500, "X", nullptr, nullptr, nullptr, false));
}

}  // namespace ScriptLanguageTest
