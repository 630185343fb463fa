// A value that one thread writes and another may read at any moment: every access is a relaxed
// atomic one, so the reader may see an old value but never a torn one or a data race. It reads
// and writes like the plain value, so the code that owns it stays plain.
#pragma once

#include <atomic>

namespace kelto {

// Atomic access to a value that lives in plain memory (the canvas's pages, which the system
// gives zeroed): std::atomic_ref, or the compiler's own atomics where the C++ library lacks it
// (the WebAssembly tool chain's), for the relaxed order that the screen needs.
#if defined(__cpp_lib_atomic_ref)
template <typename T>
using AtomicRef = std::atomic_ref<T>;
#else
template <typename T>
class AtomicRef {
 public:
  static constexpr bool is_always_lock_free = __atomic_always_lock_free(sizeof(T), 0);
  explicit AtomicRef(T& value) : value_(&value) {}
  T load(std::memory_order) const { return __atomic_load_n(value_, __ATOMIC_RELAXED); }
  void store(T value, std::memory_order) const {
    __atomic_store_n(value_, value, __ATOMIC_RELAXED);
  }

 private:
  T* value_;
};
#endif

template <typename T>
class Relaxed {
 public:
  constexpr Relaxed() = default;
  constexpr Relaxed(T value) : value_(value) {}  // NOLINT: stands for a T
  Relaxed(const Relaxed& other) : value_(other.load()) {}
  Relaxed& operator=(const Relaxed& other) {
    store(other.load());
    return *this;
  }
  Relaxed& operator=(T value) {
    store(value);
    return *this;
  }

  operator T() const { return load(); }  // NOLINT: reads as a T
  T load() const { return value_.load(std::memory_order_relaxed); }
  void store(T value) { value_.store(value, std::memory_order_relaxed); }

  // Only the writing thread changes the value, so a read and a store are enough.
  Relaxed& operator++() { return *this = static_cast<T>(load() + 1); }
  Relaxed& operator--() { return *this = static_cast<T>(load() - 1); }
  Relaxed& operator+=(T by) { return *this = static_cast<T>(load() + by); }
  Relaxed& operator-=(T by) { return *this = static_cast<T>(load() - by); }

 private:
  std::atomic<T> value_{};
};

}  // namespace kelto
