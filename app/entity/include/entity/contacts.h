#pragma once

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <core/model/association.h>

namespace meridale {

// One contact of the device's address book, as the contacts platform reads it.
struct DeviceContact {
  struct Phone {
    std::string number;
    std::optional<std::string> normalizedNumber;
  };
  std::string id;
  std::optional<std::string> displayName;
  QByteArray photo;      // full size; empty when none
  QByteArray thumbnail;  // empty when none
  std::vector<std::string> emails;
  std::vector<Phone> phones;
};

// The contacts platform: permission, the system's contact picker and reading one contact.
class ContactsService {
 public:
  virtual ~ContactsService() = default;
  // False where the platform has no address book to reach.
  virtual bool available() const = 0;
  virtual QCoro::Task<bool> requestPermission() = 0;
  // The picked contact's id; none when cancelled.
  virtual QCoro::Task<std::optional<std::string>> pickContactId() = 0;
  virtual QCoro::Task<std::optional<DeviceContact>> getContact(std::string id) = 0;

  // The process's service; by default one that reports contacts as unavailable (this desktop
  // has no address book the application can reach).
  static ContactsService& instance();
  static void setInstance(std::shared_ptr<ContactsService> service);
};

// Each phone in the contact's order: its normalised number when there is one, else as entered.
std::vector<std::string> contactPhoneNumbers(const DeviceContact& contact);

// The storage name of a linked contact's picture. Named from our own entity id: the contact's
// id comes from the address book and is no safe object name.
QString contactPictureFileName(const QString& entityId);

// Uploads the contact's picture (bytes, file name) and gives its download address, or none.
using ContactPictureUpload =
    std::function<QCoro::Task<std::optional<QString>>(QByteArray bytes, QString fileName)>;

// The import of a contact link: permission, picker, the full contact, its picture (full size,
// else the thumbnail) uploaded, the link built. None when refused, cancelled or not found;
// throws when the contact cannot be linked (no display name) or the upload fails.
QCoro::Task<std::shared_ptr<const ContactLink>> importContact(ContactsService& contacts,
                                                              QString entityId,
                                                              ContactPictureUpload upload);

}  // namespace meridale
