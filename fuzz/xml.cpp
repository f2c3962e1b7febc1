// Fuzz entry for the XML tokenizer: the bytes as a string source and as a file in every encoding.
#include "FuzzFile.h"
#include "resources/XMLParser.h"

#include <filesystem>

namespace {

void Drain(Orvo::XMLParser& parser)
{
    Orvo::XMLElement element;
    while (parser.NextElement(&element)) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        Orvo::XMLParser parser;
        parser.SetStringSource(std::string(reinterpret_cast<const char*>(data), size));
        Drain(parser);
    }
    std::string path = WriteFuzzFile(data, size, ".xml");
    if (path.empty())
        return 0;
    for (int encoding = -1; encoding <= 4; ++encoding) {
        Orvo::XMLParser parser;
        if (encoding >= 0)
            parser.SetEncoding(static_cast<Orvo::XMLEncoding>(encoding));
        if (parser.OpenFile(path))
            Drain(parser);
    }
    std::filesystem::remove(path);
    return 0;
}
