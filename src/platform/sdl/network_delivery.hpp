// The SDL host's network results on their way into the frame: HTTP replies, and pictures
// downloaded, checked and decoded off the frame loop, held until the step their DeliverySchedule
// sets. Internal to the SDL host, which owns one and calls deliver() once a frame.
//
// A picture goes: its download (HttpClient) -> a refusal of bytes that are no PNG of a sensible
// size, or of a picture freed meanwhile -> the decoder's thread -> in. Its result, decoded or
// the reason it is not, is one delivery, due like a reply. On steps a frame at which a result is
// due and not in waits for it here, polling the transfers and the decoder, until it comes or
// its deadline passes (its transfer's time limit and grace_seconds):
// then it is given up and delivered as a failure. As arrived, nothing here waits.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/delivery_schedule.hpp"
#include "platform/sdl/http_client.hpp"
#include "platform/sdl/picture_decoder.hpp"

namespace heartfill::sdl {

// One result at its step: a POST's reply, or a picture load's outcome (`done.surface` set
// when it decoded; otherwise `done.error` says why not).
struct Delivered {
  int id = 0;
  bool picture = false;
  HttpResult reply;
  PictureDecoder::Done done;
};

class NetworkDelivery {
 public:
  // A request is given up this long after its transfer's own time limit, which ends it first
  // (with the transfer's reason): time to decode the largest picture under the sanitizers on a
  // loaded machine, with room.
  static constexpr double grace_seconds = 10;

  NetworkDelivery(LogSink log, HttpClientOptions options, DeliverySchedule::Pace pace);
  ~NetworkDelivery();
  NetworkDelivery(const NetworkDelivery&) = delete;
  NetworkDelivery& operator=(const NetworkDelivery&) = delete;

  DeliverySchedule::Pace pace() const { return schedule_.pace(); }
  // Requests sent during step `step`; their results come from deliver() with the same id.
  void post(int id, const std::string& url, const std::string& body, const HttpLimits& limits,
            std::uint64_t step);
  void load_picture(int id, const std::string& url, SpriteId into, const HttpLimits& limits,
                    std::uint64_t step);

  // Lets the HTTP library start opening for the requests made so far (HttpClient).
  void load_if_asked() { http_.load_if_asked(); }
  // The results due during step `step`, in delivery order; on steps it first waits for those
  // not yet in (and lets the library open for them first). `picture_kept(into)` tells whether the
  // picture a download is for still exists, so that one freed meanwhile is not decoded. The
  // surfaces delivered belong to the caller.
  std::vector<Delivered> deliver(std::uint64_t step,
                                 const std::function<bool(SpriteId)>& picture_kept);
  // Whether deliver(step) would not wait: every result due by then is in (or given up). Takes
  // in what has finished meanwhile. A frame loop that cannot wait in place (a browser page's,
  // whose transfers move only between its frames) asks before each step and lets a frame go
  // by without one until it is.
  bool ready(std::uint64_t step, const std::function<bool(SpriteId)>& picture_kept);
  // Seconds deliver() has spent waiting in place for results due and not yet in, all told: time
  // a step spent on the network's round trip, not on its own work.
  double waited_seconds() const { return static_cast<double>(waited_ns_) * 1e-9; }

 private:
  double now() const;
  void sent(int id, std::uint64_t step, const HttpLimits& limits);
  // Takes what the transfers and the decoder have finished, and gives up what is overdue.
  void collect(const std::function<bool(SpriteId)>& picture_kept);
  void hold(Delivered d);

  HttpClient http_;
  // Declared after the client, so that its worker ends first.
  PictureDecoder decoder_;
  DeliverySchedule schedule_;
  std::map<int, SpriteId> downloads_;  // picture loads still downloading or decoding
  std::map<int, Delivered> held_;      // results in, awaiting their step
  std::int64_t start_ns_ = 0;
  std::int64_t waited_ns_ = 0;
};

}  // namespace heartfill::sdl
