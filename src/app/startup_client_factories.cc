/*
 * Defaults the factory set's special members out of line; a new set holds null factories, and
 * copying duplicates each std::function.
 */
#include "src/app/startup_client_factories.h"

namespace brindlex {

StartupClientFactories::StartupClientFactories() = default;
StartupClientFactories::StartupClientFactories(const StartupClientFactories&) = default;
StartupClientFactories& StartupClientFactories::operator=(const StartupClientFactories&) = default;
StartupClientFactories::~StartupClientFactories() = default;

}  // namespace brindlex
