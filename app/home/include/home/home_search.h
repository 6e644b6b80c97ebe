#pragma once

#include <QString>

#include <string>
#include <vector>

#include <core/model/entity.h>
#include <records/clock.h>

namespace meridale {

// The text of the search field as the home search reads it: trimmed and lower-cased. Blank
// when empty after that.
QString homeSearchQuery(const QString& text);

// The entities that match `query` (already read with homeSearchQuery), best first; a blank
// query keeps every entity in its stored order. An entity matches by its name (or its place's
// name), its place's name or the abbreviation of its zone at `now`, the name weighing most.
std::vector<Entity> searchEntities(const std::vector<Entity>& entities, const QString& query,
                                   TimePoint now);

// The tags that contain `query`, in their order. Both sides are compared lower-cased, so a
// capitalised tag is found as well; a blank query keeps them all.
std::vector<std::string> searchTags(const std::vector<std::string>& tags, const QString& query);

}  // namespace meridale
