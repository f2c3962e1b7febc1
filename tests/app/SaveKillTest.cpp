// A save killed at any moment leaves the settings file loadable with either the old or the new
// contents, never a mix, an empty file or nothing.
#include "app/SettingsStore.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "support/TestSupport.h"

namespace SaveKillTest {

using Orvo::SettingsStore;

namespace {

// Large enough that a save takes many write calls; the two differ in every value and in size.
SettingsStore MakeStore(char fill, int entries)
{
    SettingsStore store;
    for (int i = 0; i < entries; ++i)
        store.Set("key" + std::to_string(i), std::string(200, fill) + std::to_string(i));
    return store;
}

} // namespace

TEST(SaveKill, EveryKilledSaveLeavesTheOldOrTheNewFile)
{
    OrvoTest::TempDir dir;
    const std::string path = dir.File("settings.dat");
    const SettingsStore oldStore = MakeStore('a', 300);
    const SettingsStore newStore = MakeStore('b', 340);
    std::mt19937 random(20);
    std::uniform_int_distribution<int> delayMicros(0, 4000);
    int sawOld = 0;
    int sawNew = 0;
    for (int trial = 0; trial < 50; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        ASSERT_TRUE(oldStore.Save(path));
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves the new contents, then keeps saving both in turn until it is killed.
            close(ready[0]);
            newStore.Save(path);
            const char byte = 1;
            if (write(ready[1], &byte, 1) != 1)
                _exit(1);
            for (int i = 0;; ++i)
                (i % 2 ? oldStore : newStore).Save(path);
        }
        close(ready[1]);
        char byte = 0;
        // The first save is either done or the child died; random delay lands mid-save.
        const bool started = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(started ? delayMicros(random) : 0));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "the saving child ended before its first save";

        SettingsStore loaded;
        ASSERT_TRUE(loaded.Load(path));
        if (loaded.Values() == oldStore.Values())
            ++sawOld;
        else if (loaded.Values() == newStore.Values())
            ++sawNew;
        else
            ADD_FAILURE() << "the file holds neither the old nor the new contents";
    }
    EXPECT_EQ(sawOld + sawNew, 50);
    RecordProperty("old", sawOld);
    RecordProperty("new", sawNew);
}

}  // namespace SaveKillTest
