/*
 * Reads type, name and search text from the model a value holds; without a model, each comes back
 * empty.
 */
#include "search/location_value.h"

#include "search/local_location_search.h"

namespace meridale {

QString LocationValue::type() const {
  return model_ ? QString::fromStdString(model_->type()) : QString();
}

QString LocationValue::name() const {
  return model_ ? QString::fromStdString(model_->name()) : QString();
}

QString LocationValue::searchText() const {
  return getSearchTextForLocation(model_);
}

}  // namespace meridale
