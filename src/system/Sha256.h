// SHA-256, the one hash of the package manifest. The core sees only this
// class; the bytes are hashed by the system's cryptography on Windows and by
// the distribution's crypto library elsewhere (one implementation each, like
// the file seam).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vk {

using Sha256Digest = std::array<uint8_t, 32>;

class TSha256 {
public:
  TSha256();
  ~TSha256();
  TSha256(const TSha256&) = delete;
  TSha256& operator=(const TSha256&) = delete;

  // False when the system offers no SHA-256: nothing can be checked.
  bool Ok() const;
  void Update(const void* data, size_t size);
  // The digest of everything given since construction or the last Final;
  // the object then starts over.
  Sha256Digest Final();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Lower-case hexadecimal, as sha256sum prints it.
inline std::string DigestHex(const Sha256Digest& digest) {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

}  // namespace vk
