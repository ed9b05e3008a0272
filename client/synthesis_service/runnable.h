// A unit of work run once by a thread or a callback site.

#ifndef CLIENT_SYNTHESIS_SERVICE_RUNNABLE_H_
#define CLIENT_SYNTHESIS_SERVICE_RUNNABLE_H_

namespace speech_client_synthesis_service {

// The body of a thread (Threading::CreateThread runs it), or an utterance's
// completion callback (run by the ring buffer when the utterance's audio has
// been read).
//
// A completion callback belongs to whoever holds it: its Run() disposes of
// it, and a holder that drops it without running it deletes it.
class Runnable {
 public:
  virtual ~Runnable() = default;
  virtual void Run() = 0;
};

}  // namespace speech_client_synthesis_service

#endif  // CLIENT_SYNTHESIS_SERVICE_RUNNABLE_H_
