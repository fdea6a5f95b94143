/*
 * Wraps libopenmpt for the music tests: it renders a module to float samples, measures its length
 * and order start times, and reads its score as text and numbers. Every call loads its own module
 * from the bytes, so no playback position carries over from one call to the next. Library
 * exceptions stop here and become -1, an empty score or a log entry.
 */
#include "tests/sounddata/render.h"

#include <libopenmpt/libopenmpt.hpp>

#include <sstream>
#include <vector>

double order_start_seconds(const std::vector<uint8_t>& bytes, int order) {
    try {
        openmpt::module mod(bytes);
        // Seeking returns the time of the position reached, so nothing has to be rendered.
        return mod.set_position_order_row(order, 0);
    } catch (const openmpt::exception&) {
        return -1.0;
    }
}

ScoreCell read_cell(const openmpt::module& mod, int32_t p, int32_t r, int32_t c) {
    using openmpt::module;
    ScoreCell cell;
    for (int k : {module::command_note, module::command_instrument, module::command_volume,
                  module::command_effect, module::command_parameter})
        cell.text += mod.format_pattern_row_channel_command(p, r, c, k) + " ";
    cell.note = mod.format_pattern_row_channel_command(p, r, c, module::command_note);
    cell.instrument = mod.get_pattern_row_channel_command(p, r, c, module::command_instrument);
    cell.effect = mod.format_pattern_row_channel_command(p, r, c, module::command_effect);
    cell.parameter = mod.get_pattern_row_channel_command(p, r, c, module::command_parameter);
    return cell;
}

Score read_score(const std::vector<uint8_t>& bytes) {
    Score out;
    try {
        const openmpt::module mod(bytes);
        out.sample_names = mod.get_sample_names();
        for (int32_t o = 0; o < mod.get_num_orders(); ++o) {
            const int32_t p = mod.get_order_pattern(o);
            // Skipped entries take no slot: with orders 0, marker, 1, pattern 1 lands at index 1
            // of the result.
            if (p < 0 || p >= mod.get_num_patterns()) continue;  // markers
            auto& rows = out.orders.emplace_back();
            for (int32_t r = 0; r < mod.get_pattern_num_rows(p); ++r) {
                auto& cells = rows.emplace_back();
                for (int32_t c = 0; c < mod.get_num_channels(); ++c)
                    cells.push_back(read_cell(mod, p, r, c));
            }
        }
    } catch (const openmpt::exception&) {
        // Drops whatever was read before the exception, so a caller never gets half a score.
        out = {};
    }
    return out;
}

double duration_seconds(const std::vector<uint8_t>& bytes) {
    try {
        return openmpt::module(bytes).get_duration_seconds();
    } catch (const openmpt::exception&) {
        return -1.0;
    }
}

Rendered render_module(const std::vector<uint8_t>& bytes, double seconds, int rate) {
    Rendered out;
    std::ostringstream log;
    try {
        openmpt::module mod(bytes, log);
        out.loaded = true;
        {
            // One pass played to its exact end, to find where the second begins.
            openmpt::module once(bytes);
            // The default at the end is a fade-out, whose frames would be counted into the pass.
            once.ctl_set_text("play.at_end", "stop");
            std::vector<float> scratch(4096);
            size_t got = 0;
            while ((got = once.read(rate, scratch.size(), scratch.data())) > 0)
                out.pass_frames += got;
        }
        out.duration = mod.get_duration_seconds();
        out.channels = mod.get_num_channels();
        mod.set_repeat_count(-1);
        // Zero seconds renders nothing, yet the pass length, duration and channel count are still
        // filled in.
        const size_t frames = static_cast<size_t>(seconds * rate);
        out.left.resize(frames);
        out.right.resize(frames);
        size_t done = 0;
        while (done < frames) {
            // One second at 44100 Hz takes ten chunks of 4096 frames and a last one of 3140.
            const size_t want = std::min<size_t>(4096, frames - done);
            const size_t got =
                mod.read(rate, want, out.left.data() + done, out.right.data() + done);
            if (got == 0) break;
            done += got;
        }
        // The size then tells how many frames were really played, even if playback stopped early.
        out.left.resize(done);
        out.right.resize(done);
    } catch (const openmpt::exception& e) {
        log << "exception: " << e.what();
    }
    out.log = log.str();
    return out;
}
