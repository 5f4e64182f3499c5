// SHA-256 through the system's cryptography (CNG), its library loaded from
// the system folder only.
#include <windows.h>

#include <bcrypt.h>

#include "system/Sha256.h"
#include "system/Win64.h"

namespace vk {

namespace {

using OpenProviderFn = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE*, LPCWSTR, LPCWSTR, ULONG);
using CreateHashFn = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, BCRYPT_HASH_HANDLE*, PUCHAR, ULONG, PUCHAR, ULONG, ULONG);
using HashDataFn = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG);
using FinishHashFn = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG);
using DestroyHashFn = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE);

// The unit's process-wide state: the library's functions and the algorithm,
// opened once and kept for the life of the process.
struct Cng {
  CreateHashFn createHash = LoadFunctionAs<CreateHashFn>("bcrypt.dll", "BCryptCreateHash");
  HashDataFn hashData = LoadFunctionAs<HashDataFn>("bcrypt.dll", "BCryptHashData");
  FinishHashFn finishHash = LoadFunctionAs<FinishHashFn>("bcrypt.dll", "BCryptFinishHash");
  DestroyHashFn destroyHash = LoadFunctionAs<DestroyHashFn>("bcrypt.dll", "BCryptDestroyHash");
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  Cng() {
    auto open = LoadFunctionAs<OpenProviderFn>("bcrypt.dll", "BCryptOpenAlgorithmProvider");
    if (!open || !createHash || !hashData || !finishHash || !destroyHash ||
        open(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0)
      algorithm = nullptr;
  }
};
const Cng& System() {
  static const Cng cng;
  return cng;
}

}  // namespace

struct TSha256::Impl {
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool ok = false;
  void Start() {
    const Cng& cng = System();
    // The system keeps the hash object itself (Windows 7 and later).
    ok = cng.algorithm && cng.createHash(cng.algorithm, &hash, nullptr, 0, nullptr, 0, 0) >= 0;
    if (!ok) hash = nullptr;
  }
  void Stop() {
    if (hash) System().destroyHash(hash);
    hash = nullptr;
  }
  ~Impl() { Stop(); }
};

TSha256::TSha256() : impl_(std::make_unique<Impl>()) { impl_->Start(); }
TSha256::~TSha256() = default;

bool TSha256::Ok() const { return impl_->ok; }

void TSha256::Update(const void* data, size_t size) {
  auto bytes = static_cast<PUCHAR>(const_cast<void*>(data));
  // CNG takes 32-bit counts.
  while (impl_->ok && size > 0) {
    ULONG piece = size > 0x40000000 ? 0x40000000 : static_cast<ULONG>(size);
    impl_->ok = System().hashData(impl_->hash, bytes, piece, 0) >= 0;
    bytes += piece;
    size -= piece;
  }
}

Sha256Digest TSha256::Final() {
  Sha256Digest digest{};
  bool ok = impl_->ok && System().finishHash(impl_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0) >= 0;
  impl_->Stop();
  impl_->Start();
  impl_->ok = impl_->ok && ok;
  return digest;
}

}  // namespace vk
