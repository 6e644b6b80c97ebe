/*
 * Fills the shared account context with a fixed signed-in user, then gives the view scope a demo
 * tour whose user and draws are fixed too. Some labels are looked up in the context's own texts
 * when the function runs; a key missing there gives an invalid variant as the label. Nothing is
 * kept here: the context and the scope hold the result.
 */
#include "account_sample.h"

#include <account/demo_tour.h>
#include <account_context.h>
#include <core/location/timezone_model.h>
#include <qml_testing/inert_view_services.h>

namespace meridale {

void installAccountSample(testing::InertViewScope& views) {
  AccountContext* context = AccountContext::instance();
  const QVariantMap& texts = context->texts();
  context->setPreviewUser(
      QVariantMap{
          {"signedIn", true},
          {"uid", "gallery"},
          {"email", "ada@example.com"},
          {"anonymous", false},
          {"verified", false},
          {"linked", QVariantList{QVariantMap{{"id", "password"},
                                              {"label", texts.value("settingsAboutEmailAction")},
                                              {"icon", "mail_outline"}},
                                  QVariantMap{{"id", "google.com"},
                                              {"label", "Google"},
                                              {"icon", "qrc:/signin/assets/google_logo.svg"}}}},
          {"available",
           QVariantList{QVariantMap{{"id", "apple.com"},
                                    {"label", texts.value("settingsAccountLinkWithApple")},
                                    {"icon", "qrc:/signin/assets/apple_logo.svg"}}}},
      },
      AccountContext::NotVerified);

  // The demo page: a user in Berlin, the first face and city of every draw.
  DemoViewServices demo = views.demo();
  // Builds a new entity on each call. Its id and owner equal the uid set above, so both pages
  // speak of one user.
  demo.tour.user = [] {
    Privacy privacy;
    privacy.owner = "gallery";
    Entity::Fields fields;
    fields.id = "gallery";
    fields.name = "Ada";
    fields.colorKey = "blueberry";
    fields.iconKey = "face1";
    fields.userLocation = std::make_shared<const TimezoneModel>("Europe/Berlin", 52.5, 13.4);
    return std::optional<Entity>(Entity(std::move(privacy), std::move(fields)));
  };
  // Ignores its argument, so repeated draws agree.
  demo.tour.draw = [](int) { return 0; };
  // Provided last, because the scope gets the services only once both functions are replaced.
  views.scope().provide(std::move(demo));
}

}  // namespace meridale
