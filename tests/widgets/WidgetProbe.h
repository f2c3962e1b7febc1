// Widgets and listeners that write every call they receive into one shared log, so that a test
// can compare a whole event script with the calls it should cause.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "widgets/ButtonListener.h"
#include "widgets/CheckboxListener.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

namespace OrvoTest {

// Probes and listeners hold a pointer to one common log, so the entries show the order of calls
// across objects and not just within one.
class CallLog {
public:
    void Add(const std::string& entry) { mEntries.push_back(entry); }
    void Clear() { mEntries.clear(); }
    std::string Joined() const
    {
        std::string s;
        for (const std::string& e : mEntries) {
            // The blank goes in front of later entries, so the result has none at its end and an
            // empty log gives "", which tests compare with directly.
            if (!s.empty())
                s += ' ';
            s += e;
        }
        return s;
    }
    std::vector<std::string> mEntries;
};

// Writes the numbers as one entry part without blanks, since Joined uses the blank to part
// entries: {5, 5, 1} gives "(5,5,1)".
inline std::string Args(std::initializer_list<int> values)
{
    std::ostringstream os;
    os << '(';
    bool first = true;
    for (int v : values) {
        if (!first)
            os << ',';
        os << v;
        first = false;
    }
    os << ')';
    return os.str();
}

// Each override writes its entry and then, in some cases, runs the base class or a hook. Where the
// base is not called, its usual reaction is cut off and the entry is all that happens.
class ProbeWidget : public Orvo::Widget {
public:
    ProbeWidget(const std::string& name, CallLog* log, int x = 0, int y = 0, int w = 0, int h = 0)
        : mName(name), mLog(log)
    {
        // The fields are set directly, so building a probe runs no resize code and logs nothing.
        mX = x;
        mY = y;
        mWidth = w;
        mHeight = h;
    }

    std::string mName;
    // Not owned; the log must outlive the widget.
    CallLog* mLog;
    // Set to false where moves would only clutter the expected string.
    bool mLogMoves = true;
    // The hooks may be left empty. They run after the entry is written, so whatever a hook causes
    // is logged behind the call that caused it.
    std::function<void()> mOnUpdate;
    std::function<void(Orvo::Graphics*)> mOnDraw;
    std::function<void(Orvo::Graphics*, int)> mOnOverlay;

    void Say(const std::string& what) { mLog->Add(mName + ":" + what); }

    void Update() override
    {
        // The base runs before the entry and the hook last, so a hook that removes widgets or
        // starts another tick finds this widget's own update already done and logged.
        Widget::Update();
        Say("Update");
        if (mOnUpdate)
            mOnUpdate();
    }
    void Draw(Orvo::Graphics* g) override
    {
        // The base class does not draw here, so the picture comes from the hook alone.
        Say("Draw");
        if (mOnDraw)
            mOnDraw(g);
    }
    void DrawOverlayAt(Orvo::Graphics* g, int priority) override
    {
        Say("Overlay" + Args({priority}));
        if (mOnOverlay)
            mOnOverlay(g, priority);
    }
    void GotFocus() override
    {
        Widget::GotFocus();
        Say("GotFocus");
    }
    void LostFocus() override
    {
        Widget::LostFocus();
        Say("LostFocus");
    }
    void KeyChar(char c) override { Say(std::string("Char(") + c + ")"); }
    void KeyDown(int key) override
    {
        // The entry comes before the base, unlike in the focus methods, so calls the base makes in
        // turn are logged after it.
        Say("KeyDown" + Args({key}));
        Widget::KeyDown(key);
    }
    void KeyUp(int key) override { Say("KeyUp" + Args({key})); }
    void MouseEnter() override { Say("Enter"); }
    void MouseLeave() override { Say("Leave"); }
    void MouseMove(int x, int y) override
    {
        if (mLogMoves)
            Say("Move" + Args({x, y}));
    }
    void MouseDown(int x, int y, int count) override
    {
        // Logged first for the sake of order: a press reads "w:Down(5,5,1) w:DownButton(5,5,0,1)",
        // with the general call ahead of the one that names the button.
        Say("Down" + Args({x, y, count}));
        Widget::MouseDown(x, y, count);
    }
    void MouseDownButton(int x, int y, int button, int count) override
    {
        Say("DownButton" + Args({x, y, button, count}));
    }
    void MouseUp(int x, int y, int count) override
    {
        Say("Up" + Args({x, y, count}));
        Widget::MouseUp(x, y, count);
    }
    void MouseUpButton(int x, int y, int button, int count) override
    {
        Say("UpButton" + Args({x, y, button, count}));
    }
    void MouseDrag(int x, int y) override { Say("Drag" + Args({x, y})); }
    void MouseWheel(int delta) override { Say("Wheel" + Args({delta})); }
};

class ProbeButtonListener : public Orvo::ButtonListener {
public:
    explicit ProbeButtonListener(CallLog* log) : mLog(log) {}
    CallLog* mLog;
    // Off unless a test asks for it, the opposite of ProbeWidget, whose moves are logged by
    // default.
    bool mLogMoves = false;

