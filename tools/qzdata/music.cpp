/*
 * Composes three looping songs as Scream Tracker 3 modules and writes them into a music directory.
 * Progressions, melodies and drum lines are short strings, which the part writers parse and turn
 * into notes and effects in pattern cells, addressed by a row number that runs on across patterns.
 * The menu song calls those writers directly; the two in-game songs are mostly tables of sections,
 * one per pattern. The writers share a Song that remembers chord voicings and held chords, so
 * parts are written from front to back, and the closing loop jump is set last, when the number of
 * patterns is known.
 */
#include "tools/qzdata/music.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "tools/qzdata/generators.h"
#include "tools/qzdata/music_instruments.h"

namespace {

using namespace instruments;

// A row is a sixteenth note; a pattern holds four bars of 4/4.
constexpr int kBar = 16;

// ---- Notes and chords ----------------------------------------------------------------------

int pitch_class(const char*& p) {
    // Takes the letter and at most one sharp or flat, and leaves the caller's pointer on what
    // follows: the octave for parse_key, the chord suffix for parse_chords. The letter is stepped
    // over without a test for the end of the string, so the text has to hold at least one
    // character.
    int pc = 0;
    switch (*p++) {
        case 'C': pc = 0; break;
        case 'D': pc = 2; break;
        case 'E': pc = 4; break;
        case 'F': pc = 5; break;
        case 'G': pc = 7; break;
        case 'A': pc = 9; break;
        default: pc = 11; break;  // B
    }
    // Only a 'b' directly after the letter is a flat. Bb gives 11 - 1 = 10, while in A7b9 the 7
    // comes first and the b stays part of the suffix.
    if (*p == '#') {
        ++pc;
        ++p;
    } else if (*p == 'b') {
        --pc;
        ++p;
    }
    // Keeps the result within 0 to 11 when an accidental crosses the octave: Cb would be -1 and
    // becomes 11, B# would be 12 and becomes 0.
    return (pc + 12) % 12;
}

// "C#5" -> key number (60 = C-4 of the tracker, middle C).
int parse_key(const std::string& name) {
    // A4 splits into pitch class 9 and octave 4, which gives 12 * 5 + 9 = 69. The octave is read
    // with atoi, so a name without digits counts as octave 0.
    const char* p = name.c_str();
    const int pc = pitch_class(p);
    const int octave = std::atoi(p);
    return 12 * (octave + 1) + pc;
}

// One step of a progression. An empty tones list is the sign inside parse_chords that no suffix
// matched; the chords it returns have at least two tones.
struct Chord {
    int root = 0;            // pitch class
    std::vector<int> tones;  // intervals above the root
    int rows = kBar;
};

struct ChordQuality {
    const char* suffix;
    std::vector<int> tones;
};

// The root has to come first in each list, because upper_tones drops the front entry before the
// others and cuts from the back last. Intervals beyond 11, such as 14 for a ninth, are folded into
// one octave there. Suffixes are compared whole, so the order of the entries does not matter, and
// the empty suffix stands for a major triad.
const std::vector<ChordQuality> kChordQualities = {
    {"maj7", {0, 4, 7, 11}},  {"mmaj7", {0, 3, 7, 11}},
    {"madd9", {0, 3, 7, 14}}, {"add9", {0, 4, 7, 14}},
    {"sus4", {0, 5, 7}},      {"sus2", {0, 2, 7}},
    {"7b9", {0, 4, 10, 13}},  {"dim", {0, 3, 6}},
    {"m7", {0, 3, 7, 10}},    {"m9", {0, 3, 10, 14}},
    {"m6", {0, 3, 7, 9}},     {"7", {0, 4, 7, 10}},
    {"m", {0, 3, 7}},         {"5", {0, 7}},
    {"", {0, 4, 7}},
};

// "Am:16 Fmaj7:16 Esus4:8 E:8" (a length may be left out: one bar).
std::vector<Chord> parse_chords(const std::string& text) {
    // Blanks and bar lines both just separate tokens; a '|' neither checks nor moves a position.
    // Esus4:8 is cut at the colon into 8 rows and the name Esus4, from which pitch_class takes the
    // E and leaves sus4 for the lookup.
    std::vector<Chord> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '|')) ++i;
        if (i >= text.size()) break;
        size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '|') ++j;
        std::string token = text.substr(i, j - i);
        i = j;
        Chord c;
        const size_t colon = token.find(':');
        if (colon != std::string::npos) {
            // Text after the colon that is not a number reads as 0, and a chord of 0 rows is
            // stepped over by the writers without taking any time.
            c.rows = std::atoi(token.c_str() + colon + 1);
            token = token.substr(0, colon);
        }
        const char* p = token.c_str();
        c.root = pitch_class(p);
        const std::string suffix = p;
        for (const ChordQuality& q : kChordQualities) {
            if (suffix == q.suffix) {
                c.tones = q.tones;
                break;
            }
        }
        // An unknown suffix is not reported: the chord turns into a major triad on its root, so a
        // misspelling can only be heard.
        if (c.tones.empty()) c.tones = {0, 4, 7};
        out.push_back(c);
    }
    return out;
}

// Chord tones (pitch classes) for `voices` upper voices: the bass plays the root, so richer chords
// drop it first, then the fifth.
std::vector<int> upper_tones(const Chord& c, int voices) {
    // Fmaj7 for three voices loses its root and keeps {4, 7, 11}, which are A, C and E. A7b9 for
    // two voices loses the root, has no fifth to drop, and then loses its last tone, leaving {4,
    // 10}: C# and G.
    std::vector<int> t = c.tones;
    if (static_cast<int>(t.size()) > voices) t.erase(t.begin());
    if (static_cast<int>(t.size()) > voices) {
        auto fifth = std::find(t.begin(), t.end(), 7);
        if (fifth != t.end()) t.erase(fifth);
    }
    while (static_cast<int>(t.size()) > voices) t.pop_back();
    // Folding to pitch classes discards the octave, which voice_chord chooses anew. A chord with
    // too few tones, such as {0, 7} for three voices, is topped up with its root, which then has
    // to find a second key an octave apart, as voice_chord accepts only distinct keys.
    std::vector<int> pcs;
    for (int v : t) pcs.push_back((c.root + v) % 12);
    while (static_cast<int>(pcs.size()) < voices) pcs.push_back(c.root);
    return pcs;
}

// The voicing within [lo, hi] that moves least from the previous one (smooth voice leading).
std::vector<int> voice_chord(const Chord& c, int voices, int lo, int hi,
                             const std::vector<int>& previous) {
    const std::vector<int> pcs = upper_tones(c, voices);
    // Lists for each voice the keys in the range that carry its pitch class; the search below then
    // tries every combination of them. With a range of one or two octaves and two or three voices
    // that is a handful of cases, so nothing is pruned.
    std::vector<std::vector<int>> options(pcs.size());
    for (size_t k = 0; k < pcs.size(); ++k)
        for (int key = lo; key <= hi; ++key)
            if (key % 12 == pcs[k]) options[k].push_back(key);
    std::vector<int> best;
    int best_cost = 1 << 30;
    std::vector<size_t> idx(pcs.size(), 0);
    const int centre = (lo + hi) / 2;
    while (true) {
        std::vector<int> v;
        for (size_t k = 0; k < pcs.size(); ++k)
            if (!options[k].empty()) v.push_back(options[k][idx[k]]);
        std::sort(v.begin(), v.end());
        // Two voices on one key are refused, and so is an incomplete set, which arises when the
        // range holds no key for some tone. In that case no combination passes and the result
        // stays empty.
        const bool distinct = std::adjacent_find(v.begin(), v.end()) == v.end();
        if (distinct && v.size() == pcs.size()) {
            // Movement from the previous chord counts four times as much as distance from the
            // centre. Going from {55, 59} to a C chord within 52 to 67, {55, 64} costs 5 * 4 + 0 =
            // 20 and beats {52, 55} at 7 * 4 + 6 = 34. Without a previous chord of the same size,
            // just the centre and the spacing decide.
            int cost = 0;
            for (size_t k = 0; k < v.size(); ++k)
                cost += previous.size() == v.size() ? std::abs(v[k] - previous[k]) * 4 : 0;
            // Keep near the middle of the range and avoid clusters tighter than a major second.
            cost += std::abs((v.front() + v.back()) / 2 - centre);
            for (size_t k = 1; k < v.size(); ++k)
                if (v[k] - v[k - 1] < 2) cost += 20;
            // The strict comparison keeps the first of equally cheap voicings, so the same input
            // gives the same module on each run.
            if (cost < best_cost) {
                best_cost = cost;
                best = v;
            }
        }
        // Counts through the combinations like an odometer: the first voice advances, and when its
        // keys run out it returns to 0 and the next one advances. When the last one runs out as
        // well, everything has been tried.
        size_t k = 0;
        while (k < idx.size()) {
            if (++idx[k] < options[k].size()) break;
            idx[k] = 0;
            ++k;
        }
        if (k == idx.size()) break;
    }
    // Empty if the range cannot supply all tones. The chords writer copes by writing no notes, but
    // arpeggio indexes three tones directly, so its range has to span at least twelve keys.
    return best;
}

// ---- The module being written --------------------------------------------------------------

struct DrumHit {
    int instrument;
    int key;
    int volume;
};
using DrumKit = std::map<char, DrumHit>;

// The module under construction plus what the writers must remember between calls. Both held and
// voicing describe the music just before the current position, so writing a later pattern before
// an earlier one would make chords glide or lead from the wrong place.
struct Song {
    S3mModule module;
    std::vector<int> held;  // per channel: the instrument a held chord leaves sounding, 0 = none
    std::map<int, std::vector<int>> voicing;  // last chord per first channel, for voice leading

    // Turns a running row number into pattern and row, adding empty patterns as far as needed, so
    // merely asking for a cell can lengthen the song. Adding patterns can move the existing ones
    // in memory; do not keep a returned reference across a call that may reach a further pattern.
    S3mCell& cell(int pos, int ch) {
        const int p = pos / kS3mRows;
        while (static_cast<int>(module.patterns.size()) <= p)
            module.patterns.push_back(make_s3m_pattern(module.channels));
        return module.patterns[static_cast<size_t>(p)].at(pos % kS3mRows, ch);
    }
};

