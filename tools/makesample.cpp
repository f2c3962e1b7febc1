// Writes the game's sample data: the resource manifest, the language table, the splash pictures,
// the particle images the loading thread loads, the cursor scene's picture and description, the
// in-game screen's own scenes and pictures, and a small game of a few locations and a close-up
// with their scripts. Every picture is drawn here from plain shapes.
//
//   makesample <data folder>
//
// Then: qelpack <data folder>/Data/<scene>/<scene>.txt <data folder> <scene> for every scene it
// lists on its last output line.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "resources/ImageLib.h"
#include "sampleart/Ambience.h"
#include "sampleart/Paint.h"
#include "sampleart/Objects.h"
#include "sampleart/OnOffLock.h"
#include "sampleart/Pictures.h"
#include "sampleart/Writer.h"

namespace fs = std::filesystem;
using Orvo::ImageLib::Image;
using namespace SampleArt;

namespace {

void OilCan(cairo_t* cr, int w, int h);

// Dusk sky over a still lake with a low sun: the title picture, in tone steps by `shade`.
uint32_t Splash(int x, int y, int w, int h, int shade)
{
    float fx = float(x) / w, fy = float(y) / h;
    float horizon = 0.62f;
    float sunX = 0.5f, sunY = 0.55f;
    float dx = (fx - sunX) * w / h, dy = fy - sunY;
    float sun = std::sqrt(dx * dx + dy * dy);
    int r, g, b;
    if (fy < horizon) {
        float t = fy / horizon;
        r = int(40 + 180 * t);
        g = int(30 + 90 * t);
        b = int(90 + 30 * (1 - t));
        if (sun < 0.08f) {
            r = 255, g = 220, b = 150;
        } else if (sun < 0.2f) {
            float glow = (0.2f - sun) / 0.12f;
            r += int(60 * glow), g += int(50 * glow), b += int(20 * glow);
        }
    } else {
        float t = (fy - horizon) / (1 - horizon);
        r = int(120 - 90 * t);
        g = int(70 - 50 * t);
        b = int(100 - 40 * t);
        // The sun's reflection, broken by ripples.
        if (std::fabs(fx - sunX) < 0.05f * (1 - t) + 0.01f && int(y / 3) % 2 == 0)
            r += 90, g += 70, b += 30;
    }
    // Distant hills along the horizon.
    float hill = horizon - 0.04f - 0.03f * std::sin(fx * 9.0f) - 0.02f * std::sin(fx * 23.0f + 1.0f);
    if (fy > hill && fy < horizon)
        r = 25 + shade, g = 20 + shade, b = 45 + shade;
    return Argb(255, r + shade, g + shade, b + shade);
}

// A soft round particle: colour with alpha falling off from the centre.
void Particle(const std::string& relative, int size, int r, int g, int b)
{
    WritePicture(relative, size, size, [=](int x, int y) {
        float c = (size - 1) / 2.0f;
        float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c)) / (c + 0.5f);
        int a = d >= 1 ? 0 : int(255 * (1 - d) * (1 - d));
        return Argb(a, r, g, b);
    });
}

const char* const kResources = R"(<?xml version="1.0"?>
<ResourceManifest>
  <Resources id="Init">
    <SetDefaults path="fonts" idprefix="FONT_"/>
    <Font id="OSPRAVEN" path="title.txt"/>
    <Font id="OSPRAVENMEDIUM" path="!sys:DejaVu Serif" size="18"/>
    <Font id="OSPRAVENSMALL" path="hud.txt"/>
    <Font id="OSPRAVENDIARY" path="diary.txt"/>
    <Font id="OSPRAVENDIARYSMALL" path="!sys:DejaVu Serif" size="12" italic="true"/>
    <Font id="OSPRAVENCREDITS" path="!sys:DejaVu Sans" size="16"/>
  </Resources>
  <Resources id="TitleScreen">
    <SetDefaults path="Data/images" idprefix="IMAGE_"/>
    <Image id="SPLASH" path="splash" a8r8g8b8="true"/>
    <Image id="SPLASH1280" path="splash1280" a8r8g8b8="true"/>
  </Resources>
  <Resources id="OSPRAVEN">
    <SetDefaults path="Data/images/particles" idprefix="IMAGE_"/>
    <Image id="FIREWORKS" path="fireworks"/>
    <Image id="LEAF" path="leaf"/>
    <Image id="FLAME" path="flame"/>
    <Image id="SMOKE" path="smoke"/>
    <Image id="SMOKESMALL" path="smokesmall"/>
    <Image id="ARROW" path="arrow"/>
    <Image id="FLARE" path="flare"/>
    <Image id="LENS_FLARE" path="lens_flare"/>
    <!-- Sounds and music: the effects the game plays by name, loaded ahead (written by makeaudio). -->
    <SetDefaults path="Sounds" idprefix="SOUND_"/>
    <Sound id="BUTTON" path="BUTTON"/>
    <Sound id="BTN" path="BTN"/>
    <Sound id="OK" path="OK"/>
    <Sound id="PAGETURN" path="PAGETURN"/>
    <Sound id="DIARY_OPEN" path="DIARY_OPEN"/>
    <Sound id="DIARY_CLOSE" path="DIARY_CLOSE"/>
    <Sound id="DIARY_ENTRY" path="DIARY_ENTRY"/>
    <Sound id="PANEL" path="PANEL"/>
    <Sound id="HINT" path="HINT"/>
    <Sound id="HINT_READY" path="HINT_READY"/>
    <Sound id="TIP" path="TIP"/>
    <Sound id="TIP_NOTICE" path="TIP_NOTICE"/>
    <Sound id="FOUND" path="FOUND"/>
    <Sound id="FOUND_MESSAGE_BOX" path="FOUND_MESSAGE_BOX"/>
    <Sound id="HO" path="HO"/>
    <Sound id="MISSED" path="MISSED"/>
    <Sound id="CLUE" path="CLUE"/>
    <Sound id="COIN" path="COIN"/>
    <Sound id="ACH" path="ACH"/>
    <Sound id="ITEM_PICKUP" path="ITEM_PICKUP"/>
    <Sound id="ITEM_FLY" path="ITEM_FLY"/>
    <Sound id="ITEM_APPLY_OK" path="ITEM_APPLY_OK"/>
    <Sound id="ZOOM_IN" path="ZOOM_IN"/>
    <Sound id="ZOOM_OUT" path="ZOOM_OUT"/>
    <Sound id="FLASHLIGHT" path="FLASHLIGHT"/>
    <Sound id="TALK" path="TALK"/>
    <Sound id="MESSAGE_BOX" path="MESSAGE_BOX"/>
    <Sound id="JIGSAW_PLACE" path="jigsaw_place"/>
    <Sound id="JIGSAW_COMPLETE" path="jigsaw_complete"/>
    <Sound id="PUT_DEFAULT" path="put/default"/>
    <Sound id="MAGIC" path="Magic"/>
    <Sound id="MAGIC2" path="Magic2"/>
    <Sound id="VIAL" path="Vial"/>
    <Sound id="FIRE" path="fire"/>
    <Sound id="STUCCO" path="stucco"/>
    <Sound id="ZAP" path="zap"/>
    <Sound id="ICE_WIND" path="ICE_WIND"/>
    <Sound id="DRIP" path="DRIP"/>
  </Resources>
  <Resources id="Game">
  </Resources>
</ResourceManifest>
)";

const char* const kLanguageTable = R"(<?xml version="1.0" encoding="windows-1252"?>
<variables>
  <string name="GAME_TITLE" val="Velmora - Stillreach"/>
  <string name="PAUSED" val="Paused"/>
  <string name="WELCOME" val="Welcome, "/>
  <string name="DEFAULT_PLAYER" val="Player"/>
  <string name="OK" val="OK"/>
  <string name="CANCEL" val="Cancel"/>
  <string name="YES" val="Yes"/>
  <string name="NO" val="No"/>
  <string name="QUIT_HEADER" val="Quit"/>
  <string name="QUIT_TEXT" val="Leave the game?"/>
  <string name="HELP" val="Help"/>
  <string name="HELP_TEXT" val="Would you like the tutorial to show you around?"/>
  <string name="RESTART" val="Restart"/>
  <string name="RESTART_QUESTION" val="Start this puzzle again?"/>
  <string name="HINT" val="Hint"/>
  <string name="SKIP" val="Skip"/>
  <string name="MENU" val="Menu"/>
  <string name="SHORE_SHELL" val="You lift the shell: a key lies in the sand beneath it."/>
  <string name="CABIN_DESK_NOTE" val="Maren's note: 'Matches in the box, oil from the shop on the pier, then the lamp.'"/>
  <string name="CABIN_DESK_BOX" val="The box is locked tight. The keeper kept its key somewhere on the shore."/>
  <string name="LIGHTHOUSE_LAMP" val="The lamp has been dark for years. Its tank is dry: it needs oil, and then a flame."/>
  <string name="LIGHTHOUSE_LAMP_OILED" val="The tank is full of oil again. Now the lamp needs a flame."/>
  <string name="LIGHTHOUSE_LAMP_DRY" val="The match flares and dies: the tank is dry. The lamp needs oil first."/>
  <string name="LIGHTHOUSE_LIT" val="The great lamp burns again. Its light sweeps over Stillreach, and the boats find their way home."/>
  <string name="LIGHTHOUSE_LIT_WORK_LEFT" val="The great lamp burns again. Maren's unfinished work still waits in her study, workshop and garden: finish it, and her story is told."/>
  <string name="MATCHES" val="Matches"/>
  <string name="COVE_WRECK" val="The ribs of a boat that missed the channel the winter the light went dark."/>
  <string name="COVE_STARFISH" val="Under the starfish lie a few old coins."/>
  <string name="PIER_CRATE_OPEN" val="The chain slips off. Inside lie three coins, Ewan's thanks for tending the light."/>
  <string name="PIER_BOAT_NET" val="The keeper's old net. A tag reads: 'Spare key under the shell by the water.'"/>
  <string name="GALLERY_SHIP" val="A ship waits beyond the rocks, its lantern blinking. It will not come in until the great lens shines clear."/>
  <string name="DIFFICULTY" val="Difficulty"/>
  <string name="DIFFICULTY_SMALL" val="Difficulty"/>
  <string name="DIFFICULTY_1" val="Relaxed"/>
  <string name="DIFFICULTY_2" val="Casual"/>
  <string name="DIFFICULTY_3" val="Expert"/>
  <string name="DIFFICULTY_1_INFO" val="Hints and skips refill in 1 minute. Sparkles show what to click; a search never punishes quick misses."/>
  <string name="DIFFICULTY_2_INFO" val="Hints and skips refill in 1.5 minutes. No sparkles; many quick misses in a search shake the pointer."/>
  <string name="DIFFICULTY_3_INFO" val="Hints and skips refill in 2 minutes. No sparkles, fewer pointer and text clues; quick misses shake the pointer."/>
  <string name="OPTIONS" val="Options"/>
  <string name="MUSIC" val="Music"/>
  <string name="SOUND" val="Sound effects"/>
  <string name="ENVIRONMENT" val="Ambient sound"/>
  <string name="GAMMA" val="Brightness"/>
  <string name="FULLSCREEN" val="Full screen"/>
  <string name="CUSTOMCURSOR" val="Game cursor"/>
  <string name="WIDESCREEN" val="Wide screen"/>
  <string name="MAINMENU" val="Main menu"/>
  <string name="CREDITS" val="Credits"/>
  <string name="CREDITS_HEADER" val="Credits"/>
  <string name="CREDITS_TEXT" val=""/>
  <string name="CREDITS_0" val="#quorvane"/>
  <string name="CREDITS_1" val="Velmora - Stillreach"/>
  <string name="CREDITS_2" val="Story and pictures"/>
  <string name="CREDITS_3" val="The Velmora team"/>
  <string name="CREDITS_4" val="Music and sound"/>
  <string name="CREDITS_5" val="Made with the project's own tools"/>
  <string name="CREDITS_6" val="Thanks"/>
  <string name="CREDITS_7" val="Thank you for playing"/>
  <string name="PROFILES" val="Profiles"/>
  <string name="NEW" val="New"/>
  <string name="DELETE" val="Delete"/>
  <string name="ACCEPT" val="Choose"/>
  <string name="NEWGAME" val="Your name"/>
  <string name="PROFILE_NAME" val="Profile"/>
  <string name="TOTAL_GAME_TIME" val="Played: %d h %d min"/>
  <string name="DELETEPROFILE_TEXT" val="Delete this profile and its saved game?"/>
  <string name="DELETEPROFILE_HEADER" val="Delete profile"/>
  <string name="GAMEEXIST" val="A profile of this name exists already. Use it anyway?"/>
  <string name="GAMEEXIST_HEADER" val="Name taken"/>
  <string name="TOOMANYGAMES" val="There is room for ten profiles. Delete one first."/>
  <string name="TOOMANYGAMES_HEADER" val="Profiles"/>
  <string name="PROFILE_CORRUPTED" val="Profile damaged"/>
  <string name="PROFILE_CORRUPTED_TEXT" val="The saved profile could not be read; it was put aside and a new one started."/>
  <string name="PROFILE_SOME_CORRUPTED" val="Profiles damaged"/>
  <string name="PROFILE_SOME_CORRUPTED_TEXT" val="Some saved profiles could not be read and were put aside."/>
  <string name="WILLRESTART" val="Your saved game will be lost. Start again?"/>
  <string name="WILLRESTART_HEADER" val="New game"/>
  <string name="MORE" val="More games"/>
  <string name="NOACH" val="Earn an achievement in the game to open the extras."/>
  <string name="OPEN_LINK_FAILED_HEADER" val="Web page"/>
  <string name="OPEN_LINK_FAILED" val="The web page could not be opened: no web browser was found."/>
  <string name="EXTRAMENU_1" val="Concept sketches"/>
  <string name="EXTRAMENU_2" val="Wallpapers"/>
  <string name="EXTRAMENU_3" val="Music"/>
  <string name="SETWALLPAPER" val="Set as wallpaper"/>
  <string name="SKIP_INTRO" val="Skip"/>
  <string name="HELP_HEADER" val="Help"/>
  <string name="DISABLE_TUTORIAL" val="No more tips"/>
  <string name="INVENTORY" val="Inventory"/>
  <string name="ITEMS" val="Items to find"/>
  <string name="NOTHINGTODO" val="Nothing more to do here."/>
  <string name="CLOSEUP_DONE" val="Done: nothing more to do there."/>
  <string name="HINT_RELOAD" val="The hint is recharging."/>
  <string name="SKIP_RELOAD" val="Skip is recharging: gold fills the compass while you stay here. Skip is ready when the compass shows its needle again."/>
  <string name="PICTURE_MISSING" val="Picture missing"/>
  <string name="PICTURE_MISSING_MENU_TEXT" val="A picture the main menu needs could not be loaded: %s. The game cannot go on without it and closes."/>
  <string name="PICTURE_MISSING_GAME_TEXT" val="A picture this place needs could not be loaded: %s. The game is saved and goes back to the main menu."/>
  <string name="SETTINGS_NOT_SAVED" val="Settings not saved"/>
  <string name="SETTINGS_NOT_SAVED_TEXT" val="The settings could not be saved (%s). They stay as they are while the game runs; changes to them are lost when it ends."/>
  <string name="PROFILE_NOT_SAVED" val="Progress not saved"/>
  <string name="PROFILE_NOT_SAVED_TEXT" val="Your progress could not be saved (%s). It stays in the game while it runs and is saved at the next save that works."/>
  <string name="PERSONNEW" val="New person in the journal: "/>
  <string name="ALLCLUESFOUND" val="Found: %s"/>
  <string name="LIGHTHOUSE_SHELF_DONE" val="The compass was Maren's own, the one thing on her shelf worth keeping: it is yours now."/>
  <string name="KEY" val="Old key"/>
  <string name="ANCHOR" val="Anchor"/>
  <string name="BOTTLE" val="Bottle"/>
  <string name="COMPASS" val="Compass"/>
  <string name="CANDLE" val="Candle"/>
  <string name="FEATHER" val="Feather"/>
  <string name="HOOK" val="Fish hook"/>
  <string name="KETTLE" val="Kettle"/>
  <string name="ROPE" val="Rope"/>
  <string name="ACH_COMPLETE" val="Achievement earned"/>
  <string name="ACH_3_ORIGINAL" val="Coins: %d"/>
  <string name="ACH_3_SHOP" val="Shop"/>
  <string name="ACH_4_ORIGINAL" val="Objects found: %d of %d"/>
  <string name="ACH_5_ORIGINAL" val="Collection: %d of %d"/>
  <string name="SHOP" val="Shop"/>
  <string name="COINS" val="Coins"/>
  <string name="PURCHASE_ITEM" val="Buy the %s for %d coins?"/>
  <string name="OUT_OF_MONEY" val="Not enough coins."/>
  <string name="ROUND" val="Round %d"/>
  <string name="RESET" val="Reset"/>
  <string name="JIGSAW" val="Jigsaw"/>
  <string name="BACK" val="Back"/>
  <string name="CONTINUE" val="Continue"/>
  <string name="JIGSAW_HEADER" val="Jigsaw"/>
  <string name="JIGSAW_TEXT" val="Drag the loose pieces into the picture. Four pieces placed by hand fill the thermometer; when it bursts it finds one of the objects for you."/>
  <!-- The help window and its extras pages: titles, captions, notices and achievements. -->
  <string name="EXTRA_CONTENT_0" val="Extras"/>
  <string name="EXTRA_CONTENT_1" val="Help"/>
  <string name="EXTRA_CONTENT_2" val="Strategy Guide"/>
  <string name="EXTRA_CONTENT_3" val="Wallpapers"/>
  <string name="EXTRA_CONTENT_4" val="Extra Video"/>
  <string name="EXTRA_CONTENT_5" val="Achievements"/>
  <string name="HELP_1" val="Click on things to look at them and to pick them up. Try the shell in the sand."/>
  <string name="HELP_2" val="What you pick up waits in the inventory here: take it from there and use it where it belongs. The journal on the left keeps the story; the hint button on the right shows what to do next."/>
  <string name="HELP_PAGE_1" val="Click on things to look at them and to pick them up. What you carry waits in the inventory on the panel below."/>
  <string name="HELP_PAGE_2" val="Where the pointer turns into a hand, a click takes you to another place."/>
  <string name="HELP_PAGE_3" val="A magnifier marks a spot to look at closely. The Back sign, low on the left, leads back; a close-up closes by its red button."/>
  <string name="HELP_PAGE_4" val="The journal keeps what you have learnt and the hint button shows what to do next. Press F1 during the game for the strategy guide."/>
  <string name="CLOSE" val="Close"/>
  <string name="HOME" val="Home"/>
  <string name="EXTRA" val="Extras"/>
  <string name="EXTRA_LOCKED" val="This extra opens once you have earned it in the game."/>
  <string name="SETWALLPAPER" val="Set wallpaper"/>
  <string name="SETWALLPAPERH" val="Choose one of the pictures first."/>
  <string name="TOTAL_GAME_TIME" val="Total play time: %d h %d min"/>
  <!-- The six achievements as the game awards them: 0 the lamp lit, 1 the shelf searched,
       2 five finds in a search within ten seconds (the game awards it itself, so no script
       gives it), 3 coins, 4 morphing objects, 5 collection pieces. -->
  <string name="ACH_0" val="Lamplighter"/>
  <string name="ACH_0_DESC" val="The lighthouse shines again."/>
  <string name="ACH_1" val="Keen Eye"/>
  <string name="ACH_1_DESC" val="Every object on the keeper's shelf found."/>
  <string name="ACH_2" val="Quick Hands"/>
  <string name="ACH_2_DESC" val="Five objects found within ten seconds."/>
  <!-- The extras page describes the third achievement with this text, given the counts of
       morphing objects, which it does not show: the streak has nothing to count. -->
  <string name="ACH_2_ORIGINAL" val="Five objects found within ten seconds."/>
  <string name="ACH_3" val="Coin Finder"/>
  <string name="ACH_3_DESC" val="Coins for the harbour shop."/>
  <string name="ACH_4" val="Shape Spotter"/>
  <string name="ACH_4_DESC" val="Objects that change their shape, caught."/>
  <string name="ACH_5" val="Beachcomber"/>
  <string name="ACH_5_DESC" val="Pieces of a collection, gathered."/>
  <string name="ACH_COMPLETE" val="Complete!"/>
  <!-- The story: the keeper's journal, the fisherman, the harbour store, the wings and the end. -->
  <string name="TIP_SHORE" val="Stillreach at last. The lighthouse on the headland has been dark for three winters."/>
  <string name="CABIN_CAT" val="The keeper's cat twitches an ear and sleeps on. It will not be moved."/>
  <string name="CABIN_JOURNAL" val="Maren the keeper's journal. What it says is now in your own journal: open it with the red book on the panel."/>
  <string name="STORY_ARRIVAL" val="I came to Stillreach because its lighthouse went dark three winters ago and never came back. This journal keeps what I learn here."/>
  <string name="CLUE" val="Clue: "/>
  <string name="NET_TAG" val="The net's tag"/>
  <string name="NET_TAG_desc" val="'Spare key under the shell by the water.'"/>
  <string name="PERSON1" val="Ewan, the fisherman"/>
  <string name="FISHER_TALK_1" val="Ewan: Three winters the lamp has been dark. The boats stay in, and that ship out there cannot find the channel."/>
  <string name="FISHER_TALK_2" val="Ewan: Old Maren the keeper left her work half done, in the workshop, the study and the garden. Finish it and light the lamp, and Stillreach lives again."/>
  <string name="FISHER_AGAIN" val="Ewan: Oil for the lamp? The harbour shop on the pier sells it, if you have the coins."/>
  <string name="STORY_KEEPER" val="Maren's journal: 'The lamp's tank ran dry the night of the storm. The shop on the pier sells oil. My box on the desk holds the matches; its key lies where the tide turns the shells.'"/>
  <string name="STORY_FISHER" val="Ewan the fisherman has waited three winters for the light. The keeper's work waits behind three doors: the workshop in the lighthouse, the study in the cabin and the garden above the cove."/>
  <string name="STORY_CHART" val="A chart of the coast: the channel between the rocks is safe only while the lighthouse burns."/>
  <string name="STORY_LIGHT" val="The lamp burns again and its beam sweeps the sea. Whatever of Maren's work is still undone, the coast can see the light tonight."/>
  <string name="STORY_WORKSHOP" val="Every lamp on the workshop's tally board burns: Maren's clocks, locks, scales and gears all answer again."/>
  <string name="STORY_RADIO" val="The radio room is alive: the set crackles and the radar sweeps. The supply ship can hear Stillreach again."/>
  <string name="STORY_STUDY" val="The study has given up its last secret: the books stand in order, the safe is open and the piano remembers Maren's tune."/>
  <string name="STORY_CELLAR" val="Down in the cellar the boiler hums, the well runs and every crate stands where it belongs."/>
  <string name="STORY_GARDEN" val="The garden is tended again: the beds, the pond and the sundial are as Maren kept them."/>
  <string name="STORY_ATTIC" val="The barn loft is set to rights: its chests are open and the telescope looks out to sea once more."/>
  <string name="WORKSHOP_FINISHED" val="The workshop is done: every lamp on its tally board burns. The radio room waits beyond the door on the right."/>
  <string name="WORKSHOP_FINISHED_ELSE" val="The workshop is done: every lamp on its tally board burns. Open the journal's map for what still waits."/>
  <string name="RADIO_FINISHED" val="The radio room is done: the set crackles and the radar sweeps. Back on the shore, the keeper's cabin leads to her study."/>
  <string name="RADIO_FINISHED_ELSE" val="The radio room is done: the set crackles and the radar sweeps. Open the journal's map for what still waits."/>
  <string name="STUDY_FINISHED" val="The study is done: it has given up its last secret. The trapdoor in its floor leads down to Maren's cellar."/>
  <string name="STUDY_FINISHED_ELSE" val="The study is done: it has given up its last secret. Open the journal's map for what still waits."/>
  <string name="CELLAR_FINISHED" val="The cellar is done: the boiler hums and every crate stands where it belongs. Out past the cove, the keeper's garden waits."/>
  <string name="CELLAR_FINISHED_ELSE" val="The cellar is done: the boiler hums and every crate stands where it belongs. Open the journal's map for what still waits."/>
  <string name="GARDEN_FINISHED" val="The garden is done: it is tended again, as Maren kept it. At the garden's end, the barn's loft waits to be set to rights."/>
  <string name="GARDEN_FINISHED_ELSE" val="The garden is done: it is tended again, as Maren kept it. Open the journal's map for what still waits."/>
  <string name="ATTIC_FINISHED" val="The barn loft is done: every chest is open and the telescope looks out to sea. In the lighthouse, the keeper's workshop waits."/>
  <string name="ATTIC_FINISHED_ELSE" val="The barn loft is done: every chest is open and the telescope looks out to sea. Open the journal's map for what still waits."/>
  <string name="FISHER_PROMPT" val="Ewan looks up from his nets at the end of the pier. Click him to talk."/>
  <string name="OIL" val="Lamp oil"/>
  <string name="PENGUIN_ITEM_OIL" val="Lamp oil"/>
  <string name="PENGUIN_ITEM_OIL_PRICE" val="5"/>
  <string name="PENGUIN_ITEM_CHART" val="Chart of the coast"/>
  <string name="PENGUIN_ITEM_CHART_PRICE" val="3"/>
  <string name="PENGUIN_ITEM_SCARF" val="Wool scarf"/>
  <string name="PENGUIN_ITEM_SCARF_PRICE" val="3"/>
  <string name="EXTRAS_WELCOME" val="Trophies, films to see again, and prints of the coast."/>
  <string name="EXTRAS_TROPHY_1" val="Lamplighter: the lighthouse shines again."/>
  <string name="EXTRAS_TROPHY_2" val="Keen Eye: every object on the keeper's shelf found."/>
  <string name="EXTRAS_TROPHY_3" val="Quick Hands: five objects found within ten seconds."/>
  <string name="EXTRAS_TROPHY_4" val="Coin Finder: coins gathered for the harbour shop."/>
  <string name="EXTRAS_TROPHY_5" val="Shape Spotter: objects that change their shape, caught."/>
  <string name="EXTRAS_TROPHY_6" val="Beachcomber: pieces of a collection, gathered."/>
  <string name="EXTRAS_PRINTS" val="Prints of the coast: wallpapers, in the menu's Help."/>
  <string name="SHOP_OIL" val="A can of lamp oil. The shopkeeper hands it to you at the door."/>
  <string name="SHOP_SCARF" val="A warm wool scarf. The wind off the sea bites less now."/>
  <!-- The texts the search list and the found-items box show are looked up by the names the
       scene makes of its objects ("PART_LANTERN" lists as "Part lantern"). -->
  <string name="Part lantern" val="Lamp glass"/>
  <string name="Target lantern" val="Lantern base"/>
  <string name="Hook" val="Fish hook"/>
  <string name="Oil" val="Lamp oil"/>
  <string name="Key" val="Old key"/>
