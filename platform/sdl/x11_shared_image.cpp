#include "platform/sdl/x11_shared_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>

namespace {

// Frames that may go out before the server is known to have read them: about a tenth of a second
// at 60 a second. A server that falls further behind is waited for, so the backlog stays bounded.
constexpr int kFramesInFlight = 6;

// Set by the error handler that watches the attach.
std::atomic<bool> attachRefused{false};

int note_attach_refused(Display*, XErrorEvent*) {
    attachRefused = true;
    return 0;
}

// A server on another machine, or one that may not map our memory, refuses the attach with an
// error, which would otherwise end the program.
bool attach_segment(Display* display, XShmSegmentInfo* segment) {
    XSync(display, False);
    attachRefused = false;
    XErrorHandler before = XSetErrorHandler(note_attach_refused);
    const bool sent = XShmAttach(display, segment);
    XSync(display, False);
    XSetErrorHandler(before);
    return sent && !attachRefused;
}

bool native_byte_order(const XImage* image) {
    const uint16_t probe = 1;
    const bool little = *reinterpret_cast<const uint8_t*>(&probe) == 1;
    return image->byte_order == (little ? LSBFirst : MSBFirst);
}

}  // namespace

bool X11SharedImage::create(Display* display, Window window, int width, int height) {
    release();
    if (!display || width <= 0 || height <= 0 || !XShmQueryExtension(display)) return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    display_ = display;
    window_ = window;
    image_ = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth),
                             ZPixmap, nullptr, &segment_, static_cast<unsigned>(width),
                             static_cast<unsigned>(height));
    if (!image_ || image_->bits_per_pixel != 32 || !native_byte_order(image_)) {
        free_local();
        return false;
    }
    const size_t bytes = static_cast<size_t>(image_->bytes_per_line) * static_cast<size_t>(height);
    segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
        free_local();
        return false;
    }
    void* address = shmat(segment_.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(segment_.shmid, IPC_RMID, nullptr);
        free_local();
        return false;
    }
    segment_.shmaddr = image_->data = static_cast<char*>(address);
    segment_.readOnly = False;
    attached_ = attach_segment(display, &segment_);
    // Both sides hold it now, or the server never will: it goes with the last to let go, however
    // the program ends.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (!attached_) {
        free_local();
        return false;
    }
    gc_ = XCreateGC(display, window, 0, nullptr);
    view_ = SDL_CreateRGBSurfaceFrom(image_->data, width, height, 32, image_->bytes_per_line,
                                     static_cast<Uint32>(attributes.visual->red_mask),
                                     static_cast<Uint32>(attributes.visual->green_mask),
                                     static_cast<Uint32>(attributes.visual->blue_mask), 0);
    if (!view_) {
        release();
        return false;
    }
    return true;
}

void X11SharedImage::release() {
    if (!image_) return;
    if (gc_) XFreeGC(display_, gc_);
    if (attached_) {
        XShmDetach(display_, &segment_);
        // The server may still be reading a frame: the memory goes only once it has let go.
        XSync(display_, False);
    }
    free_local();
}

void X11SharedImage::abandon() {
    gc_ = nullptr;
    attached_ = false;
    free_local();
}

void X11SharedImage::free_local() {
    if (view_) SDL_FreeSurface(view_);
    view_ = nullptr;
    if (segment_.shmaddr) shmdt(segment_.shmaddr);
    if (image_) {
        image_->data = nullptr;  // the segment's, not the library's to free
        XDestroyImage(image_);
    }
    image_ = nullptr;
    segment_ = {};
    gc_ = nullptr;
    attached_ = false;
    framesUnanswered_ = 0;
    lastPutRequest_ = 0;
}

void X11SharedImage::prepare_to_write() {
    if (!image_) return;
    // Any event or reply tells how far the server has read; without one, a round trip now and
    // then instead of one a frame.
    if (LastKnownRequestProcessed(display_) >= lastPutRequest_) framesUnanswered_ = 0;
    if (framesUnanswered_ < kFramesInFlight) return;
    XSync(display_, False);
    framesUnanswered_ = 0;
}

void X11SharedImage::put(const SDL_Rect* rects, int count) {
    if (!image_) return;
    for (int i = 0; i < count; ++i) {
        const SDL_Rect& r = rects[i];
        XShmPutImage(display_, window_, gc_, image_, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                     static_cast<unsigned>(r.h), False);
    }
    lastPutRequest_ = NextRequest(display_) - 1;
    ++framesUnanswered_;
    XFlush(display_);
}
