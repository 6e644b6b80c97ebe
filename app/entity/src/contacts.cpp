/*
 * Turns a contact picked on the device into a contact link, and holds the service that reaches the
 * device's contacts. The import asks for permission, lets the user pick, reads the contact,
 * uploads its picture if there is one, and then builds the link. A null result means that no
 * contact was obtained, as after a refused permission or a cancelled pick; an exception means that
 * the contact was read but could not be turned into a link. Until a service is installed, the
 * default one reports contacts as unavailable and the import ends at once.
 */
#include "entity/contacts.h"

#include <stdexcept>

namespace meridale {

namespace {

class UnavailableContacts final : public ContactsService {
 public:
  bool available() const override { return false; }
  QCoro::Task<bool> requestPermission() override { co_return false; }
  QCoro::Task<std::optional<std::string>> pickContactId() override { co_return std::nullopt; }
  QCoro::Task<std::optional<DeviceContact>> getContact(std::string) override {
    co_return std::nullopt;
  }
};

std::shared_ptr<ContactsService>& current() {
  static std::shared_ptr<ContactsService> service = std::make_shared<UnavailableContacts>();
  return service;
}

}  // namespace

ContactsService& ContactsService::instance() {
  return *current();
}

void ContactsService::setInstance(std::shared_ptr<ContactsService> service) {
  // Null puts the unavailable service back, so instance() has an object to refer to in either
  // case.
  current() = service ? std::move(service) : std::make_shared<UnavailableContacts>();
}

std::vector<std::string> contactPhoneNumbers(const DeviceContact& contact) {
  std::vector<std::string> numbers;
  numbers.reserve(contact.phones.size());
  for (const auto& phone : contact.phones)
    numbers.push_back(phone.normalizedNumber.value_or(phone.number));
  return numbers;
}

// The name depends on the entity alone: id "abc" gives "entity_contact_abc.png", and a later
// import for the same entity uses the same name.
QString contactPictureFileName(const QString& entityId) {
  return QStringLiteral("entity_contact_%1.png").arg(entityId);
}

QCoro::Task<std::shared_ptr<const ContactLink>> importContact(ContactsService& contacts,
                                                              QString entityId,
                                                              ContactPictureUpload upload) {
  using LinkPtr = std::shared_ptr<const ContactLink>;
  if (!contacts.available()) co_return LinkPtr();
  QCoro::Task<bool> asking = contacts.requestPermission();
  const bool granted = co_await std::move(asking);
  if (!granted) co_return LinkPtr();
  QCoro::Task<std::optional<std::string>> picking = contacts.pickContactId();
  const std::optional<std::string> picked = co_await std::move(picking);
  if (!picked || picked->empty()) co_return LinkPtr();
  QCoro::Task<std::optional<DeviceContact>> reading = contacts.getContact(*picked);
  std::optional<DeviceContact> contact = co_await std::move(reading);
  if (!contact) co_return LinkPtr();
  if (!contact->displayName) throw std::runtime_error("The contact has no display name.");
  // The thumbnail stands in only when there is no full photo; with neither, nothing is uploaded
  // and the link has no picture.
  const QByteArray bytes = !contact->photo.isEmpty() ? contact->photo : contact->thumbnail;
  std::optional<std::string> photoUrl;
  if (!bytes.isEmpty()) {
    const QString name = contactPictureFileName(entityId);
    QCoro::Task<std::optional<QString>> uploading = upload(bytes, name);
    const std::optional<QString> url = co_await std::move(uploading);
    if (!url) throw std::runtime_error("The contact's picture was not uploaded.");
    photoUrl = url->toStdString();
  }
  co_return std::make_shared<const ContactLink>(contact->id, *contact->displayName, photoUrl,
                                                ContactPlatformOrigin::iOS, contact->emails,
                                                contactPhoneNumbers(*contact));
}

}  // namespace meridale
