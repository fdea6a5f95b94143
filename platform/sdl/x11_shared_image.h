// The window's picture in memory shared with the X server: a frame goes out as a request on the
// socket, with no wait for the server's reply.
#pragma once

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>

class X11SharedImage {
public:
    X11SharedImage() = default;
    X11SharedImage(const X11SharedImage&) = delete;
    X11SharedImage& operator=(const X11SharedImage&) = delete;
    // The backend releases the image while the display is there; at the end only our side is left.
    ~X11SharedImage() { abandon(); }

    // An image of the window's visual and the given size. False where the server cannot share
    // memory with us (no extension, a remote server, a refused attach) or the visual is not
    // 32 bits a pixel; nothing is left over then.
    bool create(Display* display, Window window, int width, int height);
    // Waits until the server has let go of the memory, then frees it.
    void release();
    // With the display gone: only our side of the memory is freed.
    void abandon();

    bool active() const { return image_ != nullptr; }
    int width() const { return view_ ? view_->w : 0; }
    int height() const { return view_ ? view_->h : 0; }
    // The pixels as SDL sees a surface; valid while the image lives.
    SDL_Surface* surface() const { return view_; }

    // Call before writing pixels: waits for the server if too many frames went out unanswered.
    void prepare_to_write();
    // Sends the rectangles of the image to the window and flushes the connection.
    void put(const SDL_Rect* rects, int count);

private:
    void free_local();

    Display* display_ = nullptr;
    Window window_ = 0;
    GC gc_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_ = {};
    SDL_Surface* view_ = nullptr;
    bool attached_ = false;             // the server has the segment
    unsigned long lastPutRequest_ = 0;  // the serial of the last frame's last request
    int framesUnanswered_ = 0;          // frames sent since the server was last known to be done
};
