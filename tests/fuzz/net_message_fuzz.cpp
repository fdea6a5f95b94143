// A packet from the other machine, read as every kind of message; inputs go on into the rollback
// bookkeeping, which must refuse what does not fit rather than run past its ring.
#include <cstdint>
#include <vector>

#include "net/input_sync.h"
#include "net/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    HelloMsg hello;
    RefuseMsg refuse;
    StartMsg start;
    StateMsg state;
    ShopMsg shop;
    ReadyMsg ready;
    ByeMsg bye;
    decode(bytes, &hello);
    decode(bytes, &refuse);
    decode(bytes, &start);
    decode(bytes, &state);
    decode(bytes, &shop);
    decode(bytes, &ready);
    decode(bytes, &bye);
    InputsMsg inputs;
    if (decode(bytes, &inputs)) {
        static InputSync sync;
        sync.add_local(1);
        sync.receive(inputs.packet);
        if (sync.remote_end() - sync.frame() > kPredictionWindow + 400) __builtin_trap();
        if (sync.rollback_from() >= 0) sync.take_rollback();
        if (sync.can_advance()) {
            sync.ran(sync.frame());
            sync.advanced();
        }
        const InputPacket out = sync.outgoing();
        if (out.inputs.size() > kMaxInputsPerPacket) __builtin_trap();
    }
    return 0;
}
