#include "net/input_sync.h"

#include <cmath>

void InputSync::reset() { *this = InputSync{}; }

void InputSync::add_local(FrameInput input) {
    while (local_end_ <= frame_ + delay_) local_[slot(local_end_++)] = input;
}

bool InputSync::can_advance() const {
    return frame_ < local_end_ && frame_ - remote_end_ < kPredictionWindow;
}

FrameInput InputSync::remote_input(int32_t f) const {
    if (f < remote_end_) return remote_[slot(f)];
    return remote_end_ > 0 ? remote_[slot(remote_end_ - 1)] : 0;
}

void InputSync::ran(int32_t f) { used_[slot(f)] = remote_input(f); }

InputPacket InputSync::outgoing() const {
    InputPacket p;
    p.senderFrame = frame_;
    p.ack = remote_end_;
    p.first = acked_;
    for (int32_t f = acked_; f < local_end_ && p.inputs.size() < kMaxInputsPerPacket; ++f)
        p.inputs.push_back(local_[slot(f)]);
    return p;
}

bool InputSync::receive(const InputPacket& packet) {
    const int32_t count = static_cast<int32_t>(packet.inputs.size());
    // The other can hold no input of ours that we have not made, and nothing it sends may lie
    // beyond what the ring keeps: an honest machine is never half a ring ahead of this one.
    if (packet.ack > local_end_ || packet.first < 0 || count > kMaxInputsPerPacket ||
        packet.first + count > frame_ + kRing / 2)
        return false;
    if (packet.ack > acked_) acked_ = packet.ack;
    if (packet.senderFrame > heard_frame_) heard_frame_ = packet.senderFrame;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t f = packet.first + i;
        if (f != remote_end_) continue;
        remote_[slot(f)] = packet.inputs[static_cast<size_t>(i)];
        ++remote_end_;
        if (f < frame_ && used_[slot(f)] != remote_[slot(f)] &&
            (rollback_from_ < 0 || f < rollback_from_))
            rollback_from_ = f;
    }
    return true;
}

bool InputSync::should_wait_tick(double rtt_frames) {
    const double ahead = static_cast<double>(frame_ - heard_frame_) - rtt_frames / 2;
    advantage_ = 0.9 * advantage_ + 0.1 * ahead;
    ++waits_ago_;
    // At most one tick in eight: a steady nudge, never a visible stall.
    if (advantage_ < 0.5 || waits_ago_ < 8) return false;
    waits_ago_ = 0;
    advantage_ -= 1.0;
    return true;
}

void InputSync::adapt_delay(double rtt_frames) {
    const double wanted = rtt_frames / 4;
    // Half a frame of hysteresis, so a round trip on the edge does not flip it every second.
    if (wanted > delay_ + 0.5 && delay_ < kMaxInputDelay) ++delay_;
    if (wanted < delay_ - 1.0 && delay_ > 1) --delay_;
}
