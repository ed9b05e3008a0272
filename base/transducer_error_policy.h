// The transducer library's reaction to its own errors, set once for the
// whole process.
//
// By default the library ends the process on an error. The engine's
// transducers come from data files it cannot trust, and a damaged file must
// fail its load (the library's "ERROR" line and the error property), not
// end the process. Engine start-up, the test main and the fuzz targets call
// this before any transducer is read; libraries never set the policy
// themselves, so linking one changes nothing.

#ifndef BASE_TRANSDUCER_ERROR_POLICY_H_
#define BASE_TRANSDUCER_ERROR_POLICY_H_

// Makes the transducer library's errors non-fatal.
void MakeTransducerErrorsNonFatal();

#endif  // BASE_TRANSDUCER_ERROR_POLICY_H_