</variables>
)";


// The six rooms of the wings, each with the room a player finishing it is sent on to.
struct WingRoom {
    const char* flag;  // the room's done flag, also the name of its action in the global script
    const char* next;  // the done flag of the room the message points to
    // The room's last close-up runs the action as it goes back to the room: the message then
    // waits for the zoom-out, or it would stand over the close-up's board as it was before.
    bool afterZoomOut = false;
};
const WingRoom kWingRooms[] = {{"WORKSHOP", "RADIO", true}, {"RADIO", "STUDY", true}, {"STUDY", "CELLAR"},
                               {"CELLAR", "GARDEN"}, {"GARDEN", "ATTIC"}, {"ATTIC", "WORKSHOP"}};

// A room's done action: once, its page of the story and a message that it is done, pointing on
// to the next room while that one still waits. The last close-up's own line is open by then (its
// solution runs this action); a talk line without text (TALK with no id) closes it, so the room's
// message shows. A message held back past the zoom-out is an action of its own, run after the
// delay: a DELAY holds back one command whatever the conditions before it say, so the choice
// between the two messages has to come after it.
std::string WingDoneActions()
{
    std::string actions;
    for (const WingRoom& r : kWingRooms) {
        const std::string flag = std::string(r.flag) + "_DONE", next = std::string(r.next) + "_DONE";
        const std::string message =
            "TALK= IFCLEAR=" + next + " DIALOG=" + r.flag + "_FINISHED DIALOG=" + r.flag + "_FINISHED_ELSE";
        const std::string story = "IFSET=" + flag + " BREAK SET=" + flag + " STORY=STORY_" + r.flag;
        if (!r.afterZoomOut) {
            actions += "    <action name=\"" + flag + "\" script=\"" + story + " " + message + "\"/>\n";
            continue;
        }
        actions += "    <action name=\"" + flag + "\" script=\"" + story + " DELAY=" + kZoomOutDelay + " ACTION=" + flag +
                   "_MESSAGE\"/>\n";
        actions += "    <action name=\"" + flag + "_MESSAGE\" script=\"" + message + "\"/>\n";
    }
    return actions;
}

// The weather layer's and the scene effects' pictures: rain, ripples, splashes, snow, smoke,
// dust, clouds; the sleep letters, the warp swirl and the potion recipe note. The game asks for
// "Data/Images/..."; they share the one "images" folder, as the file layer ignores case.
void WriteEffectImages()
{
    auto glow = [](const std::string& path, int size, Rgb c, double a) {
        WriteDrawing(path, size, size, [=](cairo_t* cr, int w, int) { Glow(cr, w / 2.0, w / 2.0, w / 2.0, c, a); });
    };
    glow("Data/images/smoke.png", 64, Hex(0xB8B8C0), 0.7);
    glow("Data/images/smoke_small.png", 32, Hex(0xB8B8C0), 0.7);
    glow("Data/images/dust.png", 16, Hex(0xF0E0C0), 0.8);
    glow("Data/images/stucco.png", 8, Hex(0xE8E4DC), 1.0);
    glow("Data/images/snowlow.png", 16, Hex(0xFFFFFF), 0.9);
    WriteDrawing("Data/images/snow.png", 32, 32, [](cairo_t* cr, int w, int h) {
        Glow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(0xFFFFFF), 0.5);
        for (int arm = 0; arm < 6; ++arm) {
            cairo_move_to(cr, w / 2.0, h / 2.0);
            cairo_line_to(cr, w / 2.0 + 12 * std::cos(arm * M_PI / 3), h / 2.0 + 12 * std::sin(arm * M_PI / 3));
        }
        cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
    });
    WriteDrawing("Data/images/water.png", 8, 32, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, w / 2.0 - 1, 0, 2, h);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgba(p, 0, 0.8, 0.9, 1, 0);
        cairo_pattern_add_color_stop_rgba(p, 1, 0.8, 0.9, 1, 0.8);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    });
    WriteDrawing("Data/images/cloud.png", 256, 128, [](cairo_t* cr, int, int) {
        for (int i = 0; i < 7; ++i)
            Glow(cr, 40 + 30 * i, 64 + 14 * std::sin(i * 1.7), 36 + 10 * Hash(i), Hex(0xE8ECF4), 0.55);
    });
    for (int stage = 1; stage <= 6; ++stage)
        WriteDrawing("Data/images/raindrop/raindrop_" + std::to_string(stage) + ".png", 64, 32,
                     [stage](cairo_t* cr, int w, int h) {
                         cairo_save(cr);
                         cairo_translate(cr, w / 2.0, h / 2.0);
                         cairo_scale(cr, 5.0 * stage, 2.5 * stage);
                         cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                         cairo_restore(cr);
                         cairo_set_source_rgba(cr, 0.85, 0.92, 1, 1.0 - stage / 7.0);
                         cairo_set_line_width(cr, 1.5);
                         cairo_stroke(cr);
                     });
    WriteDrawing("Data/images/droplet/drop.png", 4, 8, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_set_source_rgba(cr, 0.85, 0.92, 1, 0.8);
        cairo_fill(cr);
    });
    WriteDrawing("Data/images/droplet/drop_start.png", 36, 12, [](cairo_t* cr, int, int h) {
        for (int cell = 0; cell < 3; ++cell) {
            cairo_arc(cr, 6 + 12 * cell, h / 2.0, 1.5 + cell, 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 0.85, 0.92, 1, 0.9);
            cairo_fill(cr);
        }
    });
    WriteDrawing("Data/images/droplet/drops_animation.png", 192, 16, [](cairo_t* cr, int, int h) {
        for (int cell = 0; cell < 12; ++cell)
            for (int spray = 0; spray < 5; ++spray) {
                const double a = M_PI * (1.1 + 0.2 * spray), r = 1 + cell * 0.55;
                cairo_arc(cr, 8 + 16 * cell + r * std::cos(a), h - 2 + r * std::sin(a), 1, 0, 2 * M_PI);
                cairo_set_source_rgba(cr, 0.85, 0.92, 1, 0.9);
                cairo_fill(cr);
            }
    });
    WriteDrawing("Data/images/zzzz.png", 32, 32, [](cairo_t* cr, int w, int h) {
        SelectFont(cr, Face::Sans, 26, true);
        Label(cr, "z", w / 2.0, h / 2.0, Hex(0xF0F4FF), 1);
    });
    WriteDrawing("Data/images/warp.png", 128, 128, [](cairo_t* cr, int w, int h) {
        for (int i = 0; i < 60; ++i) {
            const double a = i * 0.35, r = i * 1.0;
            cairo_line_to(cr, w / 2.0 + r * std::cos(a), h / 2.0 + r * std::sin(a));
        }
        cairo_set_source_rgba(cr, 0.7, 0.6, 1, 0.8);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    });
    // Short enough to open under the vial on the deck above the inventory bar. The game adds it
    // to the scene as glowing writing, tinted violet: the card itself stays dark (adding nothing),
    // so the lines and the component counter the game writes at its top left corner stand out.
    // The counter's tip reaches about 30 px into the picture, so the card starts 30 px in; its
    // right end stays left of the hint frame in the 4:3 view.
    WriteDrawing("Data/images/recipe.png", 240, 150, [](cairo_t* cr, int w, int h) {
        const int counterMargin = 30;
        cairo_translate(cr, counterMargin, 0);
        w -= counterMargin;
        RoundedRect(cr, 3, 3, w - 6, h - 6, 8);
        SetColor(cr, Hex(0xF0F0F0), 0.9);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        SelectFont(cr, Face::Serif, 17, true, true);
        const char* lines[] = {"Salt from the rocks,", "rain from the roof,", "and the last light", "of the lamp."};
        for (int i = 0; i < 4; ++i)
            Label(cr, lines[i], w / 2.0, 48 + 25 * i, Hex(0xFFFFFF), 0);
    });
}

// The pointer shapes: the arrow, the hand over things to use, the magnifier over close-ups and
// arrows for the eight ways out of a location. An object's position is its picture's centre
// relative to the pointer's hot spot, plus half the picture.
void WriteCursors()
{
    std::vector<Piece> pieces;
    pieces.push_back(Art("cursor", 32, 32, 16, 16, [](cairo_t* cr, int, int) {
        cairo_move_to(cr, 1, 1);
        cairo_line_to(cr, 1, 24);
        cairo_line_to(cr, 7, 18);
        cairo_line_to(cr, 12, 28);
        cairo_line_to(cr, 16, 26);
        cairo_line_to(cr, 11, 17);
        cairo_line_to(cr, 19, 17);
        cairo_close_path(cr);
        FillVertical(cr, 0, 28, Hex(0xFFF6D8), Hex(0xD8B870), true);
        SetColor(cr, Hex(0x20140A));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }));
    pieces.push_back(Art("hand", 32, 32, 2, 15, [](cairo_t* cr, int, int) {
        RoundedRect(cr, 12, 1, 6, 16, 3);
        RoundedRect(cr, 6, 12, 20, 17, 5);
        FillVertical(cr, 0, 30, Hex(0xF8DCC0), Hex(0xD8A880), true);
        SetColor(cr, Hex(0x3A2210));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, 12 + 4.5 * i + 4, 13);
            cairo_line_to(cr, 12 + 4.5 * i + 4, 19);
        }
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }));
    pieces.push_back(Art("magnify", 32, 32, 4, 4, [](cairo_t* cr, int, int) {
        cairo_move_to(cr, 18, 18);
        cairo_line_to(cr, 29, 29);
        SetColor(cr, Hex(0x5A3A1A));
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        cairo_arc(cr, 12, 12, 9, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0.7, 0.85, 1.0, 0.45);
        cairo_fill_preserve(cr);
        SetColor(cr, Hex(0xD8B060));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }));
    struct Way {
        const char* name;
        double angle;
    } ways[] = {{"right", 0},           {"rightdown", M_PI / 4}, {"down", M_PI / 2},   {"leftdown", 3 * M_PI / 4},
                {"left", M_PI},         {"leftup", -3 * M_PI / 4}, {"up", -M_PI / 2}, {"rightup", -M_PI / 4}};
    for (const Way& way : ways)
        pieces.push_back(Art(way.name, 32, 32, 0, 0,
                             [angle = way.angle](cairo_t* cr, int w, int h) { DirectionArrow(cr, w, h, angle); }));
    WriteScene("cursors", pieces);
}

// A dialog panel piece.
Piece PanelPiece(const char* name, int w, int h, int x, int y, Drawing extra = nullptr)
{
    return Art(name, w, h, x, y, [extra](cairo_t* cr, int pw, int ph) {
        Panel(cr, pw, ph, Hex(0x26344E));
        if (extra)
            extra(cr, pw, ph);
    });
}

// The three looks of a button set named stem + "_Unpressed", "_Pressed", "_MouseOn" (+ suffix,
// '~' for a blank). The game draws these buttons' labels itself.
void AddButtonSet(std::vector<Piece>& pieces, const std::string& stem, const std::string& suffix, int w, int h, int x,
                  int y, Rgb base = Hex(0x3C5A3A))
{
    static std::vector<std::string> names; // Piece keeps a plain pointer to its name
    names.reserve(4096);
    const char* looks[] = {"_Unpressed", "_Pressed", "_MouseOn"};
    for (int look = 0; look < 3; ++look) {
        names.push_back(stem + looks[look] + suffix);
        pieces.push_back(Art(names.back().c_str(), w, h, x, y, ButtonArt(base, "", look == 2, look == 1)));
    }
}

// A sunk field (check box, list, name field) drawn into a panel at (x, y).
void SunkField(cairo_t* cr, double x, double y, double w, double h)
{
    RoundedRect(cr, x, y, w, h, 6);
    FillVertical(cr, y, y + h, Hex(0x0E1420), Hex(0x1C2638), true);
    cairo_set_source_rgba(cr, 0.8, 0.7, 0.45, 0.6);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

Piece CheckBox(const char* name, int x, int y)
{
    return Art(name, 28, 28, x, y, [](cairo_t* cr, int w, int h) { SunkField(cr, 1, 1, w - 2, h - 2); });
}

Piece Tick(const char* name, int x, int y)
{
    return Art(name, 28, 28, x, y, [](cairo_t* cr, int, int) {
        cairo_move_to(cr, 6, 14);
        cairo_line_to(cr, 12, 21);
        cairo_line_to(cr, 23, 5);
        SetColor(cr, Hex(0xF4D36A));
        cairo_set_line_width(cr, 4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    });
}

// A text object: its rectangle gives the width the caption wraps in; the picture stays clear.
Piece Caption(const char* name, int w, int h, int x, int y)
{
    return Art(name, w, h, x, y, [](cairo_t*, int, int) {});
}

// A slider knob and a slider track.
Piece Knob(const char* name, int x, int y)
{
    return Art(name, 22, 30, x, y, [](cairo_t* cr, int w, int h) { Button(cr, w, h, Hex(0x8A6A30), "", false, false); });
}

void SliderTrack(cairo_t* cr, double x, double y, double w)
{
    RoundedRect(cr, x, y - 4, w, 8, 4);
    FillVertical(cr, y - 4, y + 4, Hex(0x0A0E18), Hex(0x34405A), true);
    cairo_set_source_rgba(cr, 0.8, 0.7, 0.45, 0.5);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// The shell's screens: the main menu (1280-wide art with the labels drawn into its buttons), the
// message box, new-profile, profiles, options and difficulty dialogs (1024-wide art centred on
// x 512; the game draws their titles and button labels).
void WriteMenuScenes()
{
    WriteDrawing("Data/MainMenu/MainMenu_bg.png", 1280, 800, [](cairo_t* cr, int w, int h) {
        DuskSeaAndSky(cr, w, h, h * 0.58, true);
        // The headland with the lighthouse, its beam sweeping over the sea.
        cairo_move_to(cr, w * 0.62, h);
        cairo_curve_to(cr, w * 0.7, h * 0.66, w * 0.78, h * 0.6, w * 0.86, h * 0.6);
        cairo_curve_to(cr, w * 0.93, h * 0.6, w, h * 0.64, w, h * 0.66);
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        FillVertical(cr, h * 0.6, h, Hex(0x2A2A38), Hex(0x0C0C14));
        Rocks(cr, w * 0.6, w * 0.8, h * 0.93, 40, 11);
        Lighthouse(cr, w * 0.86, h * 0.61, h * 0.38, true);
        Rocks(cr, 0, w * 0.22, h * 0.98, 50, 29);
    });
    const Rgb menuBlue = Hex(0x2C4470);
    // A fan under the logo: PLAY and Extras in the middle, the others in two pairs that widen
    // downwards. On a 4:3 screen the game pulls HELP 80 and PROFILES 36 pixels right, OPTIONS 30
    // left and 15 up, Quit 80 left and 20 up, so each pair closes in and stays on the screen.
    // There the menu also draws its scene 15 pixels further left than the centring alone would,
    // so the middle column stands 7 pixels right of the wide screen's middle (and 8 left of the
    // 4:3 screen's): neither view shows the fan more than 8 pixels off its middle.
    struct MenuButton {
        const char* name;
        const char* lit;
        const char* label;
        int x, y, width;
    } buttons[] = {{"PLAY", "PLAY_HIGHLIGHT", "Play", 647, 300, 240},
                   {"OPTIONS", "OPTIONS_HIGHLIGHT", "Options", 796, 412, 200},
                   {"PROFILES", "PROFILES_HIGHLIGHT", "Profiles", 496, 400, 200},
                   {"HELP", "HELP_HIGHLIGHT", "Help", 382, 490, 200},
                   {"IGLOO", "IGLOO_HIGHLIGHT", "Extras", 647, 580, 240},
                   {"EXIT", "EXIT_HIGHLIGHT", "Quit", 913, 500, 200}};
    std::vector<Piece> menu;
    menu.push_back(Art("LOGO", 620, 150, 640, 140, [](cairo_t* cr, int w, int h) {
        Glow(cr, w / 2.0, h / 2.0, w * 0.45, Hex(0x000010), 0.55);
        SelectFont(cr, Face::Serif, 64, true);
        Label(cr, "Velmora", w / 2.0, h * 0.4, Hex(0xF4E2A8), 3);
        SelectFont(cr, Face::Serif, 26, false, true);
        Label(cr, "~ Stillreach ~", w / 2.0, h * 0.78, Hex(0xC8D4F0), 2);
    }));
    for (const MenuButton& b : buttons) {
        menu.push_back(Art(b.name, b.width, 50, b.x, b.y, ButtonArt(menuBlue, b.label, false, false, 24)));
        menu.push_back(Art(b.lit, b.width, 50, b.x, b.y, ButtonArt(menuBlue, b.label, true, false, 24)));
    }
    menu.push_back(Art("LOCK", 26, 30, 742, 580, [](cairo_t* cr, int, int) {
        cairo_arc(cr, 13, 12, 7, M_PI, 2 * M_PI);
        SetColor(cr, Hex(0xB0B0B8));
        cairo_set_line_width(cr, 3.5);
        cairo_stroke(cr);
        RoundedRect(cr, 3, 12, 20, 16, 3);
        FillVertical(cr, 12, 28, Hex(0xF0D070), Hex(0x9A7020));
    }));
    menu.push_back(Art("PROFILE", 420, 40, 647, 700, [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 2, 2, w - 4, h - 4, 12);
        cairo_set_source_rgba(cr, 0.05, 0.06, 0.12, 0.7);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.8, 0.66, 0.38, 0.8);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }));
    WriteScene("MainMenu", menu);

    // The message box: panel, OK (" copy") and the second button. The credits scroll through the
    // panel's middle (its height less 250) and start at y 300, so the panel reaches up to y 104:
    // the window of lines then opens 100 below its top, under the header, and holds six lines.
    std::vector<Piece> box = {PanelPiece("OPTIONS_BG", 500, 560, 512, 384)};
    AddButtonSet(box, "OK", "~copy", 130, 40, 440, 600);
    AddButtonSet(box, "CREDITS", "", 130, 40, 584, 600, Hex(0x5A3A36));
    WriteScene("MessageBox", box);

    // New profile: the typed name sits on a sunk field under the title.
    std::vector<Piece> newGame = {PanelPiece("NEW_GAME_BG", 440, 260, 512, 384, [](cairo_t* cr, int w, int) {
        SunkField(cr, 50, 96, w - 100, 44);
    })};
    AddButtonSet(newGame, "OK", "", 130, 40, 440, 470);
    AddButtonSet(newGame, "CANCEL", "", 130, 40, 584, 470, Hex(0x5A3A36));
    WriteScene("NewGame", newGame);

    // Profiles: the list window (x 351..636, y 190..424 on screen) with its arrows at the right.
    std::vector<Piece> profile = {PanelPiece("PROFILE_BG", 560, 440, 512, 330, [](cairo_t* cr, int, int) {
        SunkField(cr, 351 - 232, 190 - 110, 285, 234);
    })};
    profile.push_back(Art("SELECT", 270, 30, 493, 230, [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 1, 1, w - 2, h - 2, 8);
        cairo_set_source_rgba(cr, 0.85, 0.7, 0.35, 0.35);
        cairo_fill(cr);
    }));
    AddButtonSet(profile, "NEW", "", 120, 40, 382, 495);
    AddButtonSet(profile, "DELETE", "", 120, 40, 512, 495, Hex(0x5A3A36));
    AddButtonSet(profile, "ACCEPT", "", 120, 40, 642, 495);
    const char* arrowLooks[][3] = {{"Arrow_UP__Unpressed", "Arrow_UP_Pressed", "Arrow_UP__MouseOn"},
                                   {"Arrow_DOWN__Unpressed", "Arrow_DOWN_Pressed", "Arrow_DOWN__MouseOn"}};
    for (int arrow = 0; arrow < 2; ++arrow)
        for (int look = 0; look < 3; ++look)
            profile.push_back(Art(arrowLooks[arrow][look], 40, 40, 670, arrow ? 400 : 215,
                                  [arrow, look](cairo_t* cr, int w, int h) {
                                      Button(cr, w, h, Hex(0x3C5A3A), "", look == 2, look == 1);
                                      DirectionArrow(cr, w, h, arrow ? M_PI / 2 : -M_PI / 2);
                                  }));
    WriteScene("Profile", profile);

    // Difficulty: three levels in a column, each a box, its tick, its name and what it changes
    // (caption text objects).
    std::vector<Piece> difficulty = {PanelPiece("OPTIONS_BG", 640, 420, 512, 384)};
    const char* boxes[] = {"BOX_1", "BOX_2", "BOX_3"};
    const char* ticks[] = {"CHECK_1", "CHECK_2", "CHECK_3"};
    const char* captions[] = {"!1DIFFICULTY_1", "!1DIFFICULTY_2", "!1DIFFICULTY_3"};
    const char* infos[] = {"!0DIFFICULTY_1_INFO", "!0DIFFICULTY_2_INFO", "!0DIFFICULTY_3_INFO"};
    for (int level = 0; level < 3; ++level) {
        const int y = 300 + 72 * level;
        difficulty.push_back(CheckBox(boxes[level], 240, y));
        difficulty.push_back(Tick(ticks[level], 240, y));
        difficulty.push_back(Caption(captions[level], 110, 36, 325, y));
        difficulty.push_back(Caption(infos[level], 380, 60, 585, y));
    }
    AddButtonSet(difficulty, "OK", "~copy", 130, 40, 512, 550);
    WriteScene("Difficulty", difficulty);

    // Options: four sliders (knobs move between x 284 and 733), three check boxes and three
    // buttons. The gamma track is its own object: it hides without a gamma control.
    const int sliderY[] = {250, 310, 430, 370}; // CHECKER_1 music, _2 sound, _3 gamma, _4 ambient
    std::vector<Piece> options = {PanelPiece("OPTIONS_BG", 600, 560, 512, 384, [sliderY](cairo_t* cr, int, int) {
        for (int i : {0, 1, 3})
            SliderTrack(cr, 284 - 212, sliderY[i] - 104, 449);
    })};
    options.push_back(Art("SLIDER_3", 460, 12, 508, sliderY[2],
                          [](cairo_t* cr, int w, int) { SliderTrack(cr, 5, 6, w - 10); }));
    const char* knobs[] = {"CHECKER_1", "CHECKER_2", "CHECKER_3", "CHECKER_4"};
    for (int i = 0; i < 4; ++i)
        options.push_back(Knob(knobs[i], 284, sliderY[i]));
    struct Box {
        const char* box;
        const char* tick;
        int x, y;
    } optionBoxes[] = {{"BOX_1", "CHECK_1", 560, 490}, {"BOX_2", "CHECK_2", 560, 490},
                       {"BOX_3", "CHECK_3", 300, 490}, {"BOX_4", "CHECK_4", 300, 530}};
    for (const Box& b : optionBoxes) {
        options.push_back(CheckBox(b.box, b.x, b.y));
        options.push_back(Tick(b.tick, b.x, b.y));
    }
    AddButtonSet(options, "OK", "~copy", 140, 40, 362, 610);
    AddButtonSet(options, "CREDITS", "", 140, 40, 512, 610, Hex(0x4A3C5A));
    AddButtonSet(options, "DIFFICULTY", "", 140, 40, 662, 610, Hex(0x4A3C5A));
    WriteScene("options_gamma", options);

    // The credits box's logo and the intro's skip button.
    WriteDrawing("Data/images/quorvane.png", 320, 80, [](cairo_t* cr, int w, int h) {
        SelectFont(cr, Face::Serif, 40, true);
        Label(cr, "Quorvane", w / 2.0, h / 2.0, Hex(0xF4E2A8), 2);
    });
    // The intro writes the button's caption itself (SKIP_INTRO) over a blank face. It stands on
    // the window's bottom edge, so the face leaves the picture's last rows empty and stands clear
    // of that edge, round the caption the intro writes 15 px above it.
    for (int lit = 0; lit < 2; ++lit)
        WriteDrawing(lit ? "Data/images/skip_h.png" : "Data/images/skip.png", 130, 44, [lit](cairo_t* cr, int w, int) {
            Button(cr, w, 36, Hex(0x2C4470), "", lit == 1, false, 18);
        });
    WriteDrawing("Data/MainMenu/more.png", 60, 60, [](cairo_t* cr, int w, int h) {
        Glow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(0xF4E2A8), 0.8);
        SelectFont(cr, Face::Serif, 30, true);
        Label(cr, "+", w / 2.0, h / 2.0, Hex(0x2C2010), 0);
    });
}

