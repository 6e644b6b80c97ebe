#include "account_sample.h"

#include <account_context.h>

namespace meridale {

void installAccountSample() {
  AccountContext* context = AccountContext::instance();
  const QVariantMap& texts = context->texts();
  context->setPreviewUser(
      QVariantMap{
          {"signedIn", true},
          {"uid", "gallery"},
          {"email", "ada@example.com"},
          {"anonymous", false},
          {"verified", false},
          {"linked",
           QVariantList{
               QVariantMap{{"id", "password"},
                           {"label", texts.value("settingsAboutEmailAction")},
                           {"icon", "mail_outline"}},
               QVariantMap{{"id", "google.com"}, {"label", "Google"}, {"icon", "google"}}}},
          {"available",
           QVariantList{QVariantMap{{"id", "apple.com"},
                                    {"label", texts.value("settingsAccountLinkWithApple")}}}},
      },
      AccountContext::NotVerified);
}

}  // namespace meridale
