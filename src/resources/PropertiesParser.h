// Reads a properties document (typed named values under <variables>) into the application's
// property maps.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Orvo {

class Buffer;
class OrvoAppBase;
class XMLParser;

class PropertiesParser {
public:
    explicit PropertiesParser(OrvoAppBase* app);
    virtual ~PropertiesParser();

    // The buffer is decoded as UTF-8 (a leading byte-order mark dropped).
    bool ParseBuffer(Buffer* buffer);
    bool ParseFile(const std::string& file);

    std::string GetErrorText() const { return mError; }

protected:
    bool ParseDocument();
    bool ParseVariables();
    bool ParseStringArray(std::vector<std::string>* out);
    bool ParseElementText(std::string* out);
    void Fail(const std::string& text);

private:
    OrvoAppBase* mApp;
    std::unique_ptr<XMLParser> mXMLParser;
    std::string mError;
    bool mHasFailed;
};

} // namespace Orvo