// The common way to strike a note. It also ends any held chord on the channel, which is why chords
// has to set held after calling it and a glide can only be chosen from the state before. Effects
// other than a release that already stand in the cell are kept.
void put_note(Song& s, int ch, int pos, int key, int instrument, int volume) {
    S3mCell& c = s.cell(pos, ch);
    c.note = s3m_note_from_key(key);
    c.instrument = static_cast<uint8_t>(instrument);
    c.volume = std::clamp(volume, 0, 64);
    s.held[static_cast<size_t>(ch)] = 0;
    // A release left there by another part would silence the new note at once.
    if (c.command == s3m_command('D')) {
        c.command = 0;
        c.info = 0;
    }
}

// A cell has room for one effect, so this replaces whatever stood there. Note and volume are left
// alone, which lets a glide or a release be added to a row that already has a note.
void put_effect(Song& s, int ch, int pos, char command, uint8_t info) {
    S3mCell& c = s.cell(pos, ch);
    c.command = s3m_command(command);
    c.info = info;
}

// A quick fade instead of a hard cut: fifteen steps a tick, silent within the row.
void release(Song& s, int ch, int pos) {
    // At the speed of 6 ticks a row set in start_song, five sliding ticks already take away 5 * 15
    // = 75, more than the full volume of 64. Called on a row that already has a note, it would
    // fade that note, so a release belongs before the note of the same row, where put_note can
    // clear it.
    put_effect(s, ch, pos, 'D', 0x0F);
    s.held[static_cast<size_t>(ch)] = 0;
}

// Drum line: one character per row, '.' = nothing.
void drums(Song& s, int ch, int pos, const std::string& line, const DrumKit& kit) {
    // The line may have any length and runs on across bars and patterns. Characters missing from
    // the kit are passed over just like '.', so a typing slip leaves a gap rather than an error.
    for (size_t i = 0; i < line.size(); ++i) {
        auto it = kit.find(line[i]);
        if (it == kit.end()) continue;
        put_note(s, ch, pos + static_cast<int>(i), it->second.key, it->second.instrument,
                 it->second.volume);
    }
}

// Melody: "A4:4 C5:2 r:2 | E5:8"; r = rest, "!" after a note accents it, "~" glides into it from
// the note before. Held notes get a gentle vibrato after a beat. Returns the position after the
// last note.
int melody(Song& s, int ch, int pos, const std::string& text, int instrument, int volume,
           int transpose = 0, bool vibrato = true) {
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '|')) ++i;
        if (i >= text.size()) break;
        size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '|') ++j;
        const std::string token = text.substr(i, j - i);
        i = j;
        const size_t colon = token.find(':');
        // A note without a length lasts 4 rows, one beat, unlike a chord, which lasts a whole bar.
        // Lengths are simply added up: a text that comes to more than 64 rows runs into the next
        // pattern, and a shorter one leaves its last note sounding.
        const int rows = colon == std::string::npos ? 4 : std::atoi(token.c_str() + colon + 1);
        const std::string name = token.substr(0, colon);
        if (name == "r") {
            // The rest fades the channel on its first row and then just takes up its length.
            release(s, ch, pos);
        } else {
            int vol = volume;
            bool glide = false;
            std::string key_name = name;
            // Strips the marks from the end, in any order, before the name reaches parse_key. The
            // accent is worked out from the original volume, so repeating the mark adds nothing:
            // 50 becomes 58, and 60 stops at 64.
            while (!key_name.empty() && (key_name.back() == '!' || key_name.back() == '~')) {
                if (key_name.back() == '!') vol = std::min(64, volume + 8);
                if (key_name.back() == '~') glide = true;
                key_name.pop_back();
            }
            put_note(s, ch, pos, parse_key(key_name) + transpose, instrument, vol);
            if (glide) put_effect(s, ch, pos, 'G', 0x10);  // quick enough to arrive within the row
            // A note of 6 rows gets vibrato on rows 4 and 5. Starting at row 4 keeps it off the
            // note's own row, whose single effect slot may hold the glide.
            if (vibrato && rows >= 6)
                for (int r = 4; r < rows; ++r) put_effect(s, ch, pos + r, 'H', 0x71);
        }
        pos += rows;
    }
    return pos;
}

// Chords on consecutive channels, voice-led; `rhythm` (one character per row, repeated over each
// chord) = 'X' strike, 'x' release, '.' hold. Without a rhythm the chords are held: each voice
// glides to its next note instead of being struck again, so a pad never drops out between chords.
void chords(Song& s, int first_ch, int voices, int pos, const std::string& progression,
            int instrument, int volume, int lo, int hi, const std::string& rhythm = "") {
    // The memory is kept per first channel and outlives the call, so voice leading continues over
    // section borders. A map reference stays valid when other entries are added.
    std::vector<int>& previous = s.voicing[first_ch];
    for (const Chord& c : parse_chords(progression)) {
        const std::vector<int> v = voice_chord(c, voices, lo, hi, previous);
        previous = v;
        // True only if the chord is to be held and every voice still holds a note of this same
        // instrument. It has to be settled before the rows are written, since put_note clears
        // held. The first chord after a release or a rhythmic passage is therefore struck, and the
        // following ones glide.
        bool sounding = rhythm.empty();
        for (int k = 0; k < voices; ++k)
            sounding = sounding &&
                       s.held[static_cast<size_t>(first_ch) + static_cast<size_t>(k)] == instrument;
        for (int r = 0; r < c.rows; ++r) {
            // The rhythm is counted from the start of each chord, not of the bar: a chord of 8
            // rows plays the first half of a 16-character rhythm and the next chord begins it
            // again.
            const char what = rhythm.empty() ? (r == 0 ? 'X' : '.')
                                             : rhythm[static_cast<size_t>(r) % rhythm.size()];
            for (int k = 0; k < voices && k < static_cast<int>(v.size()); ++k) {
                if (what == 'X') {
                    put_note(s, first_ch + k, pos + r, v[static_cast<size_t>(k)], instrument,
                             volume);
                    // The glide has to follow put_note and shares the cell with the new note: the
                    // player then takes that note as the target to slide to instead of striking
                    // it.
                    if (sounding) put_effect(s, first_ch + k, pos + r, 'G', 0x20);
                    // Marks the voice as held only now, because put_note has just reset the mark.
                    // Rhythmic chords stay unmarked, so a held chord after them starts with a
                    // fresh strike.
                    if (rhythm.empty())
                        s.held[static_cast<size_t>(first_ch) + static_cast<size_t>(k)] = instrument;
                }
                if (what == 'x') release(s, first_ch + k, pos + r);
            }
        }
        pos += c.rows;
    }
}

// Bass line over a progression: per row 'R' root, 'r' soft root, 'O' octave, '5' fifth, '3' third,
// '7' seventh, 'A' approach to the next chord from a semitone below, 'x' release, '.' hold.
void bass(Song& s, int ch, int pos, const std::string& progression, const std::string& line,
          int instrument, int volume, int low_key) {
    const std::vector<Chord> prog = parse_chords(progression);
    for (size_t n = 0; n < prog.size(); ++n) {
        const Chord& c = prog[n];
        // The last chord looks ahead to the first chord of the same progression, not to the
        // following section. In "Am C D B" above low key 40 the final approach is 44, a semitone
        // below the A at 45.
        const Chord& next = prog[(n + 1) % prog.size()];
        // Finds the lowest key from low_key upwards with the chord's pitch class. For A (9) and
        // low_key 38, 9 - 38 = -29 leaves a remainder of -5 in C++; adding 12 makes it 7, so the
        // root is 45. Without that addition, roots would land below low_key.
        const int root = low_key + ((c.root - low_key) % 12 + 12) % 12;
        const int next_root = low_key + ((next.root - low_key) % 12 + 12) % 12;
        // The chord is minor if it contains the interval 3; otherwise '3' plays the major third,
        // even over a sus chord. Likewise '7' plays 11 only where the chord has a major seventh,
        // and 10 in other cases.
        const bool minor = std::find(c.tones.begin(), c.tones.end(), 3) != c.tones.end();
        const bool has_seventh = std::find(c.tones.begin(), c.tones.end(), 11) != c.tones.end();
        for (int r = 0; r < c.rows; ++r) {
            // Counted from the start of the chord, so 'R' at the front of the line falls on each
            // chord change, also when a chord lasts half a bar. The line must not be empty, as its
            // length is the divisor.
            const char what = line[static_cast<size_t>(r) % line.size()];
            int key = -1;
            int vol = volume;
            switch (what) {
                case 'R': key = root; break;
                case 'r':
                    key = root;
                    vol = volume * 3 / 4;
                    break;
                case 'O': key = root + 12; break;
                case '5': key = root + 7; break;
                case '3': key = root + (minor ? 3 : 4); break;
                case '7': key = root + (has_seventh ? 11 : 10); break;
                // This may fall just under low_key: with a low_key of 38 the approach to D is 37.
                case 'A': key = next_root - 1; break;
                case 'x': release(s, ch, pos + r); break;
                default: break;
            }
            // A key of -1 means that the row has no note, which leaves '.', 'x' and unknown
            // characters without one.
            if (key >= 0) put_note(s, ch, pos + r, key, instrument, vol);
        }
        pos += c.rows;
    }
}

// Broken chords: per row a digit picks a tone of the chord (0 = lowest of the voicing, 3 = the
// lowest an octave up, ...), 'x' releases, '.' holds.
void arpeggio(Song& s, int ch, int pos, const std::string& progression, const std::string& line,
              int instrument, int volume, int lo, int hi) {
    // Voice leading starts anew with each call and stays apart from the Song's voicing memory, so
    // the figure does not depend on the section before it.
    std::vector<int> previous;
    for (const Chord& c : parse_chords(progression)) {
        // For Am within 57 to 69 the candidates are {57, 60, 64} at distance 3 from the centre and
        // {60, 64, 69} at distance 1, so the second wins. A following Fmaj7 has the same three
        // upper tones and stays on the same keys.
        std::vector<int> v = voice_chord(c, 3, lo, hi, previous);
        previous = v;
        for (int r = 0; r < c.rows; ++r) {
            const char what = line[static_cast<size_t>(r) % line.size()];
            if (what >= '0' && what <= '9') {
                const int d = what - '0';
                // Digits count up through the voicing and go on an octave higher after each three.
                // With {60, 64, 69}, 0 is 60, 2 is 69, 3 is 72 and 4 is 76.
                const int key = v[static_cast<size_t>(d % 3)] + 12 * (d / 3);
                // A touch more on each beat, so the figure pulses instead of ticking evenly.
                put_note(s, ch, pos + r, key, instrument, r % 4 == 0 ? volume + 4 : volume);
            } else if (what == 'x') {
                release(s, ch, pos + r);
            }
        }
        pos += c.rows;
    }
}

