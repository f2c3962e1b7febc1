#include "game/shell/CEventListener.h"

#include "app/OrvoAppBase.h"

namespace {
// The board's height, for a listener asked before any application exists.
constexpr int kBoardHeight = 800;
constexpr int kPanelHeight = 130;
} // namespace

CEventListener::CEventListener(int typeId, Orvo::QelFile* scene)
    : mTypeID(typeId), mScene(scene)
{
}

CEventListener::~CEventListener() = default;

bool CEventListener::IsInPanel(int y)
{
    const int height = Orvo::gOrvoAppBase ? Orvo::gOrvoAppBase->mHeight : kBoardHeight;
    return y > height - kPanelHeight;
}
