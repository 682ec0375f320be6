/*
 * Holds the shared parts of the SDK interface: the listener list that ForEachListener walks,
 * format names and the masking of secrets for logs.
 */
#include "engine/services/AdSdk.h"

#include <algorithm>

namespace engine::services {

const char* AdFormatName(AdFormat format) {
    return format == AdFormat::Rewarded ? "rewarded" : "interstitial";
}

void AdSdk::AddListener(AdSdkListener* listener) {
    // Null and repeated listeners are ignored, so each is stored once and hears a callback once.
    if (listener && !IsListening(listener)) m_listeners.push_back(listener);
}

void AdSdk::RemoveListener(AdSdkListener* listener) {
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

bool AdSdk::IsListening(const AdSdkListener* listener) const {
    return std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end();
}

std::string MaskSecret(const std::string& secret) {
    if (secret.empty()) return "(empty)";
    // Short secrets show nothing at all: four characters of an eight-character key is half of it.
    if (secret.size() < 12) return "****(" + std::to_string(secret.size()) + " chars)";
    // A 32-character key beginning "abcd" comes out as "abcd****(32 chars)".
    return secret.substr(0, 4) + "****(" + std::to_string(secret.size()) + " chars)";
}

}  // namespace engine::services