// A quieter copy of channel `from` on channel `to`, `delay` rows later, for rows [begin, end); the
// last echoes spill over into the rows after `end`.
void echo(Song& s, int from, int to, int begin, int end, int delay, int volume_percent) {
    // Reads what already stands on the source channel, so the source part has to be written first.
    // Notes and effects are copied separately: vibrato, glides and releases follow the lead with
    // the same delay, and a source row with neither leaves the target row as it was.
    for (int pos = begin; pos < end; ++pos) {
        const S3mCell src = s.cell(pos, from);
        // Asked for even when there is nothing to copy, so the last rows reach into the following
        // pattern and create it if needed. A song's last section must therefore not use an echo,
        // or an extra, nearly empty pattern would come before the loop jump.
        S3mCell& dst = s.cell(pos + delay, to);
        if (src.note != kS3mNoNote) {
            dst.note = src.note;
            dst.instrument = src.instrument;
            // Whole-number division rounds down: a lead at 48 with 45 percent gives 21.
            dst.volume = src.volume * volume_percent / 100;
        }
        if (src.command != 0) {
            dst.command = src.command;
            dst.info = src.info;
        }
    }
}

// First row of bar b in the given pattern, counted from the start of the song; bar(1, 2) is 64 +
// 32 = 96.
int bar(int pattern, int b = 0) { return pattern * kS3mRows + b * kBar; }

// The section every song loops back to: the first in which all its parts play, so the intro and
// the lead-in are heard once and the loop lands at full strength.
constexpr int kLoopPattern = 2;

// Closes the song: a jump back to the first full section on the last row, so it loops without a
// gap. On that section's first row every channel that does not start a note there is released and
// every note there is struck afresh instead of gliding, so that nothing from the end of the song
// hangs on into it and both passes through the section sound the same.
void finish(Song& s) {
    // Has to run after all parts are in place, since it inspects the finished first row of the
    // loop section and takes the last existing pattern as the end of the song.
    const int target = bar(kLoopPattern);
    for (int ch = 0; ch < s.module.channels; ++ch) {
        S3mCell& c = s.cell(target, ch);
        if (c.note != kS3mNoNote && c.command == s3m_command('G')) {
            c.command = 0;
            c.info = 0;
        }
        // Covers channels that are empty on this row. On the first pass the release may find
        // something still ringing from the lead-in, on later passes from the end of the song; it
        // silences both.
        if (c.note == kS3mNoNote && c.command == 0) release(s, ch, target);
    }
    const int patterns = static_cast<int>(s.module.patterns.size());
    // The order list plays the patterns in sequence, each once, so order number and pattern number
    // are the same. The jump depends on that: its parameter is a position in the order list, while
    // kLoopPattern is a pattern number.
    s.module.orders.clear();
    for (int p = 0; p < patterns; ++p) s.module.orders.push_back(static_cast<uint8_t>(p));
    const int last = patterns * kS3mRows - 1;
    S3mCell* jump = &s.cell(last, 0);  // every channel busy: the jump wins over channel 0's effect
    // Going from the last channel down to the first leaves the jump on the lowest-numbered channel
    // whose effect slot is free. Channel 0 was chosen beforehand for the case that none is.
    for (int ch = s.module.channels - 1; ch >= 0; --ch)
        if (s.cell(last, ch).command == 0) jump = &s.cell(last, ch);
    jump->command = s3m_command('B');
    jump->info = static_cast<uint8_t>(kLoopPattern);
}

// `preamp` sets the module's loudness: each song is brought to about the same peak, with room left
// under full scale for the sound effects mixed on top.
Song start_song(const char* title, int tempo, int preamp, int channels,
                std::vector<uint8_t> panning) {
    // Expects one panning entry per channel. It also sizes the held list, which every later note
    // and release indexes by channel, so a Song must come from here before anything is written.
    Song s;
    s.module.title = title;
    // With 6 ticks a row and four rows a beat, the tempo number equals beats per minute: 140 gives
    // 56 ticks a second, and a beat takes 24 of them.
    s.module.initial_speed = 6;
    s.module.initial_tempo = static_cast<uint8_t>(tempo);
    s.module.global_volume = 64;
    s.module.master_volume = static_cast<uint8_t>(preamp);
    s.module.stereo = true;
    s.module.channels = channels;
    s.module.panning = std::move(panning);
    s.held.assign(static_cast<size_t>(channels), 0);
    return s;
}

// ---- menu.s3m: A minor, slow, moody ----------------------------------------------------------

namespace menu {

// Instrument numbers count from 1 and must follow the order of the sample list in make_menu;
// inserting a sample there without a new entry here would shift every later instrument. 0 is kept
// for no instrument, as in Song::held.
enum { kKick = 1, kSnare, kRim, kHat, kShaker, kBass, kPad, kPiano, kFlute, kBell, kCrash };
// The menu has its own channel layout, so chHat is 1 here but 2 in the in-game songs. The pad's
// three voices occupy channels 3 to 5, which is why the piano starts at 6.
enum { chDrum = 0, chHat, chBass, chPad, chPiano = 6, chLead };
const int pad_vol = 22, piano_vol = 27, lead_vol = 46, bass_vol = 42;
// The arpeggio range spans thirteen keys, so each pitch class is found at least once, as arpeggio
// needs. The pad range is wider to give voice leading a choice of octaves.
const int pad_lo = 55, pad_hi = 72, arp_lo = 57, arp_hi = 69;

const DrumKit& kit() {
    static const DrumKit k = {
        {'k', {kKick, 60, 52}},  {'K', {kKick, 60, 60}},   {'s', {kSnare, 60, 36}},
        {'g', {kSnare, 60, 16}}, {'r', {kRim, 60, 30}},    {'h', {kHat, 60, 28}},
        {'H', {kHat, 60, 38}},   {'z', {kShaker, 60, 32}}, {'c', {kCrash, 60, 30}},
    };
    return k;
}

// Intro, groove and theme.
void first_half(Song& s) {
    // 0: intro, pad and piano alone.
    const char* intro = "Am Fmaj7 Dm7 Esus4:8 E:8";
    // The four bars come to 16 + 16 + 16 + 8 + 8 = 64 rows. Chords, piano and bass are given
    // progressions of the same timing because nothing else keeps them in step.
    chords(s, chPad, 3, bar(0), intro, kPad, pad_vol, pad_lo, pad_hi);
    arpeggio(s, chPiano, bar(0), intro, "0.1.2.4.3.2.1.2.", kPiano, piano_vol, arp_lo, arp_hi);
    melody(s, chLead, bar(0), "A5:32 | F5:24 G#5:8", kBell, 26, 0, false);
    // Starts in the third bar. As the line begins again with every chord, the root sounds on rows
    // 32, 48 and 56 even though the line has a single R.
    bass(s, chBass, bar(0, 2), "Dm7 Esus4:8 E:8", "R...............", kBass, bass_vol - 8, 38);
    drums(s, chHat, bar(0, 2), "z...z...z...z.z.z...z...z...z.zz", kit());

    // 1: the groove.
    const char* verse = "Am Fmaj7 C G";
    chords(s, chPad, 3, bar(1), verse, kPad, pad_vol, pad_lo, pad_hi);
    arpeggio(s, chPiano, bar(1), verse, "0.1.2.4.3.2.1.2.", kPiano, piano_vol, arp_lo, arp_hi);
    bass(s, chBass, bar(1), verse, "R.....R.R...5...", kBass, bass_vol, 38);
    for (int b = 0; b < 4; ++b) {
        drums(s, chDrum, bar(1, b), b == 3 ? "K...r...k.k.r.gg" : "K...r...k.k.r...", kit());
        drums(s, chHat, bar(1, b), "h.h.H.h.h.h.H.hh", kit());
    }

    // 2: the theme.
    chords(s, chPad, 3, bar(2), verse, kPad, pad_vol, pad_lo, pad_hi);
    arpeggio(s, chPiano, bar(2), verse, "0...2...3...2...", kPiano, piano_vol - 4, arp_lo, arp_hi);
    bass(s, chBass, bar(2), verse, "R.....R.R...5...", kBass, bass_vol, 38);
    for (int b = 0; b < 4; ++b) {
        drums(s, chDrum, bar(2, b), b == 3 ? "K...r...k.k.r.rr" : "K...r...k.k.r...", kit());
        // The crash is where the closing fill lands when the song comes round again.
        drums(s, chHat, bar(2, b), b == 0 ? "c.h.H.h.h.h.H.hh" : "h.h.H.h.h.h.H.hh", kit());
    }
    melody(s, chLead, bar(2),
           "A4:4 C5:4 E5:6 D5:2 | C5:8 r:4 A4:2 C5:2 | G5:6 E5:2 D5:4 C5:4 | D5:10 B4:2 G4:4",
           kFlute, lead_vol);
}

// The bridge and the theme an octave up.
void bridge(Song& s) {
    // 3: the bridge climbs, half-time.
    const char* climb = "Dm Am F E";
    chords(s, chPad, 3, bar(3), climb, kPad, pad_vol + 2, pad_lo, pad_hi);
    arpeggio(s, chPiano, bar(3), climb, "0.1.2.1.3.1.2.1.", kPiano, piano_vol - 2, arp_lo, arp_hi);
    bass(s, chBass, bar(3), climb, "R.......R...O.5.", kBass, bass_vol, 38);
    for (int b = 0; b < 4; ++b) {
        drums(s, chDrum, bar(3, b), b == 3 ? "K.....k.s...s.ss" : "K.....k.s.k.....", kit());
        // The crash shares the channel with the hats, so the next hat cuts it off. Here the eight
        // quiet rows after it let it ring for half a bar, whereas in the theme it lasts two rows.
        drums(s, chHat, bar(3, b), b == 0 ? "c.......h.hhH.hh" : "h.hhH.hhh.hhH.hh", kit());
    }
    melody(
        s, chLead, bar(3),
        "F5:4 E5:2 D5:2 A5~:8 | G5:3 F5:1 E5:4 C5:8 | A4:2 C5:2 F5:4 E5:4 D5:4 | B4:8 G#4:4 B4:4",
        kFlute, lead_vol + 2);

    // 4: the theme an octave up, ornamented.
    const char* verse = "Am Fmaj7 C G";
    chords(s, chPad, 3, bar(4), verse, kPad, pad_vol, pad_lo, pad_hi);
    arpeggio(s, chPiano, bar(4), verse, "0.1.2.4.3.2.1.2.", kPiano, piano_vol - 4, arp_lo, arp_hi);
    // The A on row 14 leads into each new chord from a semitone below; in the last bar it leads
    // back to the first chord of this progression.
    bass(s, chBass, bar(4), verse, "R.....R.R...5.A.", kBass, bass_vol, 38);
    for (int b = 0; b < 4; ++b) {
        drums(s, chDrum, bar(4, b), "K...r...k.k.r..k", kit());
        drums(s, chHat, bar(4, b), b == 0 ? "c.......H.h.H.hh" : "h.hhH.hhh.hhH.hh", kit());
    }
    melody(s, chLead, bar(4),
           "E5:4 A5:4 B5:4 C6:2 B5:2 | A5:8 G5:2 F5:2 E5:4 | G5:6 E5:2 D5:2 E5:2 C5:4 | D5:12 r:4",
           kFlute, lead_vol);
}

// The breakdown and the turnaround back to the theme.
void close(Song& s) {
    // 5: breakdown, bells over the pad.
    const char* breakdown = "F G Em Am";
    chords(s, chPad, 3, bar(5), breakdown, kPad, pad_vol + 2, pad_lo, pad_hi);
    arpeggio(s, chPiano, bar(5), breakdown, "0.......2.......", kPiano, piano_vol - 6, arp_lo,
             arp_hi);
    bass(s, chBass, bar(5), breakdown, "R...............", kBass, bass_vol - 6, 38);
    // One string for all four bars, unlike the repeated single-bar lines elsewhere, so it has to
    // be 64 characters long.
    drums(s, chHat, bar(5), "z...z...z...z.z.z...z...z...z.z.z...z...z...z.z.z...z...z.z.z.zz",
          kit());
    melody(s, chLead, bar(5), "A5:8 G5:8 | B5:16 | G5:8 E5:8 | A5:8 C6:8", kBell, 30, 0, false);

    // 6: turnaround to the dominant, a fill, and back to the theme.
    const char* turn = "Dm7 F Esus4:8 E:8 E";
    // The dominant fills the last two bars: Esus4 and E share the third, and E fills the fourth.
    // The half-bar chords play just the first eight characters of the piano and bass lines.
    chords(s, chPad, 3, bar(6), turn, kPad, pad_vol, pad_lo, pad_hi);
    arpeggio(s, chPiano, bar(6), turn, "0.1.2.4.3.2.1.2.", kPiano, piano_vol - 2, arp_lo, arp_hi);
    bass(s, chBass, bar(6), turn, "R.....R.R...5...", kBass, bass_vol, 38);
    drums(s, chDrum, bar(6), "K...r...k.k.r...K...r...k.k.r...K...r...k.k.r...K.g.s.g.s.ssssss",
          kit());
    // The hats stop for the last bar, so the crash on row 48 has the channel to itself until the
    // loop section strikes its own crash.
    drums(s, chHat, bar(6), "h.h.H.h.h.h.H.hhh.h.H.h.h.h.H.hhh.h.H.h.h.h.H.hhc...............",
          kit());
    melody(s, chLead, bar(6), "D5:4 E5:4 F5:4 A5:4 | G5:8 F5:4 E5:4 | E5:16 | r:16", kFlute,
           lead_vol);
}

}  // namespace menu

