// A virtual X server (Xvfb) of a test's own, for the tests that open the real window.
#pragma once

#include <string>
#include <vector>

// Whether a command is on PATH.
bool have_command(const std::string& name);
bool have_xvfb();

// One X server on a display number of the caller's choice, ended with the object.
class XServer {
public:
    // `xvfb_options` go to Xvfb after the screen's, e.g. an extension turned off.
    explicit XServer(int number, std::vector<std::string> xvfb_options = {});
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    bool ready() const { return ready_; }
    const std::string& display() const { return display_; }
    void kill_now();

private:
    std::string display_;
    int pid_ = -1;
    bool ready_ = false;
};