    void OnButtonDown(int id, int count) override { mLog->Add("OnButtonDown" + Args({id, count})); }
    void OnButtonClick(int id) override { mLog->Add("OnButtonClick" + Args({id})); }
    void OnButtonHeld(int id) override { mLog->Add("OnButtonHeld" + Args({id})); }
    void OnButtonEnter(int id) override { mLog->Add("OnButtonEnter" + Args({id})); }
    void OnButtonLeave(int id) override { mLog->Add("OnButtonLeave" + Args({id})); }
    void OnButtonMouseMove(int id, int x, int y) override
    {
        if (mLogMoves)
            mLog->Add("OnButtonMouseMove" + Args({id, x, y}));
    }
};

class ProbeCheckboxListener : public Orvo::CheckboxListener {
public:
    explicit ProbeCheckboxListener(CallLog* log) : mLog(log) {}
    CallLog* mLog;
    void OnCheckboxChanged(int id, bool checked) override
    {
        // Args takes ints, so the state is written as 1 or 0.
        mLog->Add("OnCheckboxChanged" + Args({id, checked ? 1 : 0}));
    }
};

// Runs a script of raw manager calls, separated by ';':
//   M x y (move)  D x y count (press)  U x y count (release)  L (pointer left the window)
//   W delta (wheel)  K code (key down)  k code (key up)  C char (key char, "\t" for Tab)
//   T (update tick)  GF / LF (application gained / lost focus)  R (release held buttons)
// Names bound by the caller run their own actions: "X name".
class ScriptRunner {
public:
    ScriptRunner(Orvo::WidgetManager* manager) : mManager(manager) {}
    Orvo::WidgetManager* mManager;
    std::vector<std::pair<std::string, std::function<void()>>> mActions;

    // Adds without replacing: two actions under the same name both run, in the order they were
    // bound.
    void Bind(const std::string& name, std::function<void()> action) { mActions.push_back({name, action}); }

    // Steps run from left to right, straight on the manager. An unknown step throws when it is
    // reached, so the steps before it have already taken effect.
    void Run(const std::string& script)
    {
        std::istringstream all(script);
        std::string step;
        while (std::getline(all, step, ';')) {
            std::istringstream in(step);
            std::string op;
            // An empty step is passed over, so a script may end in ';' or hold blank parts.
            if (!(in >> op))
                continue;
            // Numbers missing from a step keep these zeros, so "D 5 10" is sent with a count of 0.
            int a = 0, b = 0, c = 0;
            if (op == "M") {
                in >> a >> b;
                mManager->MouseMove(a, b);
            } else if (op == "D") {
                in >> a >> b >> c;
                mManager->MouseDown(a, b, c);
            } else if (op == "U") {
                in >> a >> b >> c;
                mManager->MouseUp(a, b, c);
            } else if (op == "L") {
                mManager->MouseLeftWindow(0, 0);
            } else if (op == "W") {
                in >> a;
                mManager->MouseWheel(a);
            } else if (op == "K") {
                in >> a;
                mManager->KeyDown(a);
            } else if (op == "k") {
                in >> a;
                mManager->KeyUp(a);
            } else if (op == "C") {
                std::string ch;
                in >> ch;
                // Backslash and t, typed as two characters, stand for Tab, because reading a word
                // skips white space. Of any other word just the first character is sent.
                mManager->KeyChar(ch == "\\t" ? '\t' : ch[0]);
            } else if (op == "T") {
                mManager->UpdateTick();
            } else if (op == "GF") {
                mManager->AppGainedFocus();
            } else if (op == "LF") {
                mManager->AppLostFocus();
            } else if (op == "R") {
                mManager->ReleaseHeldButtons();
            } else if (op == "X") {
                std::string name;
                in >> name;
                bool found = false;
                // The loop walks mActions while an action runs, so an action must not call Bind: a
                // growing vector would invalidate the loop's iterators.
                for (auto& action : mActions)
                    if (action.first == name) {
                        action.second();
                        found = true;
                    }
                // A mistyped name has to fail the test; passed over, it would leave a script that
                // tests less than it says.
                if (!found)
                    throw std::runtime_error("unknown action " + name);
            } else {
                throw std::runtime_error("unknown step " + op);
            }
        }
    }
};

} // namespace OrvoTest