// A frame of the journal's film strip: a still of its cutscene with a pale edge.
void FilmFrame(cairo_t* cr, int w, int h, const Drawing& still)
{
    cairo_save(cr);
    cairo_rectangle(cr, 3, 3, w - 6, h - 6);
    cairo_clip(cr);
    cairo_translate(cr, 3, 3);
    still(cr, w - 6, h - 6);
    cairo_restore(cr);
    cairo_rectangle(cr, 2, 2, w - 4, h - 4);
    SetColor(cr, Hex(0xD8D0C0));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// A gilt frame around a close-up or the found-items box; its inside stays clear.
// The message boxes' OK button. The game writes its label in a mid grey until the pointer is on
// it, which reads only on a deep face: no gloss behind the label, a flat dark green under it.
Drawing MessageOkButton(bool lit, bool pressed)
{
    return [=](cairo_t* cr, int w, int h) {
        const Rgb base = lit ? Hex(0x24482E) : pressed ? Hex(0x10200F) : Hex(0x183020);
        const double r = h * 0.35;
        RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, r);
        FillVertical(cr, 0, h, Lighter(base, 0.08), Darker(base, 0.3), true);
        SetColor(cr, lit ? Hex(0xF4E2A0) : Hex(0xC9A860));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        // A thin light along the top edge only.
        cairo_move_to(cr, r + 2, 4.5);
        cairo_line_to(cr, w - r - 2, 4.5);
        cairo_set_source_rgba(cr, 1, 1, 1, pressed ? 0.05 : 0.18);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    };
}

Drawing GildedFrame(bool round)
{
    return [round](cairo_t* cr, int w, int h) {
        for (int pass = 0; pass < 2; ++pass) {
            const double inset = pass ? 9 : 4;
            if (round)
                cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - inset, 0, 2 * M_PI);
            else
                RoundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, 12);
            if (pass == 0) {
                SetColor(cr, Hex(0x5A3A1A));
                cairo_set_line_width(cr, 8);
            } else {
                SetColor(cr, Hex(0xE0C070));
                cairo_set_line_width(cr, 3);
            }
            cairo_stroke(cr);
        }
    };
}

Drawing CloseButton(bool pushed)
{
    return [pushed](cairo_t* cr, int w, int h) {
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 2, 0, 2 * M_PI);
        FillVertical(cr, 0, h, pushed ? Hex(0x8A2A20) : Hex(0xC04030), Hex(0x5A1A10), true);
        SetColor(cr, Hex(0xE0C070));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_move_to(cr, 13, 13);
        cairo_line_to(cr, w - 13, h - 13);
        cairo_move_to(cr, w - 13, 13);
        cairo_line_to(cr, 13, h - 13);
        SetColor(cr, Hex(0xFFF0D0));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    };
}

// The six achievements' medals (lamp, eye, lightning, coin, pencil, star): the popups' badges and
// the trophies of the extras room.
struct MedalLook {
    const char* badge;
    uint32_t ribbon;
    const char* glyph;
};
const MedalLook kMedals[6] = {{"A1", 0xC0302A, "\u2600"}, {"A2", 0x2C4470, "\u25C9"}, {"A3", 0x3C5A3A, "\u26A1"},
                              {"A4", 0x8A6420, "\u25CF"}, {"A5", 0x5A3A6A, "\u270E"}, {"A6", 0x2A6A6A, "\u2605"}};

Drawing MedalArt(uint32_t ribbon, const char* glyph)
{
    return [ribbon, glyph](cairo_t* cr, int w, int h) {
        cairo_move_to(cr, w * 0.3, 0);
        cairo_line_to(cr, w * 0.5, h * 0.45);
        cairo_line_to(cr, w * 0.7, 0);
        SetColor(cr, Hex(ribbon));
        cairo_set_line_width(cr, w / 8.0);
        cairo_stroke(cr);
        cairo_arc(cr, w / 2.0, h * 0.6, h * 0.36, 0, 2 * M_PI);
        FillVertical(cr, h * 0.25, h, Hex(0xF6DA88), Hex(0x9A7020), true);
        SetColor(cr, Hex(0x5A4010));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        SelectFont(cr, Face::Sans, w * 0.3, true);
        Label(cr, glyph, w / 2.0, h * 0.6, Hex(0x5A3A10), 0);
    };
}

// The map tucked under the journal button: the HUD draws it there while the button rests.
void MapParchment(cairo_t* cr, int w, int h)
{
    RoundedRect(cr, 4, 8, w - 8, h - 16, 4);
    FillVertical(cr, 0, h, Hex(0xE8D8A8), Hex(0xB89868), true);
    SetColor(cr, Hex(0x5A4020));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_move_to(cr, 14, 40);
    cairo_curve_to(cr, 24, 20, 36, 44, 46, 22);
    SetColor(cr, Hex(0xA03020));
    cairo_stroke(cr);
}

// The in-game screen's own scenes: HUD panel, popups, close-up frames, help and mode buttons.

// The places on the journal's map (screen positions on the right-hand page): a marker for each
// plain location, named after it, with its name beside it, a question mark until the player has
// been there, and a mark that tells whether something is left to do there. The cabin's study and
// cellar, the cove's garden and loft, and the tower's rooms hang off their buildings.
struct MapPlace {
    const char* stem;
    const char* title;
    int x, y;
    bool labelLeft;
};
const MapPlace kMapPlaces[] = {
    {"cabin", "Cabin", 716, 400, false},   {"study", "Study", 716, 456, false},
    {"cellar", "Cellar", 716, 512, false}, {"cove", "Cove", 836, 452, false},
    {"garden", "Garden", 836, 508, false}, {"attic", "Barn loft", 836, 560, false},
    {"shore", "Shore", 780, 384, false},   {"pier", "Pier", 760, 300, false},
    {"cove_cave", "Sea cave", 884, 484, false},
};
const MapPlace kMapTower[] = {
    {"beacon", "Beacon deck", 938, 200, true}, {"lamproom", "Lamp room", 938, 240, true},
    {"gallery", "Gallery", 938, 280, true},    {"radio", "Radio room", 938, 320, true},
    {"workshop", "Workshop", 938, 360, true},  {"lighthouse", "Lighthouse", 938, 400, true},
};
const int kMapTowerSize = int(sizeof(kMapTower) / sizeof(kMapTower[0]));

void AddMapPlaces(std::vector<Piece>& diary)
{
    static std::vector<std::string> names; // the pieces keep pointers to the names
    names.reserve(128);
    auto name = [](const std::string& n) {
        names.push_back(n);
        return names.back().c_str();
    };
    std::vector<MapPlace> places(std::begin(kMapPlaces), std::end(kMapPlaces));
    places.insert(places.end(), std::begin(kMapTower), std::end(kMapTower));
    for (const MapPlace& p : places) {
        const std::string stem = p.stem, title = p.title;
        const bool left = p.labelLeft;
        // The label comes first so that the marker above it takes the clicks. One below its
        // marker stands clear of the ring that rounds the player's place (30 px across).
        diary.push_back(Art(name(stem + "_location_label"), 90, 18, left ? p.x - 64 : p.x, left ? p.y : p.y + 25,
                            [title, left](cairo_t* cr, int w, int h) {
                                SelectFont(cr, Face::Serif, 13, false, true);
                                cairo_text_extents_t e;
                                cairo_text_extents(cr, title.c_str(), &e);
                                cairo_move_to(cr, left ? w - 4 - e.width - e.x_bearing : (w - e.width) / 2 - e.x_bearing,
                                              h / 2.0 - e.height / 2 - e.y_bearing);
                                SetColor(cr, Hex(0x3A2A1A));
                                cairo_show_text(cr, title.c_str());
                            }));
        diary.push_back(Art(name(stem + "_location"), 22, 22, p.x, p.y, [](cairo_t* cr, int w, int h) {
            cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 3, 0, 2 * M_PI);
            SetColor(cr, Hex(0xA03020));
            cairo_fill_preserve(cr);
            Outline(cr, 1.5, {0.3, 0.1, 0.05});
        }));
        diary.push_back(Art(name(stem + "_question"), 22, 22, p.x, p.y, [](cairo_t* cr, int w, int h) {
            cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 2, 0, 2 * M_PI);
            SetColor(cr, Hex(0xE8DCC0));
            cairo_fill_preserve(cr);
            Outline(cr, 1.5, {0.35, 0.25, 0.15});
            SelectFont(cr, Face::Serif, 15, true, false);
            Label(cr, "?", w / 2.0, h / 2.0 + 5, Hex(0x5A3A20), 0);
        }));
        // Work left there: a small flame; nothing left: a tick.
        diary.push_back(Art(name(stem + "_task"), 14, 14, p.x + 13, p.y - 11, [](cairo_t* cr, int w, int h) {
            cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 1, 0, 2 * M_PI);
            SetColor(cr, Hex(0xE8A020));
            cairo_fill_preserve(cr);
            Outline(cr, 1, {0.4, 0.2, 0.05});
        }));
        diary.push_back(Art(name(stem + "_complete"), 16, 16, p.x + 13, p.y - 11, [](cairo_t* cr, int w, int h) {
            cairo_move_to(cr, 2, h * 0.55);
            cairo_line_to(cr, w * 0.4, h - 3);
            cairo_line_to(cr, w - 2, 3);
            SetColor(cr, Hex(0x2A7A3A));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }));
    }
}

