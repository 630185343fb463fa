// Which sanitizer the build runs under, for what a sanitizer's run time does its own way (its
// report of a crash, the signals of its own start, the files it writes): KELTO_SANITIZER under
// AddressSanitizer or ThreadSanitizer, KELTO_THREAD_SANITIZER under ThreadSanitizer.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KELTO_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer)
#define KELTO_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KELTO_SANITIZER 1
#endif
#if defined(__SANITIZE_THREAD__)
#define KELTO_THREAD_SANITIZER 1
#endif
