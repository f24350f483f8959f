/*
 * Maps handler names to functions and, on dispatch, looks up the handler name that the template
 * gives for the window's or a control's event, then calls that function when one is held.
 */
#include "platform/ui/event_bindings.h"

namespace platform::ui {

EventBindings::EventBindings(const std::vector<EventBinding>& handlers) {
  // A later entry with the same handler name replaces an earlier one.
  for (const EventBinding& b : handlers) handlers_[b.handlerName] = b.handler;
}

void EventBindings::dispatch(const FormModel& form, int index, int event) const {
  const std::map<int, std::string>* events = nullptr;
  if (index == FormModel::kWindow) {
    events = &form.tmpl().window.events;
  } else if (index >= 0 && index < form.count()) {
    events = &form.control(index).spec->events;
  }
  if (!events) return;
  auto bound = events->find(event);
  if (bound == events->end()) return;
  auto handler = handlers_.find(bound->second);
  if (handler != handlers_.end() && handler->second) handler->second();
}

}  // namespace platform::ui