void WriteScreenScenes()
{
    // The HUD: a carved wooden inventory bar with its slots, the journal and menu buttons on the
    // left, and on the right the compass (the hint meter) above the hint button, so that the
    // needle never crosses the button's label.
    const Rgb wood = Hex(0x5A4030), navy = Hex(0x2C4470);
    auto woodPanel = [wood](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 2, 2, w - 4, h - 4, 14);
        FillVertical(cr, 0, h, Lighter(wood, 0.15), Darker(wood, 0.4), true);
        SetColor(cr, Hex(0xC9A860));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    };
    auto arrowButton = [](double angle) {
        return [angle](cairo_t* cr, int w, int h) { DirectionArrow(cr, w, h, angle); };
    };
    auto dialButton = [navy](bool lit, bool pressed) {
        return [=](cairo_t* cr, int w, int h) { Button(cr, w, h, navy, "", lit, pressed); };
    };
    auto compassCase = [](double glow) {
        return [glow](cairo_t* cr, int w, int h) {
            cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 3, 0, 2 * M_PI);
            FillVertical(cr, 0, h, Hex(0xF2D27A), Hex(0x8A6420), true);
            SetColor(cr, Hex(0x3A2A10));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 10, 0, 2 * M_PI);
            SetColor(cr, Mix(Hex(0xE8E2D0), Hex(0xFFF4C0), glow));
            cairo_fill(cr);
        };
    };
    std::vector<Piece> gui = {
        // Tall enough for the search list's four rows, which start at the panel's middle. Wide
        // enough for the wide screen's seven slots (700 px) with the scroll arrows, which the
        // game puts 80 px in from the panel's ends, outside them.
        Art("PANEL", 900, 136, 640, 732, woodPanel),
        // The narrow view's bar: five slots (500 px) with the arrows 50 px in from its ends,
        // clear of the side pieces (those reach x 120 and from x 872 in that view).
        Art("PANEL_1024", 700, 136, 512, 732, woodPanel),
        // Tall enough to hold the journal button above the menu button: a press counts as a
        // HUD press only on the panel's own pixels.
        Art("PANEL_LEFT", 120, 230, 60, 740, woodPanel),
        Art("PANEL_RIGHT", 120, 170, 1220, 740, woodPanel),
        Art("SLOT", 90, 90, 400, 740, [](cairo_t* cr, int w, int h) {
            RoundedRect(cr, 4, 4, w - 8, h - 8, 10);
            FillVertical(cr, 0, h, Hex(0x1A120C), Hex(0x3A2A1C), true);
            cairo_set_source_rgba(cr, 0.8, 0.66, 0.38, 0.6);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }),
        Art("LARROW", 30, 40, 340, 740, arrowButton(M_PI)),
        Art("ARROW_RIGHT", 30, 40, 940, 740, arrowButton(0)),
        Art("HINTBUTTON", 100, 36, 1220, 770, dialButton(false, false)),
        Art("HINTBUTTON_HIGHLIGHT", 100, 36, 1220, 770, dialButton(true, false)),
        Art("HINTBUTTON_PRESSED", 100, 36, 1220, 770, dialButton(false, true)),
        Art("QEL_COMPASS_OPEN", 80, 80, 1220, 690, compassCase(0)),
        Art("QEL_COMPASS_RELOAD", 80, 80, 1220, 690, compassCase(1)),
        Art("ARROW", 8, 50, 1220, 690, [](cairo_t* cr, int w, int h) {
            cairo_move_to(cr, w / 2.0, 0);
            cairo_line_to(cr, w, h / 2.0);
            cairo_line_to(cr, 0, h / 2.0);
            cairo_close_path(cr);
            SetColor(cr, Hex(0xC0302A));
            cairo_fill(cr);
            cairo_move_to(cr, w / 2.0, h);
            cairo_line_to(cr, w, h / 2.0);
            cairo_line_to(cr, 0, h / 2.0);
            cairo_close_path(cr);
            SetColor(cr, Hex(0x303848));
            cairo_fill(cr);
        }),
        Art("LENS_FLARE", 64, 64, 1220, 690,
            [](cairo_t* cr, int w, int h) { Glow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(0xFFF6D0), 0.9); }),
        Art("MAP", 60, 60, 1160, 760, MapParchment),
        Art("MENU", 100, 36, 60, 770, dialButton(false, false)),
        Art("MENU_HIGHLIGHT", 100, 36, 60, 770, dialButton(true, false)),
        Art("MENU_PRESSED", 100, 36, 60, 770, dialButton(false, true)),
        Art("DIARY", 70, 70, 60, 710, [](cairo_t* cr, int w, int h) {
            RoundedRect(cr, 8, 4, w - 16, h - 8, 5);
            FillVertical(cr, 0, h, Hex(0x8A3A2A), Hex(0x4A1A12), true);
            SetColor(cr, Hex(0xE0C070));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }),
        {"QEL_DIARY_ANIM", 70, 70, 60, 710, 140, 100, 60},
        Art("QEL_PENCIL_ANIM", 12, 50, 90, 700, [](cairo_t* cr, int w, int h) {
            cairo_rectangle(cr, 2, 0, w - 4, h - 10);
            SetColor(cr, Hex(0xE0B030));
            cairo_fill(cr);
            cairo_move_to(cr, 2, h - 10);
            cairo_line_to(cr, w / 2.0, h);
            cairo_line_to(cr, w - 2, h - 10);
            SetColor(cr, Hex(0x3A2A1A));
            cairo_fill(cr);
        }),
        Art("LOCK", 24, 24, 1000, 700, [](cairo_t* cr, int, int) {
            cairo_arc(cr, 12, 10, 6, M_PI, 2 * M_PI);
            SetColor(cr, Hex(0xB0B0B8));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            RoundedRect(cr, 3, 10, 18, 13, 3);
            FillVertical(cr, 10, 23, Hex(0xF0D070), Hex(0x9A7020));
        }),
        Art("UNLOCK", 24, 24, 1000, 700, [](cairo_t* cr, int, int) {
            cairo_arc(cr, 17, 8, 6, M_PI, 2 * M_PI);
            SetColor(cr, Hex(0xB0B0B8));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            RoundedRect(cr, 3, 10, 18, 13, 3);
            FillVertical(cr, 10, 23, Hex(0xC0C0C0), Hex(0x707070));
        }),
        Art("OK", 110, 38, 640, 560, MessageOkButton(false, false)),
        Art("OK_HIGHLIGHT", 110, 38, 640, 560, MessageOkButton(true, false)),
        Art("OK_PRESSED", 110, 38, 640, 560, MessageOkButton(false, true)),
        Art("CLOSE", 36, 36, 860, 240, [](cairo_t* cr, int w, int h) {
            cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 2, 0, 2 * M_PI);
            FillVertical(cr, 0, h, Hex(0xC04030), Hex(0x6A1A10), true);
            SetColor(cr, Hex(0xE0C070));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            cairo_move_to(cr, 12, 12);
            cairo_line_to(cr, w - 12, h - 12);
            cairo_move_to(cr, w - 12, 12);
            cairo_line_to(cr, 12, h - 12);
            SetColor(cr, Hex(0xFFF0D0));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }),
    };
    WriteScene("gui_panel", gui);

    // Achievement badges: a medal per achievement, the popup panels and the shop button the popups carry.
    std::vector<Piece> achievements;
    for (const MedalLook& m : kMedals)
        achievements.push_back(Art(m.badge, 80, 80, 0, 0, MedalArt(m.ribbon, m.glyph)));
    auto popupPanel = [](cairo_t* cr, int w, int h) { Panel(cr, w, h, Hex(0x26344E)); };
    // A popup from the left stands 180 px in (the coin's 40 px less) with its medal 130 px left of
    // that and its text up to 143 px right: the left panel's box starts 55 px into its picture,
    // so the coin's stands 12 px clear of the window's edge and the medal hangs over the others'
    // edge.
    // The panel is centred 125 px down; its box starts 70 px above that, below a one-line top
    // banner (a purchase's message in the shop while the coin popup is still in view), and
    // reaches 142 px below it, so that the shop button, which the game hangs 115 px below the
    // panel's centre, sits on the box under the medal and the two lines of text. The picture
    // above the box stays clear.
    auto popupBox = [popupPanel](int left) {
        return [popupPanel, left](cairo_t* cr, int w, int h) {
            const int top = h / 2 - 70;
            cairo_translate(cr, left, top);
            popupPanel(cr, w - left, h - top);
        };
    };
    achievements.push_back(Art("PANEL", 366, 284, 0, 0, popupBox(55)));
    achievements.push_back(Art("PANEL1", 330, 284, 0, 0, popupBox(0)));
    achievements.push_back(Art("SHOP_Unpressed", 110, 34, 0, 0, ButtonArt(Hex(0x3C5A3A), "", false, false)));
    achievements.push_back(Art("SHOP_MouseOn", 110, 34, 0, 0, ButtonArt(Hex(0x3C5A3A), "", true, false)));
    WriteScene("Achievements", achievements);

    WriteScene("AnimFrost", {{"FROST_1", 64, 64, 640, 400, 200, 230, 255, Shape::Ring},
                             {"FROST_2", 64, 64, 640, 400, 220, 240, 255, Shape::Ring},
                             {"FROST_3", 64, 64, 640, 400, 240, 250, 255, Shape::Ring}});

    // The search's mode buttons sit below the close-up's close button; the game puts their
    // x at the right edge and writes their label 20 px right of the object's centre with its
    // baseline 12 px above it. The button is drawn in the picture's lower right, under the
    // label and around the centre (where the object is hit), and the rest stays clear.
    auto modeButton = [](bool jigsaw, bool pressed) {
        return [=](cairo_t* cr, int w, int h) {
            const double bw = 84, bh = 34, bx = w / 2.0 + 20 - bw / 2, by = h / 2.0 - 6;
            cairo_translate(cr, bx, by);
            Button(cr, bw, bh, jigsaw ? Hex(0x4A3C5A) : Hex(0x2C4470), "", false, pressed);
            SelectFont(cr, Face::Sans, 18, true);
            Label(cr, jigsaw ? "\u25A6" : "\u25CE", bw / 2.0, bh / 2.0, Hex(0xF1E4C0), 1);
        };
    };
    auto helpButton = [](bool pressed) {
        return [=](cairo_t* cr, int w, int h) {
            cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 2, 0, 2 * M_PI);
            FillVertical(cr, 0, h, pressed ? Hex(0x6A5A20) : Hex(0xB09030), Hex(0x5A4010), true);
            SetColor(cr, Hex(0xF4E2A0));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            SelectFont(cr, Face::Serif, 22, true);
            Label(cr, "?", w / 2.0, h / 2.0, Hex(0xFFF6D0), 1);
        };
    };
    // The mode buttons stand below the big frame's close button.
    WriteScene("PuzzleFrame", {Art("PUZZLE_MODE", 132, 68, 1100, 170, modeButton(true, false)),
                               Art("PUZZLE_MODE_PRESSED", 132, 68, 1100, 170, modeButton(true, true)),
                               Art("HO_MODE", 132, 68, 1180, 170, modeButton(false, false)),
                               Art("HO_MODE_PRESSED", 132, 68, 1180, 170, modeButton(false, true)),
                               Art("HELP", 36, 36, 1240, 190, helpButton(false)),
                               Art("HELP_PRESSED", 36, 36, 1240, 190, helpButton(true)),
                               {"HOT", 20, 120, 40, 300, 200, 60, 40},
                               {"FRAME_EXTRA_1", 40, 40, 40, 40, 120, 100, 80},
                               {"FRAME_EXTRA_2", 40, 40, 1240, 40, 120, 100, 80},
                               {"FRAME_EXTRA_3", 40, 40, 40, 760, 120, 100, 80},
                               {"FRAME_EXTRA_4", 40, 40, 1240, 760, 120, 100, 80}});

    // The help's text sits 33 above the box's middle, as wide as the box less 70 and at most as
    // tall as it less 10, with the check box 90 below the middle: the box is made to hold both.
    // The arrow points left in its picture: the game turns it by the help's angle less 90
    // (counter-clockwise on the screen), which for every angle aims that tip at the spot.
    WriteScene("Tip", {{"TIP", 380, 230, 640, 300, 50, 50, 70},
                       Art("ARROW", 64, 44, 640, 380, [](cairo_t* cr, int w, int h) {
                           const double m = h / 2.0;
                           cairo_move_to(cr, 3, m);
                           cairo_line_to(cr, 28, 3);
                           cairo_line_to(cr, 28, m - 8);
                           cairo_line_to(cr, w - 4, m - 8);
                           cairo_line_to(cr, w - 4, m + 8);
                           cairo_line_to(cr, 28, m + 8);
                           cairo_line_to(cr, 28, h - 3);
                           cairo_close_path(cr);
                           FillVertical(cr, 0, h, Hex(0xFFE9A0), Hex(0xE0A030), true);
                           SetColor(cr, Hex(0x4A2A08));
                           cairo_set_line_width(cr, 3);
                           cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                           cairo_stroke(cr);
                       }),
                       {"BOX_1", 20, 20, 520, 340, 150, 150, 150},
                       {"CHECK_1", 14, 14, 520, 340, 60, 160, 60}});

    // The received-items frame; its OK button serves every message box.
    WriteScene("gui_found", {Art("FOUND", 240, 44, 640, 100, ButtonArt(Hex(0x5A4030), "Found", false, false, 24)),
                             // A plain dark ground inside the frame: the items handed over
                             // stand on it, not on a cut-out of the place behind.
                             Art("BOX", 560, 340, 640, 400,
                                 [](cairo_t* cr, int w, int h) {
                                     RoundedRect(cr, 8, 8, w - 16, h - 16, 12);
                                     FillVertical(cr, 0, h, Hex(0x2A3448), Hex(0x141A26), true);
                                     GildedFrame(false)(cr, w, h);
                                 }),
                             Art("OK", 110, 38, 640, 545, MessageOkButton(false, false)),
                             Art("OK_HIGHLIGHT", 110, 38, 640, 545, MessageOkButton(true, false)),
                             Art("OK_PRESSED", 110, 38, 640, 545, MessageOkButton(false, true))});
    // The pictures inside the HUD's journal button and compass, drawn where those sit.
    WriteScene("DIARY_ANIM", {Art("BOOK", 56, 66, 0, 0, [](cairo_t* cr, int w, int h) {
                    // The journal standing up: red leather, gilt bands, the page edges.
                    RoundedRect(cr, 10, 4, w - 14, h - 8, 4);
                    SetColor(cr, Hex(0xEDE2C8));
                    cairo_fill(cr);
                    RoundedRect(cr, 3, 2, w - 12, h - 4, 5);
                    FillVertical(cr, 0, h, Hex(0xA83A2A), Hex(0x5A1A12), true);
                    Outline(cr, 1.5, {0.2, 0.05, 0.02});
                    for (double y : {h * 0.2, h * 0.78}) {
                        cairo_rectangle(cr, 3, y, w - 12, 4);
                        SetColor(cr, Hex(0xE0C070));
                        cairo_fill(cr);
                    }
                    RoundedRect(cr, 12, h * 0.36, w - 30, h * 0.24, 3);
                    SetColor(cr, Hex(0xE0C070));
                    cairo_set_line_width(cr, 1.5);
                    cairo_stroke(cr);
                }),
                // The map under the book belongs to the button: the journal holds the map, so
                // a click on it opens the journal as a click on the book does.
                Art("MAP_TAB", 60, 60, 0, 58, MapParchment)});
    WriteScene("COMPASS_OPEN", {Art("DIAL", 76, 76, 0, 0, [](cairo_t* cr, int w, int h) {
                    cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 4, 0, 2 * M_PI);
                    cairo_set_source_rgba(cr, 0.3, 0.22, 0.1, 0.9);
                    cairo_set_line_width(cr, 3);
                    cairo_stroke(cr);
                    for (int i = 0; i < 4; ++i) {
                        const double a = i * M_PI / 2;
                        cairo_move_to(cr, w / 2.0 + 26 * std::cos(a), h / 2.0 + 26 * std::sin(a));
                        cairo_line_to(cr, w / 2.0 + 33 * std::cos(a), h / 2.0 + 33 * std::sin(a));
                    }
                    cairo_set_line_width(cr, 2);
                    cairo_stroke(cr);
                })});
    // The compass while the hint comes back: a face over the dial that fills clockwise, one frame
    // per step; its track's time (0 to 1 s) picks the frame, so the game shows how far it has come.
    // A frame shows the share at which its step begins: the face is never whole while the meter
    // still fills, and a full meter shows the needle instead.
    {
        const int kSteps = 12;
        auto refill = [](double part) {
            return [part](cairo_t* cr, int w, int h) {
                const double cx = w / 2.0, cy = h / 2.0, r = w / 2.0 - 8;
                cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
                cairo_set_source_rgba(cr, 0.16, 0.11, 0.05, 0.85);
                cairo_fill(cr);
                if (part > 0) {
                    cairo_move_to(cr, cx, cy);
                    cairo_arc(cr, cx, cy, r, -M_PI / 2, -M_PI / 2 + part * 2 * M_PI);
                    cairo_close_path(cr);
                    SetColor(cr, Hex(0xF2C860));
                    cairo_fill(cr);
                }
                cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
                SetColor(cr, Hex(0x3A2A10));
                cairo_set_line_width(cr, 1.5);
                cairo_stroke(cr);
            };
        };
        Piece face = Art("FILL", 76, 76, 0, 0, refill(0));
        for (int k = 1; k < kSteps; ++k)
            face.moreFrames.push_back(refill(double(k) / kSteps));
        face.track = "0 1000 0 - 0 0 " + std::to_string(kSteps) + " 100 0";
        WriteScene("COMPASS_RELOAD", {face});
    }
    // The close buttons stand below where a top banner of two lines reaches in either view (the
    // 4:3 one sets a close-up higher): on the big frame's right side, on a round frame's rim.
    WriteScene("frame_big", {Art("FRAME", 1024, 640, 512, 320, GildedFrame(false)),
                             Art("CLOSE", 40, 40, 1000, 76, CloseButton(false)),
                             Art("CLOSE_PUSHED", 40, 40, 1000, 76, CloseButton(true)),
                             Art("OK", 110, 38, 512, 610, ButtonArt(Hex(0x3C5A3A), "", false, false)),
                             Art("OK_PRESSED", 110, 38, 512, 610, ButtonArt(Hex(0x3C5A3A), "", false, true))});
    for (int round : {1, 2}) {
        const int size = round == 1 ? 270 : 570;
        const int c = size / 2;
        const int rim = int(c * 0.7071);
        WriteScene("frame_round_" + std::to_string(round),
                   {Art("FRAME", size, size, 512, 320, GildedFrame(true)),
                    Art("CLOSE", 40, 40, 512 + rim, 320 - rim, CloseButton(false)),
                    Art("CLOSE_PUSHED", 40, 40, 512 + rim, 320 - rim, CloseButton(true)),
                    Art("OK", 110, 38, 512, 320 + c - 10, ButtonArt(Hex(0x3C5A3A), "", false, false)),
                    Art("OK_PRESSED", 110, 38, 512, 320 + c - 10, ButtonArt(Hex(0x3C5A3A), "", false, true))});
    }

    // The inventory pictures: the global items' images, named like the items.
    WriteScene("Items", {Art("KEY", 64, 30, 0, -200, [](cairo_t* cr, int w, int h) { Key(cr, w, h); }),
                         Art("_KEY", 64, 30, 0, -200, [](cairo_t* cr, int w, int h) { Key(cr, w, h); }),
                         Art("COMPASS", 54, 54, 0, -200, [](cairo_t* cr, int w, int h) { Compass(cr, w, h); }),
                         Art("_COMPASS", 54, 54, 0, -200, [](cairo_t* cr, int w, int h) { Compass(cr, w, h); }),
                         Art("MATCHES", 60, 40, 0, -200, [](cairo_t* cr, int w, int h) { Matches(cr, w, h); }),
                         Art("_MATCHES", 60, 40, 0, -200, [](cairo_t* cr, int w, int h) { Matches(cr, w, h); }),
                         Art("OIL", 46, 60, 0, -200, [](cairo_t* cr, int w, int h) { OilCan(cr, w, h); }),
                         Art("_OIL", 46, 60, 0, -200, [](cairo_t* cr, int w, int h) { OilCan(cr, w, h); }),
                         Art("FLASHLIGHT", 70, 30, 0, -200, [](cairo_t* cr, int w, int h) { Flashlight(cr, w, h); }),
                         Art("_FLASHLIGHT", 70, 30, 0, -200, [](cairo_t* cr, int w, int h) { Flashlight(cr, w, h); }),
                         Art("UV_LAMP", 44, 60, 0, -200, [](cairo_t* cr, int w, int h) { UvLamp(cr, w, h); }),
                         Art("_UV_LAMP", 44, 60, 0, -200, [](cairo_t* cr, int w, int h) { UvLamp(cr, w, h); })});

    // The journal on 1280 x 800 art. The film strip rests under the book's left half (the
    // journal holds it between x 232 and STATIC_JOURNAL's x - 40) and slides out to the left, so
    // it and STATIC_JOURNAL come before the book; the page text runs on the left-hand page from
    // x 328, the location markers sit on the right-hand one.
    // The book spans x 290..1010: the left page holds the text (x 328..628), the right page a
    // sketch of the coast. The film strip rests under the book's left edge.
    auto bookPage = [](cairo_t* cr, double x, double w, double h, bool left) {
        cairo_rectangle(cr, x, 18, w, h - 36);
        cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x + w, 0);
        const double inner = left ? 1 : 0;
        cairo_pattern_add_color_stop_rgb(p, inner, 0.80, 0.72, 0.56);
        cairo_pattern_add_color_stop_rgb(p, 0.15 + 0.7 * (1 - inner), 0.96, 0.91, 0.80);
        cairo_pattern_add_color_stop_rgb(p, 1 - inner, 0.93, 0.88, 0.76);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    };
    std::vector<Piece> diary = {
        Art("STATIC_JOURNAL", 60, 500, 320, 400, [](cairo_t* cr, int w, int h) {
            RoundedRect(cr, 2, 2, w - 4, h - 4, 8);
            FillVertical(cr, 0, h, Hex(0x6A2A1E), Hex(0x3A140C), true);
            Outline(cr, 2, {0.2, 0.08, 0.04});
        }),
        Art("FILMSTRIP_BG", 120, 460, 286, 400, [](cairo_t* cr, int w, int h) {
            cairo_rectangle(cr, 0, 0, w, h);
            SetColor(cr, Hex(0x101014), 0.85);
            cairo_fill(cr);
        }),
        Art("FILMSTRIP", 120, 454, 290, 400, [](cairo_t* cr, int w, int h) {
            cairo_rectangle(cr, 0, 0, w, h);
            SetColor(cr, Hex(0x1C1C22));
            cairo_fill(cr);
            for (int side = 0; side < 2; ++side)
                for (double y = 6; y < h - 6; y += 18) {
                    RoundedRect(cr, side ? w - 14 : 4, y, 10, 10, 2);
                    SetColor(cr, Hex(0xD8D0C0));
                    cairo_fill(cr);
                }
        }),
        // A frame for each cutscene of the story, named "FILM_" + the name the story plays it by
        // (a replay runs that name again); the story shows each one when its cutscene has played.
        // The journal lays the shown ones out down the strip, 103 px apart.
        Art("FILM_Data/video/arrival", 84, 90, 290, 240, [](cairo_t* cr, int w, int h) {
            FilmFrame(cr, w, h, [](cairo_t* cr, int w, int h) {
                DuskSeaAndSky(cr, w, h, h * 0.5, false);
                Lighthouse(cr, w * 0.8, h * 0.5, h * 0.42, false);
                cairo_save(cr);
                cairo_translate(cr, w * 0.18, h * 0.62);
                RowingBoat(cr, int(w * 0.4), int(h * 0.2));
                cairo_restore(cr);
            });
        }),
        Art("FILM_Data/video/lightreturns", 84, 90, 290, 343, [](cairo_t* cr, int w, int h) {
            FilmFrame(cr, w, h, [](cairo_t* cr, int w, int h) {
                DuskSeaAndSky(cr, w, h, h * 0.6, true);
                Lighthouse(cr, w * 0.5, h * 0.92, h * 0.8, true);
            });
        }),
        Art("FILM_Data/video/finale", 84, 90, 290, 446, [](cairo_t* cr, int w, int h) {
            FilmFrame(cr, w, h, [](cairo_t* cr, int w, int h) {
                DuskSeaAndSky(cr, w, h, h * 0.5, true);
                Lighthouse(cr, w * 0.85, h * 0.5, h * 0.42, true);
                cairo_save(cr);
                cairo_translate(cr, w * 0.1, h * 0.45);
                Ship(cr, int(w * 0.5), int(h * 0.3));
                cairo_restore(cr);
            });
        }),
        Art("PLAY", 40, 40, 290, 300, [](cairo_t* cr, int w, int h) {
            cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 2, 0, 2 * M_PI);
            SetColor(cr, Hex(0x000000), 0.6);
            cairo_fill(cr);
            cairo_move_to(cr, w * 0.38, h * 0.28);
            cairo_line_to(cr, w * 0.74, h / 2.0);
            cairo_line_to(cr, w * 0.38, h * 0.72);
            cairo_close_path(cr);
            SetColor(cr, Hex(0xF4E2A8));
            cairo_fill(cr);
        }),
        Art("FILMSTRIP_UP", 40, 30, 290, 200, [](cairo_t* cr, int w, int h) { DirectionArrow(cr, w, h, -M_PI / 2); }),
        Art("FILMSTRIP_DOWN", 40, 30, 290, 600, [](cairo_t* cr, int w, int h) { DirectionArrow(cr, w, h, M_PI / 2); }),
        Art("JOURNAL", 720, 560, 650, 400, [bookPage](cairo_t* cr, int w, int h) {
            // The leather cover, the two pages and the spine's shadow.
            RoundedRect(cr, 2, 4, w - 4, h - 8, 14);
            FillVertical(cr, 0, h, Hex(0x7A2E20), Hex(0x3A120A), true);
            Outline(cr, 3, {0.18, 0.06, 0.03});
            bookPage(cr, 20, w / 2.0 - 22, h, true);
            bookPage(cr, w / 2.0 + 2, w / 2.0 - 22, h, false);
            cairo_rectangle(cr, w / 2.0 - 3, 18, 6, h - 36);
            SetColor(cr, Hex(0x5A3A20), 0.6);
            cairo_fill(cr);
            // The right page: a sketch of the coast of Stillreach.
            const double mx = w / 2.0 + 30, my = 60, mw = w / 2.0 - 80, mh = h - 160;
            // The sea above the coast line, washed in with blue.
            cairo_move_to(cr, mx, my);
            cairo_line_to(cr, mx + mw, my);
            cairo_line_to(cr, mx + mw, my + mh * 0.3);
            cairo_curve_to(cr, mx + mw * 0.6, my + mh * 0.55, mx + mw * 0.3, my + mh * 0.38, mx, my + mh * 0.45);
            cairo_close_path(cr);
            SetColor(cr, Hex(0x4A7AA8), 0.3);
            cairo_fill(cr);
            cairo_move_to(cr, mx, my + mh * 0.45);
            cairo_curve_to(cr, mx + mw * 0.3, my + mh * 0.38, mx + mw * 0.6, my + mh * 0.55, mx + mw, my + mh * 0.3);
            SetColor(cr, Hex(0x5A4630));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            // The tower on its headland and the ways down into the cellar and up to the loft: the
            // places of the wings hang off their buildings along these lines.
            cairo_set_source_rgba(cr, 0.35, 0.25, 0.15, 0.55);
            cairo_set_line_width(cr, 1.5);
            const double dash[] = {4, 4};
            cairo_set_dash(cr, dash, 2, 0);
            for (const MapPlace* line : {kMapPlaces + 0, kMapPlaces + 3}) {
                cairo_move_to(cr, line[0].x - 290, line[0].y - 120);
                cairo_line_to(cr, line[2].x - 290, line[2].y - 120);
            }
            cairo_move_to(cr, kMapTower[0].x - 290, kMapTower[0].y - 120);
            cairo_line_to(cr, kMapTower[kMapTowerSize - 1].x - 290, kMapTower[kMapTowerSize - 1].y - 120);
            cairo_stroke(cr);
            cairo_set_dash(cr, nullptr, 0, 0);
            SelectFont(cr, Face::Serif, 22, true, true);
            Label(cr, "Stillreach", mx + mw / 2.0, my + mh + 40, Hex(0x3A2A1A), 0);
            // Where the turn arrows light up under the pointer, the page is printed with their
            // faint outlines (the arrows PAGE_LEFT at 350, 630 and PAGE_RIGHT at 610, 630).
            for (auto [ax, angle] : {std::pair{350.0 - 290, M_PI}, std::pair{610.0 - 290, 0.0}}) {
                cairo_save(cr);
                cairo_translate(cr, ax, 630.0 - 120);
                cairo_rotate(cr, angle);
                ArrowPath(cr);
                SetColor(cr, Hex(0x8A6A40), 0.18);
                cairo_fill_preserve(cr);
                SetColor(cr, Hex(0x5A3A20), 0.55);
                cairo_set_line_width(cr, 1.2);
                cairo_stroke(cr);
                cairo_restore(cr);
            }
        }),
        Art("PAGE_LEFT", 50, 40, 350, 630, [](cairo_t* cr, int w, int h) { DirectionArrow(cr, w, h, M_PI); }),
        Art("PAGE_RIGHT", 50, 40, 610, 630, [](cairo_t* cr, int w, int h) { DirectionArrow(cr, w, h, 0); }),
        {"SELECTION", 30, 30, 800, 330, 200, 40, 40, Shape::Ring},
        {"STATIC_LEGEND_1", 60, 60, 980, 200, 120, 100, 60, Shape::Ring},
        Art("CLOSE_BUTTON_BG", 120, 44, 930, 650, [](cairo_t* cr, int w, int h) {
            RoundedRect(cr, 2, 2, w - 4, h - 4, 10);
            SetColor(cr, Hex(0x3A120A), 0.8);
            cairo_fill(cr);
        }),
        Art("OK", 100, 34, 930, 650, ButtonArt(Hex(0x3C5A3A), "Close", false, false, 16)),
        Art("OK_HIGHLIGHT", 100, 34, 930, 650, ButtonArt(Hex(0x3C5A3A), "Close", true, false, 16)),
        Art("OK_PRESSED", 100, 34, 930, 650, ButtonArt(Hex(0x3C5A3A), "Close", false, true, 16))};
    AddMapPlaces(diary);
    WriteScene("diary", diary);

    // The pictures the screen loads at construction.
    WritePicture("Data/images/smalltip.png", 64, 32,
                 [](int x, int y) { return ButtonFace(x, y, 64, 32, 40, 40, 60); });
    Particle("Data/images/flare.png", 32, 255, 250, 220);
    WritePicture("Data/images/gear.png", 32, 32, [](int x, int y) {
        const float dx = x - 15.5f, dy = y - 15.5f;
        const float d = std::sqrt(dx * dx + dy * dy);
        const float teeth = 12 + 3 * (std::sin(std::atan2(dy, dx) * 8) > 0 ? 1 : 0);
        return d <= teeth && d >= 5 ? Argb(255, 170, 160, 140) : 0u;
    });
    Particle("Data/images/focus.png", 64, 0, 0, 0);
    Particle("Data/images/flashlight_ray.png", 32, 255, 250, 220);
    Particle("Data/images/flashlight_spot.png", 64, 255, 250, 220);
    WritePicture("Data/images/flashlight_spot_inv.png", 64, 64, [](int x, int y) {
        const float d = std::sqrt((x - 31.5f) * (x - 31.5f) + (y - 31.5f) * (y - 31.5f)) / 32;
        return Argb(d >= 1 ? 255 : int(255 * d * d), 0, 0, 0);
    });
}

// The lighthouse at dusk, the picture the shelf's jigsaw is cut from.
uint32_t JigsawPicture(int x, int y)
{
    const bool tower = x >= 280 && x < 360 && y >= 90 && y < 330;
    if (tower)
        return (y / 40) % 2 ? Argb(255, 200, 60, 50) : Argb(255, 235, 230, 220);
    if (x >= 270 && x < 370 && y >= 60 && y < 90)
        return Argb(255, 250, 230, 140);
    if (y < 110)
        return Argb(255, 40, 50, 100);
    if (y < 220)
        return Argb(255, 90, 80, 130);
    if (y < 330)
        return Argb(255, 200, 120, 90);
    return (y / 24) % 2 ? Argb(255, 40, 70, 100) : Argb(255, 50, 85, 120);
}

// A jigsaw scene: the empty picture as object 0, then 48 pieces of 80 x 80 that cut a 640 x 480
// picture in eight columns and six rows, each placed at home. The atlas holds the picture on
// the left and the empty picture's frame on the right.
void WriteJigsawScene(const std::string& scene, uint32_t (*picture)(int, int))
{
    std::string text = "; written by makesample\n";
    for (int i = 0; i < 48; ++i) {
        const int x = 80 * (i % 8), y = 80 * (i / 8);
        text += "rect " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + 80) + " " +
                std::to_string(y + 80) + "\n";
    }
    text += "rect 640 0 1280 480\n";
    text += "name EMPTY 48\n";
    for (int i = 0; i < 48; ++i)
        text += "name PIECE_" + std::to_string(i + 1) + " " + std::to_string(i) + "\n";
    text += "object EMPTY 320 240 0 100 0 0\n";
    for (int i = 0; i < 48; ++i)
        text += "object PIECE_" + std::to_string(i + 1) + " " + std::to_string(40 + 80 * (i % 8)) + " " +
                std::to_string(40 + 80 * (i / 8)) + " 0 100 0 0\n";
    WriteText("Data/" + scene + "/" + scene + ".txt", text);
    WritePicture("Data/" + scene + "/" + scene + ".png", 1280, 480, [&](int x, int y) {
        if (x < 640)
            return picture(x, y);
        const int fx = x - 640;
        const bool edge = fx < 4 || y < 4 || fx >= 636 || y >= 476;
        return edge ? Argb(255, 120, 100, 70) : Argb(160, 20, 20, 30);
    });
    gScenes.push_back(scene);
}


// --- The story's things: the wing doors, the keeper's journal, the fisherman, the harbour store
// and its goods, the lantern of the shelf search, the journal pictures and the credits roll.

// A plank door in an arched frame with a painted name board over it.
// A brass name plate 26 high with its top-left corner at (x, y).
void NamePlate(cairo_t* cr, double x, double y, double w, const char* name)
{
    RoundedRect(cr, x, y, w, 26, 6);
    FillVertical(cr, y, y + 26, Hex(0xD8C090), Hex(0x9A7A4A), true);
    Outline(cr, 1.5);
    SelectFont(cr, Face::Serif, 15, true);
    Label(cr, name, x + w / 2.0, y + 13, Hex(0x2A1A0A), 0);
}

void WingDoor(cairo_t* cr, int w, int h, const char* name, Rgb wood)
{
    const double top = 34, arch = (w - 16) / 2.0;
    cairo_move_to(cr, 8, h - 2);
    cairo_line_to(cr, 8, top + arch);
    cairo_arc(cr, w / 2.0, top + arch, arch, M_PI, 2 * M_PI);
    cairo_line_to(cr, w - 8, h - 2);
    cairo_close_path(cr);
    FillVertical(cr, top, h, Lighter(wood, 0.15), Darker(wood, 0.45), true);
    Outline(cr, 5, {0.16, 0.11, 0.07});
    for (int i = 1; i < 4; ++i) {
        cairo_move_to(cr, 8 + (w - 16) * i / 4.0, top + arch * 0.3);
        cairo_line_to(cr, 8 + (w - 16) * i / 4.0, h - 4);
    }
    Outline(cr, 1.5, {0.2, 0.13, 0.08});
    for (double y : {top + arch + 20, h - 40.0}) {
        cairo_rectangle(cr, 12, y, w - 24, 8);
        SetColor(cr, Hex(0x2A2A30));
        cairo_fill(cr);
    }
    cairo_arc(cr, w - 26, top + arch + (h - top - arch) * 0.5, 5, 0, 2 * M_PI);
    FillVertical(cr, 0, h, Hex(0xF0D070), Hex(0x9A7020));
    NamePlate(cr, 6, 4, w - 12, name);
}

// The lighthouse's door to the workshop, 230 tall from its top: the room's picture has all of it,
// its clickable object only the upper part.
void WorkshopDoor(cairo_t* cr, int w)
{
    WingDoor(cr, w, 230, "Workshop", Hex(0x5A4632));
}

// A path of steps up the cliff to a garden gate.
void GardenGate(cairo_t* cr, int w, int h)
{
    // The steps' shadow fills the gaps between them, so that the whole flight takes a click.
    cairo_move_to(cr, 38, h - 78);
    cairo_line_to(cr, w - 38, h - 78);
    cairo_line_to(cr, w - 10, h - 2);
    cairo_line_to(cr, 10, h - 2);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x2A2620), 0.8);
    cairo_fill(cr);
    for (int i = 0; i < 5; ++i) {
        const double y = h - 14 - i * 16, inset = 10 + i * 7;
        cairo_rectangle(cr, inset, y, w - 2 * inset, 12);
        FillVertical(cr, y, y + 12, Hex(0xA89C88), Hex(0x5A5248), true);
        Outline(cr, 1);
    }
    const double gy = 28, gh = h - 100;
    // The garden seen through the bars: dark leaves fill the opening, so that a click between
    // the bars still finds the gate.
    cairo_rectangle(cr, 28, gy, w - 54, gh + 10);
    SetColor(cr, Hex(0x1E3422), 0.8);
    cairo_fill(cr);
    for (int i = 0; i < 10; ++i) {
        cairo_arc(cr, 34 + Hash(i * 5 + 50) * (w - 68), gy + 10 + Hash(i * 5 + 51) * (gh - 10),
                  5 + Hash(i * 5 + 52) * 6, 0, 2 * M_PI);
        SetColor(cr, Mix(Hex(0x2A4A2A), Hex(0x3A6A34), Hash(i * 5 + 53)), 0.8);
        cairo_fill(cr);
    }
    for (double x : {24.0, w - 30.0}) {
        cairo_rectangle(cr, x, gy, 8, gh + 10);
        FillVertical(cr, gy, gy + gh, Hex(0x6A4A2A), Hex(0x3A2614), true);
        Outline(cr, 1.2);
    }
    for (int i = 0; i < 6; ++i) {
        const double x = 36 + i * (w - 72) / 5.0;
        cairo_move_to(cr, x, gy + 12);
        cairo_line_to(cr, x, gy + gh);
    }
    cairo_move_to(cr, 32, gy + 20);
    cairo_line_to(cr, w - 30, gy + 20);
    cairo_move_to(cr, 32, gy + gh - 8);
    cairo_line_to(cr, w - 30, gy + gh - 8);
    SetColor(cr, Hex(0xC8B890));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // Green leaves over the gate: the garden beyond.
    for (int i = 0; i < 14; ++i) {
        cairo_arc(cr, 14 + Hash(i * 7) * (w - 28), 10 + Hash(i * 7 + 1) * 24, 6 + Hash(i * 7 + 2) * 6, 0, 2 * M_PI);
        SetColor(cr, Mix(Hex(0x2A5A2A), Hex(0x5A8A3A), Hash(i * 7 + 3)));
        cairo_fill(cr);
    }
    RoundedRect(cr, w / 2.0 - 38, gy + gh * 0.4, 76, 24, 5);
    FillVertical(cr, 0, h, Hex(0xD8C090), Hex(0x9A7A4A), true);
    Outline(cr, 1.2);
    SelectFont(cr, Face::Serif, 14, true);
    Label(cr, "Garden", w / 2.0, gy + gh * 0.4 + 12, Hex(0x2A1A0A), 0);
}

// A leather-bound book lying flat: the keeper's journal.
void JournalBook(cairo_t* cr, int w, int h)
{
    RoundedRect(cr, 3, 5, w - 6, h - 8, 4);
    SetColor(cr, Hex(0xEDE2C8));
    cairo_fill(cr);
    RoundedRect(cr, 2, 2, w - 4, h - 9, 4);
    FillVertical(cr, 0, h, Hex(0x9A3A2A), Hex(0x5A1A12), true);
    Outline(cr, 1.5, {0.2, 0.05, 0.02});
    cairo_rectangle(cr, w * 0.7, 2, 5, h - 9);
    SetColor(cr, Hex(0xE0C070));
    cairo_fill(cr);
}

