// The three music modules of music/, composed and orchestrated here with instruments synthesised by
// the generator: menu.s3m (menus: slow and moody, over a minute), back.s3m (levels: driving) and
// mielip2.s3m (levels: darker, tense), which run over four minutes in sections that develop, since
// a level lasts five minutes and more. Each song's intro plays once, then the song jumps back
// seamlessly to its first full section.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/qzdata/s3m_writer.h"

constexpr std::array<const char*, 3> kMusicFiles = {"menu.s3m", "back.s3m", "mielip2.s3m"};

// Module `index` of kMusicFiles, built the same on every call.
S3mModule make_music_module(size_t index);
