/*
 * Builds a SupabaseClient from a configuration's address and key, converting the address to
 * QString.
 */
#include "places/to_client.h"

namespace meridale {

std::shared_ptr<SupabaseClient> toClient(const SupabaseClientConfig& config) {
  return std::make_shared<SupabaseClient>(QString::fromStdString(config.url()), config.anonKey());
}

}  // namespace meridale
