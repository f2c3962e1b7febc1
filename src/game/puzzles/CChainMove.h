// Raises the scene's "CHAIN" to y = -70 or lets it sink back to its home; the script says which
// with CMD "up" or "down".
#pragma once

#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

class CChainMove : public CEventListener {
public:
    explicit CChainMove(Orvo::QelFile* scene);
    ~CChainMove() override;

    void Update(float dt) override;
    void Notify(const char* text) override;

    bool IsRaised() const { return raised; }

private:
    Orvo::SceneObject* Chain() const;

    bool raised = true;
};