// A fisherman in oilskins and a knitted cap, seen whole.
void Fisherman(cairo_t* cr, int w, int h)
{
    const double cx = w / 2.0;
    cairo_move_to(cr, cx - w * 0.38, h - 2);
    cairo_line_to(cr, cx - w * 0.3, h * 0.3);
    cairo_curve_to(cr, cx - w * 0.2, h * 0.22, cx + w * 0.2, h * 0.22, cx + w * 0.3, h * 0.3);
    cairo_line_to(cr, cx + w * 0.38, h - 2);
    cairo_close_path(cr);
    FillVertical(cr, h * 0.22, h, Hex(0xE8C038), Hex(0x8A6A10), true);
    Outline(cr, 1.5);
    cairo_arc(cr, cx, h * 0.16, w * 0.2, 0, 2 * M_PI);
    FillVertical(cr, 0, h * 0.3, Hex(0xF0C8A0), Hex(0xC08860), true);
    Outline(cr, 1.2);
    cairo_arc(cr, cx, h * 0.12, w * 0.21, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x2C4470));
    cairo_fill(cr);
    cairo_arc(cr, cx, h * 0.21, w * 0.12, 0, M_PI);
    SetColor(cr, Hex(0xD8D8D8));
    cairo_fill(cr);
    // Arms down the coat's sides, a fishing rod over the shoulder and black boots.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, cx + side * w * 0.3, h * 0.32);
        cairo_line_to(cr, cx + side * w * 0.42, h * 0.62);
    }
    SetColor(cr, Hex(0xB8901C));
    cairo_set_line_width(cr, w * 0.12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr, cx + w * 0.38, h * 0.6);
    cairo_line_to(cr, w - 1, 1);
    SetColor(cr, Hex(0x5A4020));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    for (int side = -1; side <= 1; side += 2) {
        cairo_rectangle(cr, cx + side * w * 0.18 - w * 0.12, h * 0.92, w * 0.24, h * 0.08 - 1);
        SetColor(cr, Hex(0x1A1A20));
        cairo_fill(cr);
    }
    for (int side = -1; side <= 1; side += 2) {
        cairo_arc(cr, cx + side * w * 0.07, h * 0.15, 1.2, 0, 2 * M_PI);
        SetColor(cr, Hex(0x2A1A10));
        cairo_fill(cr);
    }
}

// The fisherman's head and shoulders, large: his portrait, or its dark silhouette.
void FishermanPortrait(cairo_t* cr, int w, int h, bool silhouette)
{
    const double cx = w / 2.0;
    auto fill = [&](Rgb top, Rgb bottom, double y0, double y1) {
        if (silhouette) {
            SetColor(cr, Hex(0x101418), 0.9);
            cairo_fill(cr);
        } else {
            FillVertical(cr, y0, y1, top, bottom, true);
            Outline(cr, 2);
        }
    };
    cairo_move_to(cr, 4, h - 2);
    cairo_curve_to(cr, 8, h * 0.72, w * 0.2, h * 0.64, cx, h * 0.64);
    cairo_curve_to(cr, w * 0.8, h * 0.64, w - 8, h * 0.72, w - 4, h - 2);
    cairo_close_path(cr);
    fill(Hex(0xE8C038), Hex(0x8A6A10), h * 0.64, h);
    cairo_save(cr);
    cairo_translate(cr, cx, h * 0.42);
    cairo_scale(cr, w * 0.26, h * 0.25);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    fill(Hex(0xF4D0A8), Hex(0xC08860), h * 0.17, h * 0.67);
    if (!silhouette) {
        // Beard, eyes and the cap.
        cairo_move_to(cr, cx - w * 0.22, h * 0.46);
        cairo_curve_to(cr, cx - w * 0.2, h * 0.72, cx + w * 0.2, h * 0.72, cx + w * 0.22, h * 0.46);
        cairo_curve_to(cr, cx + w * 0.1, h * 0.56, cx - w * 0.1, h * 0.56, cx - w * 0.22, h * 0.46);
        SetColor(cr, Hex(0xD8D4CC));
        cairo_fill(cr);
        for (int side = -1; side <= 1; side += 2) {
            cairo_arc(cr, cx + side * w * 0.09, h * 0.4, 3.5, 0, 2 * M_PI);
            SetColor(cr, Hex(0x2A1A10));
            cairo_fill(cr);
        }
    }
    cairo_save(cr);
    cairo_translate(cr, cx, h * 0.3);
    cairo_scale(cr, w * 0.28, h * 0.16);
    cairo_arc(cr, 0, 0, 1, M_PI, 2 * M_PI);
    cairo_restore(cr);
    cairo_close_path(cr);
    fill(Hex(0x3C5A90), Hex(0x1C2C50), h * 0.14, h * 0.3);
}

// The harbour store: a small shed with a sign.
void StoreHut(cairo_t* cr, int w, int h)
{
    Cabin(cr, w, h);
    RoundedRect(cr, w * 0.18, h * 0.38 + 6, w * 0.64, 26, 5);
    FillVertical(cr, 0, h, Hex(0xE8D8A8), Hex(0xB89868), true);
    Outline(cr, 1.5);
    SelectFont(cr, Face::Serif, 16, true);
    Label(cr, "Shop", w / 2.0, h * 0.38 + 19, Hex(0x5A1A12), 0);
}

// A tin oil can with a spout.
void OilCan(cairo_t* cr, int w, int h)
{
    cairo_move_to(cr, w * 0.62, h * 0.4);
    cairo_line_to(cr, w - 3, h * 0.08);
    cairo_line_to(cr, w - 3, h * 0.16);
    cairo_line_to(cr, w * 0.66, h * 0.52);
    cairo_close_path(cr);
    FillVertical(cr, 0, h, Hex(0xC8C8D0), Hex(0x707078), true);
    Outline(cr, 1.2);
    RoundedRect(cr, w * 0.1, h * 0.3, w * 0.56, h * 0.66, 5);
    FillVertical(cr, h * 0.3, h, Hex(0xD84A30), Hex(0x7A2010), true);
    Outline(cr, 1.5);
    cairo_rectangle(cr, w * 0.16, h * 0.5, w * 0.44, h * 0.2);
    SetColor(cr, Hex(0xF2E2B0));
    cairo_fill(cr);
    cairo_arc(cr, w * 0.38, h * 0.26, w * 0.12, M_PI, 2 * M_PI);
    SetColor(cr, Hex(0x505058));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// A rolled sea chart, half open.
void Chart(cairo_t* cr, int w, int h)
{
    cairo_rectangle(cr, 6, h * 0.15, w - 12, h * 0.7);
    FillVertical(cr, 0, h, Hex(0xF0E4C4), Hex(0xC8B48A), true);
    Outline(cr, 1.5);
    cairo_move_to(cr, 14, h * 0.7);
    cairo_curve_to(cr, w * 0.3, h * 0.3, w * 0.6, h * 0.8, w - 14, h * 0.35);
    SetColor(cr, Hex(0x2C4470));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_arc(cr, w * 0.72, h * 0.45, 4, 0, 2 * M_PI);
    SetColor(cr, Hex(0xC0302A));
    cairo_fill(cr);
    for (double x : {6.0, w - 6.0}) {
        cairo_save(cr);
        cairo_translate(cr, x, h / 2.0);
        cairo_scale(cr, 6, h * 0.4);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        FillVertical(cr, 0, h, Hex(0xE0D0A8), Hex(0xA89468), true);
        Outline(cr, 1.2);
    }
}

// A folded wool scarf with stripes.
void Scarf(cairo_t* cr, int w, int h)
{
    RoundedRect(cr, 4, h * 0.2, w - 8, h * 0.5, 8);
    FillVertical(cr, 0, h, Hex(0xC03A30), Hex(0x7A1A12), true);
    Outline(cr, 1.5);
    for (int i = 1; i < 4; ++i) {
        cairo_rectangle(cr, 4 + (w - 8) * i / 4.0 - 3, h * 0.2, 6, h * 0.5);
        SetColor(cr, Hex(0xF0E4C0));
        cairo_fill(cr);
    }
    for (int i = 0; i < 6; ++i) {
        cairo_move_to(cr, w * 0.6 + i * 5, h * 0.7);
        cairo_line_to(cr, w * 0.6 + i * 5, h - 4);
    }
    SetColor(cr, Hex(0xA02A20));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// The shelf's lantern: its brass base and cage, its glass chimney, or both together.
void LanternBase(cairo_t* cr, int w, int h)
{
    cairo_rectangle(cr, w * 0.15, h * 0.78, w * 0.7, h * 0.2);
    FillVertical(cr, h * 0.78, h, Hex(0xF2D27A), Hex(0x8A6420), true);
    Outline(cr, 1.5, {0.3, 0.2, 0.05});
    cairo_rectangle(cr, w * 0.2, 3, w * 0.6, h * 0.1);
    FillVertical(cr, 0, h * 0.14, Hex(0xF2D27A), Hex(0x8A6420), true);
    Outline(cr, 1.5, {0.3, 0.2, 0.05});
    for (double x : {0.22, 0.5, 0.78}) {
        cairo_move_to(cr, w * x, h * 0.13);
        cairo_line_to(cr, w * x, h * 0.78);
    }
    SetColor(cr, Hex(0x6A5020));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_arc(cr, w / 2.0, h * 0.12 - 4, 6, M_PI, 2 * M_PI);
    SetColor(cr, Hex(0x6A5020));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

void LampGlass(cairo_t* cr, int w, int h)
{
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_scale(cr, w / 2.0 - 3, h / 2.0 - 3);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.7, 0.85, 0.95, 0.75);
    cairo_pattern_add_color_stop_rgba(p, 0.35, 0.97, 0.99, 1.0, 0.9);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.55, 0.7, 0.85, 0.75);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    Outline(cr, 1.5, {0.3, 0.4, 0.5});
}

void Lantern(cairo_t* cr, int w, int h)
{
    cairo_save(cr);
    cairo_translate(cr, w * 0.2, h * 0.16);
    LampGlass(cr, int(w * 0.6), int(h * 0.62));
    cairo_restore(cr);
    Glow(cr, w / 2.0, h * 0.47, w * 0.25, Hex(0xFFD070), 0.7);
    LanternBase(cr, w, h);
}

// A paper tag on a loop of string: the clue the net carries.
void NetTag(cairo_t* cr, int w, int h)
{
    cairo_move_to(cr, 10, h / 2.0);
    cairo_line_to(cr, 34, 8);
    cairo_line_to(cr, w - 8, 8);
    cairo_line_to(cr, w - 8, h - 8);
    cairo_line_to(cr, 34, h - 8);
    cairo_close_path(cr);
    FillVertical(cr, 0, h, Hex(0xF4EAD0), Hex(0xD0C098), true);
    Outline(cr, 2);
    cairo_arc(cr, 30, h / 2.0, 5, 0, 2 * M_PI);
    SetColor(cr, Hex(0x5A4020));
    cairo_fill(cr);
    SelectFont(cr, Face::Serif, 15, false, true);
    Label(cr, "Spare key: under", w / 2.0 + 14, h / 2.0 - 11, Hex(0x2A2A4A), 0);
    Label(cr, "the shell by the water", w / 2.0 + 14, h / 2.0 + 11, Hex(0x2A2A4A), 0);
}

// The shelf's coil of rope, wound down to its middle: a coil with an open centre let a click
// on its middle fall through to the shelf.
// The things on the lighthouse room's shelf as the room shows them before the search: a bottle
// and a candle on the top board, a kettle on the middle one, a coil of rope at the bottom. The
// boards lie at y 30, 75 and 120 of the 200 x 150 picture.
void ShelfGoods(cairo_t* cr, int, int)
{
    auto at = [cr](double x, double y, double w, double h, auto draw) {
        cairo_save(cr);
        cairo_translate(cr, x, y - h);
        draw(cr, int(w), int(h));
        cairo_restore(cr);
    };
    at(22, 30, 20, 30, Bottle);
    at(120, 30, 12, 28, [](cairo_t* c, int w, int h) { Candle(c, w, h); });
    at(70, 75, 42, 34, Kettle);
    at(140, 120, 44, 20, Rope);
}

void RopeCoil(cairo_t* cr, int w, int h)
{
    Rope(cr, w, h);
    for (int ring = 3; ring < 6; ++ring) {
        cairo_save(cr);
        cairo_translate(cr, w / 2.0, h / 2.0);
        cairo_scale(cr, std::max(3.0, w / 2.0 - 4 - ring * 6), std::max(2.0, h / 2.0 - 3 - ring * 3));
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        SetColor(cr, ring % 2 ? Hex(0xA88450) : Hex(0xC8A468));
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_scale(cr, 9, 5);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColor(cr, Hex(0x8A6A3A));
    cairo_fill(cr);
}

// A cog of `teeth` teeth round (x, y).
void Cog(cairo_t* cr, double x, double y, double r, int teeth, Rgb c)
{
    for (int i = 0; i < 2 * teeth; ++i) {
        const double a = M_PI * i / teeth, rr = i % 2 ? r * 0.78 : r;
        cairo_line_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
        cairo_line_to(cr, x + rr * std::cos(a + M_PI / teeth), y + rr * std::sin(a + M_PI / teeth));
    }
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, x, y, r * 0.25, 2 * M_PI, 0);
    FillVertical(cr, y - r, y + r, Lighter(c, 0.3), c, true);
    Outline(cr, 1.2);
}

// A lamp of a tally board, lit.
void LitLamp(cairo_t* cr, double x, double y, double r)
{
    Glow(cr, x, y, r * 2.3, Hex(0xFFE090), 0.8);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    SetColor(cr, Hex(0xFFF4C0));
    cairo_fill(cr);
}

// The workshop's page: the tally board with every lamp lit over a bench of clock gears and a lock.
void WorkshopPage(cairo_t* cr, int w, int h)
{
    Room(cr, w, h, Hex(0x5A4632), Hex(0x5A4A3A), false);
    RoundedRect(cr, w * 0.18, h * 0.1, w * 0.64, h * 0.2, 4);
    FillVertical(cr, h * 0.1, h * 0.3, Hex(0x3A2A1C), Hex(0x2A1C12), true);
    Outline(cr, 2, {0.55, 0.4, 0.2});
    for (int i = 0; i < 7; ++i)
        LitLamp(cr, w * (0.24 + 0.087 * i), h * 0.2, 5);
    cairo_rectangle(cr, w * 0.06, h * 0.6, w * 0.88, h * 0.07);
    FillVertical(cr, h * 0.6, h * 0.67, Hex(0x9A7048), Hex(0x5A3A20), true);
    Outline(cr, 1.5);
    Cog(cr, w * 0.26, h * 0.47, h * 0.13, 10, Hex(0xC89A48));
    Cog(cr, w * 0.4, h * 0.52, h * 0.08, 8, Hex(0xA8A8B0));
    // A padlock, open, by the gears.
    cairo_arc(cr, w * 0.66, h * 0.43, h * 0.06, M_PI, 2 * M_PI);
    SetColor(cr, Hex(0x9A9AA0));
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    RoundedRect(cr, w * 0.66 - h * 0.09, h * 0.45, h * 0.18, h * 0.14, 3);
    FillVertical(cr, h * 0.45, h * 0.59, Hex(0xE0B850), Hex(0x8A6420), true);
    Outline(cr, 1.2);
}

// The radio room's page: the set with its dials, and the radar's screen sweeping.
void RadioPage(cairo_t* cr, int w, int h)
{
    Room(cr, w, h, Hex(0x3A4A5A), Hex(0x4A3A2A), false);
    RoundedRect(cr, w * 0.08, h * 0.28, w * 0.44, h * 0.4, 5);
    FillVertical(cr, h * 0.28, h * 0.68, Hex(0x7A5A3A), Hex(0x4A3220), true);
    Outline(cr, 1.5);
    cairo_rectangle(cr, w * 0.12, h * 0.33, w * 0.36, h * 0.1);
    FillVertical(cr, h * 0.33, h * 0.43, Hex(0xF0D890), Hex(0xC8A860), true);
    Outline(cr, 1);
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, w * (0.17 + 0.13 * i), h * 0.55, h * 0.055, 0, 2 * M_PI);
        FillVertical(cr, h * 0.5, h * 0.6, Hex(0x4A4A50), Hex(0x1A1A20), true);
        Outline(cr, 1);
    }
    // The radar: a green screen, its rings, its sweep and the ship's blip.
    const double cx = w * 0.73, cy = h * 0.42, r = h * 0.22;
    cairo_arc(cr, cx, cy, r + 5, 0, 2 * M_PI);
    SetColor(cr, Hex(0x2A2A30));
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    SetColor(cr, Hex(0x0A2A14));
    cairo_fill(cr);
    for (double k : {0.33, 0.66, 1.0}) {
        cairo_arc(cr, cx, cy, r * k, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0.3, 0.9, 0.4, 0.5);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, r, -1.2, -0.5);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 0.4, 1, 0.5, 0.45);
    cairo_fill(cr);
    Glow(cr, cx + r * 0.55, cy - r * 0.35, 5, Hex(0xB0FFB0), 1);
}

// The study's page: the shelf's volumes in order, the safe open and the piano.
void StudyPage(cairo_t* cr, int w, int h)
{
    Room(cr, w, h, Hex(0x5A4A3A), Hex(0x6A4A30), false);
    cairo_rectangle(cr, w * 0.06, h * 0.12, w * 0.36, h * 0.54);
    FillVertical(cr, h * 0.12, h * 0.66, Hex(0x4A2E18), Hex(0x2E1C0E), true);
    Outline(cr, 1.5);
    static const uint32_t kSpines[5] = {0x9A2A20, 0x2A5A8A, 0x3A7A3A, 0xB08A30, 0x6A3A7A};
    for (int shelf = 0; shelf < 2; ++shelf)
        for (int i = 0; i < 5; ++i) {
            const double bh = h * (0.16 + 0.012 * i), y = h * (0.36 + 0.27 * shelf);
            cairo_rectangle(cr, w * (0.08 + 0.065 * i), y - bh, w * 0.055, bh);
            FillVertical(cr, y - bh, y, Lighter(Hex(kSpines[i]), 0.2), Hex(kSpines[i]), true);
            Outline(cr, 1);
        }
    // The safe, its door swung open.
    cairo_rectangle(cr, w * 0.5, h * 0.38, w * 0.18, h * 0.28);
    FillVertical(cr, h * 0.38, h * 0.66, Hex(0x6A6A70), Hex(0x3A3A40), true);
    Outline(cr, 1.5);
    cairo_rectangle(cr, w * 0.52, h * 0.41, w * 0.14, h * 0.22);
    SetColor(cr, Hex(0x141414));
    cairo_fill(cr);
    cairo_move_to(cr, w * 0.5, h * 0.38);
    cairo_line_to(cr, w * 0.44, h * 0.34);
    cairo_line_to(cr, w * 0.44, h * 0.7);
    cairo_line_to(cr, w * 0.5, h * 0.66);
    cairo_close_path(cr);
    FillVertical(cr, h * 0.34, h * 0.7, Hex(0x8A8A90), Hex(0x4A4A50), true);
    Outline(cr, 1.2);
    // The piano's keys at the right.
    cairo_rectangle(cr, w * 0.74, h * 0.3, w * 0.22, h * 0.36);
    FillVertical(cr, h * 0.3, h * 0.66, Hex(0x2A1A10), Hex(0x140C06), true);
    Outline(cr, 1.2);
    cairo_rectangle(cr, w * 0.74, h * 0.48, w * 0.22, h * 0.06);
    SetColor(cr, Hex(0xF4F0E0));
    cairo_fill(cr);
    for (int k = 1; k < 8; ++k) {
        cairo_rectangle(cr, w * (0.74 + 0.0275 * k) - 1.5, h * 0.48, 3, h * 0.035);
        SetColor(cr, Hex(0x141010));
        cairo_fill(cr);
    }
}

// The cellar's page: the boiler with its gauge, the well and the crates on their marks.
void CellarPage(cairo_t* cr, int w, int h)
{
    Room(cr, w, h, Hex(0x3A3A40), Hex(0x3A342E), false);
    RoundedRect(cr, w * 0.08, h * 0.2, w * 0.2, h * 0.5, 14);
    FillVertical(cr, h * 0.2, h * 0.7, Hex(0xB06A3A), Hex(0x5A3018), true);
    Outline(cr, 1.5);
    cairo_arc(cr, w * 0.18, h * 0.38, h * 0.07, 0, 2 * M_PI);
    SetColor(cr, Hex(0xF0E8D0));
    cairo_fill_preserve(cr);
    Outline(cr, 1.2);
    cairo_move_to(cr, w * 0.18, h * 0.38);
    cairo_line_to(cr, w * 0.18 + h * 0.05, h * 0.34);
    SetColor(cr, Hex(0x2A8A2A));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    Glow(cr, w * 0.18, h * 0.6, h * 0.07, Hex(0xFF9040), 0.8);
    // The well, its winch above.
    cairo_save(cr);
    cairo_translate(cr, w * 0.5, h * 0.74);
    cairo_scale(cr, 1, 0.35);
    cairo_arc(cr, 0, 0, w * 0.12, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColor(cr, Hex(0x080808));
    cairo_fill_preserve(cr);
    SetColor(cr, Hex(0x7A7A80));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_rectangle(cr, w * 0.37, h * 0.3, w * 0.26, h * 0.05);
    FillVertical(cr, h * 0.3, h * 0.35, Hex(0x8A6A40), Hex(0x4A3A20), true);
    cairo_move_to(cr, w * 0.5, h * 0.35);
    cairo_line_to(cr, w * 0.5, h * 0.72);
    SetColor(cr, Hex(0x9A9AA0));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Two crates, each on its coloured mark.
    const uint32_t kMarks[2] = {0xC03A2A, 0x2A6AC0};
    for (int i = 0; i < 2; ++i) {
        const double x = w * (0.72 + 0.13 * i), y = h * (0.58 + 0.04 * i), s = w * 0.1;
        cairo_rectangle(cr, x - 3, y + s - 2, s + 6, 5);
        SetColor(cr, Hex(kMarks[i]));
        cairo_fill(cr);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        Crate(cr, int(s), int(s));
        cairo_restore(cr);
    }
}

// The garden's page: the beds in flower, the pond and the sundial.
void GardenPage(cairo_t* cr, int w, int h)
{
    DuskSeaAndSky(cr, w, h, h * 0.45, false);
    cairo_rectangle(cr, 0, h * 0.45, w, h * 0.55);
    FillVertical(cr, h * 0.45, h, Hex(0x4A7A3A), Hex(0x2A4A20));
    static const uint32_t kFlowers[4] = {0xE04A6A, 0xF0D040, 0x9A5AE0, 0xF4F0F0};
    for (int bed = 0; bed < 2; ++bed) {
        const double bx = w * (0.05 + 0.62 * bed), by = h * 0.62, bw = w * 0.28, bh = h * 0.14;
        cairo_rectangle(cr, bx, by, bw, bh);
        FillVertical(cr, by, by + bh, Hex(0x5A3A20), Hex(0x3A2410), true);
        Outline(cr, 1);
        for (int i = 0; i < 7; ++i) {
            const double fx = bx + bw * (0.08 + 0.14 * i), fy = by + bh * (0.35 + 0.3 * (i % 2));
            cairo_arc(cr, fx, fy, 3.5, 0, 2 * M_PI);
            SetColor(cr, Hex(kFlowers[(i + bed) % 4]));
            cairo_fill(cr);
        }
    }
    // The pond in the middle, the sundial on its plinth behind it.
    cairo_save(cr);
    cairo_translate(cr, w * 0.5, h * 0.82);
    cairo_scale(cr, 1, 0.32);
    cairo_arc(cr, 0, 0, w * 0.15, 0, 2 * M_PI);
    cairo_restore(cr);
    FillVertical(cr, h * 0.76, h * 0.88, Hex(0x5A8AC0), Hex(0x2A4A7A), true);
    Outline(cr, 1.2, {0.2, 0.25, 0.15});
    cairo_rectangle(cr, w * 0.47, h * 0.5, w * 0.06, h * 0.2);
    FillVertical(cr, h * 0.5, h * 0.7, Hex(0xC8C0B0), Hex(0x8A8478), true);
    Outline(cr, 1);
    cairo_save(cr);
    cairo_translate(cr, w * 0.5, h * 0.5);
    cairo_scale(cr, 1, 0.35);
    cairo_arc(cr, 0, 0, w * 0.08, 0, 2 * M_PI);
    cairo_restore(cr);
    FillVertical(cr, h * 0.46, h * 0.54, Hex(0xE0D8C8), Hex(0xA8A090), true);
    Outline(cr, 1);
    cairo_move_to(cr, w * 0.5, h * 0.5);
    cairo_line_to(cr, w * 0.535, h * 0.42);
    cairo_line_to(cr, w * 0.535, h * 0.5);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x6A5A3A));
    cairo_fill(cr);
}

