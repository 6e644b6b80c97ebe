#pragma once

#include <QObject>
#include <QQmlEngine>

#include "entity/add_entity_page_state.h"
#include "entity/edit_entity_page_state.h"
#include "entity/tags_section_state.h"

namespace meridale {

// The entity pages' states as the views make them: with the cloud storage service's upload.
class AddEntityPageView : public AddEntityPageState {
  Q_OBJECT
  QML_NAMED_ELEMENT(AddEntityPageState)

 public:
  explicit AddEntityPageView(QObject* parent = nullptr);
};

class EditEntityPageView : public EditEntityPageState {
  Q_OBJECT
  QML_NAMED_ELEMENT(EditEntityPageState)

 public:
  explicit EditEntityPageView(QObject* parent = nullptr);
};

struct TagsSectionStateForeign {
  Q_GADGET
  QML_FOREIGN(meridale::TagsSectionState)
  QML_NAMED_ELEMENT(TagsSectionState)
};

}  // namespace meridale
