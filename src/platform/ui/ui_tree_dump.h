#pragma once
// A text description of every visible UI element, canvas by canvas in draw order:
// one line per active element with its name and world rectangle (x, y, width,
// height; screen pixels on a screen canvas), then one line per enabled graphic or
// control on it. For tests and debugging.
#include <string>

namespace eng {

class Engine;
class Canvas;

std::string DumpUITree(Engine& engine);
std::string DumpUITree(Canvas& canvas);

}  // namespace eng
