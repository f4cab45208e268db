/*
 * Carries replies and pictures from the network to the step that is due to receive them. Each
 * request is entered in schedule_ with a deadline and then handed to http_; collect() moves
 * whatever has ended, or run out of time, into held_, and deliver() hands out what its step is
 * due. A picture makes two trips under one id, first the download and then the decoder, and its
 * downloads_ entry lasts through both.
 */
#include "platform/sdl/network_delivery.hpp"

#include <SDL.h>

#include <chrono>

#include "platform/sdl/png_header.hpp"

namespace heartfill::sdl {

namespace {

std::int64_t steady_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void free_surface(Delivered& d) {
  if (d.done.surface) SDL_FreeSurface(d.done.surface);
  d.done.surface = nullptr;
}

}  // namespace

NetworkDelivery::NetworkDelivery(LogSink log, HttpClientOptions options,
                                 DeliverySchedule::Pace pace)
    : http_(std::move(log), std::move(options)), schedule_(pace), start_ns_(steady_ns()) {}

NetworkDelivery::~NetworkDelivery() {
  for (auto& [id, d] : held_) free_surface(d);
}

double NetworkDelivery::now() const {
  return static_cast<double>(steady_ns() - start_ns_) / 1e9;
}

void NetworkDelivery::sent(int id, std::uint64_t step, const HttpLimits& limits) {
  // The deadline is in seconds on now()'s clock: with total_ms at 30000, a request sent at 5.0
  // falls due at 35.0 plus grace_seconds.
  schedule_.sent(id, step, now() + static_cast<double>(limits.total_ms) / 1000 + grace_seconds);
}

void NetworkDelivery::post(int id, const std::string& url, const std::string& body,
                           const HttpLimits& limits, std::uint64_t step) {
  sent(id, step, limits);
  http_.post(id, url, body, limits);
}

void NetworkDelivery::load_picture(int id, const std::string& url, SpriteId into,
                                   const HttpLimits& limits, std::uint64_t step) {
  sent(id, step, limits);
  // The entry is what tells collect() that the body coming back under this id is a picture and not
  // a reply.
  downloads_[id] = into;
  http_.get(id, url, limits);
}

void NetworkDelivery::hold(Delivered d) {
  if (schedule_.arrived(d.id)) {
    held_[d.id] = std::move(d);
  } else {
    free_surface(d);  // given up already
  }
}

// Decoded pictures are taken before new downloads are submitted, and deadlines are judged last, so
// a result already here is taken in before its time limit counts.
void NetworkDelivery::collect(const std::function<bool(SpriteId)>& picture_kept) {
  if (decoder_.pending() > 0) {
    for (PictureDecoder::Done& done : decoder_.take()) {
      Delivered d;
      d.id = done.ticket;
      d.picture = true;
      d.done = done;
      downloads_.erase(d.id);
      hold(std::move(d));
    }
  }
  if (http_.pending() > 0) {
    for (HttpResult& res : http_.poll()) {
      auto it = downloads_.find(res.id);
      if (it == downloads_.end()) {
        Delivered d;
        d.id = res.id;
        d.reply = std::move(res);
        hold(std::move(d));
        continue;
      }
      // A picture's bytes: outside data, so only a PNG whose header gives a sensible size goes
      // on, to the decoder's thread.
      Delivered d;
      d.id = res.id;
      d.picture = true;
      d.done.ticket = res.id;
      d.done.into = it->second;
      if (!res.ok) {
        d.done.error = res.error;
      } else if (!schedule_.awaits(res.id)) {
        d.done.error = "given up";  // dropped by hold()
      } else if (!picture_kept(d.done.into)) {
        d.done.error = "the picture was freed before it arrived";
      } else if (auto why = refuse_picture(res.body)) {
        d.done.error = *why;
      } else {
        // The downloads_ entry stays while the picture is decoded, so a deadline passing meanwhile
        // still reports a picture.
        decoder_.submit(res.id, d.done.into, std::move(res.body));
        continue;
      }
      downloads_.erase(it);
      hold(std::move(d));
    }
  }
  for (int id : schedule_.give_up(now())) {
    Delivered d;
    d.id = id;
    const std::string why = "no result within the request's time limit";
    if (auto it = downloads_.find(id); it != downloads_.end()) {
      d.picture = true;
      d.done.ticket = id;
      d.done.into = it->second;
      d.done.error = why;
      // Its download or decoding may still end; what it brings is dropped.
    } else {
      d.reply.id = id;
      d.reply.error = why;
    }
    // Stored directly, since hold() would drop a result whose id the schedule has given up.
    held_[id] = std::move(d);
  }
}

// The form of deliver() that does not block: it moves things on once and tells whether the step
// could go ahead now.
bool NetworkDelivery::ready(std::uint64_t step, const std::function<bool(SpriteId)>& picture_kept) {
  collect(picture_kept);
  if (schedule_.waits(step)) http_.load_if_asked();
  return !schedule_.waits(step);
}

std::vector<Delivered> NetworkDelivery::deliver(std::uint64_t step,
                                                const std::function<bool(SpriteId)>& picture_kept) {
  collect(picture_kept);
  // The step waits in real time for what is due now; the transfers and the decoder run on their
  // own meanwhile, and the deadlines bound the wait.
  if (schedule_.waits(step)) {
    // Requests queued before the library is opened would otherwise sit there until their
    // deadlines.
    http_.load_if_asked();
    const std::int64_t from = steady_ns();
    while (schedule_.waits(step)) {
      SDL_Delay(1);
      // Each pass polls the transfers and checks the deadlines, so the loop depends on this call
      // to end.
      collect(picture_kept);
    }
    waited_ns_ += steady_ns() - from;
  }
  std::vector<Delivered> out;
  // Results come out in the schedule's order, not in the order they arrived.
  for (int id : schedule_.take_due(step)) {
    auto it = held_.find(id);
    if (it == held_.end()) continue;
    // The surface leaves with the result; once the entry is erased, the destructor no longer frees
    // it.
    out.push_back(std::move(it->second));
    held_.erase(it);
  }
  return out;
}

}  // namespace heartfill::sdl
