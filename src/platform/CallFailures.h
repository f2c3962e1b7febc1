// Failures a test asked the DirectX stand-ins to give, and how often each call was made. The
// owner guards it with its own lock.
#pragma once

#include "platform/WinTypes.h"

#include <map>
#include <string>
#include <vector>

namespace Orvo {

class CallFailures {
public:
    // Counts the call; true, with the result to give, when a rule for it fires. A rule passes over
    // its first `skip` calls, then fails `count` of them (all of them when count is negative).
    bool Fails(const char* call, HRESULT& result);
    void Add(const std::string& call, HRESULT result, int skip, int count);
    void ClearRules() { mRules.clear(); }
    // Rules and counts.
    void Clear()
    {
        mRules.clear();
        mCounts.clear();
    }
    int Count(const std::string& call) const;

private:
    struct Rule {
        HRESULT result;
        int skip;
        int count;
    };
    std::map<std::string, std::vector<Rule>> mRules;
    std::map<std::string, int> mCounts;
};

} // namespace Orvo
