#include "launcher/StubGlob.h"

namespace vk {

TStubGlob& StubGlob() {
  static TStubGlob state;
  return state;
}

}  // namespace vk
