// The application's named values: string (stored wide), boolean, integer, double and
// string-list properties, each its own map, so one id may exist in several.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Orvo {

class PropertyMaps {
public:
    void SetString(const std::string& id, const std::wstring& value) { mStringProperties[id] = value; }
    void SetBoolean(const std::string& id, bool value) { mBoolProperties[id] = value; }
    void SetInteger(const std::string& id, int value) { mIntProperties[id] = value; }
    void SetDouble(const std::string& id, double value) { mDoubleProperties[id] = value; }
    void SetStringVector(const std::string& id, const std::vector<std::string>& value) { mStringVectorProperties[id] = value; }

    // Narrow text of the property; "" when absent or when it holds a unit above 255.
    std::string GetString(const std::string& id) const;
    std::string GetString(const std::string& id, const std::string& defaultValue) const;
    bool GetBoolean(const std::string& id, bool defaultValue = false) const;
    int GetInteger(const std::string& id, int defaultValue = 0) const;
    double GetDouble(const std::string& id, double defaultValue = 0.0) const;
    std::vector<std::string> GetStringVector(const std::string& id) const;

    bool HasString(const std::string& id) const { return mStringProperties.count(id) != 0; }

private:
    std::map<std::string, std::wstring> mStringProperties;
    std::map<std::string, bool> mBoolProperties;
    std::map<std::string, int> mIntProperties;
    std::map<std::string, double> mDoubleProperties;
    std::map<std::string, std::vector<std::string>> mStringVectorProperties;
};

} // namespace Orvo
