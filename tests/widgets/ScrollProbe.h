// Listeners of the scrolling controls and an application stand-in that logs cursor changes, all
// writing into the shared call log of WidgetProbe.h.
#pragma once

#include <cstdio>
#include <string>

#include "WidgetProbe.h"
#include "widgets/ListListener.h"
#include "widgets/ScrollListener.h"
#include "widgets/SliderListener.h"
#include "widgets/WidgetHost.h"

namespace OrvoTest {

// The %g format drops trailing zeros, so 15.0 is logged as 15 and expected logs can use whole
// numbers; it keeps six significant digits.
inline std::string Num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

class ProbeScrollListener : public Orvo::ScrollListener {
public:
    // The log is borrowed, so it must outlive the listener.
    explicit ProbeScrollListener(CallLog* log) : mLog(log) {}
    CallLog* mLog;
    void ScrollPositionChanged(int id, double position) override
    {
        mLog->Add("Scroll(" + std::to_string(id) + "," + Num(position) + ")");
    }
};

class ProbeSliderListener : public Orvo::SliderListener {
public:
    explicit ProbeSliderListener(CallLog* log) : mLog(log) {}
    CallLog* mLog;
    void OnSliderValue(int id, double value) override
    {
        mLog->Add("Slider(" + std::to_string(id) + "," + Num(value) + ")");
    }
};

// Writes each call with its arguments, as in Clicked(4,1,2), into the same log as CursorHost, so
// one string shows the order of clicks, hilites and cursor changes.
class ProbeListListener : public Orvo::ListListener {
public:
    explicit ProbeListListener(CallLog* log) : mLog(log) {}
    CallLog* mLog;
    void OnListClicked(int id, int index, int count) override { mLog->Add("Clicked" + Args({id, index, count})); }
    void OnListClosed(int id) override { mLog->Add("Closed" + Args({id})); }
    void OnListHiliteChanged(int id, int oldIndex, int newIndex) override
    {
        mLog->Add("Hilite" + Args({id, oldIndex, newIndex}));
    }
};

class CursorHost : public Orvo::WidgetHost {
public:
    explicit CursorHost(CallLog* log) : mLog(log) {}
    CallLog* mLog;
    void SetCursor(int id) override { mLog->Add("Cursor" + Args({id})); }
};

// Each tick ends with a semicolon, so the result can follow a script that already ends with one:
// Ticks(2) gives "T;T;" and 0 gives an empty string.
inline std::string Ticks(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "T;";
    return s;
}

} // namespace OrvoTest
