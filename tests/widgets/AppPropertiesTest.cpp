// Properties documents read by the application with the parser the widget services install.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Buffer.h"
#include "app/OrvoAppBase.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"
#include "widgets/AppServices.h"

namespace AppPropertiesTest {

using namespace Orvo;
namespace fs = std::filesystem;

namespace {

// Loads small XML documents from a temporary current directory and compares the return value, the
// messages shown and the resulting properties. The application here records fatal errors and
// signature requests in lists instead of acting on them, and answers each request with a preset
// flag. The tests then read those lists to see what a load reported and whether it asked for a
// signature.
class PropertiesApp : public OrvoAppBase {
public:
    std::vector<std::string> mFatal;
    bool mApproveSignature = false;
    std::vector<std::string> mSigned;

    PropertiesApp() { InstallAppServices(this); }
    void ShowFatalError(const std::string& text) override { mFatal.push_back(text); }
    bool CheckSignature(Buffer& buffer, const std::string& path) override
    {
        mSigned.push_back(path + ":" + std::to_string(buffer.GetDataLen()));
        return mApproveSignature;
    }
};

struct ScopedCurrentDir {
    explicit ScopedCurrentDir(const std::string& path) : mOld(fs::current_path()) { fs::current_path(path); }
    ~ScopedCurrentDir() { fs::current_path(mOld); }
    fs::path mOld;
};

// Two ways of giving a value: the title by name and val attributes, Lives by an id and the
// element's text.
const char kGood[] = "<variables>\n"
                     "  <string name=\"GAME_TITLE\" val=\"Velmora\"/>\n"
                     "  <Integer id=\"Lives\">3</Integer>\n"
                     "</variables>\n";

} // namespace

TEST(AppProperties, LoadingReportsEachFailureByItsTextAndKeepsEarlierValues)
{
    ASSERT_TRUE(Platform::Startup(Platform::BackendKind::Headless));
    OrvoTest::TempDir dir;
    ScopedCurrentDir cwd(dir.Path());
    fs::create_directories(dir.File("properties"));
    dir.Write("properties/default.xml", kGood);
    // The bad number stands on the second line, which is where the expected message places it.
    dir.Write("bad.xml", "<variables>\n<Integer id=\"Lives\">many</Integer>\n</variables>\n");

    struct Case {
        const char* what;
        const char* path;
        bool required, checkSignature, approve;
        // True does not mean that values arrived: a missing file that is not required also
        // succeeds, hence the separate loaded flag.
        bool result;
        std::string fatal; // "" when nothing is shown
        bool loaded;       // the good document's values arrived
    } cases[] = {
        {"good file", "properties/default.xml", true, false, false, true, "", true},
        {"missing, not required", "nothing.xml", false, false, false, true, "", false},
        {"missing, required", "nothing.xml", true, false, false, false, "Unable to open properties file nothing.xml",
         false},
        {"signature refused", "properties/default.xml", true, true, false, false,
         "Signature check failed on properties/default.xml'", false},
        {"signature approved", "properties/default.xml", true, true, true, true, "", true},
        {"parse error", "bad.xml", true, false, false, false, "Invalid Integer Value: 'many' on Line 2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PropertiesApp app;
        // Seeded with 9 so the outcomes differ: a completed load turns it into 3, while a refused,
        // missing or unparsable document leaves 9.
        app.SetInteger("Lives", 9);
        app.mApproveSignature = c.approve;
        EXPECT_EQ(app.LoadProperties(c.path, c.required, c.checkSignature), c.result);
        // Comparing the whole list also catches a second message or one shown on success.
        EXPECT_EQ(app.mFatal, c.fatal.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.fatal});
        EXPECT_EQ(app.GetString("GAME_TITLE"), c.loaded ? "Velmora" : "");
        EXPECT_EQ(app.GetInteger("Lives"), c.loaded ? 3 : 9);
        EXPECT_EQ(app.mSigned.size(), c.checkSignature ? 1u : 0u);
    }
}

// One application fails first and then succeeds, so a failed load must not block a later one.
TEST(AppProperties, MessagesComeFromThePropertiesAndTheDefaultFileIsRequired)
{
    ASSERT_TRUE(Platform::Startup(Platform::BackendKind::Headless));
    OrvoTest::TempDir dir;
    ScopedCurrentDir cwd(dir.Path());
    PropertiesApp app;
    // Replaces the wording in front of the path, so it has to be set before the load that fails.
    app.SetString("UNABLE_OPEN_PROPERTIES", L"Kann nicht lesen: ");
    EXPECT_FALSE(app.LoadDefaultProperties());
    ASSERT_EQ(app.mFatal.size(), 1u);
    // The path is reported with a backslash, yet the load below finds the file written with a
    // forward slash.
    EXPECT_EQ(app.mFatal[0], "Kann nicht lesen: properties\\default.xml");

    fs::create_directories(dir.File("properties"));
    dir.Write("properties/default.xml", kGood);
    EXPECT_TRUE(app.LoadDefaultProperties());
    EXPECT_EQ(app.GetString("GAME_TITLE"), "Velmora");
    // Neither default load, failed or successful, asks for a signature.
    EXPECT_TRUE(app.mSigned.empty());
}

}  // namespace AppPropertiesTest
