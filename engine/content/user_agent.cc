#include "engine/content/user_agent.h"

namespace content {

std::string BuildUserAgentFromProduct(std::string_view product) {
  std::string user_agent = "Mozilla/5.0 (";
  user_agent += kUserAgentPlatform;
  user_agent += ") ";
  user_agent += product;
  return user_agent;
}

}  // namespace content
