#pragma once

namespace meridale {

// How a build reaches its users. Builds from a store are updated by that store; direct builds
// (`firebase`) use the update facility.
enum class DistributionChannel { firebase, appStore, playStore, microsoftStore };

constexpr bool isFromStore(DistributionChannel channel) {
  return channel == DistributionChannel::appStore || channel == DistributionChannel::playStore ||
         channel == DistributionChannel::microsoftStore;
}

// This build is distributed directly.
inline constexpr DistributionChannel distributionChannel = DistributionChannel::firebase;

}  // namespace meridale
