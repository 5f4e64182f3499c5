#include "package/ZLibOpen.h"

#include <zlib.h>

#include <vector>

namespace vk {

std::string ZLibErrorText(int code) {
  switch (code) {
    case Z_ERRNO: return "file error";
    case Z_STREAM_ERROR: return "stream error";
    case Z_DATA_ERROR: return "data error";
    case Z_MEM_ERROR: return "insufficient memory";
    case Z_BUF_ERROR: return "buffer error";
    case Z_VERSION_ERROR: return "incompatible version";
    default: return "zlib error " + std::to_string(code);
  }
}

EZLibError::EZLibError(int code) : std::runtime_error(ZLibErrorText(code)), code_(code) {}

struct TInflater::Stream {
  z_stream z{};
  bool open = false;
  std::vector<unsigned char> out = std::vector<unsigned char>(kOutputSize);

  ~Stream() {
    if (open) inflateEnd(&z);
  }
};

TInflater::TInflater() : stream_(std::make_unique<Stream>()) { Reset(); }
TInflater::~TInflater() = default;

void TInflater::Reset() {
  Stream& s = *stream_;
  ended_ = false;
  // A stream that is already set up is reused: many small entries then cost
  // no allocation each.
  if (s.open && inflateReset(&s.z) == Z_OK) return;
  if (s.open) inflateEnd(&s.z);
  s.z = z_stream{};
  s.open = false;
  int rc = inflateInit(&s.z);
  if (rc != Z_OK) throw EZLibError(rc);
  s.open = true;
}

void TInflater::BeginInput(const void* input, size_t size) {
  Stream& s = *stream_;
  s.z.next_in = static_cast<Bytef*>(const_cast<void*>(input));
  s.z.avail_in = static_cast<uInt>(size);
}

bool TInflater::Step(const char*& out, size_t& produced) {
  Stream& s = *stream_;
  produced = 0;
  if (ended_) return false;
  s.z.next_out = s.out.data();
  s.z.avail_out = static_cast<uInt>(s.out.size());
  int rc = inflate(&s.z, Z_NO_FLUSH);
  produced = s.out.size() - s.z.avail_out;
  out = reinterpret_cast<const char*>(s.out.data());
  if (rc == Z_STREAM_END) {
    ended_ = true;
    return false;
  }
  if (rc == Z_NEED_DICT) throw EZLibError(Z_DATA_ERROR);
  // Z_BUF_ERROR with input left means no progress was possible: corrupt.
  if (rc == Z_BUF_ERROR && s.z.avail_in == 0) return false;  // needs more input
  if (rc < 0) throw EZLibError(rc);
  // More output may be pending while the buffer came back full; otherwise
  // the input is used up.
  return s.z.avail_out == 0 || s.z.avail_in > 0;
}

}  // namespace vk
