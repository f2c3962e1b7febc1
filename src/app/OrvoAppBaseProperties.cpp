// Loading the application's properties from a document.
#include "app/OrvoAppBase.h"

#include "app/Buffer.h"

namespace Orvo {

// Reads a properties file into memory, checks its signature when asked, and hands the bytes to the
// mPropertiesReader callback, stopping with a fatal error at the first step that fails.
bool OrvoAppBase::LoadProperties(const std::string& path, bool required, bool checkSignature)
{
    Buffer buffer;
    // Passing false for bypassDemo lets a demo record the contents and replay them. When required
    // is false an unreadable file still returns true, so true does not prove that anything was
    // loaded.
    if (!ReadFileToBuffer(path, buffer, false)) {
        if (!required)
            return true;
        ShowFatalError(GetString("UNABLE_OPEN_PROPERTIES", "Unable to open properties file ") + path);
        return false;
    }
    if (checkSignature && !CheckSignature(buffer, path)) {
        ShowFatalError(GetString("PROPERTIES_SIG_FAILED", "Signature check failed on ") + path + "'");
        return false;
    }
    std::string error;
    if (!mPropertiesReader) {
        ShowFatalError("No properties reader for " + path);
        return false;
    }
    if (!mPropertiesReader(this, buffer, error)) {
        ShowFatalError(error);
        return false;
    }
    return true;
}

bool OrvoAppBase::LoadDefaultProperties()
{
    return LoadProperties("properties\\default.xml", true, false);
}

} // namespace Orvo
