// A number's text in its field, held in place: no number needs the heap to be written.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

class FieldText {
  public:
    // The longest number written, the largest extended real with 18 decimals and a sign, is
    // 4953 bytes; a field is at most as wide.
    static constexpr std::size_t kCapacity = 4953;

    FieldText() = default;
    explicit FieldText(std::string_view text) : size_(text.size()) {
        std::memcpy(bytes_.data(), text.data(), size_);
    }

    void Append(char byte) { bytes_[size_++] = byte; }
    // Blanks in front up to the width (at most kCapacity); a longer text stays whole.
    void Align(int width) {
        const std::size_t field = width < 0 ? 0 : static_cast<std::size_t>(width);
        if (field <= size_) return;
        const std::size_t blanks = (field < kCapacity ? field : kCapacity) - size_;
        std::memmove(bytes_.data() + blanks, bytes_.data(), size_);
        std::memset(bytes_.data(), ' ', blanks);
        size_ += blanks;
    }

    std::size_t size() const { return size_; }
    operator std::string_view() const { return {bytes_.data(), size_}; }
    friend bool operator==(const FieldText& a, std::string_view b) {
        return std::string_view(a) == b;
    }

  private:
    std::array<char, kCapacity> bytes_;
    std::size_t size_ = 0;
};