S3mModule make_menu() {
    Song s = start_song("QZ - Cold Neon", 88, 66, 8, {7, 10, 7, 3, 8, 12, 5, 9});
    s.module.samples = {
        make_kick("soft kick", 110.0, 45.0, 0.22, 11),
        make_snare("brush snare", 180.0, 0.14, 0.3, 12),
        make_rim("side stick", 13),
        make_hat("closed hat", 0.035, 14),
        make_shaker("shaker", 15),
        make_bass("round bass", 0.15, 1.5, 0.2, 16),
        make_pad("warm pad", 0.25, 0.35, 17),
        make_epiano("electric piano", 18),
        make_soft_lead("night flute", 19),
        make_bell("glass bell", 20),
        make_crash("soft crash", 21),
    };
    // The three parts run in song order: the pad stays held from one to the next, and its glides
    // start from the chord left by the part before.
    menu::first_half(s);
    menu::bridge(s);
    menu::close(s);
    finish(s);
    return s.module;
}

// ---- The in-game songs: sections from a table ------------------------------------------------

// Both in-game songs share one layout: drums on three channels, then bass, two chord voices, the
// lead and a channel for broken chords or the lead's echo.
enum { chKick = 0, chSnare, chHat, chBass, chChord, chLead = 6, chArp };

// Drum lines of one bar (repeated over the pattern) or of the whole pattern.
struct Groove {
    // A null line leaves its channel without new notes, but does not silence it: the last drum
    // there rings out. In a fill, null means that the usual line goes on.
    const char* kick = nullptr;
    const char* snare = nullptr;
    const char* hat = nullptr;
};

// One pattern of a song. Levels are offsets from the band's; a part left out is released.
struct Section {
    // The tables name these fields in designated initialisers, which C++ accepts only in the order
    // of declaration, so a new field has to be placed with that in mind. The progression must be
    // set wherever bass, stabs or arp is, as it is turned into a std::string.
    const char* chords = nullptr;  // the progression under bass, chords and broken chords
    Groove drums = {};
    Groove fill = {};  // replaces the last bar's lines where given
    bool crash = false;
    const char* bass = nullptr;
    int bass_vol = 0;
    // Null and "" differ: null releases both chord channels, while "" reaches chords as an empty
    // rhythm and holds the chords with glides.
    const char* stabs = nullptr;  // chord rhythm; "" holds the chords
    int chord_vol = 0;
    const char* lead = nullptr;
    int lead_vol = 0;
    bool alt = false;  // the band's second voice plays the line
    const char* arp = nullptr;
    int arp_vol = 0;
    // Takes precedence over arp, since both need the same channel; an arp given along with an echo
    // is not played.
    int echo = 0;  // percent: the arp channel echoes the lead three rows later
};

// The instruments and levels of a song's parts.
struct Band {
    DrumKit kit;
    int bass, bass_vol, bass_low;
    int chord, chord_vol, chord_lo, chord_hi;
    int lead, lead_vol;
    int alt, alt_vol;
    int arp, arp_vol, arp_lo, arp_hi;
};

void play_drums(Song& s, const Band& band, const Section& x, int pattern) {
    const int channel[3] = {chKick, chSnare, chHat};
    const char* line[3] = {x.drums.kick, x.drums.snare, x.drums.hat};
    const char* fill[3] = {x.fill.kick, x.fill.snare, x.fill.hat};
    for (int k = 0; k < 3; ++k) {
        // A line longer than one bar is taken to cover the whole pattern and is written once. The
        // fill for that channel is then skipped, so a build-up has to contain its own ending.
        if (line[k] && std::strlen(line[k]) > static_cast<size_t>(kBar)) {
            drums(s, channel[k], bar(pattern), line[k], band.kit);
            continue;
        }
        for (int b = 0; b < 4; ++b) {
            // The fill also plays where the groove has no line. With undertow's kHeart and
            // kHatRise, the hats are silent for three bars and enter in the fourth, while the kick
            // line goes on.
            const char* l = b == 3 && fill[k] ? fill[k] : line[k];
            if (l) drums(s, channel[k], bar(pattern, b), l, band.kit);
        }
    }
    // Comes after the hat line, so that the crash replaces the hat on the first row rather than
    // being overwritten by it.
    if (x.crash) drums(s, chHat, bar(pattern), "c", band.kit);
}

void play_section(Song& s, const Band& band, const Section& x, int pattern) {
    play_drums(s, band, x, pattern);
    const int at = bar(pattern);
    // A tracker channel keeps sounding until something stops it, so a part that pauses in this
    // section is released on the first row instead of being left as it was.
    if (x.bass)
        bass(s, chBass, at, x.chords, x.bass, band.bass, band.bass_vol + x.bass_vol, band.bass_low);
    else
        release(s, chBass, at);
    if (x.stabs) {
        chords(s, chChord, 2, at, x.chords, band.chord, band.chord_vol + x.chord_vol, band.chord_lo,
               band.chord_hi, x.stabs);
    } else {
        // Both voices are released, which also clears their held marks, so a later held chord is
        // struck rather than glided to from silence.
        release(s, chChord, at);
        release(s, chChord + 1, at);
    }
    // The alternate voice brings its own instrument and level and plays without vibrato; the
    // section's offset applies to either voice.
    if (x.lead)
        melody(s, chLead, at, x.lead, x.alt ? band.alt : band.lead,
               (x.alt ? band.alt_vol : band.lead_vol) + x.lead_vol, 0, !x.alt);
    else
        release(s, chLead, at);
    // The lead has just been written, so it can be copied. An echo in the previous section has
    // left its tail on rows 0 to 2 of this pattern: a new echo starts at row 3 and leaves it
    // alone, an arpeggio writes its notes over it, and the release waits until it is over.
    if (x.echo > 0)
        echo(s, chLead, chArp, at, at + kS3mRows, 3, x.echo);
    else if (x.arp)
        arpeggio(s, chArp, at, x.chords, x.arp, band.arp, band.arp_vol + x.arp_vol, band.arp_lo,
                 band.arp_hi);
    else
        release(s, chArp, at + 3);  // after the last echo of the section before
}

void play_sections(Song& s, const Band& band, int first_pattern, const Section* sections,
                   size_t count) {
    // Sections go in ascending order because each one builds on what the previous one left: held
    // chords, the last voicing and the tail of the echo.
    for (size_t i = 0; i < count; ++i)
        play_section(s, band, sections[i], first_pattern + static_cast<int>(i));
}

// ---- back.s3m: E minor, driving --------------------------------------------------------------

