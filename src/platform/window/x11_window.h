#pragma once
// The X window under an SDL window, for what SDL leaves to a window manager. Apart
// from window.cpp: Xlib's macros (KeyPress, None, Status) must not reach other code.
struct SDL_Window;

namespace eng {

// Gives the X window under `window` the size w x h (and with `move` the place x, y)
// when it has another size, and waits for the server. False when the window is not
// an X window or already had that size.
bool ResizeX11Window(SDL_Window* window, int x, int y, int w, int h, bool move);

}  // namespace eng
