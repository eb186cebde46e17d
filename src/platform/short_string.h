#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmorax {

// A text of at most N bytes. Storing a longer text cuts it to the capacity, which is
// what every text field of the program relies on (titles 40, names and lines 80).
template <std::size_t N>
class ShortString {
  static_assert(N >= 1 && N <= 255, "capacity is one length byte");

 public:
  static constexpr std::size_t kCapacity = N;

  constexpr ShortString() = default;
  ShortString(std::string_view text) { assign(text); }  // NOLINT: cutting is the point
  ShortString(const char* text) : ShortString(std::string_view(text)) {}  // NOLINT
  ShortString(const std::string& text) : ShortString(std::string_view(text)) {}  // NOLINT
  template <std::size_t M>
  ShortString(const ShortString<M>& other) : ShortString(other.view()) {}  // NOLINT

  void assign(std::string_view text) {
    length_ = static_cast<std::uint8_t>(std::min(text.size(), N));
    std::copy_n(text.data(), length_, data_.data());
  }

  std::string_view view() const { return {data_.data(), length_}; }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }

  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  bool full() const { return length_ == N; }

  char operator[](std::size_t i) const { return data_[i]; }
  char& operator[](std::size_t i) { return data_[i]; }
  // The byte at i as an unsigned code (document bytes are code page 437).
  std::uint8_t code(std::size_t i) const { return static_cast<std::uint8_t>(data_[i]); }

  // Appending past the capacity drops what does not fit.
  void push_back(char c) {
    if (length_ < N) {
      data_[length_++] = c;
    }
  }
  void append(std::string_view text) {
    std::size_t room = N - length_;
    std::size_t n = std::min(room, text.size());
    std::copy_n(text.data(), n, data_.data() + length_);
    length_ = static_cast<std::uint8_t>(length_ + n);
  }
  // New length n (cut at the capacity); new bytes are fill.
  void resize(std::size_t n, char fill = ' ') {
    n = std::min(n, N);
    for (std::size_t i = length_; i < n; ++i) {
      data_[i] = fill;
    }
    length_ = static_cast<std::uint8_t>(n);
  }
  void clear() { length_ = 0; }
  void insert(std::size_t pos, char c) {
    if (length_ >= N || pos > length_) {
      return;
    }
    for (std::size_t i = length_; i > pos; --i) {
      data_[i] = data_[i - 1];
    }
    data_[pos] = c;
    ++length_;
  }
  void erase(std::size_t pos) {
    if (pos >= length_) {
      return;
    }
    for (std::size_t i = pos + 1; i < length_; ++i) {
      data_[i - 1] = data_[i];
    }
    --length_;
  }

  ShortString& operator+=(std::string_view text) {
    append(text);
    return *this;
  }

  friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }
  template <std::size_t M>
  friend bool operator==(const ShortString& a, const ShortString<M>& b) {
    return a.view() == b.view();
  }

 private:
  std::uint8_t length_ = 0;
  std::array<char, N> data_{};
};

}  // namespace velmorax
