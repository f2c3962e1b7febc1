/*
 * Counts every call by name, then lets the first rule, in the order added, that is neither spent
 * nor still skipping decide the result.
 */
#include "platform/CallFailures.h"

namespace Orvo {

bool CallFailures::Fails(const char* call, HRESULT& result)
{
    mCounts[call]++;
    auto it = mRules.find(call);
    if (it == mRules.end())
        return false;
    // A call failed by an earlier rule never reaches the later ones, so their skip counts stay
    // put.
    for (Rule& rule : it->second) {
        if (rule.count == 0)
            continue;
        if (rule.skip > 0) {
            rule.skip--;
            continue;
        }
        if (rule.count > 0)
            rule.count--;
        result = rule.result;
        return true;
    }
    return false;
}

void CallFailures::Add(const std::string& call, HRESULT result, int skip, int count)
{
    mRules[call].push_back(Rule{result, skip, count});
}

int CallFailures::Count(const std::string& call) const
{
    auto it = mCounts.find(call);
    return it == mCounts.end() ? 0 : it->second;
}

} // namespace Orvo
