#pragma once
// What a player sees of a level, and nothing more: the screen's UI (the active
// elements of the screen canvases with their rectangles, texts, fills and buttons)
// and the visible objects of the world as the main camera puts them on the screen.
// The bots decide from a BotView alone; only BotView::Capture looks at the engine,
// and it reads what the renderer would draw (UI components, `eng::Visual`s and the
// camera), never the run's state.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/vector2.h"
#include "platform/ui/rect_transform.h"

namespace eng {
class Engine;
}

namespace sim {

struct SeenElement {
    std::string name;
    std::string screen;       // the name of its top element under the canvas ("GameScreen")
    eng::Rect rect;           // screen pixels, origin bottom left
    std::string text;         // a text element's text
    float fill = -1.0f;       // an image's fill amount; -1 without an image
    bool button = false;      // it takes clicks
    bool interactable = false;
};

struct SeenObject {
    enum class Kind { Hero, Enemy, Boss, Coin, Gem, Obstacle, Ground, Gun };  // Gun: one in the hero's hand
    Kind kind = Kind::Obstacle;
    eng::Vector2 at;    // screen pixels of its foot point
    eng::Rect extent;   // screen rectangle of its footprint on the ground
    float depth = 0.0f; // distance in front of the camera
};

struct BotView {
    float width = 0.0f, height = 0.0f;  // the screen
    std::vector<SeenElement> ui;        // depth first, in drawing order
    std::vector<SeenObject> objects;    // on screen (the ground also when partly)

    // The first shown element of that name, or nullptr.
    const SeenElement* Find(std::string_view name) const;
    // The first element of that name inside the element `parent` (by rectangle and
    // order: the first one listed after it that lies within it).
    const SeenElement* FindIn(std::string_view parent, std::string_view name) const;
    bool Shows(std::string_view name) const { return Find(name) != nullptr; }
    // The hero, or nullptr when not on screen.
    const SeenObject* Hero() const;

    // Looks at the engine's screen: screen canvases and visible objects.
    static BotView Capture(eng::Engine& engine);
};

}  // namespace sim
