// Right-aligning a number's text in its field.
#pragma once

#include <string>

// Blanks in front up to the width; a longer text stays whole.
inline std::string InField(std::string text, int width) {
    if (width > static_cast<int>(text.size())) text.insert(0, width - text.size(), ' ');
    return text;
}
