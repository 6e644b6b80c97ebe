/*
 * Draws one error variant at construction and words it in the current language on each read; the
 * indexes are kept, so a language change rewords the same variant instead of drawing another.
 */
#include "frame/error_screen_state.h"

#include "frame/frame_context.h"

namespace meridale {

ErrorScreenState::ErrorScreenState(QObject* parent)
    : QObject(parent), variant_(ErrorVariant::draw(errorScreenRandomSource())) {
  connect(FrameContext::instance(), &FrameContext::textsChanged, this,
          &ErrorScreenState::textsChanged);
}

QString ErrorScreenState::title() const {
  return errorTitle(FrameContext::instance()->catalogue(), variant_.titleIndex);
}

QString ErrorScreenState::message() const {
  const FrameContext* context = FrameContext::instance();
  return context->digits(errorMessage(context->catalogue(), variant_.messageIndex));
}

QString LoadingQuips::pick() const {
  const QStringList& quips = loadingQuips();
  // at() needs an index below size(), so the list must hold at least one entry.
  return quips.at(uniformIndex(errorScreenRandomSource(), static_cast<int>(quips.size())));
}

}  // namespace meridale
