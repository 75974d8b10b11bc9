#pragma once

#include <Qt>

// What a cell of the translation grid holds, as far as the translator's work goes. A model
// gives it under CellStateRole; the highlighting delegate decides how it looks.
enum class CellState {
    Text, // a text that needs no attention
    Absent, // the file has no such key
    Empty, // the key is there with an empty text
    Unchanged, // a later language that still holds exactly the reference language's text
};

inline constexpr int CellStateRole = Qt::UserRole + 1;