namespace back {

// Must match the order of the sample list in make_back, counted from 1. These are instruments; the
// names starting with ch are channels.
enum { kKick = 1, kSnare, kClap, kHat, kOpenHat, kCrash, kTom, kBass, kStab, kLead, kPluck };

// Four chords without a length, so each fills one bar and the progression exactly one pattern.
const char* const kProgA = "Em C G D";
const char* const kProgB = "Am C D B";
const char* const kProgBreak = "Em C Am B";
const char* const kProgBridge = "C D Bm Em";
const char* const kProgRise = "Am Em C B";
const char* const kProgLift = "G D Em C";
const char* const kProgFall = "Em D C B";

const char* const kFour = "K...K...K...K...";
const char* const kHats = "h.H.h.H.h.H.h.Ho";
const Groove kDrive = {kFour, "....S.......S...", kHats};
const Groove kClaps = {kFour, "....S..p....S..p", kHats};
const Groove kPush = {"K..K..K...K.K...", "....S..p....S..p", "h.H.h.HhhhH.h.Ho"};
const Groove kRolling = {"K...K...K...K..K", "....S.......S.S.", "hhHhhhHhhhHhhhHo"};
const Groove kBridge = {"K.....K...K.....", "....S.......S...", "h.hhh.hhh.hhh.hh"};
const Groove kHalf = {"K.........K.....", "........p.......", "h...h...h...h.h."};
const Groove kDrop = {"K..K......K..K..", "........S.......", "h.H.h.H.h.H.h.H."};
const Groove kHeart = {"K.......K.......", nullptr, "....h.......h..."};
const Groove kBare = {kFour, nullptr, "h.h.h.h.h.h.h.h."};
// Each line is 64 characters long and thus replaces all four bars at once. The hat line ends in an
// open hat on row 48, which rings on because nothing follows it on that channel.
const Groove kBuild = {
    "K...K...K...K...K...K...K...K...K...K...K...K...K.K.K.K.KKKKKKKK",
    "........S.......S...S...S...S...S.S.S.S.S.S.S.S.SSSSSSSSSSSSSSSS",
    "h.h.h.h.h.h.h.h.h.H.h.H.h.H.h.H.hHhHhHhHhHhHhHhHo...............",
};
const Groove kBuildToms = {
    "K...............K.......K.......K...K...K...K...K.K.K.K.KKKKKKKK",
    "........................S.......S...S...S...S.S.tttmmmlllfffSSSS",
    "h...h...h...h...h.h.h.h.h.h.h.h.hhhhhhhhhhhhhhhhhHhHhHhHo.......",
};

const Groove kSnareRoll = {nullptr, "....S.......SSSS", nullptr};
const Groove kSnareFlam = {nullptr, "....S.......SgSS", nullptr};
const Groove kGhosts = {nullptr, "....S.......S.gg", nullptr};
// Toms are written into the kick line and sound on the kick channel, so each tom cuts off the drum
// before it there. The hats carry on as in the groove.
const Groove kTomFill = {"K.......tt.mm.ll", "....S...........", nullptr};
const Groove kTurnFill = {"K...K...tt.tmm.m", "....S...........", "h.H.h.H........."};
const Groove kBreakFill = {nullptr, "........S...gSgS", nullptr};
const Groove kDropFill = {"K..K....ttmmllff", "........S...S.SS", nullptr};
const Groove kBridgeFill = {nullptr, "....S...S.S.SSSS", nullptr};

const char* const kDriveBass = "R.R.O.R.R.R.O.R.";
const char* const kPushBass = "R.RRO.R.R.RRO.RA";
const char* const kSparse = "R.......O.....5.";
const char* const kOctaves = "R..RO..R.RR.O.R.";
const char* const kWalk = "R.5.O.5.R.3.5.A.";
const char* const kBridgeBass = "R.....R.O.....5A";
const char* const kDropBass = "R..R..R.O..O..5.";
const char* const kRiff = "R.RO.R5.R.RO.3A.";
const char* const kPulse = "R.R.R.R.R.R.R.RA";
const char* const kLong = "R...............";

// Strikes on rows 0, 3, 6, 10 and 13, each followed by a release two rows later, which gives short
// stabs. kStabs2 has no releases, so its chords ring until the next strike.
const char* const kStabs = "X.xX.xX.x.X.xX.x";
const char* const kStabs2 = "X..X..X...X..X..";
const char* const kOffbeat = "..X.x.X.x...X.x.";
const char* const kHit = "X...............";
const char* const kHeld = "";

const char* const kRun = "0102010201020102";
// The 3 and 4 reach into the next octave: the lowest and the middle voice, each twelve keys up.
const char* const kWide = "0120312041203120";
const char* const kClimb = "0123012301230123";
const char* const kRock = "0.2.1.2.0.2.1.2.";
const char* const kSway = "0.1.2.1.0.1.2.1.";
const char* const kPedalArp = "0.3.1.3.2.3.1.3.";

// Every bar has to add up to 16 rows; the first is 2 + 2 + 2 + 2 + 4 + 2 + 2. The bar lines are
// only there for reading, so a wrong length shifts all the notes after it.
const char* const kThemeA =
    "E5:2 E5:2 G5:2 E5:2 B5:4 A5:2 G5:2 | E5:4 G5:2 E5:2 C5:4 D5:2 E5:2 | "
    "D5:2 D5:2 G5:2 D5:2 B5:4 A5:2 G5:2 | F#5:6 E5:2 D5:4 F#5:4";
const char* const kThemeB =
    "E5:2 E5:2 G5:2 E5:2 B5:4 C6:2 B5:2 | G5:4 E5:2 G5:2 C6:4 B5:2 G5:2 | "
    "B5:4 A5:2 G5:2 D5:4 G5:2 A5:2 | A5:8 F#5:4 D5:4";
const char* const kThemeC =
    "A5:4 C6~:4 B5:2 A5:2 E5:4 | G5:4 A5:2 G5:2 E5:4 C5:4 | D5:2 F#5:2 A5:2 D6:2 C6:4 A5:4 | "
    "B5:8 D#5:4 F#5:4";
const char* const kThemeD =
    "A5:4 C6:4 D6:2 C6:2 B5:2 A5:2 | G5:2 A5:2 G5:2 E5:2 G5:4 C6:4 | D6:4 C6:2 A5:2 F#5:4 A5:4 | "
    "B5:12 r:4";
const char* const kThemeE =
    "B4:2 E5:2 r:2 E5:2 G5:2 E5:2 B5:4 | C6:3 B5:3 G5:2 E5:4 G5:4 | "
    "D5:2 G5:2 r:2 G5:2 B5:2 G5:2 D6:4 | C6:3 B5:3 A5:2 F#5:8";
const char* const kThemeF =
    "B5:2 B5:2 A5:2 G5:2 E5:4 G5:4 | E5:2 G5:2 C6:4 B5:2 A5:2 G5:4 | "
    "D5:2 G5:2 B5:4 D6:4 B5:4 | A5:6 G5:2 F#5:4 D5:4";
const char* const kBridgeLead =
    "E5:6 G5:2 C6:8 | D6:6 C6:2 A5:8 | B5:4 A5:2 F#5:2 D5:4 F#5:4 | "
    "G5:6 F#5:2 E5:8";
const char* const kRiseLead =
    "C6:6 B5:2 A5:4 E5:4 | G5:6 A5:2 B5:8 | C6:4 D6:4 E6:4 D6:2 C6:2 | "
    "B5:8 F#5:4 D#5:4";
const char* const kSolo1 =
    "E5:1 F#5:1 G5:1 A5:1 B5:2 A5:1 G5:1 B5:2 E6:2 D6:2 B5:2 | "
    "C6:2 B5:1 A5:1 G5:2 E5:2 G5:1 A5:1 B5:2 C6:4 | "
    "D6:2 B5:1 G5:1 D5:2 G5:2 B5:1 D6:1 G6:2 F#6:2 D6:2 | E6:2 D6:2 C6:2 B5:2 A5:4 F#5:4";
const char* const kSolo2 =
    "A5:1 B5:1 C6:1 E6:1 A6~:4 G6:2 E6:2 C6:4 | E6:2 D6:2 C6:2 G5:2 E5:2 G5:2 C6:4 | "
    "D6:1 C6:1 A5:1 F#5:1 D5:2 F#5:2 A5:2 D6:2 F#6:4 | D#6:4 B5:4 F#5:4 D#5:4";
const char* const kSolo3 =
    "G5:1 A5:1 B5:1 C6:1 E6:4 D6:2 C6:2 G5:4 | A5:1 B5:1 C6:1 D6:1 F#6:4 E6:2 D6:2 A5:4 | "
    "B5:2 D6:2 F#6:4 E6:2 D6:2 B5:4 | E6:6 D6:2 B5:4 G5:4";
const char* const kSolo4 =
    "E6:2 C6:2 A5:2 C6:2 E6:4 A6:4 | G6:4 E6:2 B5:2 G5:4 B5:4 | "
    "C6:2 E6:2 G6:4 E6:2 C6:2 G5:4 | F#6:4 D#6:4 B5:8";
const char* const kDropRiff =
    "E5:2 r:1 E5:1 G5:2 r:2 E5:2 r:2 D5:2 E5:2 | D5:2 r:1 D5:1 F#5:2 r:2 D5:2 r:2 C5:2 D5:2 | "
    "C5:2 r:1 C5:1 E5:2 r:2 C5:2 r:2 B4:2 C5:2 | B4:2 r:1 B4:1 D#5:2 r:2 F#5:2 r:2 A5:2 B5:2";
const char* const kLift =
    "B5:4 D6:4 B5:2 A5:2 G5:4 | A5:6 F#5:2 D5:4 F#5:4 | "
    "G5:4 B5:4 E6:4 D6:2 B5:2 | C6:8 B5:4 G5:4";
const char* const kLift2 =
    "D6:4 B5:2 D6:2 G6:4 F#6:2 D6:2 | F#6:6 E6:2 D6:4 A5:4 | "
    "B5:4 E6:4 G6:4 F#6:2 E6:2 | E6:8 D6:4 B5:4";
const char* const kBreakPluck =
    "B5:3 G5:3 E5:2 B5:3 G5:3 E5:2 | C6:3 G5:3 E5:2 C6:3 G5:3 E5:2 | "
    "C6:3 A5:3 E5:2 C6:3 A5:3 E5:2 | B5:3 F#5:3 D#5:2 B5:3 F#5:3 D#5:2";
// One long note a bar, joined by glides, so the pitch climbs without new attacks; vibrato runs
// from the fifth row of each.
const char* const kBuildLead = "E5:16 | G5~:16 | B5~:16 | A5:8 F#5:8";
const char* const kBuildLead2 = "E5:16 | F#5~:16 | G5~:16 | F#5:8 B5:8";
const char* const kTurnLead = "A5:4 C6:4 B5:2 A5:2 E5:4 | G5:8 E5:8 | F#5:8 A5:8 | B5:8 r:8";
const char* const kTagLead = "G5:16 | E5:16 | C5~:16 | D#5:8 F#5:8";
const char* const kTurnLead2 =
    "C6:4 B5:4 A5:4 E5:4 | G5:4 E5:4 C5:8 | D5:4 F#5:4 A5:4 D6:4 | B5:16";

// The intro, heard once: the engine starts, then the stabs join.
const Section kIntro[] = {
    {.chords = "Em Em C D",
     .drums = kDrive,
     .fill = kGhosts,
     .crash = true,
     .bass = kDriveBass,
     .arp = kRun},
    {.chords = kProgA,
     .drums = kDrive,
     .fill = kSnareFlam,
     .crash = true,
     .bass = kDriveBass,
     .stabs = kStabs,
     .arp = kRun,
     .arp_vol = -4},
};

// The body the song loops through: the theme and its answer, a climbing second theme, a
// breakdown and a build; then a second verse, a bridge, solos, a drop, a lift in the relative
// major, a bass break and the themes at full strength before the turnaround.
const Section kBody[] = {
    {.chords = kProgA,
     .drums = kDrive,
     .crash = true,
     .bass = kDriveBass,
     .stabs = kStabs,
     .chord_vol = -4,
     .lead = kThemeA,
     .echo = 45},
    {.chords = kProgA,
     .drums = kDrive,
     .fill = kSnareRoll,
     .bass = kDriveBass,
     .stabs = kStabs,
     .chord_vol = -4,
     .lead = kThemeB,
     .echo = 45},
    {.chords = kProgB,
     .drums = kPush,
     .crash = true,
     .bass = kPushBass,
     .stabs = kStabs2,
     .lead = kThemeC,
     .echo = 40},
    {.chords = kProgB,
     .drums = kPush,
     .fill = kTomFill,
     .bass = kPushBass,
     .stabs = kStabs2,
     .lead = kThemeD,
     .echo = 40},
    {.chords = kProgBreak,
     .drums = kHalf,
     .fill = kBreakFill,
     .crash = true,
     .bass = kSparse,
     .bass_vol = -4,
     .stabs = kHit,
     .chord_vol = -8,
     .arp = kWide},
    {.chords = kProgA,
     .drums = kBuild,
     .bass = kDriveBass,
     .lead = kBuildLead,
     .lead_vol = -6,
     .arp = kClimb},
    {.chords = kProgA,
     .drums = kClaps,
     .crash = true,
     .bass = kDriveBass,
     .stabs = kStabs,
     .lead = kThemeB,
     .lead_vol = 2,
     .echo = 45},
    {.chords = kProgB,
     .drums = kDrive,
     .fill = kTurnFill,
     .bass = kPushBass,
     .stabs = kStabs,
     .lead = kTurnLead,
     .arp = kRun,
     .arp_vol = -6},
    {.chords = kProgA,
     .drums = kRolling,
     .crash = true,
     .bass = kOctaves,
     .stabs = kOffbeat,
     .lead = kThemeE,
     .arp = kRock,
     .arp_vol = -6},
    {.chords = kProgA,
     .drums = kRolling,
     .fill = kSnareFlam,
     .bass = kOctaves,
     .stabs = kOffbeat,
     .lead = kThemeF,
     .echo = 40},
    {.chords = kProgBridge,
     .drums = kBridge,
     .crash = true,
     .bass = kBridgeBass,
     .stabs = kHeld,
     .chord_vol = -6,
     .lead = kBridgeLead,
     .arp = kSway},
    {.chords = kProgRise,
     .drums = kBridge,
     .fill = kBridgeFill,
     .bass = kBridgeBass,
     .stabs = kHeld,
     .chord_vol = -6,
     .lead = kRiseLead,
     .arp = kSway},
    {.chords = kProgA,
     .drums = kDrive,
     .crash = true,
     .bass = kDriveBass,
     .stabs = kStabs,
     .lead = kSolo1,
     .arp = kRun,
     .arp_vol = -8},
    {.chords = kProgB,
     .drums = kPush,
     .fill = kTomFill,
     .bass = kPushBass,
     .stabs = kStabs2,
     .lead = kSolo2,
     .arp = kRun,
     .arp_vol = -8},
    {.chords = kProgB,
     .drums = kRolling,
     .crash = true,
     .bass = kWalk,
     .stabs = kOffbeat,
     .lead = kThemeC,
     .echo = 35},
    {.chords = kProgB,
     .drums = kRolling,
     .fill = kTomFill,
     .bass = kWalk,
     .stabs = kOffbeat,
     .lead = kThemeD,
     .echo = 35},
    {.chords = kProgBreak,
     .drums = kHeart,
     .crash = true,
     .bass = kLong,
     .bass_vol = -6,
     .stabs = kHeld,
     .chord_vol = -10,
     .lead = kBreakPluck,
     .alt = true,
     .echo = 40},
    {.chords = kProgFall,
     .drums = kBuildToms,
     .bass = kPulse,
     .lead = kBuildLead2,
     .lead_vol = -6,
     .arp = kClimb},
    {.chords = kProgFall,
     .drums = kDrop,
     .crash = true,
     .bass = kDropBass,
     .stabs = kStabs2,
     .arp = kPedalArp},
    {.chords = kProgFall,
     .drums = kDrop,
     .fill = kDropFill,
     .bass = kDropBass,
     .stabs = kStabs2,
     .lead = kDropRiff,
     .echo = 40},
    {.chords = kProgLift,
     .drums = kClaps,
     .crash = true,
     .bass = kDriveBass,
     .stabs = kStabs,
     .lead = kLift,
     .echo = 45},
    {.chords = kProgLift,
     .drums = kClaps,
     .fill = kSnareRoll,
     .bass = kDriveBass,
     .stabs = kStabs,
     .lead = kLift2,
     .echo = 45},
    {.chords = kProgA,
     .drums = kPush,
     .crash = true,
     .bass = kOctaves,
     .stabs = kStabs,
     .lead = kThemeA,
     .echo = 40},
    {.chords = kProgA,
     .drums = kClaps,
     .fill = kSnareFlam,
     .bass = kWalk,
     .stabs = kStabs,
     .lead = kThemeB,
     .lead_vol = 2,
     .echo = 45},
    {.chords = kProgBridge,
     .drums = kRolling,
     .crash = true,
     .bass = kBridgeBass,
     .stabs = kOffbeat,
     .lead = kSolo3,
     .arp = kSway,
     .arp_vol = -8},
    {.chords = kProgRise,
     .drums = kRolling,
     .fill = kBridgeFill,
     .bass = kBridgeBass,
     .stabs = kOffbeat,
     .lead = kSolo4,
     .arp = kSway,
     .arp_vol = -8},
    {.chords = kProgA, .drums = kBare, .crash = true, .bass = kRiff},
    {.chords = kProgA,
     .drums = kBare,
     .fill = kSnareRoll,
     .bass = kRiff,
     .stabs = kStabs2,
     .chord_vol = -6,
     .arp = kClimb,
     .arp_vol = -4},
    {.chords = kProgA,
     .drums = kClaps,
     .crash = true,
     .bass = kDriveBass,
     .stabs = kStabs,
     .lead = kThemeE,
     .lead_vol = 2,
     .echo = 45},
    {.chords = kProgA,
     .drums = kClaps,
     .fill = kSnareRoll,
     .bass = kDriveBass,
     .stabs = kStabs,
     .lead = kThemeF,
     .lead_vol = 2,
     .echo = 45},
    {.chords = kProgLift,
     .drums = kRolling,
     .crash = true,
     .bass = kOctaves,
     .stabs = kStabs,
     .lead = kLift,
     .echo = 45},
    {.chords = kProgLift,
     .drums = kRolling,
     .fill = kSnareFlam,
     .bass = kOctaves,
     .stabs = kStabs,
     .lead = kLift2,
     .echo = 45},
    {.chords = kProgB,
     .drums = kPush,
     .crash = true,
     .bass = kPushBass,
     .stabs = kStabs2,
     .lead = kThemeC,
     .arp = kRun,
     .arp_vol = -6},
    {.chords = kProgB,
     .drums = kPush,
     .fill = kTomFill,
     .bass = kPushBass,
     .stabs = kStabs2,
     .lead = kThemeD,
     .arp = kRun,
     .arp_vol = -6},
    {.chords = kProgBreak,
     .drums = kHalf,
     .crash = true,
     .bass = kSparse,
     .stabs = kHit,
     .chord_vol = -8,
     .lead = kTagLead,
     .lead_vol = -4,
     .arp = kWide},
    {.chords = kProgB,
     .drums = kDrive,
     .fill = kTurnFill,
     .bass = kPushBass,
     .stabs = kStabs,
     .lead = kTurnLead2,
     .arp = kRun,
     .arp_vol = -6},
};

}  // namespace back

