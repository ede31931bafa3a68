#pragma once
// The player's consent to personalised ads: one setting for the whole run, which every
// adapter that hands consent to its SDK reads when it starts (AppLovin, AdColony). The
// default is what the app ships with: consent rules apply and consent is given. A build that
// asks the player sets it before the ads object starts; an SDK already started keeps what it
// was told.
//
//   AdConsent::setting->consent_given = false;

#include "platform/process_static.h"

namespace fps {

struct AdConsent {
  bool gdpr_required = true;  // the player is under consent rules
  bool consent_given = true;  // the player agreed to personalised ads

  // The answer as each SDK takes it.
  const char* applovin_text() const { return consent_given ? "true" : "false"; }
  const char* adcolony_consent_string() const { return consent_given ? "1" : "0"; }

  static inline ProcessStatic<AdConsent> setting;  // the run's one setting
};

}  // namespace fps
