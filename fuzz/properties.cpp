// Fuzz entry for the properties reader: the bytes as a UTF-8 buffer and as a file.
#include "FuzzFile.h"
#include "app/Buffer.h"
#include "app/OrvoAppBase.h"
#include "resources/PropertiesParser.h"

#include <filesystem>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Orvo::OrvoAppBase app;
    {
        Orvo::Buffer buffer;
        buffer.SetData(std::vector<uint8_t>(data, data + size));
        Orvo::PropertiesParser parser(&app);
        parser.ParseBuffer(&buffer);
        parser.GetErrorText();
    }
    std::string path = WriteFuzzFile(data, size, ".xml");
    if (path.empty())
        return 0;
    {
        Orvo::PropertiesParser parser(&app);
        parser.ParseFile(path);
    }
    std::filesystem::remove(path);
    return 0;
}
