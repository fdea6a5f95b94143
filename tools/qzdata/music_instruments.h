// The synthesised instruments of the music modules. Pitched instruments play their written note:
// C-4 of the tracker sounds as middle C (C2SPD = frames per cycle x 261.63 Hz), and looped ones
// loop an exact whole number of cycles of every partial, so a held note never clicks.
#pragma once

#include "tools/qzdata/s3m_writer.h"

namespace instruments {

// Drums, played at C-4.
S3mSample make_kick(const char* name, double punch_hz, double low_hz, double decay, uint32_t seed);
S3mSample make_snare(const char* name, double tone_hz, double decay, double brightness,
                     uint32_t seed);
S3mSample make_clap(const char* name, uint32_t seed);
S3mSample make_hat(const char* name, double decay, uint32_t seed);
S3mSample make_crash(const char* name, uint32_t seed);
S3mSample make_tom(const char* name, uint32_t seed);  // pitched: play it on different notes
S3mSample make_rim(const char* name, uint32_t seed);
S3mSample make_shaker(const char* name, uint32_t seed);

// Pitched, looped while held.
S3mSample make_bass(const char* name, double brightness, double pluck, double square_mix,
                    uint32_t seed);
S3mSample make_pad(const char* name, double brightness, double attack, uint32_t seed);
S3mSample make_dark_pad(const char* name, uint32_t seed);
S3mSample make_lead(const char* name, double brightness, double pulse_mix, uint32_t seed);
S3mSample make_soft_lead(const char* name, uint32_t seed);
S3mSample make_stab(const char* name, uint32_t seed);

// Pitched, one-shot with their own decay.
S3mSample make_epiano(const char* name, uint32_t seed);
S3mSample make_bell(const char* name, uint32_t seed);
S3mSample make_pluck(const char* name, double brightness, double decay, uint32_t seed);

}  // namespace instruments
