#include "search/location_value.h"

#include "search/local_location_search.h"

namespace meridale {

QString Location::type() const {
  return model_ ? QString::fromStdString(model_->type()) : QString();
}

QString Location::name() const {
  return model_ ? QString::fromStdString(model_->name()) : QString();
}

QString Location::searchText() const {
  return getSearchTextForLocation(model_);
}

}  // namespace meridale
