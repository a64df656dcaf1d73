/*
 * Resizes the X window beneath an SDL window through Xlib, after comparing the server's own idea
 * of its size with the wanted one. Builds without SDL's X11 driver always answer false.
 */
#include "platform/window/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace eng {

bool ResizeX11Window(SDL_Window* window, int x, int y, int w, int h, bool move) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL reads this version before filling the struct, so it must be set first.
    SDL_VERSION(&info.version);
    if (!window || w <= 0 || h <= 0 || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    ::Window xw = info.info.x11.window;
    XWindowAttributes real;
    // Only the size is compared: a window already w x h is not moved, even with `move`.
    if (!XGetWindowAttributes(display, xw, &real) || (real.width == w && real.height == h)) return false;
    if (move)
        XMoveResizeWindow(display, xw, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h));
    else
        XResizeWindow(display, xw, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XSync(display, False);
    return true;
#else
    (void)window, (void)x, (void)y, (void)w, (void)h, (void)move;
    return false;
#endif
}

}  // namespace eng
