// The bookkeeping of rollback play between two machines: each frame's input of both players, which
// frames ran on a guess of the other player's input, where a late input proves a guess wrong, how
// far ahead a machine may run, and the small input delay. No sockets and no world: the session
// feeds it what arrives and the frame loop asks it what to do.
#pragma once

#include <cstdint>
#include <vector>

// One player's controls in one frame, as the frame loop packs them.
using FrameInput = uint16_t;

constexpr int kPredictionWindow = 12;  // frames a machine may run past the other's last input
constexpr int kMaxInputDelay = 3;
constexpr int kMaxInputsPerPacket = 128;

struct InputPacket {
    int32_t senderFrame = 0;  // the next frame the sender will simulate
    int32_t ack = 0;          // how many of the receiver's inputs the sender holds
    int32_t first = 0;        // frame of inputs[0]
    std::vector<FrameInput> inputs;
};

class InputSync {
public:
    void reset();

    // Next frame to simulate; frames 0..frame()-1 have run.
    int32_t frame() const { return frame_; }
    // Frames 0..confirmed()-1 ran with both players' real inputs.
    int32_t confirmed() const { return frame_ < remote_end_ ? frame_ : remote_end_; }
    int32_t remote_end() const { return remote_end_; }
    int32_t local_end() const { return local_end_; }
    int input_delay() const { return delay_; }

    // This machine's controls now: they become the input of every frame up to frame() + delay
    // that has none yet.
    void add_local(FrameInput input);
    // Whether the next frame may run: it is within the window past the other's last input and
    // this machine has its own input for it.
    bool can_advance() const;
    // The inputs the next frame (or, in a re-simulation, frame f) runs with: the other's real input
    // where it has arrived, else the guess that he holds what he held last.
    FrameInput local_input(int32_t f) const { return local_[slot(f)]; }
    FrameInput remote_input(int32_t f) const;
    // The frame ran with remote_input(f) (normal or re-simulated).
    void ran(int32_t f);
    void advanced() { ++frame_; }

    // What to send now: every input of this machine the other has not acknowledged.
    InputPacket outgoing() const;
    // An arrived packet; late or repeated inputs are ignored. Returns false when it is malformed.
    bool receive(const InputPacket& packet);
    // The first frame that ran on a wrong guess, or -1; cleared by take_rollback().
    int32_t rollback_from() const { return rollback_from_; }
    void take_rollback() { rollback_from_ = -1; }

    // Keeping time: the other's frame as last heard plus half the round trip, against ours.
    // True when this machine should wait one tick to let the other catch up.
    bool should_wait_tick(double rtt_frames);
    // The delay follows the round trip (a quarter of it in frames, 1..kMaxInputDelay).
    void adapt_delay(double rtt_frames);

private:
    static constexpr int kRing = 512;
    static int slot(int32_t f) { return static_cast<int>(static_cast<uint32_t>(f) % kRing); }

    int32_t frame_ = 0;
    int32_t local_end_ = 0;
    int32_t remote_end_ = 0;
    int32_t acked_ = 0;
    int32_t rollback_from_ = -1;
    int32_t heard_frame_ = 0;
    int delay_ = 1;
    int waits_ago_ = 0;
    double advantage_ = 0;  // smoothed frames ahead of the other machine
    FrameInput local_[kRing] = {};
    FrameInput remote_[kRing] = {};
    FrameInput used_[kRing] = {};  // the remote input each frame ran with
};
