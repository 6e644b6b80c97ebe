#pragma once

#include <memory>

#include <core/model/supabase_configs.h>

#include "places/supabase_client.h"

namespace meridale {

// A new database client for the endpoint's url with its anonymous-role key.
std::shared_ptr<SupabaseClient> toClient(const SupabaseClientConfig& config);

}  // namespace meridale
