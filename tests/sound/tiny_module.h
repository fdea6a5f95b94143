// A small valid S3M built in memory: one channel, one looped 8-bit square-wave instrument, one
// pattern of 64 rows at the fastest pace (about 0.63 s), a note on row 0.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> tiny_s3m();
