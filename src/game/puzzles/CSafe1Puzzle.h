#pragma once

#include "game/shell/CEventListener.h"

#include <string>

// Letter wheels behind the safe door; every press reports whether the word is set.
class CSafe1Puzzle : public CEventListener {
public:
    explicit CSafe1Puzzle(Orvo::QelFile* scene);
    ~CSafe1Puzzle() override;

    void Draw(Orvo::Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;

    // The word that opens the safe (game content, matching its clue).
    std::string word = "FROST";
    int letters[6] = {};
};
