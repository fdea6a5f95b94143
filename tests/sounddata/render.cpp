/*
 * Decodes module bytes with libopenmpt into float samples and timing figures for tests to compare.
 * Each call parses the bytes afresh, and libopenmpt's own exceptions do not reach the caller: they
 * become a time of -1 or a log text.
 */
#include "tests/sounddata/render.h"

#include <libopenmpt/libopenmpt.hpp>

#include <sstream>
#include <vector>

double order_start_seconds(const std::vector<uint8_t>& bytes, int order) {
    try {
        openmpt::module mod(bytes);
        return mod.set_position_order_row(order, 0);
    } catch (const openmpt::exception&) {
        return -1.0;
    }
}

Rendered render_module(const std::vector<uint8_t>& bytes, double seconds, int rate) {
    Rendered out;
    std::ostringstream log;
    try {
        openmpt::module mod(bytes, log);
        // Set before rendering starts, so a later libopenmpt exception leaves it true and adds its
        // text to the log.
        out.loaded = true;
        {
            // One pass played to its exact end, to find where the second begins.
            openmpt::module once(bytes);
            // The default fades out past the end, which would add frames to the pass.
            once.ctl_set_text("play.at_end", "stop");
            std::vector<float> scratch(4096);
            size_t got = 0;
            while ((got = once.read(rate, scratch.size(), scratch.data())) > 0)
                out.pass_frames += got;
        }
        out.duration = mod.get_duration_seconds();
        out.channels = mod.get_num_channels();
        mod.set_repeat_count(-1);
        const size_t frames = static_cast<size_t>(seconds * rate);
        out.left.resize(frames);
        out.right.resize(frames);
        size_t done = 0;
        while (done < frames) {
            const size_t want = std::min<size_t>(4096, frames - done);
            const size_t got =
                mod.read(rate, want, out.left.data() + done, out.right.data() + done);
            if (got == 0) break;
            done += got;
        }
        // Frames never rendered are still zero and would pass for silence.
        out.left.resize(done);
        out.right.resize(done);
    } catch (const openmpt::exception& e) {
        log << "exception: " << e.what();
    }
    out.log = log.str();
    return out;
}