// The barn loft's page: under the roof beams, an open chest and the telescope at the hatch.
void AtticPage(cairo_t* cr, int w, int h)
{
    cairo_rectangle(cr, 0, 0, w, h);
    FillVertical(cr, 0, h, Hex(0x4A3420), Hex(0x6A5034));
    for (int x = 0; x < w; x += 22) {
        cairo_rectangle(cr, x, 0, 2, h * 0.72);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
        cairo_fill(cr);
    }
    // The roof's rafters and the hatch open on the sea.
    cairo_move_to(cr, 0, h * 0.35);
    cairo_line_to(cr, w * 0.5, 0);
    cairo_line_to(cr, w, h * 0.35);
    SetColor(cr, Hex(0x2A1A0C));
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    cairo_save(cr);
    const double hx = w * 0.6, hy = h * 0.2, hw = w * 0.3, hh = h * 0.3;
    cairo_rectangle(cr, hx, hy, hw, hh);
    cairo_clip(cr);
    cairo_translate(cr, hx, hy);
    cairo_scale(cr, hw / w, hh / h);
    DuskSeaAndSky(cr, w, h, h * 0.6, false);
    cairo_restore(cr);
    cairo_rectangle(cr, hx, hy, hw, hh);
    SetColor(cr, Hex(0x3A2410));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_rectangle(cr, 0, h * 0.72, w, h * 0.28);
    FillVertical(cr, h * 0.72, h, Hex(0x7A5A38), Hex(0x4A3420));
    // The telescope on its tripod, looking out of the hatch.
    cairo_save(cr);
    cairo_translate(cr, w * 0.58, h * 0.36);
    Spyglass(cr, int(w * 0.22), int(h * 0.38));
    cairo_restore(cr);
    // The chest, its lid thrown back.
    cairo_save(cr);
    cairo_translate(cr, w * 0.1, h * 0.5);
    const int bw = int(w * 0.28), bh = int(h * 0.3);
    cairo_move_to(cr, 2, bh * 0.25);
    cairo_line_to(cr, bw * 0.15, -bh * 0.25);
    cairo_line_to(cr, bw - 2 - bw * 0.15 + bw * 0.3, -bh * 0.25);
    cairo_line_to(cr, bw - 2, bh * 0.25);
    cairo_close_path(cr);
    FillVertical(cr, -bh * 0.25, bh * 0.25, Hex(0x8A5A30), Hex(0x5A3A1A), true);
    Outline(cr, 1.5, {0.2, 0.12, 0.05});
    cairo_rectangle(cr, 2, bh * 0.25, bw - 4, bh * 0.75 - 2);
    FillVertical(cr, bh * 0.25, bh, Hex(0x9A6A3A), Hex(0x5A3A1A), true);
    Outline(cr, 1.5, {0.2, 0.12, 0.05});
    cairo_restore(cr);
}

// A journal picture: a vignette in a thin frame.
void Vignette(cairo_t* cr, int w, int h, const Drawing& scene)
{
    cairo_save(cr);
    RoundedRect(cr, 4, 4, w - 8, h - 8, 8);
    cairo_clip(cr);
    scene(cr, w, h);
    cairo_restore(cr);
    RoundedRect(cr, 4, 4, w - 8, h - 8, 8);
    Outline(cr, 3, {0.35, 0.25, 0.12});
}

void WriteStoryPictures()
{
    WriteDrawing("Data/pics/NET_TAG.png", 260, 80, [](cairo_t* cr, int w, int h) { NetTag(cr, w, h); });
    WriteDrawing("Data/pics/PERSON1.png", 180, 220,
                 [](cairo_t* cr, int w, int h) { FishermanPortrait(cr, w, h, false); });
    WriteDrawing("Data/pics/PERSON1_Unknown.png", 180, 220,
                 [](cairo_t* cr, int w, int h) { FishermanPortrait(cr, w, h, true); });
    const int vw = 280, vh = 190;
    WriteDrawing("Data/pics/STORY_ARRIVAL.png", vw, vh, [](cairo_t* cr, int w, int h) {
        Vignette(cr, w, h, [](cairo_t* c, int vw2, int vh2) {
            DuskSeaAndSky(c, vw2, vh2, vh2 * 0.55, false);
            Lighthouse(c, vw2 * 0.72, vh2 * 0.62, vh2 * 0.45, false);
            cairo_rectangle(c, 0, vh2 * 0.75, vw2, vh2 * 0.25);
            FillVertical(c, vh2 * 0.75, vh2, Hex(0x8A7A68), Hex(0xD8C098));
        });
    });
    WriteDrawing("Data/pics/STORY_KEEPER.png", vw, vh, [](cairo_t* cr, int w, int h) {
        Vignette(cr, w, h, [](cairo_t* c, int vw2, int vh2) {
            Room(c, vw2, vh2, Hex(0x6A4A30), Hex(0x7A5A3A), true);
            cairo_save(c);
            cairo_translate(c, vw2 * 0.3, vh2 * 0.62);
            JournalBook(c, 90, 40);
            cairo_restore(c);
        });
    });
    WriteDrawing("Data/pics/STORY_FISHER.png", vw, vh, [](cairo_t* cr, int w, int h) {
        Vignette(cr, w, h, [](cairo_t* c, int vw2, int vh2) {
            DuskSeaAndSky(c, vw2, vh2, vh2 * 0.5, false);
            cairo_save(c);
            cairo_translate(c, vw2 * 0.5 - 45, vh2 - 150);
            FishermanPortrait(c, 90, 150, false);
            cairo_restore(c);
        });
    });
    WriteDrawing("Data/pics/STORY_CHART.png", vw, vh, [](cairo_t* cr, int w, int h) {
        Vignette(cr, w, h, [](cairo_t* c, int vw2, int vh2) {
            cairo_rectangle(c, 0, 0, vw2, vh2);
            FillVertical(c, 0, vh2, Hex(0x5A4030), Hex(0x2A1C12));
            cairo_save(c);
            cairo_translate(c, 20, 20);
            Chart(c, vw2 - 40, vh2 - 40);
            cairo_restore(c);
        });
    });
    // The wings' pages: each shows what its text tells of the room.
    WriteDrawing("Data/pics/STORY_WORKSHOP.png", vw, vh, [](cairo_t* cr, int w, int h) {
        Vignette(cr, w, h, [](cairo_t* c, int vw2, int vh2) { WorkshopPage(c, vw2, vh2); });
    });
    WriteDrawing("Data/pics/STORY_RADIO.png", vw, vh, [](cairo_t* cr, int w, int h) {
        Vignette(cr, w, h, [](cairo_t* c, int vw2, int vh2) { RadioPage(c, vw2, vh2); });
    });
    WriteDrawing("Data/pics/STORY_STUDY.png", vw, vh, [](cairo_t* cr, int w, int h) {
        Vignette(cr, w, h, [](cairo_t* c, int vw2, int vh2) { StudyPage(c, vw2, vh2); });
    });
    WriteDrawing("Data/pics/STORY_CELLAR.png", vw, vh, [](cairo_t* cr, int w, int h) {
        Vignette(cr, w, h, [](cairo_t* c, int vw2, int vh2) { CellarPage(c, vw2, vh2); });
    });
    WriteDrawing("Data/pics/STORY_GARDEN.png", vw, vh, [](cairo_t* cr, int w, int h) {
        Vignette(cr, w, h, [](cairo_t* c, int vw2, int vh2) { GardenPage(c, vw2, vh2); });
    });
    WriteDrawing("Data/pics/STORY_ATTIC.png", vw, vh, [](cairo_t* cr, int w, int h) {
        Vignette(cr, w, h, [](cairo_t* c, int vw2, int vh2) { AtticPage(c, vw2, vh2); });
    });
    WriteDrawing("Data/pics/STORY_LIGHT.png", vw, vh, [](cairo_t* cr, int w, int h) {
        Vignette(cr, w, h, [](cairo_t* c, int vw2, int vh2) {
            DuskSeaAndSky(c, vw2, vh2, vh2 * 0.62, true);
            Lighthouse(c, vw2 * 0.6, vh2 * 0.66, vh2 * 0.5, true);
        });
    });
}

// The credits that roll at the end of the story, in pairs of a title and names.
const char* const kCreditsRoll[][2] = {
    {"", "The light of Stillreach burns again."},
    {"Story and pictures", "The Velmora team"},
    {"Pictures drawn with", "cairo, in the game's own data tool"},
    {"Music and sound effects", "Synthesized by the project's own tools"},
    {"Cutscenes", "Encoded with the project's own video tool"},
    {"Engine", "The Orvo framework"},
    {"With thanks to", "Ewan, Maren and everyone at Stillreach"},
    {"", "Thank you for playing"},
};

// Where the extras room's trophies and films stand on the store's back wall, whose middle is
// kWallX: all of it inside the part of the picture the 4:3 view shows.
const int kWallX = 920;
const int kTrophyX0 = kWallX - 182, kTrophyStep = 73, kTrophyY = 262;
const int kReelX0 = kWallX - 140, kReelStep = 140, kReelY = 380;
const char* const kTrophyNames[6] = {"TROPHY_1", "TROPHY_2", "TROPHY_3", "TROPHY_4", "TROPHY_5", "TROPHY_6"};
const char* const kReelNames[3] = {"REEL_1", "REEL_2", "REEL_3"};

// A reel of one of the story's films: a frame of film with its picture and its title.
Drawing FilmReel(const char* title, int kind)
{
    return [title, kind](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 1, 1, w - 2, h - 2, 5);
        SetColor(cr, Hex(0x16120E));
        cairo_fill(cr);
        for (int i = 0; i < 8; ++i)
            for (double y : {4.0, h - 10.0}) {
                cairo_rectangle(cr, 6 + i * (w - 12) / 8.0, y, 7, 6);
                SetColor(cr, Hex(0xD8D0C0));
                cairo_fill(cr);
            }
        cairo_save(cr);
        cairo_rectangle(cr, 8, 14, w - 16, h - 44);
        cairo_clip(cr);
        cairo_translate(cr, 8, 14);
        const int pw = w - 16, ph = h - 44;
        DuskSeaAndSky(cr, pw, ph, ph * 0.62, kind != 0);
        Lighthouse(cr, pw * 0.72, ph * 0.62, ph * 0.8, kind != 0);
        if (kind == 2) {
            cairo_move_to(cr, pw * 0.15, ph * 0.7);
            cairo_line_to(cr, pw * 0.4, ph * 0.7);
            cairo_line_to(cr, pw * 0.35, ph * 0.8);
            cairo_line_to(cr, pw * 0.2, ph * 0.8);
            cairo_close_path(cr);
            SetColor(cr, Hex(0x2A1A10));
            cairo_fill(cr);
        }
        cairo_restore(cr);
        SelectFont(cr, Face::Serif, 13, true);
        Label(cr, title, w / 2.0, h - 21, Hex(0xF0E0B0), 0);
    };
}

// Four small prints of the coast in a row: the desktop wallpapers the help window offers.
void Prints(cairo_t* cr, int w, int h)
{
    // On a board of their own, so that a click between two of them takes the row too.
    RoundedRect(cr, 0, 0, w, h, 6);
    SetColor(cr, Hex(0x4A3626));
    cairo_fill(cr);
    const int pw = (w - 50) / 4;
    for (int i = 0; i < 4; ++i) {
        const double x = 10 + i * (pw + 10);
        RoundedRect(cr, x, 2, pw, h - 4, 3);
        FillVertical(cr, 2, h - 2, Hex(0xC9A860), Hex(0x7A5A2A));
        cairo_save(cr);
        cairo_rectangle(cr, x + 5, 7, pw - 10, h - 14);
        cairo_clip(cr);
        cairo_translate(cr, x + 5, 7);
        DuskSeaAndSky(cr, pw - 10, h - 14, (h - 14) * (0.45 + 0.07 * i), i % 2 == 1);
        if (i != 2)
            Lighthouse(cr, (pw - 10) * (0.3 + 0.15 * i), (h - 14) * 0.6, (h - 14) * 0.7, i % 2 == 1);
        cairo_restore(cr);
    }
}

// The story's own places: the harbour store (the shop), the fisherman close-up and the end's
// credits roll.
void WriteStoryScenes()
{
    // The harbour store inside: shelves of goods, a counter, a lamp; the goods lie on the
    // strip along the bottom where the shop lays them out.
    WriteDrawing("Data/Penguin_Igloo/Penguin_Igloo_bg.png", 1280, 800, [](cairo_t* cr, int w, int h) {
        Room(cr, w, h, Hex(0x5A4A3A), Hex(0x6A5238), false);
        // The shelves stand below the coin counter the store keeps over its top-left corner, and
        // inside the part of the picture the 4:3 view shows (128 pixels off each side).
        // The coin counter's card reaches down to y 266 in the 4:3 view.
        for (double y : {330.0, 440.0, 550.0})
            ShelfBoard(cr, 160, y, 460);
        for (int i = 0; i < 9; ++i) {
            const double x = 190 + i * 48, y = 330 - 56;
            cairo_save(cr);
            cairo_translate(cr, x, y);
            if (i % 3 == 0)
                OilCan(cr, 40, 56);
            else
                Bottle(cr, 28, 56);
            cairo_restore(cr);
        }
        for (int i = 0; i < 4; ++i) {
            cairo_save(cr);
            cairo_translate(cr, 190 + i * 110, 440 - 50);
            Crate(cr, 90, 50);
            cairo_restore(cr);
            cairo_save(cr);
            cairo_translate(cr, 190 + i * 110, 550 - 44);
            Rope(cr, 90, 44);
            cairo_restore(cr);
        }
        // The shop's name over the keeper's collection, the store's back wall of extras: a
        // trophy shelf, a film cabinet and a row of prints.
        RoundedRect(cr, kWallX - 170, 100, 340, 64, 10);
        FillVertical(cr, 100, 164, Hex(0xE8D8A8), Hex(0xB89868), true);
        Outline(cr, 3);
        SelectFont(cr, Face::Serif, 32, true);
        Label(cr, "Harbour Shop", kWallX, 132, Hex(0x5A1A12), 1);
        RoundedRect(cr, kWallX - 228, 176, 456, 400, 12);
        FillVertical(cr, 176, 576, Hex(0x3A2A1E), Hex(0x22180F), true);
        Outline(cr, 3, {0.55, 0.42, 0.2});
        SelectFont(cr, Face::Serif, 22, true, true);
        Label(cr, "The Keeper's Collection", kWallX, 200, Hex(0xE0C070), 1);
        // Six stands, one for each achievement's trophy, and three empty film slots; what has
        // been earned or seen stands in them (scene objects the script shows).
        for (int i = 0; i < 6; ++i) {
            const double x = kTrophyX0 + i * kTrophyStep;
            cairo_rectangle(cr, x - 18, kTrophyY + 30, 36, 8);
            FillVertical(cr, kTrophyY + 30, kTrophyY + 38, Hex(0x8A7A6A), Hex(0x4A3A2A));
            cairo_arc(cr, x, kTrophyY + 4, 22, 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
            cairo_fill(cr);
        }
        for (int i = 0; i < 3; ++i) {
            RoundedRect(cr, kReelX0 + i * kReelStep - 58, kReelY - 40, 116, 80, 6);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
            cairo_fill(cr);
            SelectFont(cr, Face::Serif, 28, true);
            Label(cr, "?", kReelX0 + i * kReelStep, kReelY, Hex(0x6A5A4A), 0);
        }
    });
    std::vector<Piece> shop = {
        // The shop sets the panel's centre 62 pixels above the view's bottom: 120 high, it ends
        // inside the view, and so do the goods it lays 25 lower.
        Art("PANEL_1024", 760, 120, 600, 738, [](cairo_t* cr, int w, int h) {
            RoundedRect(cr, 2, 2, w - 4, h - 4, 14);
            FillVertical(cr, 0, h, Hex(0x6A4A36), Hex(0x2A1C12), true);
            SetColor(cr, Hex(0xC9A860));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }),
        Art("LEFT", 30, 40, 250, 763, [](cairo_t* cr, int w, int h) { DirectionArrow(cr, w, h, M_PI); }),
        Art("RIGHT", 30, 40, 950, 763, [](cairo_t* cr, int w, int h) { DirectionArrow(cr, w, h, 0); }),
        Art("PENGUIN_ITEM_OIL", 64, 70, 345, 763, [](cairo_t* cr, int w, int h) { OilCan(cr, w, h); }),
        Art("PENGUIN_ITEM_CHART", 96, 60, 495, 763, [](cairo_t* cr, int w, int h) { Chart(cr, w, h); }),
        Art("PENGUIN_ITEM_SCARF", 96, 60, 645, 763, [](cairo_t* cr, int w, int h) { Scarf(cr, w, h); }),
        Art("PRINTS", 420, 84, kWallX, 510, Prints),
        Art("CLOSE_PUSHED", 48, 48, 1230, 80, CloseButton(true)),
        // The way out: the shop keeps its close button at the view's right edge (also in the
        // narrow view) and the store's script leaves by it. It stands below the one-line banner
        // the store's texts open, and in the narrow view clear of the shop's name just left of it.
        Art("CLOSE", 48, 48, 1230, 80, CloseButton(false)),
    };
    const char* reels[] = {"Arrival", "The light returns", "The ship comes in"};
    for (int i = 0; i < 3; ++i)
        shop.push_back(Art(kReelNames[i], 116, 80, kReelX0 + i * kReelStep, kReelY, FilmReel(reels[i], i)));
    for (int i = 0; i < 6; ++i)
        shop.push_back(Art(kTrophyNames[i], 56, 56, kTrophyX0 + i * kTrophyStep, kTrophyY,
                           MedalArt(kMedals[i].ribbon, kMedals[i].glyph)));
    WriteScene("Penguin_Igloo", shop);

    // Ewan at the end of the pier, seen close: he talks while the close-up is open. His lines run
    // across the top of the view and his band across the foot of the picture: the close-up fills
    // the screen, so no frame's border lies under his words (a framed picture puts the frame's top
    // edge and its own under them), and its way back is its own plaque. The moon stands left of
    // his lines (x 265..1015) and his cap below them. The talk's dark band covers the foot of the
    // picture, from y 623 for his longest line (three lines): he stands behind the pier's rail,
    // which begins at y 600, and his picture ends above the band, so that the band darkens the
    // rail and not him.
    WriteDrawing("Data/Pier_Fisher/Pier_Fisher_bg.png", 1280, 800, [](cairo_t* cr, int w, int h) {
        DuskSeaAndSky(cr, w, h, h * 0.55, false, 0.08);
        cairo_rectangle(cr, 0, h * 0.84, w, h * 0.16);
        FillVertical(cr, h * 0.84, h, Hex(0x7A5A3A), Hex(0x3A2818));
        for (int i = 1; i < 4; ++i) {
            cairo_rectangle(cr, 0, h * (0.84 + 0.04 * i), w, 2);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
            cairo_fill(cr);
        }
    });
    WriteScene("Pier_Fisher", {Art("EWAN", 400, 490, 640, 370,
                                   [](cairo_t* cr, int w, int h) { FishermanPortrait(cr, w, h, false); }),
                               Art("PIER_RAIL", 1280, 200, 640, 700,
                                   [](cairo_t* cr, int w, int h) {
                                       // The pier's planked side below a top rail, posts between.
                                       cairo_rectangle(cr, 0, 14, w, h - 14);
                                       FillVertical(cr, 14, h, Hex(0x6A4A2E), Hex(0x2E2014));
                                       for (int i = 1; i < 6; ++i) {
                                           cairo_rectangle(cr, 0, 14 + i * 31, w, 2);
                                           cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
                                           cairo_fill(cr);
                                       }
                                       for (int x = 40; x < w; x += 160) {
                                           cairo_rectangle(cr, x, 0, 22, h);
                                           FillVertical(cr, 0, h, Hex(0x7A5A3A), Hex(0x3A2818), true);
                                           Outline(cr, 1.5);
                                       }
                                       cairo_rectangle(cr, 0, 0, w, 24);
                                       FillVertical(cr, 0, 24, Hex(0x9A7A52), Hex(0x5A4028), true);
                                       Outline(cr, 1.5);
                                   }),
                               BackPlaque()});

    // Ewan's fish crate on the pier, an extra the story does not need: nine lamps on its lid,
    // wired together, the chain off once all burn (the nine-button lock of the cellar's cupboard,
    // whose class joins the buttons as the wires show).
    WriteDrawing("Data/Pier_Crate/Pier_Crate_bg.png", 640, 480, [](cairo_t* cr, int w, int h) {
        // The crate's lid: planks with a rim.
        cairo_rectangle(cr, 4, 4, w - 8, h - 8);
        FillVertical(cr, 0, h, Hex(0xB89868), Hex(0x6A4E30), true);
        SetColor(cr, Hex(0x3A2410));
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        for (int i = 1; i < 6; ++i) {
            cairo_move_to(cr, 6, h * i / 6.0);
            cairo_line_to(cr, w - 6, h * i / 6.0);
        }
        cairo_set_source_rgba(cr, 0.25, 0.15, 0.05, 0.7);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        OnOffWiresAndLamps(cr, Hex(0x2A3A4A));
        SelectFont(cr, Face::Sans, 22, true);
        Label(cr, "Ewan's crate", 320, 36, Hex(0xF4E8C8));
    });
    WriteScene("Pier_Crate", OnOffLockPieces());

    // The end: the lit lighthouse over a calm sea, and one tall picture of the credits that a
    // track moves from below the screen to above it in forty seconds.
    WriteDrawing("Data/Credits/Credits_bg.png", 1280, 800, [](cairo_t* cr, int w, int h) {
        DuskSeaAndSky(cr, w, h, h * 0.62, true);
        cairo_move_to(cr, w * 0.7, h);
        cairo_curve_to(cr, w * 0.76, h * 0.7, w * 0.82, h * 0.64, w * 0.9, h * 0.64);
        cairo_line_to(cr, w, h * 0.66);
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        FillVertical(cr, h * 0.64, h, Hex(0x2A2A38), Hex(0x0C0C14));
        Lighthouse(cr, w * 0.88, h * 0.65, h * 0.4, true);
        cairo_rectangle(cr, 0, 0, w * 0.62, h);
        cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, w * 0.62, 0);
        cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0.03, 0.55);
        cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0.03, 0);
        cairo_set_source(cr, shade);
        cairo_fill(cr);
        cairo_pattern_destroy(shade);
    });
    const int rollW = 700, rollH = 1500;
    WriteScene("Credits", {Art("ROLL", rollW, rollH, 640, 1550, [](cairo_t* cr, int w, int) {
                   SelectFont(cr, Face::Serif, 54, true);
                   Label(cr, "Velmora", w / 2.0, 80, Hex(0xF4E2A8), 3);
                   SelectFont(cr, Face::Serif, 26, false, true);
                   Label(cr, "~ Stillreach ~", w / 2.0, 140, Hex(0xC8D4F0), 2);
                   double y = 300;
                   for (const auto& pair : kCreditsRoll) {
                       if (pair[0][0]) {
                           SelectFont(cr, Face::Sans, 20, false);
                           Label(cr, pair[0], w / 2.0, y, Hex(0xB8C4E0), 1.5);
                           y += 34;
                       }
                       SelectFont(cr, Face::Serif, 28, true);
                       Label(cr, pair[1], w / 2.0, y, Hex(0xF4E8C8), 2);
                       y += 120;
                   }
               })});
    // The roll's track: from its place below the screen to above it, 40 s, fading 1 s. Centred on
    // the scene so that the narrow view shows it whole wherever its camera rests.
    const fs::path roll = gRoot / "Data/Credits/Credits.txt";
    std::ofstream(roll, std::ios::app) << "track 0 40000 1000 - 640 -750 0 100 0\n";
}

