#pragma once
#include <cstddef>
#include <cstdlib>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "ui/colour.h"

namespace ui {

// Storage that comes zeroed from calloc, whose value-initialisation writes
// nothing: a large black canvas then costs memory only where something is
// drawn. Only for vectors that are never resized in place (resize would
// leave old values, not zeros, in reused room).
template <class T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(std::size_t n) {
    void* p = std::calloc(n, sizeof(T));
    if (p == nullptr && n != 0) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) { std::free(p); }
  template <class U>
  void construct(U*) noexcept {}
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  bool operator==(const ZeroedAllocator&) const = default;
};

// A canvas of display colours. Reads and writes outside the bitmap are
// harmless: a write is dropped, a read gives black.
class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height, Colour fill = kBlack);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  Colour Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kBlack;
    return pixels_[Index(x, y)];
  }
  void SetPixel(int x, int y, Colour c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[Index(x, y)] = c;
  }
  // The pixels of row y, left to right, for drawing a row at once; empty
  // when y lies outside.
  std::span<Colour> Row(int y) {
    if (y < 0 || y >= height_) return {};
    return {pixels_.data() + Index(0, y), static_cast<std::size_t>(width_)};
  }
  // Fills [left, right) x [top, bottom), clipped to the bitmap.
  void FillRect(int left, int top, int right, int bottom, Colour c);
  // Gives the bitmap a new size; pixels that stay inside keep their colour,
  // new ones are `fill`.
  void Resize(int width, int height, Colour fill = kBlack);

  std::span<const Colour> Data() const { return pixels_; }
  bool operator==(const Bitmap&) const = default;

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }

  int width_ = 0;
  int height_ = 0;
  std::vector<Colour, ZeroedAllocator<Colour>> pixels_;
};

}  // namespace ui
