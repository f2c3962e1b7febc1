// How a text field reports to its owner: it may veto keys, characters and whole texts, and it
// hears Enter. A field calls its listener without a test, so every field has one.
#pragma once

#include <string>

namespace Orvo {

class EditListener {
public:
    virtual ~EditListener() = default;

    virtual void OnEditText(int id, const std::string& text) { (void)id, (void)text; }
    virtual bool AllowEditKey(int id, int keyCode)
    {
        (void)id, (void)keyCode;
        return true;
    }
    virtual bool AllowEditChar(int id, char c)
    {
        (void)id, (void)c;
        return true;
    }
    virtual bool AllowEditText(int id, const std::string& text)
    {
        (void)id, (void)text;
        return true;
    }
};

} // namespace Orvo