S3mModule make_back() {
    using namespace back;
    // The eight panning values follow the shared channel layout: kick, snare, hat, bass, two chord
    // voices, lead, and broken chords or echo.
    Song s = start_song("QZ - Steel Rain", 140, 54, 8, {7, 8, 10, 7, 4, 11, 8, 3});
    s.module.samples = {
        make_kick("punch kick", 150.0, 50.0, 0.16, 31),
        make_snare("crack snare", 190.0, 0.12, 0.7, 32),
        make_clap("clap", 33),
        make_hat("closed hat", 0.03, 34),
        make_hat("open hat", 0.16, 35),
        make_crash("crash", 36),
        make_tom("tom", 37),
        make_bass("drive bass", 0.45, 2.5, 0.1, 38),
        make_stab("power stab", 39),
        make_lead("saw lead", 0.6, 0.55, 40),
        make_pluck("pluck", 0.7, 0.25, 41),
    };
    // One tom sample serves four characters at keys 67, 62, 57 and 53, so ttmmllff falls in pitch.
    // Upper and lower case mostly mean loud and soft strokes of the same drum. The arpeggio range
    // of thirteen keys must not shrink below twelve, or some tones would have no key.
    const Band band = {
        .kit = {{'k', {kKick, 60, 58}},
                {'K', {kKick, 60, 64}},
                {'s', {kSnare, 60, 58}},
                {'S', {kSnare, 60, 64}},
                {'g', {kSnare, 60, 24}},
                {'p', {kClap, 60, 48}},
                {'h', {kHat, 60, 34}},
                {'H', {kHat, 60, 46}},
                {'o', {kOpenHat, 60, 38}},
                {'c', {kCrash, 60, 44}},
                {'t', {kTom, 67, 50}},
                {'m', {kTom, 62, 50}},
                {'l', {kTom, 57, 52}},
                {'f', {kTom, 53, 54}}},
        .bass = kBass,
        .bass_vol = 48,
        .bass_low = 40,
        .chord = kStab,
        .chord_vol = 26,
        .chord_lo = 52,
        .chord_hi = 67,
        .lead = kLead,
        .lead_vol = 48,
        .alt = kPluck,
        .alt_vol = 40,
        .arp = kPluck,
        .arp_vol = 24,
        .arp_lo = 64,
        .arp_hi = 76,
    };
    // The intro has exactly as many sections as there are patterns before kLoopPattern. One more
    // would share its pattern with the first body section, so kLoopPattern has to change along
    // with the table.
    play_sections(s, band, 0, kIntro, std::size(kIntro));
    play_sections(s, band, kLoopPattern, kBody, std::size(kBody));
    finish(s);
    return s.module;
}

