/*
 * Keeps samples in a flat vector with a read index and a write index, where read_ = -1 means empty
 * so that read_ == write_ can mean full. Write and the reads copy in at most two memcpy pieces,
 * the second starting at index 0 when the span wraps. Read and ReadPlayable both pass the frames
 * taken to CountDownMarkers, which subtracts them from every pending marker and runs and removes
 * those that reach zero or below. Public operations take the lock; the private helpers assume it
 * is held.
 */
#include "client/synthesis_service/sample_ring_buffer.h"

#include <algorithm>
#include <cstring>

namespace speech_client_synthesis_service {

SampleRingBuffer::SampleRingBuffer(int capacity_frames, int channels,
                                   std::unique_ptr<Mutex> lock)
    : lock_(std::move(lock)),
      samples_(static_cast<size_t>(capacity_frames) * channels),
      capacity_samples_(capacity_frames * channels),
      channels_(channels) {
  // lock_ is declared first and so already set when Reset takes it; markers_ is still empty, so
  // this only sets the indices.
  Reset();
}

SampleRingBuffer::~SampleRingBuffer() {
  // Pending callbacks are deleted rather than run, as Runnable's ownership rule asks of a holder
  // that drops one.
  for (const EndMarker& marker : markers_) delete marker.completion;
}

void SampleRingBuffer::Reset() {
  ScopedLock lock(*lock_);
  read_ = -1;
  write_ = 0;
  // Markers left pending would fire only after later audio, or never.
  for (const EndMarker& marker : markers_) marker.completion->Run();
  markers_.clear();
}

int SampleRingBuffer::QueuedSamples() const {
  if (read_ < 0) return 0;
  int d = write_ - read_;
  // With read_ 3 and write_ 1 in 8 samples, d = -2 becomes 6; d = 0 with read_ set means full,
  // which becomes the whole capacity.
  if (d <= 0) d += capacity_samples_;
  return d;
}

int SampleRingBuffer::RoomSamples() const {
  if (read_ < 0) return capacity_samples_;
  // The empty case has returned, so d = 0 here means full and no room; read_ 1 and write_ 5 in 8
  // samples give -4 + 8 = 4.
  int d = read_ - write_;
  if (d < 0) d += capacity_samples_;
  return d;
}

int SampleRingBuffer::FillFrames() {
  ScopedLock lock(*lock_);
  return QueuedSamples() / channels_;
}

int SampleRingBuffer::FreeFrames() {
  ScopedLock lock(*lock_);
  return RoomSamples() / channels_;
}

bool SampleRingBuffer::Write(const int16_t samples[], int frames) {
  ScopedLock lock(*lock_);
  const int n = frames * channels_;
  if (n == 0) return true;
  if (n < 0 || RoomSamples() < n) return false;
  // The first write into an empty buffer makes the sample about to go in at write_ the oldest
  // unread one.
  if (read_ < 0) read_ = write_;
  // Capacity 10, write_ 8, n 5: 2 samples go to 8..9, 3 to 0..2, and write_ becomes 3; the second
  // copy may be of zero samples.
  const int first = std::min(n, capacity_samples_ - write_);
  memcpy(&samples_[write_], samples, first * sizeof(int16_t));
  memcpy(&samples_[0], samples + first, (n - first) * sizeof(int16_t));
  write_ = (write_ + n) % capacity_samples_;
  return true;
}

void SampleRingBuffer::CopyOut(int16_t out[], int n) {
  // Returning early keeps read_ = -1 from being used as an index when an empty buffer is read for
  // zero samples.
  if (n == 0) return;
  const int first = std::min(n, capacity_samples_ - read_);
  memcpy(out, &samples_[read_], first * sizeof(int16_t));
  memcpy(out + first, &samples_[0], (n - first) * sizeof(int16_t));
  read_ = (read_ + n) % capacity_samples_;
  // Taking everything queued makes read_ equal write_, which would read as full unless it is reset
  // to empty.
  if (read_ == write_) read_ = -1;
}

void SampleRingBuffer::CountDownMarkers(int frames) {
  // Markers are counted in frames, the unit they are placed in.
  auto before = markers_.before_begin();
  for (auto it = markers_.begin(); it != markers_.end();) {
    // A marker placed on an empty buffer has count 0 and so fires on any read, even one of zero
    // frames.
    it->count -= frames;
    if (it->count > 0) {
      before = it++;
      continue;
    }
    // The callback runs before its node is erased, under the lock; its Run disposes of it and the
    // node only held the pointer.
    it->completion->Run();
    it = markers_.erase_after(before);
  }
}

bool SampleRingBuffer::Read(int16_t out[], int frames) {
  ScopedLock lock(*lock_);
  const int n = frames * channels_;
  if (n < 0 || QueuedSamples() < n) return false;
  CopyOut(out, n);
  CountDownMarkers(frames);
  return true;
}

int SampleRingBuffer::ReadPlayable(int16_t out[], int frames) {
  ScopedLock lock(*lock_);
  const int queued = QueuedSamples() / channels_;
  int take = frames;
  if (queued < frames) {
    // Short of a full request, take the largest marker count within the queued frames: with 5
    // frames queued and markers at 3 and 7, 3 frames are read.
    take = 0;
    for (const EndMarker& marker : markers_) {
      if (marker.count <= queued) take = std::max(take, marker.count);
    }
  }
  // With take 0 nothing is copied, but CountDownMarkers(0) still fires markers already due.
  CopyOut(out, take * channels_);
  CountDownMarkers(take);
  return take;
}

void SampleRingBuffer::AddMarker(Runnable* completion) {
  if (completion == nullptr) return;
  // Counted under the same hold of the lock as the placing: a read between
  // the two would make the marker count audio queued after it.
  ScopedLock lock(*lock_);
  markers_.push_front(EndMarker{completion, QueuedSamples() / channels_});
}

}  // namespace speech_client_synthesis_service
