// Hook called by an owning pointer's reset when the new pointer is the one
// it already holds; the reset then keeps the object. It does nothing.

#ifndef BASE_SCOPED_PTR_CHECK_H_
#define BASE_SCOPED_PTR_CHECK_H_

void ScopedPtrSelfResetCheck();

#endif  // BASE_SCOPED_PTR_CHECK_H_