// The pier below the shore with the keeper's boat, and the lighthouse gallery with its spyglass.
void WritePierAndGallery()
{
    WriteDrawing("Data/Pier/Pier_bg.png", 1280, 800, [](cairo_t* cr, int w, int h) {
        // The moon stands left of where Ewan's talk lines run across the top of the view
        // (x 265..1015) over this picture behind his close-up.
        DuskSeaAndSky(cr, w, h, h * 0.4, false, 0.08);
        // The pier runs out to sea in perspective: planks narrowing toward the horizon.
        cairo_move_to(cr, w * 0.2, h);
        cairo_line_to(cr, w * 0.47, h * 0.45);
        cairo_line_to(cr, w * 0.53, h * 0.45);
        cairo_line_to(cr, w * 0.8, h);
        cairo_close_path(cr);
        FillVertical(cr, h * 0.45, h, Hex(0x5A4632), Hex(0x9A7A58));
        for (int i = 1; i < 24; ++i) {
            const double t = i / 24.0, y = h * 0.45 + (h * 0.55) * t * t;
            const double half = w * (0.03 + 0.27 * t * t);
            cairo_move_to(cr, w / 2.0 - half, y);
            cairo_line_to(cr, w / 2.0 + half, y);
        }
        cairo_set_source_rgba(cr, 0.15, 0.1, 0.05, 0.6);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        for (int side = -1; side <= 1; side += 2)
            for (int i = 0; i < 6; ++i) {
                const double t = i / 6.0, y = h * 0.45 + (h * 0.55) * t * t;
                const double x = w / 2.0 + side * w * (0.03 + 0.27 * t * t);
                cairo_rectangle(cr, x - 3 - 8 * t, y - 30 - 60 * t, 6 + 16 * t, 40 + 70 * t);
                FillVertical(cr, y - 30, y + 40, Hex(0x4A3828), Hex(0x2A1E14));
            }
        Rocks(cr, 0, w * 0.16, h * 0.92, 40, 77);
    });
    WriteScene("Pier", {BackPlaque(),
                        Art("TO_STORE", 220, 190, 255, 420, [](cairo_t* cr, int w, int h) { StoreHut(cr, w, h); }),
                        Art("TO_FISHER", 60, 150, 700, 430, [](cairo_t* cr, int w, int h) { Fisherman(cr, w, h); }),
                        // The keeper's boat, painted red so it stands out on the dusk sea, and the
                        // coins that glint on its floor boards until they are taken.
                        Art("TO_BOAT", 260, 110, 955, 535,
                            [](cairo_t* cr, int w, int h) { RowingBoat(cr, w, h, Hex(0xC8603A), Hex(0x7A2E18)); }),
                        Art("BOAT_GOLD", 70, 34, 1010, 528, [](cairo_t* cr, int w, int h) {
                            Glow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(0xFFE080), 0.55);
                            for (int i = 0; i < 5; ++i) {
                                cairo_arc(cr, 14 + 10.5 * i, h / 2.0 + (i % 2 ? 5 : -2), 8, 0, 2 * M_PI);
                                FillVertical(cr, 0, h, Hex(0xFFE890), Hex(0xC09028), true);
                                SetColor(cr, Hex(0x6A4A10));
                                cairo_set_line_width(cr, 1.2);
                                cairo_stroke(cr);
                            }
                        }),
                        Art("CRATE", 90, 70, 470, 590, ChainedCrate),
                        // The crate once its lock is done: shown in its place from then on.
                        Art("CRATE_OPENED", 90, 100, 470, 575, OpenedCrate)});

    WriteDrawing("Data/Pier_Boat/Pier_Boat_bg.png", 550, 550, [](cairo_t* cr, int w, int h) {
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0, 0, 2 * M_PI);
        cairo_clip(cr);
        cairo_rectangle(cr, 0, 0, w, h);
        FillVertical(cr, 0, h, Hex(0x1C3050), Hex(0x0C1830));
        // The boat's planking seen from above.
        cairo_save(cr);
        cairo_translate(cr, w / 2.0, h / 2.0);
        cairo_scale(cr, 1.0, 1.6);
        cairo_arc(cr, 0, 0, 160, 0, 2 * M_PI);
        cairo_restore(cr);
        FillVertical(cr, 0, h, Hex(0x8A6A48), Hex(0x4A3420), true);
        SetColor(cr, Hex(0x2A1A0C));
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        for (double y : {170.0, 380.0}) {
            cairo_rectangle(cr, 110, y, 330, 26);
            FillVertical(cr, y, y + 26, Hex(0xA8845C), Hex(0x6A4A2C));
        }
        cairo_reset_clip(cr);
    });
    WriteScene("Pier_Boat", {Art("NET", 150, 90, 200, 290,
                                 [](cairo_t* cr, int w, int h) {
                                     for (int i = 0; i <= 8; ++i) {
                                         cairo_move_to(cr, w * i / 8.0, 0);
                                         cairo_curve_to(cr, w * i / 8.0 + 10, h / 2.0, w * i / 8.0 - 10, h / 2.0,
                                                        w * i / 8.0, h);
                                     }
                                     for (int j = 0; j <= 5; ++j) {
                                         cairo_move_to(cr, 0, h * j / 5.0);
                                         cairo_line_to(cr, w, h * j / 5.0);
                                     }
                                     SetColor(cr, Hex(0xC8B890));
                                     cairo_set_line_width(cr, 2);
                                     cairo_stroke(cr);
                                 }),
                             // The five coins it hands over, as five.
                             Art("COINS", 90, 40, 350, 320, [](cairo_t* cr, int, int h) {
                                 for (int i = 0; i < 5; ++i) {
                                     cairo_arc(cr, 16 + 14 * i, h / 2.0 + (i % 2) * 6, 12, 0, 2 * M_PI);
                                     FillVertical(cr, 0, h, Hex(0xFFE080), Hex(0xB08020), true);
                                     SetColor(cr, Hex(0x6A4A10));
                                     cairo_set_line_width(cr, 1.2);
                                     cairo_stroke(cr);
                                 }
                             })});

    // A small cove under the cliffs with a cave mouth and a wreck's timbers in the sand.
    WriteDrawing("Data/Cove/Cove_bg.png", 1280, 800, [](cairo_t* cr, int w, int h) {
        DuskSeaAndSky(cr, w, h, h * 0.42, false);
        // The sand runs in under the cliffs, which are drawn over it: its ends are theirs.
        cairo_move_to(cr, 0, h * 0.72);
        cairo_curve_to(cr, w * 0.4, h * 0.6, w * 0.6, h * 0.64, w, h * 0.72);
        cairo_line_to(cr, w, h);
        cairo_line_to(cr, 0, h);
        cairo_close_path(cr);
        FillVertical(cr, h * 0.62, h, Hex(0x8A7A68), Hex(0xD8C098));
        for (int side = 0; side < 2; ++side) {
            cairo_move_to(cr, side ? w : 0, 0);
            // The left cliff is broad enough for the cave's mouth a 4:3 view shows whole at rest.
            cairo_curve_to(cr, side ? w * 0.72 : w * 0.28, h * 0.2, side ? w * 0.8 : w * 0.24, h * 0.5,
                           side ? w * 0.7 : w * 0.33, h);
            cairo_line_to(cr, side ? w : 0, h);
            cairo_close_path(cr);
            FillVertical(cr, 0, h, Hex(0x4A4450), Hex(0x1A1820));
        }
        cairo_save(cr);
        cairo_translate(cr, 300, h * 0.62);
        cairo_scale(cr, 1.0, 1.3);
        cairo_arc(cr, 0, 0, 70, M_PI, 2 * M_PI);
        cairo_restore(cr);
        SetColor(cr, Hex(0x08080C));
        cairo_fill(cr);
        Rocks(cr, w * 0.3, w * 0.7, h * 0.95, 36, 91);
    });
    WriteScene("Cove", {BackPlaque(),
                        Art("WRECK", 220, 90, 600, 578, [](cairo_t* cr, int, int h) {
                            for (int i = 0; i < 5; ++i) {
                                cairo_move_to(cr, 20 + i * 45, h - 4);
                                cairo_curve_to(cr, 10 + i * 45, h * 0.4, 30 + i * 45, h * 0.2, 14 + i * 45, 4);
                            }
                            SetColor(cr, Hex(0x3A2818));
                            cairo_set_line_width(cr, 12);
                            cairo_stroke(cr);
                        }),
                        Art("TO_GARDEN", 150, 200, 1035, 485, [](cairo_t* cr, int w, int h) { GardenGate(cr, w, h); }),
                        Art("STARFISH", 50, 50, 800, 610, [](cairo_t* cr, int w, int h) {
                            for (int arm = 0; arm < 5; ++arm) {
                                const double a = -M_PI / 2 + arm * 2 * M_PI / 5;
                                cairo_move_to(cr, w / 2.0, h / 2.0);
                                cairo_line_to(cr, w / 2.0 + 22 * std::cos(a), h / 2.0 + 22 * std::sin(a));
                            }
                            SetColor(cr, Hex(0xE07040));
                            cairo_set_line_width(cr, 9);
                            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                            cairo_stroke(cr);
                        }),
                        // The sea cave's mouth (the cave is makecave's) and the keeper's
                        // flashlight left on the sand before it.
                        Art("TO_CAVE", 150, 100, 300, 450, [](cairo_t* cr, int w, int h) {
                            cairo_save(cr);
                            cairo_translate(cr, w / 2.0, h - 4);
                            cairo_scale(cr, 1.0, 1.3);
                            cairo_arc(cr, 0, 0, 70, M_PI, 2 * M_PI);
                            cairo_restore(cr);
                            SetColor(cr, Hex(0x08080C));
                            cairo_fill_preserve(cr);
                            SetColor(cr, Hex(0x5A5460));
                            cairo_set_line_width(cr, 3);
                            cairo_stroke(cr);
                            Glow(cr, w / 2.0, h * 0.75, 30, Hex(0x3A4A6A), 0.5);
                        }),
                        Art("CAVE_FLASHLIGHT", 70, 30, 430, 608,
                            [](cairo_t* cr, int w, int h) { Flashlight(cr, w, h); }),
                        // A storm lantern hung by the cave's mouth, its flame guttering in the wind.
                        Art("LIGHTING_CAVE_LANTERN", 30, 46, 392, 392, HungLantern),
                        Art("EFFECT_LAMP_CAVE_LANTERN", 80, 80, 392, 396, LanternLight)});

    WriteDrawing("Data/Gallery/Gallery_bg.png", 1280, 800, [](cairo_t* cr, int w, int h) {
        DuskSeaAndSky(cr, w, h, h * 0.55, true);
        // The gallery's iron railing in front of the view.
        cairo_rectangle(cr, 0, h * 0.72, w, h * 0.28);
        FillVertical(cr, h * 0.72, h, Hex(0x3A3A44), Hex(0x14141A));
        for (int x = 20; x < w; x += 60) {
            cairo_rectangle(cr, x, h * 0.5, 8, h * 0.22);
            SetColor(cr, Hex(0x202028));
            cairo_fill(cr);
        }
        cairo_rectangle(cr, 0, h * 0.49, w, 14);
        FillVertical(cr, h * 0.49, h * 0.49 + 14, Hex(0x5A5A66), Hex(0x202028));
    });
    WriteScene("Gallery", {BackPlaque(),
                           Art("TO_SPYGLASS", 200, 80, 640, 520, [](cairo_t* cr, int w, int h) { Spyglass(cr, w, h); }),
                           // The iron door into the lamp room, lamplight in its little window.
                           Art("TO_LAMPROOM", 120, 250, 215, 445, [](cairo_t* cr, int w, int h) {
                               RoundedRect(cr, 6, 6, w - 12, h - 8, 40);
                               FillVertical(cr, 0, h, Hex(0x4A4A56), Hex(0x1A1A22), true);
                               Outline(cr, 4, {0.08, 0.08, 0.1});
                               cairo_arc(cr, w / 2.0, 62, 24, 0, 2 * M_PI);
                               FillVertical(cr, 38, 86, Hex(0xFFF0B0), Hex(0xE0A040), true);
                               Outline(cr, 3, {0.1, 0.1, 0.12});
                               for (double y : {110.0, 200.0}) {
                                   cairo_rectangle(cr, 12, y, w - 24, 6);
                                   SetColor(cr, Hex(0x2A2A32));
                                   cairo_fill(cr);
                               }
                               cairo_arc(cr, w - 26, h * 0.6, 6, 0, 2 * M_PI);
                               SetColor(cr, Hex(0xC9A860));
                               cairo_fill(cr);
                           }),
                           // The iron ladder up to the beacon deck round the lantern.
                           Art("TO_BEACON", 90, 330, 1075, 395, [](cairo_t* cr, int w, int h) {
                               for (double x : {14.0, w - 14.0}) {
                                   cairo_rectangle(cr, x - 5, 0, 10, h);
                                   FillVertical(cr, 0, h, Hex(0x5A5A66), Hex(0x202028));
                               }
                               for (int y = 20; y < h; y += 34) {
                                   cairo_rectangle(cr, 14, y, w - 28, 7);
                                   FillVertical(cr, y, y + 7, Hex(0x6A6A76), Hex(0x2A2A32));
                               }
                               DirectionArrow(cr, w, 120, -M_PI / 2);
                           })});

    WriteDrawing("Data/Gallery_Spyglass/Gallery_Spyglass_bg.png", 550, 550, [](cairo_t* cr, int w, int h) {
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0, 0, 2 * M_PI);
        cairo_clip(cr);
        DuskSeaAndSky(cr, w, h, h * 0.64, true);
        cairo_reset_clip(cr);
    });
    // The ship lies low on the left of the round view: the message it opens stands in the middle
    // of the view with its OK button under it, and over the ship it hid the sails.
    WriteScene("Gallery_Spyglass", {Art("SHIP", 120, 90, 150, 375, [](cairo_t* cr, int w, int h) { Ship(cr, w, h); })});
}