// ---- mielip2.s3m: D minor, dark and tense ----------------------------------------------------

namespace undertow {

// Numbers follow the sample list in make_mielip2. The same names stand for other instruments than
// in the song before, and the namespaces keep the two sets apart.
enum { kKick = 1, kSnare, kHat, kTom, kCrash, kBass, kPad, kLead, kBell, kPluck };

const char* const kProgT = "Dm Eb Bb A";
const char* const kProgT2 = "Dm Eb Gm A7b9";
const char* const kProgX = "Bb Gm Eb A";
const char* const kProgBreak = "Dm Eb Dm Eb";
const char* const kProgTurn = "Gm Eb A A";
const char* const kProgWalk = "Dm C Bb A";
const char* const kProgLift = "Bb F C A";
const char* const kProgSolo = "Gm Dm Eb A7b9";
const char* const kProgDrop = "Dm Eb Dm A";

const char* const kTicks = "hhHhhhHhhhHhhhHh";
const char* const kEights = "h.H.h.H.h.H.h.H.";
const Groove kHalf = {"K.....k...k.k...", "........S.......", kTicks};
const Groove kHalf2 = {"K.....k...k.k..k", "....g...S.......", kTicks};
const Groove kToms = {"K..t..m.K..l..m.", "........S.......", kEights};
// Just a kick figure. With two null lines, whatever the section adds as a crash or fill has the
// hat channel to itself.
const Groove kHeart = {"k..k............", nullptr, nullptr};
const Groove kStraight = {"K.......K.k.....", "....S.......S...", kEights};
const Groove kStraight16 = {"K.......K.k.....", "....S.......S...", kTicks};
const Groove kDrop = {"K..K....K..K....", "........S.......", "h.h.H.h.h.h.H.h."};
const Groove kBare = {"K.....k...k.k...", "........S.......", kEights};
const Groove kBuild = {
    "K.......K.......K...K...K...K...K.K.K.K.K.K.K.K.KKKKKKKKtmlftmlf",
    "........S...........S.......S...S...S...S...S.S.S.S.SSSSSSSSSSSS",
    "h...h...h...h...h.h.h.h.h.h.h.h.hhHhhhHhhhHhhhHhhhHhhhHh........",
};

const Groove kSnareRoll = {nullptr, "........S...SSSS", nullptr};
const Groove kGhosts = {nullptr, "........S.....gg", nullptr};
const Groove kTomFill = {"K.t.t.m.m.l.l.ff", "........S.......", "h.h.h.h........."};
const Groove kTomsFill = {"K..t..m.K.llf.ff", nullptr, nullptr};
const Groove kDropFill = {"K..K....tmtmlflf", "........S...S.SS", nullptr};
const Groove kHatRise = {nullptr, nullptr, "h...h.h.h.hhhhhh"};

// Capital R strikes the root at the full bass volume and r at three quarters, so a level of 44
// alternates with 33 and the steady sixteenths keep a beat. The O lifts one stroke by an octave
// just before the bar ends.
const char* const kPedal = "RrrrRrrrRrrrRrOr";
const char* const kPedal2 = "R.rrO.rrR.5.O.rA";
const char* const kClimb = "R.rrR.rrR.rrO.5A";
const char* const kLong = "R...............";
const char* const kWalk = "R..5O..5R..3O.5A";
const char* const kLiftBass = "R.....R.R.....5.";
const char* const kRiff = "R..RO..R.5.RO.5.";
const char* const kHeld = "";

const char* const kSlow = "0...1...2...1...";
const char* const kSway = "0.1.2.1.3.1.2.1.";
// Groups of three run against the accent that arpeggio puts on every fourth row, so the accents
// fall on the digits 0, 1, 2 and 0 in turn.
const char* const kTriplets = "0120120120120123";
const char* const kRock = "0.2.1.2.3.2.1.2.";
const char* const kClimbArp = "0123012301230123";
const char* const kPedalArp = "0.3.1.3.2.3.1.3.";
const char* const kSparseArp = "0.......1.......";

const char* const kThemeA =
    "D5:6 C5:2 D5:2 F5~:2 E5:4 | Eb5:6 D5:2 Bb4:4 G4:4 | F5:6 D5:2 Bb4:4 D5:2 F5:2 | E5:8 "
    "C#5:4 A4:4";
const char* const kThemeB =
    "D5:2 F5:2 A5~:6 G5:2 F5:2 E5:2 | G5:4 F5:2 Eb5:2 D5:4 Bb4:4 | Bb4:4 D5:4 G5:4 F5:2 D5:2 | "
    "C#5:8 E5:4 G5:4";
const char* const kThemeC =
    "A5:6 F5:2 D5:4 F5:4 | G5:6 E5:2 C5:4 E5:4 | "
    "F5:4 D5:2 F5:2 Bb5:4 A5:2 G5:2 | A5:8 C#5:4 E5:4";
const char* const kThemeD =
    "D6:6 C6:2 A5:4 F5:4 | E5:2 G5:2 C6:6 Bb5:2 A5:2 G5:2 | "
    "F5:2 Bb5:2 D6:6 C6:2 Bb5:2 A5:2 | A5:12 r:4";
const char* const kSqueeze = "F5:12 D5:4 | G5:8 Bb5~:8 | G5:12 Bb5:4 | A5~:16";
const char* const kSqueeze2 = "F5:4 G5:4 Bb5:8 | G5:4 A5:4 Bb5:8 | G5:8 Eb6:8 | C#6~:16";
const char* const kLift =
    "D5:4 F5:4 Bb5:6 A5:2 | A5:4 F5:4 C6:6 A5:2 | G5:4 E5:4 C5:4 E5:2 G5:2 | "
    "A5:6 G5:2 E5:4 C#5:4";
const char* const kLift2 =
    "F5:2 Bb5:2 D6:8 C6:2 Bb5:2 | C6:6 A5:2 F5:8 | "
    "E5:2 G5:2 C6:4 Bb5:4 G5:4 | A5:8 E5:4 C#5:4";
const char* const kSolo1 =
    "D5:1 E5:1 F5:1 A5:1 D6:4 C6:2 A5:2 F5:4 | G5:1 F5:1 Eb5:1 D5:1 Eb5:4 G5:2 Bb5:2 Eb6~:4 | "
    "D6:2 Bb5:2 F5:2 D5:2 F5:2 Bb5:2 D6:4 | C#6:4 A5:2 E5:2 C#5:4 E5:4";
const char* const kSolo2 =
    "G5:2 Bb5:2 D6:4 C6:2 Bb5:2 G5:4 | A5:2 F5:2 D5:4 F5:2 A5:2 D6:4 | "
    "Eb6:4 D6:2 Bb5:2 G5:4 Eb5:4 | C#6:4 Bb5:4 G5:4 E5:4";
const char* const kDropRiff =
    "D5:2 r:1 D5:1 F5:2 D5:2 A5:3 G5:1 F5:2 E5:2 | Eb5:2 r:1 Eb5:1 G5:2 Eb5:2 Bb5:3 A5:1 G5:2 "
    "F5:2 | D5:2 r:1 D5:1 F5:2 D5:2 A5:3 Bb5:1 C6:2 D6:2 | C#6:4 A5:4 E5:4 C#5:4";
const char* const kBell1 = "D6:8 A5:8 | Bb5:8 G5:8 | F5:8 A5:8 | G5:16";
const char* const kBell2 = "F5:8 D5:8 | G5:8 Bb5:8 | G5:8 Eb5:8 | C#5:8 E5:8";
const char* const kBuildLead = "D5:16 | Eb5~:16 | F5~:16 | E5:8 G5:8";
const char* const kTurnLead = "G5:8 Bb5:8 | G5:8 Eb5:8 | E5:16 | r:16";
const char* const kTurnLead2 = "Bb5:8 D6:8 | G5:8 Bb5:8 | A5:8 C#6:8 | E6:8 r:8";

// The drums arrive; the body starts with the theme.
const Section kArrival[] = {
    {.chords = "Dm Eb Dm C",
     .drums = kHalf,
     .fill = kGhosts,
     .crash = true,
     .bass = kPedal,
     .stabs = kHeld,
     .arp = kSway},
};

// The theme low and heavy, the squeeze, a breakdown; then a walking verse, a lift to the
// relative major, solos, a build and a drop, the themes and the squeeze again, a bass break and
// the last theme before the turnaround.
const Section kBody[] = {
    {.chords = kProgT,
     .drums = kHalf,
     .crash = true,
     .bass = kPedal,
     .stabs = kHeld,
     .chord_vol = -2,
     .lead = kThemeA,
     .arp = kSlow,
     .arp_vol = -4},
    {.chords = kProgT2,
     .drums = kHalf,
     .fill = kSnareRoll,
     .bass = kPedal,
     .stabs = kHeld,
     .chord_vol = -2,
     .lead = kThemeB,
     .arp = kSlow,
     .arp_vol = -4},
    {.chords = kProgX,
     .drums = kToms,
     .fill = kTomsFill,
     .crash = true,
     .bass = kClimb,
     .stabs = kHeld,
     .chord_vol = 2,
     .lead = kSqueeze,
     .arp = kTriplets},
    {.chords = kProgBreak,
     .drums = kHeart,
     .fill = kHatRise,
     .bass = kLong,
     .bass_vol = -8,
     .stabs = kHeld,
     .lead = kBell1,
     .alt = true},
    {.chords = kProgT,
     .drums = kHalf2,
     .crash = true,
     .bass = kPedal,
     .stabs = kHeld,
     .lead = kThemeA,
     .lead_vol = 2,
     .echo = 40},
    {.chords = kProgTurn,
     .drums = kHalf,
     .fill = kTomFill,
     .bass = kPedal,
     .stabs = kHeld,
     .lead = kTurnLead,
     .arp = kSway},
    {.chords = kProgWalk,
     .drums = kStraight,
     .crash = true,
     .bass = kWalk,
     .stabs = kHeld,
     .lead = kThemeC,
     .arp = kSway},
    {.chords = kProgWalk,
     .drums = kStraight,
     .fill = kTomFill,
     .bass = kWalk,
     .stabs = kHeld,
     .lead = kThemeD,
     .echo = 40},
    {.chords = kProgLift,
     .drums = kHalf,
     .crash = true,
     .bass = kLiftBass,
     .stabs = kHeld,
     .chord_vol = 2,
     .lead = kLift,
     .arp = kRock},
    {.chords = kProgLift,
     .drums = kHalf2,
     .fill = kSnareRoll,
     .bass = kLiftBass,
     .stabs = kHeld,
     .chord_vol = 2,
     .lead = kLift2,
     .echo = 40},
    {.chords = kProgT,
     .drums = kStraight16,
     .crash = true,
     .bass = kPedal,
     .stabs = kHeld,
     .chord_vol = -2,
     .lead = kSolo1,
     .arp = kSlow,
     .arp_vol = -6},
    {.chords = kProgSolo,
     .drums = kStraight16,
     .fill = kTomFill,
     .bass = kPedal2,
     .stabs = kHeld,
     .chord_vol = -2,
     .lead = kSolo2,
     .arp = kSlow,
     .arp_vol = -6},
    {.chords = kProgX,
     .drums = kHeart,
     .crash = true,
     .bass = kLong,
     .bass_vol = -8,
     .stabs = kHeld,
     .lead = kBell2,
     .alt = true,
     .arp = kSparseArp},
    {.chords = kProgT,
     .drums = kBuild,
     .bass = kPedal,
     .stabs = kHeld,
     .lead = kBuildLead,
     .lead_vol = -4,
     .arp = kClimbArp},
    {.chords = kProgDrop,
     .drums = kDrop,
     .crash = true,
     .bass = kRiff,
     .stabs = kHeld,
     .chord_vol = -4,
     .arp = kPedalArp},
    {.chords = kProgDrop,
     .drums = kDrop,
     .fill = kDropFill,
     .bass = kRiff,
     .stabs = kHeld,
     .chord_vol = -4,
     .lead = kDropRiff,
     .echo = 35},
    {.chords = kProgT,
     .drums = kStraight16,
     .crash = true,
     .bass = kPedal2,
     .stabs = kHeld,
     .lead = kThemeA,
     .lead_vol = 2,
     .echo = 40},
    {.chords = kProgT2,
     .drums = kStraight16,
     .fill = kSnareRoll,
     .bass = kPedal2,
     .stabs = kHeld,
     .lead = kThemeB,
     .lead_vol = 2,
     .echo = 40},
    {.chords = kProgX,
     .drums = kToms,
     .crash = true,
     .bass = kClimb,
     .stabs = kHeld,
     .chord_vol = 2,
     .lead = kSqueeze2,
     .arp = kTriplets},
    {.chords = kProgX,
     .drums = kToms,
     .fill = kTomsFill,
     .bass = kClimb,
     .stabs = kHeld,
     .chord_vol = 2,
     .lead = kSqueeze,
     .echo = 40},
    {.chords = kProgLift,
     .drums = kStraight,
     .crash = true,
     .bass = kWalk,
     .stabs = kHeld,
     .chord_vol = 2,
     .lead = kLift,
     .echo = 40},
    {.chords = kProgLift,
     .drums = kStraight,
     .fill = kTomFill,
     .bass = kWalk,
     .stabs = kHeld,
     .chord_vol = 2,
     .lead = kLift2,
     .arp = kRock},
    {.chords = kProgWalk, .drums = kBare, .crash = true, .bass = kRiff},
    {.chords = kProgBreak,
     .drums = kBare,
     .fill = kSnareRoll,
     .bass = kRiff,
     .stabs = kHeld,
     .chord_vol = -4,
     .lead = kBell1,
     .alt = true},
    {.chords = kProgT2,
     .drums = kStraight16,
     .crash = true,
     .bass = kPedal,
     .stabs = kHeld,
     .lead = kThemeB,
     .lead_vol = 2,
     .echo = 45},
    {.chords = kProgWalk,
     .drums = kStraight16,
     .fill = kSnareRoll,
     .bass = kWalk,
     .stabs = kHeld,
     .lead = kThemeD,
     .lead_vol = 2,
     .echo = 45},
    {.chords = kProgTurn,
     .drums = kHalf,
     .fill = kTomFill,
     .bass = kPedal,
     .stabs = kHeld,
     .lead = kTurnLead2,
     .arp = kSway},
};

// 0: intro, bell and pad in the dark; the pulse wakes up.
void intro(Song& s, const Band& band) {
    // Uses the band's own chord instrument and channels, so the pad is already marked as held when
    // the next section starts, and that section's first chord is glided to. For this the intro has
    // to be written before the sections.
    chords(s, chChord, 2, bar(0), "Dm Eb Dm C", kPad, band.chord_vol, band.chord_lo, band.chord_hi);
    melody(s, chLead, bar(0), "A5:6 D5:10 | Bb5:6 Eb5:10 | A5:6 F5:10 | G5:6 E5:10", kBell,
           band.alt_vol, 0, false);
    // Three bars of hats from row 16 on; the concatenation gives one line of 48 characters.
    drums(s, chHat, bar(0, 1), std::string(kTicks) + kTicks + kTicks, band.kit);
    drums(s, chKick, bar(0), "K", band.kit);
    // The crash goes to the snare channel, which has nothing else in this pattern, so the hats
    // entering on row 16 do not cut it off.
    drums(s, chSnare, bar(0), "c", band.kit);
    // Begins in the third bar with the last two chords of the pad's progression, ten steps below
    // the usual bass level.
    bass(s, chBass, bar(0, 2), "Dm C", kPedal, kBass, band.bass_vol - 10, band.bass_low);
}

}  // namespace undertow

