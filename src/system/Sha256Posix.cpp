// SHA-256 through the distribution's libcrypto.
#include <openssl/evp.h>

#include "system/Sha256.h"

namespace vk {

// When creating the context or starting SHA-256 fails, ok stays false and Update and Final then do
// nothing.
struct TSha256::Impl {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  bool ok = context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1;
  ~Impl() { EVP_MD_CTX_free(context); }
};

TSha256::TSha256() : impl_(std::make_unique<Impl>()) {}
TSha256::~TSha256() = default;

bool TSha256::Ok() const { return impl_->ok; }

void TSha256::Update(const void* data, size_t size) {
  // Any failed update clears ok for good; a zero-length update never reaches the library.
  if (impl_->ok && size > 0) impl_->ok = EVP_DigestUpdate(impl_->context, data, size) == 1;
}

Sha256Digest TSha256::Final() {
  Sha256Digest digest{};
  unsigned int size = 0;
  // The digest stays all zeros unless finishing succeeds and yields exactly 32 bytes.
  if (impl_->ok) impl_->ok = EVP_DigestFinal_ex(impl_->context, digest.data(), &size) == 1 && size == digest.size();
  // Re-initialising the same context starts the next hash.
  if (impl_->ok) impl_->ok = EVP_DigestInit_ex(impl_->context, EVP_sha256(), nullptr) == 1;
  return digest;
}

}  // namespace vk