// A small game: a shore, a cabin with a desk close-up and a lighthouse with a shelf to search,
// joined by hotspots.
void WriteSampleGame()
{
    // The shore at dusk: the cabin on the left, the lighthouse on its headland to the right.
    WriteDrawing("Data/Shore/Shore_bg.png", 1280, 800, [](cairo_t* cr, int w, int h) {
        DuskSeaAndSky(cr, w, h, h * 0.45, false);
        // Headland under the lighthouse.
        cairo_move_to(cr, w * 0.68, h * 0.62);
        cairo_curve_to(cr, w * 0.72, h * 0.5, w * 0.76, h * 0.44, w * 0.8, h * 0.44);
        cairo_curve_to(cr, w * 0.86, h * 0.44, w * 0.92, h * 0.5, w, h * 0.52);
        cairo_line_to(cr, w, h * 0.66);
        cairo_close_path(cr);
        FillVertical(cr, h * 0.44, h * 0.66, Hex(0x4A4A52), Hex(0x1E1E26));
        // Beach: wet sand at the water's edge, dry sand nearer.
        cairo_move_to(cr, 0, h * 0.56);
        cairo_curve_to(cr, w * 0.3, h * 0.52, w * 0.6, h * 0.6, w, h * 0.62);
        cairo_line_to(cr, w, h);
        cairo_line_to(cr, 0, h);
        cairo_close_path(cr);
        FillVertical(cr, h * 0.52, h, Hex(0x8A7A68), Hex(0xD8C098));
        for (int i = 0; i < 400; ++i) {
            const double t = Hash(i * 11 + 5);
            cairo_arc(cr, Hash(i * 11 + 3) * w, h * 0.6 + t * h * 0.4, 0.6 + t, 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 0.3, 0.25, 0.2, 0.25);
            cairo_fill(cr);
        }
        // Foam along the edge.
        cairo_move_to(cr, 0, h * 0.565);
        cairo_curve_to(cr, w * 0.3, h * 0.525, w * 0.6, h * 0.605, w, h * 0.625);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        Rocks(cr, w * 0.45, w * 0.62, h * 0.72, 30, 5);
        Rocks(cr, w * 0.84, w, h * 0.8, 46, 41);
    });
    WriteScene("Shore", {Art("TO_CABIN", 180, 150, 260, 470, [](cairo_t* cr, int w, int h) { Cabin(cr, w, h); }),
                         Art("TO_LIGHTHOUSE", 70, 220, 1020, 270,
                             [](cairo_t* cr, int w, int h) { Lighthouse(cr, w / 2.0, h - 2, h - 4, false); }),
                         // The lamp's light over the dark tower once it burns: its beam, its glow and
                         // the lit lantern room, all a little transparent so the tower below still
                         // takes the clicks.
                         Art("STATIC_SHORE_LIGHT", 760, 180, 730, 180, [](cairo_t* cr, int w, int h) {
                             // The tower of TO_LIGHTHOUSE in this picture's frame.
                             const double x = 1020 - (730 - w / 2.0), y = 378 - (180 - h / 2.0), height = 216;
                             cairo_push_group(cr);
                             Lighthouse(cr, x, y, height, true);
                             cairo_pop_group_to_source(cr);
                             // Only the top of the tower: the lantern room and what shines from it.
                             cairo_rectangle(cr, 0, 0, w, y - height * 0.78);
                             cairo_clip(cr);
                             cairo_paint_with_alpha(cr, 0.94);
                         }),
                         // The spare key lies under the shell, as the net's tag says.
                         Art("KEY_SAND", 64, 30, 640, 610, [](cairo_t* cr, int w, int h) { Key(cr, w, h); }),
                         Art("SHELL", 44, 30, 640, 608, [](cairo_t* cr, int w, int h) { Shell(cr, w, h); }),
                         Art("TO_PIER", 110, 120, 520, 470, [](cairo_t* cr, int w, int h) { Signpost(cr, w, h, "Pier"); }),
                         Art("TO_COVE", 110, 120, 1080, 520, [](cairo_t* cr, int w, int h) { Signpost(cr, w, h, "Cove"); }),
                         // The tower alone did not say that it can be entered.
                         Art("TO_LIGHTHOUSE_SIGN", 172, 120, 856, 430,
                             [](cairo_t* cr, int w, int h) { Signpost(cr, w, h, "Lighthouse"); })});

    // Inside the cabin: plank walls, a window on the sea, the desk.
    WriteDrawing("Data/Cabin/Cabin_bg.png", 1280, 800, [](cairo_t* cr, int w, int h) {
        Room(cr, w, h, Hex(0x6A4A30), Hex(0x7A5A3A), true);
    });
    WriteScene("Cabin", {BackPlaque(),
                         Art("TO_STUDY", 130, 250, 225, 419,
                             [](cairo_t* cr, int w, int h) { WingDoor(cr, w, h, "Study", Hex(0x6A4A2E)); }),
                         Art("TO_DESK", 240, 130, 700, 520, [](cairo_t* cr, int w, int h) { Desk(cr, w, h); }),
                         Art("JOURNAL_BOOK", 70, 30, 640, 444, [](cairo_t* cr, int w, int h) { JournalBook(cr, w, h); }),
                         // The keeper's cat asleep by the wall; its breath rises as it sleeps. It
                         // answers a click, so it lies above the bottom band, where a click on
                         // anything but the way back's own plaque still goes back; and it is a
                         // plain object, as a LIGHTING one takes no clicks.
                         Art("CAT", 130, 70, 430, 590, SleepingCat),
                         Art("LIGHTING_CAT_BREATH", 24, 24, 391, 570, Breath)});

    // The desk top, seen close: its wood grain under the locked box and the keeper's note.
    WriteDrawing("Data/Cabin_Desk/Cabin_Desk_bg.png", 550, 550, [](cairo_t* cr, int w, int h) {
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0, 0, 2 * M_PI);
        cairo_clip(cr);
        cairo_rectangle(cr, 0, 0, w, h);
        FillVertical(cr, 0, h, Hex(0x9A7048), Hex(0x5A3A20));
        for (int i = 0; i < 40; ++i) {
            const double y = Hash(i * 13) * h;
            cairo_move_to(cr, 0, y);
            cairo_curve_to(cr, w * 0.3, y + 8, w * 0.6, y - 8, w, y + 4);
            cairo_set_source_rgba(cr, 0.25, 0.15, 0.05, 0.25);
            cairo_set_line_width(cr, 1 + Hash(i * 17) * 2);
            cairo_stroke(cr);
        }
        cairo_reset_clip(cr);
    });
    // The keeper's note lies on the desk beside the box; it is read with a click.
    WriteScene("Cabin_Desk", {Art("BOX", 120, 90, 250, 250, [](cairo_t* cr, int w, int h) { Box(cr, w, h); }),
                              Art("NOTE", 210, 160, 330, 380, [](cairo_t* cr, int w, int h) {
                                  cairo_translate(cr, w / 2.0, h / 2.0);
                                  cairo_rotate(cr, 0.12);
                                  cairo_rectangle(cr, -90, -60, 180, 120);
                                  SetColor(cr, Hex(0xEDE2C8));
                                  cairo_fill(cr);
                                  for (int i = 0; i < 6; ++i) {
                                      cairo_move_to(cr, -75, -40 + i * 16);
                                      cairo_line_to(cr, 40 + 30 * Hash(i), -40 + i * 16);
                                  }
                                  cairo_set_source_rgba(cr, 0.2, 0.2, 0.35, 0.6);
                                  cairo_set_line_width(cr, 1.5);
                                  cairo_stroke(cr);
                              }),
                              // The box once the key has opened it: its lid up, empty inside. Last,
                              // as saved games know the desk's objects by their place in the list.
                              Art("BOX_OPEN", 120, 130, 250, 230, [](cairo_t* cr, int w, int h) {
                                  const double top = h - 68; // the box's rim, where the closed lid lay
                                  cairo_move_to(cr, 8, top);
                                  cairo_line_to(cr, 16, 4);
                                  cairo_line_to(cr, w - 16, 4);
                                  cairo_line_to(cr, w - 8, top);
                                  cairo_close_path(cr);
                                  FillVertical(cr, 4, top, Hex(0x8A5A30), Hex(0x5A3A1A), true);
                                  Outline(cr, 2, {0.2, 0.12, 0.05});
                                  cairo_rectangle(cr, 2, top, w - 4, h - top - 2);
                                  FillVertical(cr, top, h, Hex(0x9A6A3A), Hex(0x5A3A1A), true);
                                  Outline(cr, 2, {0.2, 0.12, 0.05});
                                  cairo_rectangle(cr, 8, top + 4, w - 16, 16);
                                  SetColor(cr, Hex(0x1A0E06));
                                  cairo_fill(cr);
                              })});

    // Inside the lighthouse: stone walls curving round, the stair, the great lamp above.
    WriteDrawing("Data/Lighthouse/Lighthouse_bg.png", 1280, 800, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_pattern_t* wall = cairo_pattern_create_linear(0, 0, w, 0);
        cairo_pattern_add_color_stop_rgb(wall, 0, 0.12, 0.13, 0.16);
        cairo_pattern_add_color_stop_rgb(wall, 0.5, 0.42, 0.42, 0.44);
        cairo_pattern_add_color_stop_rgb(wall, 1, 0.12, 0.13, 0.16);
        cairo_set_source(cr, wall);
        cairo_fill(cr);
        cairo_pattern_destroy(wall);
        for (int row = 0; row < 20; ++row)
            for (int col = 0; col < 14; ++col) {
                const double x = col * 96 + (row % 2) * 48, y = row * 40;
                cairo_rectangle(cr, x + 2, y + 2, 92, 36);
                cairo_set_source_rgba(cr, 0, 0, 0, 0.18 + 0.12 * Hash(row * 31 + col));
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
            }
        // The spiral stair going up on the left.
        for (int i = 0; i < 12; ++i) {
            const double y = h * 0.9 - i * 52, x = 120 + 24 * std::sin(i * 0.6);
            cairo_rectangle(cr, x, y, 260 - 10 * i, 16);
            FillVertical(cr, y, y + 16, Hex(0x8A7A68), Hex(0x3A3028));
        }
        cairo_rectangle(cr, 0, h * 0.9, w, h * 0.1);
        FillVertical(cr, h * 0.9, h, Hex(0x3A3430), Hex(0x1A1614));
        cairo_save(cr);
        cairo_translate(cr, 410, 490);
        WorkshopDoor(cr, 120);
        cairo_restore(cr);
        // The lit lamp waits behind the dark one: hiding the dark lamp lights the room.
        cairo_save(cr);
        cairo_translate(cr, 640 - 60, 200 - 60);
        Lamp(cr, 120, 120, true);
        cairo_restore(cr);
        // A brass plate names it, as the doors are named: dark, the lamp reads as a wall plate.
        NamePlate(cr, 566, 268, 148, "Keeper's lamp");
        cairo_pattern_t* v = cairo_pattern_create_radial(w / 2.0, h * 0.3, h * 0.1, w / 2.0, h / 2.0, w * 0.7);
        cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0, 0.6);
        cairo_set_source(cr, v);
        cairo_paint(cr);
        cairo_pattern_destroy(v);
    });
    WriteScene("Lighthouse", {BackPlaque(),
                              Art("LAMP", 120, 120, 640, 200, [](cairo_t* cr, int w, int h) { Lamp(cr, w, h, false); }),
                              Art("TO_GALLERY", 120, 90, 300, 180, [](cairo_t* cr, int w, int h) {
                                  // The top of the stair, an opening lit by the sky.
                                  RoundedRect(cr, 10, 6, w - 20, h - 12, 30);
                                  FillVertical(cr, 0, h, Hex(0x6A5A8A), Hex(0x2A2F60), true);
                                  SetColor(cr, Hex(0x2A2420));
                                  cairo_set_line_width(cr, 6);
                                  cairo_stroke(cr);
                                  DirectionArrow(cr, w, h, -M_PI / 2);
                              }),
                              // Only the door's upper part takes the click: its foot lies where the
                              // inventory bar stands when up (the whole door is in the picture).
                              Art("TO_WORKSHOP", 120, 136, 470, 558,
                                  [](cairo_t* cr, int w, int) { WorkshopDoor(cr, w); }),
                              Art("TO_SHELF", 200, 150, 950, 470, [](cairo_t* cr, int w, int h) {
                                  cairo_rectangle(cr, 6, 0, w - 12, h);
                                  FillVertical(cr, 0, h, Hex(0x4A3020), Hex(0x2A1A10));
                                  for (int i = 0; i < 3; ++i)
                                      ShelfBoard(cr, 0, 30 + i * 45, w);
                              }),
                              // What stands on the shelf until it is searched; a click on it
                              // opens the shelf as a click on the boards does.
                              Art("SHELF_GOODS", 200, 150, 950, 470, ShelfGoods)});

    // The shelf close-up is searched for the compass; its jigsaw is the lighthouse picture.
    WriteDrawing("Data/Lighthouse_Shelf/Lighthouse_Shelf_bg.png", 1024, 640, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        FillVertical(cr, 0, h, Hex(0x5A4030), Hex(0x2A1C12));
        for (int x = 0; x < w; x += 80) {
            cairo_rectangle(cr, x, 0, 2, h);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
            cairo_fill(cr);
        }
        // The bottom board stays above the list of things to find, which the 4:3 view raises
        // higher up the picture than the wide one.
        for (double y : {230.0, 450.0, 560.0})
            ShelfBoard(cr, 0, y, w);
    });
    using Draw = void (*)(cairo_t*, int, int);
    auto thing = [](const char* name, int w, int h, int x, int y, Draw draw) {
        return Art(name, w, h, x, y, [draw](cairo_t* cr, int pw, int ph) { draw(cr, pw, ph); });
    };
    WriteScene("Lighthouse_Shelf",
               {thing("ANCHOR", 80, 100, 150, 175, Anchor), thing("BOTTLE", 40, 90, 300, 405, Bottle),
                thing("COMPASS", 60, 60, 520, 418, Compass),
                thing("CANDLE", 30, 80, 640, 190, [](cairo_t* cr, int w, int h) { Candle(cr, w, h); }),
                thing("FEATHER", 100, 34, 850, 432, Feather), thing("HOOK", 44, 64, 420, 130, Hook),
                thing("KETTLE", 84, 70, 620, 413, Kettle), thing("ROPE", 100, 44, 220, 538, RopeCoil),
                // The composite item: the lantern base on the top shelf, its glass on the bottom
                // one; the whole lantern shows once the glass is put on. It stands left of where
                // the 4:3 view puts the jigsaw's button.
                thing("target_LANTERN", 60, 80, 790, 190, LanternBase), thing("LANTERN", 60, 80, 790, 190, Lantern),
                thing("PART_LANTERN", 36, 50, 440, 535, LampGlass)});
    WriteJigsawScene("Lighthouse_Shelf_puzzle", JigsawPicture);

    WritePierAndGallery();
    WriteStoryPictures();
    WriteStoryScenes();

    WriteText("Data/Scripts/all.xml", R"(<?xml version="1.0"?>
<scripts>
  <script name="main"/>
  <script name="Shore"/>
  <script name="Cabin"/>
  <script name="Cabin_Desk"/>
  <script name="Lighthouse"/>
  <script name="Lighthouse_Shelf"/>
  <script name="Pier"/>
  <script name="Pier_Boat"/>
  <script name="Gallery"/>
  <script name="Gallery_Spyglass"/>
  <script name="Cove"/>
  <script name="Pier_Fisher"/>
  <script name="Pier_Crate"/>
  <script name="Penguin_Igloo"/>
  <script name="Credits"/>
</scripts>
)");
    // The global script. A new game enters its first location without an ENTER event, so the
    // arrival runs from a short delay queued when the script is bound; a continued game has
    // ARRIVED among its flags by then. CHECK_END starts the finale once the lamp is lit and the
    // six rooms of the three wings are done; the finale's end rolls the credits. A room of a wing
    // reports itself done through the action named by its flag, which writes its page of the
    // story once and says so (WingDoneActions). The journal's map shows every place as a question mark from the start; the
    // game turns one into its marker when the player first comes there, and a click on a marker
    // travels back.
    WriteText("Data/Scripts/main.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="DELAY=0.2 ACTION=ARRIVAL">
    <action name="ARRIVAL" script="IFSET=ARRIVED BREAK SET=ARRIVED SET=HAVEDIARY STORY=STORY_ARRIVAL TIP=TIP_SHORE INTRO=Data/video/arrival MSHOW=FILM_Data/video/arrival MSHOW=SELECTION MSHOW=shore_location MSHOW=cabin_question MSHOW=study_question MSHOW=cellar_question MSHOW=cove_question MSHOW=garden_question MSHOW=attic_question MSHOW=pier_question MSHOW=cove_cave_question MSHOW=beacon_question MSHOW=lamproom_question MSHOW=gallery_question MSHOW=radio_question MSHOW=workshop_question MSHOW=lighthouse_question"/>
    <action name="SHOW_TUTORIAL" script="SET=TUTORIAL"/>
    <action name="DISABLE_TUTORIAL" script="CLEAR=TUTORIAL"/>
    <action name="CHECK_END" script="IFCLEAR=LIGHT_ON BREAK IFCLEAR=WORKSHOP_DONE BREAK IFCLEAR=RADIO_DONE BREAK IFCLEAR=STUDY_DONE BREAK IFCLEAR=CELLAR_DONE BREAK IFCLEAR=GARDEN_DONE BREAK IFCLEAR=ATTIC_DONE BREAK IFSET=ENDED BREAK SET=ENDED INTRO=Data/video/finale MSHOW=FILM_Data/video/finale"/>
    <action name="FINISH_DATA/VIDEO/LIGHTRETURNS" script="ACTION=CHECK_END"/>
)" + WingDoneActions() + R"(    <action name="FINISH_DATA/VIDEO/FINALE" script="NAV=CREDITS"/>
  </item>
  <item name="KEY"/>
  <item name="COMPASS"/>
  <item name="MATCHES"/>
  <item name="OIL"/>
</items>
)");
    // The tutorial question comes on the shore, once the journal is given; its answer runs in
    // the location where it was asked. The first help points at the shell in the sand and follows
    // the shell's depth layer (0: the shore does not slide, PARALLAX gives every object layer 0),
    // so that it stands on the shell in either view.
    WriteText("Data/Scripts/Shore.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="OUTDOOR DRONE=1 PARALLAX=1 IFCLEAR=LIGHT_ON HIDENOW=STATIC_SHORE_LIGHT IFCLEAR=SHELL_LIFTED HIDENOW=KEY_SAND">
    <action name="ENTER" script="IFSET=LIGHT_ON SHOWNOW=STATIC_SHORE_LIGHT ACTION=CHECK_END"/>
    <action name="SHOW_TUTORIAL" script="SET=TUTORIAL HELP=1,640,608,180,0"/>
    <action name="DISABLE_TUTORIAL" script="CLEAR=TUTORIAL"/>
    <action name="HINT" script="IFCLEAR=SHELL_LIFTED HINT=SHELL IFSET=SHELL_LIFTED HINT=KEY_SAND"/>
  </item>
  <item name="TO_CABIN" script="CURSOR=hand"><action name="CLICK" script="NAV=CABIN"/></item>
  <item name="TO_LIGHTHOUSE" script="CURSOR=hand"><action name="CLICK" script="NAV=LIGHTHOUSE"/></item>
  <item name="TO_LIGHTHOUSE_SIGN" script="CURSOR=hand"><action name="CLICK" script="NAV=LIGHTHOUSE"/></item>
  <item name="SHELL"><action name="CLICK" script="SET=SHELL_LIFTED HIDE=SHELL SHOW=KEY_SAND DIALOG=SHORE_SHELL"/></item>
  <item name="KEY_SAND"><action name="CLICK" script="HIDE=KEY_SAND ADD=KEY"/></item>
  <item name="TO_PIER" script="CURSOR=hand"><action name="CLICK" script="NAV=PIER"/></item>
  <item name="TO_COVE" script="CURSOR=right"><action name="CLICK" script="NAV=COVE"/></item>
</items>
)");
    WriteText("Data/Scripts/Cabin.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="INDOOR DRONE=0 PARALLAX=1 FX=LIGHTING_CAT_BREATH,sleep">
    <action name="ENTER" script="IFCLEAR=SEEN_HELP_2 HELP=2,900,740,180 ACTION=CHECK_END"/>
    <action name="CLOSE_HELP_2" script="SET=SEEN_HELP_2"/>
    <action name="HINT" script="IFCLEAR=DESK_OPEN IFHAVE=KEY HINT=TO_DESK HINT=JOURNAL_BOOK"/>
  </item>
  <item name="NAV_BACK" script="CURSOR=hand"><action name="CLICK" script="NAV=SHORE"/></item>
  <item name="TO_STUDY" script="CURSOR=hand"><action name="CLICK" script="NAV=STUDY"/></item>
  <item name="TO_DESK" script="CURSOR=hand"><action name="CLICK" script="NAV=CABIN_DESK"/></item>
  <item name="JOURNAL_BOOK"><action name="CLICK" script="HIDE=JOURNAL_BOOK SET=KEEPER_JOURNAL STORY=STORY_KEEPER DIALOG=CABIN_JOURNAL"/></item>
  <item name="CAT"><action name="CLICK" script="TIP=CABIN_CAT"/></item>
</items>
)");
    WriteText("Data/Scripts/Cabin_Desk.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="PARENT=CABIN INDOOR HIDENOW=BOX_OPEN">
    <action name="ENTER" script="IFSET=DESK_OPEN HIDENOW=BOX IFSET=DESK_OPEN SHOWNOW=BOX_OPEN"/>
    <action name="HINT" script="IFCLEAR=DESK_OPEN HINT=BOX IFCLEAR=DESK_OPEN HINT=KEY"/>
  </item>
  <item name="BOX"><action name="CLICK" script="IFCLEAR=DESK_OPEN DIALOG=CABIN_DESK_BOX"/></item>
  <item name="NOTE" script="CURSOR=magnify"><action name="CLICK" script="TIP=CABIN_DESK_NOTE"/></item>
  <item name="KEY"><action name="APPLY" target="BOX" script="SET=DESK_OPEN REMOVE=KEY HIDE=BOX SHOW=BOX_OPEN ADD=MATCHES"/></item>
</items>
)");
    WriteText("Data/Scripts/Lighthouse.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="INDOOR DRONE=0 PARALLAX=1 IFSET=SHELF_DONE HIDENOW=SHELF_GOODS">
    <action name="ENTER" script="IFSET=SHELF_DONE HIDENOW=SHELF_GOODS ACTION=CHECK_END"/>
    <action name="HINT" script="IFCLEAR=SHELF_DONE HINT=TO_SHELF IFCLEAR=LIGHT_ON IFHAVE=OIL HINT=LAMP IFCLEAR=LIGHT_ON IFSET=LAMP_OILED HINT=LAMP"/>
    <action name="SHELF_SEARCHED" script="HIDENOW=SHELF_GOODS"/>
    <action name="SPAWN_COMPASS" script="TIP=LIGHTHOUSE_SHELF_DONE DELAY=5 ACH=1"/>
  </item>
  <item name="NAV_BACK" script="CURSOR=hand"><action name="CLICK" script="NAV=SHORE"/></item>
  <item name="TO_WORKSHOP" script="CURSOR=hand"><action name="CLICK" script="NAV=WORKSHOP"/></item>
  <item name="LAMP" script="CURSOR=magnify"><action name="CLICK" script="IFCLEAR=LAMP_OILED TIP=LIGHTHOUSE_LAMP IFSET=LAMP_OILED TIP=LIGHTHOUSE_LAMP_OILED"/></item>
  <item name="OIL"><action name="APPLY" target="LAMP" script="SET=LAMP_OILED REMOVE=OIL TIP=LIGHTHOUSE_LAMP_OILED"/></item>
  <item name="MATCHES"><action name="APPLY" target="LAMP" script="IFCLEAR=LAMP_OILED TIP=LIGHTHOUSE_LAMP_DRY IFCLEAR=LAMP_OILED FREEZE IFCLEAR=LAMP_OILED BREAK SET=LIGHT_ON REMOVE=MATCHES HIDENOW=LAMP ACH=0 STORY=STORY_LIGHT CLEAR=WORK_LEFT IFCLEAR=WORKSHOP_DONE SET=WORK_LEFT IFCLEAR=RADIO_DONE SET=WORK_LEFT IFCLEAR=STUDY_DONE SET=WORK_LEFT IFCLEAR=CELLAR_DONE SET=WORK_LEFT IFCLEAR=GARDEN_DONE SET=WORK_LEFT IFCLEAR=ATTIC_DONE SET=WORK_LEFT IFSET=WORK_LEFT DIALOG=LIGHTHOUSE_LIT_WORK_LEFT IFCLEAR=WORK_LEFT DIALOG=LIGHTHOUSE_LIT INTRO=Data/video/lightreturns MSHOW=FILM_Data/video/lightreturns"/></item>
  <item name="TO_SHELF" script="CURSOR=hand"><action name="CLICK" script="IFSET=SHELF_DONE TIP=CLOSEUP_DONE IFSET=SHELF_DONE BREAK NAV=LIGHTHOUSE_SHELF"/></item>
  <item name="SHELF_GOODS" script="CURSOR=hand"><action name="CLICK" script="NAV=LIGHTHOUSE_SHELF"/></item>
  <item name="TO_GALLERY" script="CURSOR=up"><action name="CLICK" script="NAV=GALLERY"/></item>
</items>
)");
    WriteText("Data/Scripts/Pier.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="OUTDOOR DRONE=1 PARALLAX=1 IFCLEAR=CRATE_OPEN HIDENOW=CRATE_OPENED">
    <action name="ENTER" script="IFSET=CRATE_OPEN HIDENOW=CRATE IFSET=CRATE_OPEN SHOWNOW=CRATE_OPENED IFSET=BOAT_COINS HIDENOW=BOAT_GOLD"/>
    <action name="HINT" script="IFCLEAR=OIL_BOUGHT HINT=TO_STORE IFCLEAR=MET_FISHER HINT=TO_FISHER IFCLEAR=BOAT_COINS HINT=TO_BOAT"/>
  </item>
  <item name="NAV_BACK" script="CURSOR=down"><action name="CLICK" script="NAV=SHORE"/></item>
  <item name="TO_STORE" script="CURSOR=hand"><action name="CLICK" script="NAV=PENGUIN_IGLOO"/></item>
  <item name="TO_FISHER" script="CURSOR=magnify"><action name="CLICK" script="NAV=PIER_FISHER"/></item>
  <item name="TO_BOAT" script="CURSOR=magnify"><action name="CLICK" script="NAV=PIER_BOAT"/></item>
  <item name="BOAT_GOLD" script="CURSOR=magnify"><action name="CLICK" script="NAV=PIER_BOAT"/></item>
  <item name="CRATE" script="CURSOR=magnify"><action name="CLICK" script="IFSET=CRATE_OPEN TIP=CLOSEUP_DONE IFSET=CRATE_OPEN BREAK NAV=PIER_CRATE"/></item>
  <item name="CRATE_OPENED" script="CURSOR=magnify"><action name="CLICK" script="TIP=CLOSEUP_DONE"/></item>
</items>
)");
    WriteText("Data/Scripts/Pier_Boat.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="PARENT=PIER">
    <action name="HINT" script="HINT=COINS"/>
  </item>
  <item name="NET"><action name="CLICK" script="IFNOTCLUE=NET_TAG CLUEREF IFNOTCLUE=NET_TAG CLUE=NET_TAG"/></item>
  <item name="COINS"><action name="CLICK" script="HIDE=COINS SET=BOAT_COINS ADD=COIN5"/></item>
</items>
)");
    WriteText("Data/Scripts/Cove.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="OUTDOOR DRONE=1 PARALLAX=1">
    <action name="ENTER" script="ACTION=CHECK_END"/>
    <action name="HINT" script="HINT=CAVE_FLASHLIGHT IFCLEAR=ENDED IFSET=LIGHT_ON IFSET=WORKSHOP_DONE IFSET=RADIO_DONE IFSET=STUDY_DONE IFSET=CELLAR_DONE IFSET=GARDEN_DONE IFSET=ATTIC_DONE HINT=WRECK"/>
  </item>
  <item name="NAV_BACK" script="CURSOR=down"><action name="CLICK" script="NAV=SHORE"/></item>
  <item name="TO_GARDEN" script="CURSOR=hand"><action name="CLICK" script="NAV=GARDEN"/></item>
  <item name="WRECK"><action name="CLICK" script="DIALOG=COVE_WRECK"/></item>
  <item name="STARFISH"><action name="CLICK" script="HIDE=STARFISH ADD=COIN3 DIALOG=COVE_STARFISH"/></item>
</items>
)");
    // The gallery does not slide with the pointer in the 4:3 view: the spyglass's round window
    // opens centred on the spyglass where the scene stands (its layers' slide not counted), and the
    // ship's message stands in the middle of the view; with the gallery held in the middle, both
    // are there in either view.
    WriteText("Data/Scripts/Gallery.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="OUTDOOR DRONE=1 PARALLAX=1"/>
  <item name="NAV_BACK" script="CURSOR=down"><action name="CLICK" script="NAV=LIGHTHOUSE"/></item>
  <item name="TO_SPYGLASS" script="CURSOR=magnify"><action name="CLICK" script="NAV=GALLERY_SPYGLASS"/></item>
  <item name="TO_LAMPROOM" script="CURSOR=hand"><action name="CLICK" script="NAV=LAMPROOM"/></item>
  <item name="TO_BEACON" script="CURSOR=up"><action name="CLICK" script="NAV=BEACON"/></item>
</items>
)");
    WriteText("Data/Scripts/Gallery_Spyglass.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="PARENT=GALLERY"/>
  <item name="SHIP"><action name="CLICK" script="DIALOG=GALLERY_SHIP"/></item>
</items>
)");
    // The search done, the shelf zooms back out to the room first, and the compass is shown and
    // handed over there: over the close-up the found box stood on the search's list and buttons,
    // and the emptied shelf came back under the closing words. The room's shelf is emptied before
    // the zoom-out shows it; the achievement's card waits until the compass has flown in and the
    // words on why it is given have had their time at the top, so that it slides neither over the
    // shrinking close-up, nor over the found box, nor under those words.
    WriteText("Data/Scripts/Lighthouse_Shelf.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="PARENT=LIGHTHOUSE INDOOR HOSCENE=COMPASS">
    <action name="ALLFOUND" script="SET=SHELF_DONE ACTION=SHELF_SEARCHED NAV=LIGHTHOUSE DELAY=)" + std::string(kZoomOutDelay) + R"( DIALOG=ALLCLUESFOUND"/>
  </item>
</items>
)");
    // Ewan talks in two parts the first time; the end of his second line brings him into the
    // journal. Later visits get his advice about the oil.
    WriteText("Data/Scripts/Pier_Fisher.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="PARENT=PIER">
    <action name="ENTER" script="IFCLEAR=MET_FISHER TIP=FISHER_PROMPT"/>
    <action name="END_TALK" script="IFSET=MET_FISHER BREAK IFSET=FISHER_1 SET=MET_FISHER IFSET=MET_FISHER SET=PERSON1 IFSET=MET_FISHER STORY=STORY_FISHER IFSET=MET_FISHER BREAK SET=FISHER_1 TALK=FISHER_TALK_2"/>
    <action name="HINT" script="IFCLEAR=MET_FISHER HINT=EWAN"/>
  </item>
  <item name="EWAN"><action name="CLICK" script="IFSET=MET_FISHER TALK=FISHER_AGAIN IFCLEAR=MET_FISHER TALK=FISHER_TALK_1"/></item>
  <item name="NAV_BACK" script="CURSOR=hand"><action name="CLICK" script="NAV=PIER"/></item>
</items>
)");
    // Ewan's crate: the cellar cupboard's nine-lamp lock once more, an extra with a small reward
    // that the story does not need (the walkthrough shows a puzzle's skip on it).
    WriteText("Data/Scripts/Pier_Crate.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="PARENT=PIER">
    <action name="SOLVED" script="IFSET=CRATE_OPEN BREAK SET=CRATE_OPEN NAV=PIER HIDE=CHAIN DELAY=)" + std::string(kZoomOutDelay) + R"( ADD=COIN3 DELAY=)" + std::string(kZoomOutDelay) + R"( DIALOG=PIER_CRATE_OPEN"/>
  </item>
  <item name="CHAIN" script="IFCLEAR=CRATE_OPEN PUZZLE=onofflock"/>
</items>
)");
    // The harbour store: the shop lays out the goods; the HUD makes room for its strip. The oil
    // is handed over at the door (its found-items box belongs to the HUD, hidden in the shop).
    WriteText("Data/Scripts/Penguin_Igloo.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="INDOOR DRONE=0 PARALLAX=1 PUZZLE=Igloo HIDENOW=TROPHY_1 HIDENOW=TROPHY_2 HIDENOW=TROPHY_3 HIDENOW=TROPHY_4 HIDENOW=TROPHY_5 HIDENOW=TROPHY_6 HIDENOW=REEL_1 HIDENOW=REEL_2 HIDENOW=REEL_3">
    <action name="ENTER" script="GUI=0 IFSET=TROPHY_1 SHOWNOW=TROPHY_1 IFSET=TROPHY_2 SHOWNOW=TROPHY_2 IFSET=TROPHY_3 SHOWNOW=TROPHY_3 IFSET=TROPHY_4 SHOWNOW=TROPHY_4 IFSET=TROPHY_5 SHOWNOW=TROPHY_5 IFSET=TROPHY_6 SHOWNOW=TROPHY_6 IFSET=ARRIVED SHOWNOW=REEL_1 IFSET=LIGHT_ON SHOWNOW=REEL_2 IFSET=ENDED SHOWNOW=REEL_3 IFSET=PENGUIN_IGLOO TIP=EXTRAS_WELCOME"/>
    <action name="LEAVE" script="GUI=1 CLEAR=PENGUIN_IGLOO IFSET=OIL_BOUGHT IFCLEAR=OIL_GIVEN ADD=OIL IFSET=OIL_BOUGHT SET=OIL_GIVEN"/>
    <action name="BUY_PENGUIN_ITEM_OIL" script="SET=OIL_BOUGHT TIP=SHOP_OIL"/>
    <action name="BUY_PENGUIN_ITEM_CHART" script="STORY=STORY_CHART"/>
    <action name="BUY_PENGUIN_ITEM_SCARF" script="TIP=SHOP_SCARF"/>
    <action name="ACH1" script="SET=TROPHY_1"/>
    <action name="ACH2" script="SET=TROPHY_2"/>
    <action name="ACH3" script="SET=TROPHY_3"/>
    <action name="ACH4" script="SET=TROPHY_4"/>
    <action name="ACH5" script="SET=TROPHY_5"/>
    <action name="ACH6" script="SET=TROPHY_6"/>
  </item>
  <item name="CLOSE" script="CURSOR=hand"><action name="CLICK" script="NAV=PREV"/></item>
  <item name="TROPHY_1" script="CURSOR=magnify"><action name="CLICK" script="TIP=EXTRAS_TROPHY_1"/></item>
  <item name="TROPHY_2" script="CURSOR=magnify"><action name="CLICK" script="TIP=EXTRAS_TROPHY_2"/></item>
  <item name="TROPHY_3" script="CURSOR=magnify"><action name="CLICK" script="TIP=EXTRAS_TROPHY_3"/></item>
  <item name="TROPHY_4" script="CURSOR=magnify"><action name="CLICK" script="TIP=EXTRAS_TROPHY_4"/></item>
  <item name="TROPHY_5" script="CURSOR=magnify"><action name="CLICK" script="TIP=EXTRAS_TROPHY_5"/></item>
  <item name="TROPHY_6" script="CURSOR=magnify"><action name="CLICK" script="TIP=EXTRAS_TROPHY_6"/></item>
  <item name="REEL_1" script="CURSOR=hand"><action name="CLICK" script="INTRO=Data/video/arrival"/></item>
  <item name="REEL_2" script="CURSOR=hand"><action name="CLICK" script="INTRO=Data/video/lightreturns"/></item>
  <item name="REEL_3" script="CURSOR=hand"><action name="CLICK" script="INTRO=Data/video/finale"/></item>
  <item name="PRINTS" script="CURSOR=magnify"><action name="CLICK" script="TIP=EXTRAS_PRINTS"/></item>
</items>
)");
    // The end: the credits roll over the lit lighthouse, then the game returns to the menu.
    WriteText("Data/Scripts/Credits.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="OUTDOOR">
    <action name="ENTER" script="GUI=0 PLAY=ROLL DELAY=42 QUIT"/>
  </item>
</items>
)");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makesample <data folder>\n");
        return 2;
    }
    gRoot = argv[1];

    WriteText("properties/resources.xml", kResources);
    WriteText("Data/Lang/Eng/lang.xml", kLanguageTable);

    // The manifest's title pictures, a numbered splash in a lighter tone and the final picture.
    // The title pictures are JPEG 2000, one of each kind of file, so the game's reader of that
    // format serves what every player sees first.
    struct Size {
        int w, h;
        const char* suffix;
        const char* titleExtension;
    };
    for (Size size : {Size{320, 240, "", ".j2k"}, Size{320, 200, "1280", ".jp2"}}) {
        std::string s = size.suffix;
        WritePicture("Data/images/splash" + s + size.titleExtension, size.w, size.h,
                     [&](int x, int y) { return Splash(x, y, size.w, size.h, 0); });
        WritePicture("Data/images/splash1" + s + ".png", size.w, size.h,
                     [&](int x, int y) { return Splash(size.w - 1 - x, y, size.w, size.h, 20); });
        WritePicture("Data/images/splash_final" + s + ".png", size.w, size.h,
                     [&](int x, int y) { return Splash(x, y, size.w, size.h, -20); });
    }

    Particle("Data/images/particles/fireworks.png", 16, 255, 230, 140);
    Particle("Data/images/particles/leaf.png", 16, 90, 150, 50);
    Particle("Data/images/particles/flame.png", 32, 255, 140, 30);
    Particle("Data/images/particles/smoke.png", 32, 150, 150, 150);
    Particle("Data/images/particles/smokesmall.png", 16, 150, 150, 150);
    Particle("Data/images/particles/arrow.png", 16, 255, 255, 255);
    Particle("Data/images/particles/flare.png", 32, 255, 250, 220);
    Particle("Data/images/particles/lens_flare.png", 64, 200, 220, 255);

    WriteCursors();
    WriteMenuScenes();
    WriteEffectImages();
    WriteScreenScenes();
    WriteSampleGame();

    if (!gOk)
        return 1;
    std::printf("makesample: wrote %s\n", gRoot.string().c_str());
    std::string scenes;
    for (const std::string& scene : gScenes)
        scenes += " " + scene;
    std::printf("makesample: scenes to pack:%s\n", scenes.c_str());
    return 0;
}
