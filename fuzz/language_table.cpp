// Fuzz entry for the language table: the bytes as the table file, loaded into a fresh
// application's property maps, then a few lookups of every kind.
#include "FuzzFile.h"
#include "app/OrvoAppBase.h"
#include "game/shell/LangTable.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = WriteFuzzFile(data, size, ".xml");
    if (path.empty())
        return 0;
    {
        Orvo::OrvoAppBase app;
        if (LoadLanguageVariables(&app, path.c_str())) {
            app.GetString("GAME_TITLE");
            app.GetInteger("");
            app.GetDouble("X");
            app.GetBoolean("Y");
        }
    }
    std::filesystem::remove(path);
    return 0;
}
