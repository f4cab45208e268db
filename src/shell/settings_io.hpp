// The settings file as the app's elements use it: VOK_save_data writes the seven values from
// where they live (the app-wide globals and the rate-prompt state holder VOKo_rate_init) and
// VOK_load_data puts the file's values back there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/runtime.hpp"

namespace heartfill {

// Replaces the settings file with the current seven values, through Storage::write_soon: where
// the storage writes off the caller's thread, the file is written there a moment later, and
// saves made while a write runs are written as one, the newest. Returns whether the file was
// written (or handed over to be written); callers may ignore it. A failed write changes nothing in
// memory and leaves the old file as it was (the storage writes atomically and logs why it failed).
// Without a VOKo_rate_init there are no rate counters to write, so nothing is written and that is
// logged. A file that start-up could not read is never written in that run; a damaged one is first
// kept aside (nothing is written when that fails). Values that would encode to more than
// core::settings_max_bytes, which the next start would refuse as damaged, are never written:
// the save is refused, logged, and the old file keeps what it held.
bool VOK_save_data(Runtime& rt);

// Sets the seven values from the settings file when there is one; with no file every value
// keeps the value it has. Every value the file does not hold in a usable form keeps its current
// value too, and each such finding is logged. Without a VOKo_rate_init nothing is read.
// A file that is there but cannot be read, one that is not whole (core::read_settings) and one
// larger than core::settings_max_bytes (not read whole) keep every default they do not give,
// are logged and mark Globals::settings_file for VOK_save_data.
void VOK_load_data(Runtime& rt);

// Where a damaged settings file is kept: "<name>.damaged.<n>" beside it, n one past the highest
// number kept (from 1), so that no kept copy is ever replaced; nothing standing at that name (a
// link, a folder, a file) is replaced either: the next number is taken. A copy kept as
// "<name>.damaged" before copies were numbered counts as number 0. The newest
// damaged_copies_kept copies stay; each older one is removed, and the log says so.
inline constexpr std::size_t damaged_copies_kept = 8;
std::string damaged_settings_name(const std::string& save_file_name, std::uint64_t number);

}  // namespace heartfill
