#pragma once

#include <QFont>

// The font of the whole window: Tahoma at 8 points, 11 pixels at 96 dpi. Where the system has
// no Tahoma, Wine's free Tahoma-compatible font is used when it is installed, else the
// system's sans-serif at the same pixel height. Characters the font lacks (Thai, CJK, Arabic,
// Hebrew, Devanagari) come from the Noto fonts where they are installed.
QFont designFont();
