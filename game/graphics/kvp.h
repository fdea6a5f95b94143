// The game's picture format: "KV pic", 16-bit width and height, run-length coded pixels, then the
// 768-byte palette.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Decodes the picture at the file offset into dest, which holds exactly dest_bytes bytes. A missing
// file, a foreign file, or a picture whose width x height is not dest_bytes ends the program with
// its message and status 1 (after releasing the keyboard handler and the sound kit).
void load_kvp_pixels(const char* name, uint8_t* dest, long dest_bytes, long offset = 0);
// The decoding step of load_kvp_pixels on a file image in memory: false with the message the
// loader stops with when the bytes are not the picture expected.
bool decode_kvp_pixels(const uint8_t* file, size_t file_size, long offset, uint8_t* dest,
                       long dest_bytes, const char* name, std::string* message);
// The last 768 bytes of the file into dest (a missing or too short file ends the program as above).
void read_kvp_palette(const char* name, uint8_t* dest);

// The coded form of a picture, for the generator and the image library.
std::vector<uint8_t> encode_kvp(int width, int height, const uint8_t* pixels,
                                const uint8_t* palette);
// Writes the file whole or not at all. False on failure.
bool write_kvp(const char* name, int width, int height, const uint8_t* pixels,
               const uint8_t* palette);
