// What the text cache keeps and what it lets go of, as bookkeeping of values by key with the
// bytes each holds (no SDL here: the values are the caller's, freed through `release`).
//
// A line is settled once it has been in use over `settle_frames` frames (a label on a screen,
// a verdict); until then it is passing. A flood of lines each shown for a frame or two (a long
// name typed, a letter a step) would fill any byte cap with pictures never drawn again, and
// push the settled lines out with them; so passing lines not in use this frame hold at most
// `passing_bytes` together, the least recently used going first. Lines in use this frame are
// never let go of for it, so a screen of new text at once is kept whole. Every line, settled
// or not, is then bound by `bytes` and `count`, the least recently used going first.
//
// A value's bytes may grow while it is kept (a texture made for it when first drawn scaled):
// they are counted again when it is used and before room is made.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace heartfill::sdl {

template <class Key, class Value>
class KeptLines {
 public:
  struct Limits {
    std::uint64_t bytes = 0;          // every line together
    std::size_t count = 0;            // lines
    std::uint64_t passing_bytes = 0;  // passing lines not in use this frame
    std::uint64_t settle_frames = 0;  // in use over this many frames: settled
  };
  using BytesOf = std::function<std::uint64_t(const Value&)>;
  using Release = std::function<void(Value&)>;

  KeptLines(Limits limits, BytesOf bytes_of, Release release)
      : limits_(limits), bytes_of_(std::move(bytes_of)), release_(std::move(release)) {}
  ~KeptLines() {
    for (auto& [k, e] : entries_) release_(e.value);
  }
  KeptLines(const KeptLines&) = delete;
  KeptLines& operator=(const KeptLines&) = delete;

  // The kept value of `key`, now in use at `frame`; nullptr when none is kept.
  Value* use(const Key& key, std::uint64_t frame) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    Entry& e = it->second;
    e.last_used = std::max(e.last_used, frame);
    recount(e);
    return &e.value;
  }

  // Keeps `value` for `key` (not kept yet), in use at `frame`, after letting go of what the
  // limits ask for to make room for it.
  Value& add(Key key, Value value, std::uint64_t frame) {
    make_room(bytes_of_(value), frame);
    Entry e{std::move(value), 0, frame, frame};
    recount(e);
    return entries_.insert_or_assign(std::move(key), std::move(e)).first->second.value;
  }

  // Lets go of the lines unused for more than `unused` frames as of `frame`.
  void sweep(std::uint64_t unused, std::uint64_t frame) {
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (frame - it->second.last_used > unused) {
        it = drop(it);
      } else {
        ++it;
      }
    }
  }

  // What the kept lines hold, as last counted.
  std::uint64_t bytes() const { return bytes_; }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    Value value;
    std::uint64_t counted = 0;  // its bytes in bytes_
    std::uint64_t first_used = 0, last_used = 0;
  };
  using Iter = typename std::map<Key, Entry>::iterator;

  bool settled(const Entry& e) const { return e.last_used - e.first_used >= limits_.settle_frames; }

  void recount(Entry& e) {
    const std::uint64_t now = bytes_of_(e.value);
    bytes_ = bytes_ - e.counted + now;
    e.counted = now;
  }

  Iter drop(Iter it) {
    bytes_ -= it->second.counted;
    release_(it->second.value);
    return entries_.erase(it);
  }

  // The least recently used line that `eligible` accepts; end() when none does.
  template <class Eligible>
  Iter oldest(Eligible eligible) {
    Iter found = entries_.end();
    for (Iter it = entries_.begin(); it != entries_.end(); ++it)
      if (eligible(it->second) &&
          (found == entries_.end() || it->second.last_used < found->second.last_used))
        found = it;
    return found;
  }

  void make_room(std::uint64_t room, std::uint64_t frame) {
    std::uint64_t passing = 0;
    for (auto& [k, e] : entries_) {
      recount(e);
      if (!settled(e) && e.last_used < frame) passing += e.counted;
    }
    auto passing_past = [&](const Entry& e) { return !settled(e) && e.last_used < frame; };
    while (passing + room > limits_.passing_bytes) {
      const Iter it = oldest(passing_past);
      if (it == entries_.end()) break;
      passing -= it->second.counted;
      drop(it);
    }
    auto any = [](const Entry&) { return true; };
    while (!entries_.empty() && (bytes_ + room > limits_.bytes || entries_.size() >= limits_.count))
      drop(oldest(any));
  }

  Limits limits_;
  BytesOf bytes_of_;
  Release release_;
  std::map<Key, Entry> entries_;
  std::uint64_t bytes_ = 0;
};

}  // namespace heartfill::sdl
