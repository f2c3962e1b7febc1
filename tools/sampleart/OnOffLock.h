// The nine-button lock ("onofflock"): nine lamps joined by wires, a button over each lamp and a
// chain. The cellar's cupboard and Ewan's crate show the same lock on different boards: the
// buttons stand in other places, so the wires and the start look different.
#pragma once

#include "sampleart/Paint.h"
#include "sampleart/Writer.h"

#include <vector>

namespace SampleArt {

// Which buttons a press also flips, as the lock's class joins them: the wires drawn.
inline const int kOnOffWires[10][5] = {
    {0}, {2, 0}, {1, 9, 3, 0}, {2, 4, 0}, {3, 5, 9, 0}, {4, 6, 9, 0}, {5, 7, 0}, {8, 6, 0}, {9, 7, 0}, {2, 4, 5, 8, 0},
};
inline const int kOnOffX[10] = {0, 200, 320, 440, 440, 440, 320, 200, 200, 320};
inline const int kOnOffY[10] = {0, 120, 120, 120, 240, 360, 360, 360, 240, 240};
// The cupboard's board: the ring of eight runs to and fro in rows, the hub sits in a corner.
inline const int kCupboardX[10] = {0, 200, 320, 440, 440, 320, 200, 200, 320, 440};
inline const int kCupboardY[10] = {0, 120, 120, 120, 240, 240, 240, 360, 360, 360};

// The wires in the given colour and, over them, a burning lamp where each button sits: a lamp
// shows once its button has been pressed away.
inline void OnOffWiresAndLamps(cairo_t* cr, Rgb wire, const int* xs = kOnOffX, const int* ys = kOnOffY)
{
    for (int n = 1; n <= 9; ++n)
        for (const int* m = kOnOffWires[n]; *m; ++m) {
            cairo_move_to(cr, xs[n], ys[n]);
            cairo_line_to(cr, xs[*m] + 6, ys[*m] + 6);
        }
    SetColor(cr, wire);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    for (int n = 1; n <= 9; ++n) {
        cairo_arc(cr, xs[n], ys[n], 30, 0, 2 * M_PI);
        FillVertical(cr, ys[n] - 30, ys[n] + 30, Hex(0xFFF0A0), Hex(0xE0A020), true);
        SetColor(cr, Hex(0x3A2A10));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
}

// BUTTON_1..BUTTON_9 over the lamps and the CHAIN.
inline std::vector<Piece> OnOffLockPieces(const int* xs = kOnOffX, const int* ys = kOnOffY)
{
    static const char* const kButtons[10] = {"",         "BUTTON_1", "BUTTON_2", "BUTTON_3", "BUTTON_4",
                                             "BUTTON_5", "BUTTON_6", "BUTTON_7", "BUTTON_8", "BUTTON_9"};
    std::vector<Piece> pieces;
    for (int n = 1; n <= 9; ++n)
        pieces.push_back(Art(kButtons[n], 64, 64, xs[n], ys[n], [](cairo_t* cr, int w, int h) {
            cairo_arc(cr, w / 2.0, h / 2.0, 30, 0, 2 * M_PI);
            FillVertical(cr, 0, h, Hex(0x5A5A60), Hex(0x2A2A30), true);
            SetColor(cr, Hex(0x101010));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }));
    pieces.push_back(Art("CHAIN", 40, 60, 590, 240, [](cairo_t* cr, int w, int) {
        for (int i = 0; i < 3; ++i) {
            cairo_save(cr);
            cairo_translate(cr, w / 2.0, 10 + 18 * i);
            cairo_scale(cr, 0.6, 1);
            cairo_arc(cr, 0, 0, 12, 0, 2 * M_PI);
            cairo_restore(cr);
            SetColor(cr, Hex(0x8A8A90));
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
        }
    }));
    return pieces;
}

} // namespace SampleArt
