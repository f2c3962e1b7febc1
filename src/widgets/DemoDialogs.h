// The playback dialogs of a demo, made of the project's dialog, text field and list: "Jump To
// Time" takes a time before the end of the demo, "Marker List" offers the markers still ahead.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "widgets/Dialog.h"
#include "widgets/EditListener.h"
#include "widgets/ListListener.h"

namespace Orvo {

class EditWidget;
class Font;
class ListWidget;
class OrvoAppBase;

class DemoJumpDialog : public Dialog, public EditListener {
public:
    DemoJumpDialog(OrvoAppBase* app, int id, const std::string& text);
    ~DemoJumpDialog() override;

    void AddedToManager(WidgetManager* manager) override;
    void RemovedFromManager(WidgetManager* manager) override;
    int GetPreferredHeight(int width) override;
    void Resize(int x, int y, int width, int height) override;
    void OnButtonClick(int id) override;
    // Return in the field is "Ok", Escape "Cancel".
    void OnEditText(int id, const std::string& text) override;
    bool AllowEditKey(int id, int keyCode) override;

    OrvoAppBase* mApp;
    EditWidget* mEdit;
    Font* mFont = nullptr;
    // Where the keys went before it opened; they go back there when it closes.
    Widget* mFocusBefore = nullptr;
};

class DemoMarkerDialog : public Dialog, public ListListener {
public:
    DemoMarkerDialog(OrvoAppBase* app, int id, const std::vector<std::pair<std::string, int>>& markers);
    ~DemoMarkerDialog() override;

    void AddedToManager(WidgetManager* manager) override;
    void RemovedFromManager(WidgetManager* manager) override;
    int GetPreferredHeight(int width) override;
    void Resize(int x, int y, int width, int height) override;
    void OnButtonClick(int id) override;
    void OnListClicked(int id, int index, int clickCount) override;

    OrvoAppBase* mApp;
    std::vector<std::pair<std::string, int>> mMarkers;
    ListWidget* mList = nullptr;
    Font* mFont = nullptr;
    Widget* mFocusBefore = nullptr;
};

} // namespace Orvo
