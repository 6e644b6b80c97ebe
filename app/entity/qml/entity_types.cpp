/*
 * Hands each page state the cloud storage upload when it is constructed, so the QML side need not
 * supply one.
 */
#include "entity_types.h"

#include <upload/cloud_storage_service.h>

namespace meridale {

AddEntityPageView::AddEntityPageView(QObject* parent) : AddEntityPageState(parent) {
  setUploader(&CloudStorageService::uploadLocallyResized);
}

EditEntityPageView::EditEntityPageView(QObject* parent) : EditEntityPageState(parent) {
  setUploader(&CloudStorageService::uploadLocallyResized);
}

}  // namespace meridale