S3mModule make_mielip2() {
    using namespace undertow;
    Song s = start_song("QZ - Undertow", 105, 50, 8, {7, 8, 11, 7, 3, 12, 8, 4});
    s.module.samples = {
        make_kick("deep kick", 120.0, 40.0, 0.3, 51),
        make_snare("dark snare", 170.0, 0.18, 0.4, 52),
        make_hat("tick hat", 0.025, 53),
        make_tom("low tom", 54),
        make_crash("crash", 55),
        make_bass("growl bass", 0.25, 1.2, 0.5, 56),
        make_dark_pad("dark pad", 57),
        make_lead("low lead", 0.35, 0.3, 58),
        make_bell("toll bell", 59),
        make_pluck("harp pluck", 0.4, 0.35, 60),
    };
    // The chord instrument has to stay the pad that the intro plays, or the first section would
    // strike its chord afresh instead of gliding to it. The toms are one sample at four falling
    // keys, 64, 59, 55 and 50.
    const Band band = {
        .kit = {{'k', {kKick, 60, 56}},
                {'K', {kKick, 60, 64}},
                {'s', {kSnare, 60, 54}},
                {'S', {kSnare, 60, 62}},
                {'g', {kSnare, 60, 22}},
                {'h', {kHat, 60, 24}},
                {'H', {kHat, 60, 36}},
                {'c', {kCrash, 60, 40}},
                {'t', {kTom, 64, 48}},
                {'m', {kTom, 59, 50}},
                {'l', {kTom, 55, 52}},
                {'f', {kTom, 50, 56}}},
        .bass = kBass,
        .bass_vol = 44,
        .bass_low = 38,
        .chord = kPad,
        .chord_vol = 26,
        .chord_lo = 53,
        .chord_hi = 70,
        .lead = kLead,
        .lead_vol = 50,
        .alt = kBell,
        .alt_vol = 32,
        .arp = kPluck,
        .arp_vol = 22,
        .arp_lo = 62,
        .arp_hi = 74,
    };
    // The hand-written intro is pattern 0 and the arrival pattern 1, so the body starts right at
    // kLoopPattern.
    intro(s, band);
    play_sections(s, band, 1, kArrival, std::size(kArrival));
    play_sections(s, band, kLoopPattern, kBody, std::size(kBody));
    finish(s);
    return s.module;
}

}  // namespace

S3mModule make_music_module(size_t index) {
    // The numbering has to agree with kMusicFiles, since generate_music pairs entry i with song i.
    // Any index above 1 yields the third song.
    switch (index) {
        case 0: return make_menu();
        case 1: return make_back();
        default: return make_mielip2();
    }
}

bool generate_music(const std::string& dir) {
    // With an error_code, create_directories reports failure here instead of throwing. A directory
    // that already exists is not an error, so the tool can be run repeatedly.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(dir) / "music", error);
    if (error) {
        std::fprintf(stderr, "qzdata: cannot create %s/music: %s\n", dir.c_str(),
                     error.message().c_str());
        return false;
    }
    for (size_t i = 0; i < kMusicFiles.size(); ++i) {
        const std::string path = dir + "/music/" + kMusicFiles[i];
        std::string why;
        // Stops at the first file that fails and returns false; songs written before it stay on
        // disk.
        if (!write_s3m_file(path, make_music_module(i), &why)) {
            std::fprintf(stderr, "qzdata: cannot write %s: %s\n", path.c_str(), why.c_str());
            return false;
        }
    }
    return true;
}
