#include "platform/Backend.h"

namespace Orvo::Platform::Detail {
std::unique_ptr<Backend> MakeHeadlessBackend();
std::unique_ptr<Backend> MakeSdlBackend() { return MakeHeadlessBackend(); }
} // namespace Orvo::Platform::Detail
