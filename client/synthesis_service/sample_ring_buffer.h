// The ring buffer of interleaved 16-bit samples that carries synthesised
// audio from the service thread to the audio thread, with end markers that
// report when each utterance's audio has been read.

#ifndef CLIENT_SYNTHESIS_SERVICE_SAMPLE_RING_BUFFER_H_
#define CLIENT_SYNTHESIS_SERVICE_SAMPLE_RING_BUFFER_H_

#include <cstdint>
#include <forward_list>
#include <memory>
#include <vector>

#include "client/synthesis_service/runnable.h"
#include "client/synthesis_service/threading.h"

namespace speech_client_synthesis_service {

// One writer thread, one reader thread and Reset from a third; every
// operation holds the buffer's lock for its whole duration. Counts are in
// frames (samples per channel x channels = samples).
//
// An end marker counts down the frames queued ahead of it as they are read;
// when its count is used up it runs its completion callback, on the reading
// thread with the lock held, so a callback must not call the buffer.
class SampleRingBuffer {
 public:
  SampleRingBuffer(int capacity_frames, int channels,
                   std::unique_ptr<Mutex> lock);
  // Disposes of the callbacks of markers still pending, without running
  // them.
  ~SampleRingBuffer();
  SampleRingBuffer(const SampleRingBuffer&) = delete;
  SampleRingBuffer& operator=(const SampleRingBuffer&) = delete;

  // Empties the buffer. Markers still pending fire now, newest first, so
  // the end of an utterance cut off by a reset is reported.
  void Reset();

  int FillFrames();
  int FreeFrames();
  int channels() const { return channels_; }
  int capacity_frames() const { return capacity_samples_ / channels_; }

  // Appends all `frames` frames, or nothing (false) when they do not fit.
  bool Write(const int16_t samples[], int frames);

  // Takes `frames` frames, or nothing (false) when fewer are queued. Then
  // fires every marker whose count is used up, newest first; a read of zero
  // frames fires the markers already due.
  bool Read(int16_t out[], int frames);

  // The audio callback's read: `frames` frames when that many are queued;
  // otherwise only the frames up to the last end marker that lies within
  // the queued audio, so an utterance's last partial buffer is played, or
  // none. Returns the frames read; the caller pads the rest.
  int ReadPlayable(int16_t out[], int frames);

  // Places a marker at the end of the audio queued now: it fires once those
  // frames have been read (at the next read when none are queued). The
  // marker holds `completion` from then on; a null one places nothing.
  void AddMarker(Runnable* completion);

 private:
  struct EndMarker {
    Runnable* completion;
    int count;
  };

  // All below need lock_ held.
  int QueuedSamples() const;
  int RoomSamples() const;
  void CopyOut(int16_t out[], int n);
  void CountDownMarkers(int frames);

  std::unique_ptr<Mutex> lock_;
  std::vector<int16_t> samples_;
  // Newest first.
  std::forward_list<EndMarker> markers_;
  const int capacity_samples_;
  const int channels_;
  // Oldest unread sample, or -1 when empty; equal to write_ when full.
  int read_ = -1;
  int write_ = 0;
};

}  // namespace speech_client_synthesis_service

#endif  // CLIENT_SYNTHESIS_SERVICE_SAMPLE_RING_BUFFER_H_
